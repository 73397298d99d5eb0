// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompPopup.h"

#include "GuardedInstance.h"

namespace tarq::gui
{

namespace
{
    // Runs one shared popup window through its fades. showFor() swaps content and anchor, and
    // updatePosition() places the window and fades it in; hide(), the timer or the loss of the
    // anchor lead to fadeOut(). targetAlpha records which way the popup is heading, as the real
    // alpha lags behind during a fade. The mouse leaving the content starts the countdown, and
    // entering it stops it.
    GuardedInstance<CompPopup>& popupInstance()
    {
        static GuardedInstance<CompPopup> instance;
        return instance;
    }

    juce::ComponentAnimator& animator()
    {
        return juce::Desktop::getInstance().getAnimator();
    }
}

CompPopup* CompPopup::getInstance()
{
    return popupInstance().get ([] { return new CompPopup(); });
}

CompPopup* CompPopup::getInstanceWithoutCreating()
{
    return popupInstance().peek();
}

CompPopup::CompPopup()
{
    setAlpha (0.0f);
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

CompPopup::~CompPopup()
{
    animator().removeChangeListener (this);
    animator().cancelAnimation (this, false);
    popupInstance().clear (this);

    if (auto* a = anchor.getComponent())
        a->removeComponentListener (this);

    // Content is held as a plain child, and a JUCE component does not delete its children.
    deleteContent (nullptr);
    stopTimer();
}

void CompPopup::deleteContent (juce::Component* except)
{
    listenToContentMouse (false);

    // Goes backwards because each deletion shortens the child list. A component passed as the
    // exception stays, so showing the same content again does not destroy it.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        if (auto* old = getChildComponent (i); old != except)
        {
            old->removeComponentListener (this);
            delete old;
        }
    }
}

void CompPopup::showFor (juce::Component* content, juce::Component* newAnchor)
{
    auto* popup = getInstance();

    if (popup == nullptr)
        return;

    if (content != nullptr)
    {
        // Old content goes first, so that the new one becomes child 0, which getContent() returns.
        popup->deleteContent (content);
        popup->addAndMakeVisible (content);
        content->addComponentListener (popup);
    }

    if (newAnchor != nullptr)
    {
        // The destructor unregisters from the current anchor only, so an earlier one must be
        // released here.
        if (auto* old = popup->anchor.getComponent())
            old->removeComponentListener (popup);

        popup->anchor = newAnchor;
        newAnchor->addComponentListener (popup);
    }

    popup->updatePosition();
}

void CompPopup::hide (int delayMs)
{
    if (auto* popup = getInstanceWithoutCreating())
    {
        if (delayMs > 0)
            popup->startTimer (delayMs);
        else
            popup->fadeOut();
    }
}

juce::Rectangle<int> CompPopup::getTargetBounds() const
{
    auto* content = getContent();
    auto* a = anchor.getComponent();

    if (content == nullptr || a == nullptr)
        return getBounds();

    const auto area = a->getScreenBounds();
    const auto w = content->getWidth();
    // An anchor at x 100, 40 wide, with content 100 wide gives 100 + (40 - 100) / 2 = 70; the top
    // edge is the anchor's bottom.
    return { area.getX() + (area.getWidth() - w) / 2, area.getBottom(), w, content->getHeight() };
}

void CompPopup::updatePosition()
{
    auto* content = getContent();

    if (content == nullptr || anchor == nullptr)
    {
        fadeOut();
        return;
    }

    const auto target = getTargetBounds();

    // An invisible popup jumps to its place instead of sliding over from where it was last shown.
    if (getAlpha() == 0.0f)
        setBounds (target);

    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    if (! isOnDesktop())
        addToDesktop (juce::ComponentPeer::windowIsTemporary);

    setInterceptsMouseClicks (true, true);
    // Showing again cancels a hide countdown that is still running.
    stopTimer();
    listenToContentMouse (true);

    auto& anim = animator();
    // During a move the bounds are only halfway, so the animation's destination is compared with
    // the target.
    const auto heading = anim.isAnimating (this) ? anim.getComponentDestination (this) : getBounds();
    const auto isDueToMove = heading != target;

    if (targetAlpha == 0.0f || isDueToMove)
    {
        targetAlpha = shownAlpha;
        anim.animateComponent (this, target, shownAlpha, fadeMs, false, 0.0, 0.0);
    }
    else if (isVisible())
    {
        anim.animateComponent (this, target, getAlpha(), fadeMs, false, 0.0, 0.0);
    }
}

void CompPopup::fadeOut()
{
    setFocusContainerType (juce::Component::FocusContainerType::none);
    setInterceptsMouseClicks (false, false);

    // Already hidden or fading out: a second call must not restart the fade.
    if (targetAlpha == 0.0f)
        return;

    targetAlpha = 0.0f;
    animator().animateComponent (this, getBounds(), 0.0f, fadeMs, false, 0.0, 0.0);
    animator().addChangeListener (this);
}

void CompPopup::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The animator also reports the start of the fade: wait for its end.
    if (animator().isAnimating (this))
        return;

    // If the popup was shown again during the fade, its alpha is above 0 here and it stays
    // visible.
    if (getAlpha() == 0.0f)
        setVisible (false);

    animator().removeChangeListener (this);
}

void CompPopup::listenToContentMouse (bool shouldListen)
{
    if (auto* content = getContent())
    {
        // Removed first, as updatePosition() calls this repeatedly. The true below includes nested
        // children, so passing from one control to another gives an exit and then an enter, which
        // stops the countdown again.
        content->removeMouseListener (this);

        if (shouldListen)
            content->addMouseListener (this, true);
    }
}

void CompPopup::mouseEnter (const juce::MouseEvent&)
{
    stopTimer();
}

void CompPopup::mouseExit (const juce::MouseEvent&)
{
    startTimer (hideDelayMs);
}

void CompPopup::timerCallback()
{
    // A JUCE timer repeats until stopped, and the countdown must fire once.
    stopTimer();
    fadeOut();
}

void CompPopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void CompPopup::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    // The window takes on the content's new size; a move of the visible popup's anchor places it
    // anew.
    if (&component == getContent() && wasResized)
        setSize (component.getWidth(), component.getHeight());
    else if (wasMoved && isVisible() && &component == anchor.getComponent())
        updatePosition();
}

void CompPopup::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);

    if (&component == anchor.getComponent())
        fadeOut();
}

core::TarqHistory* CompPopup::getHistory()
{
    return core::HistorySource::findHistory (anchor.getComponent());
}

juce::CriticalSection& CompPopup::getLock()
{
    // The anchor can go while the content is still fading, and the content must still get a lock.
    if (auto* a = anchor.getComponent())
        return core::LockSource::findLock (*a);

    return core::LockSource::getFallbackLock();
}

} // namespace tarq::gui
