// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegionGUI.h"

#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/Region.h"

namespace tarq::editors
{

// Draws a region as a band over its parent and turns drags of the bar into new start positions.
// The region holds the real state: a drag writes to it, and its change messages bring position,
// name and enablement back through changeListenerCallback(). A press stores pressed and dragStart,
// which mouseDrag() and mouseUp() rely on, and the release records one undo step. The two handles
// are owned here but are children of the holder, so they are placed and removed separately from
// the band.
RegionGUI::RegionGUI (sampler::Region* regionToShow, juce::Component* holderComponent)
    : region (regionToShow), holder (holderComponent)
{
    // Both handles must exist before setEnabled() is called below: disabling the band runs
    // enablementChanged(), which uses them through updateHandles().
    startHandle = std::make_unique<RegionStartMarkerGUI> (regionToShow != nullptr ? &regionToShow->getStartMarker() : nullptr);
    endHandle = std::make_unique<RegionEndMarkerGUI> (regionToShow != nullptr ? &regionToShow->getEndMarker() : nullptr);

    if (regionToShow != nullptr)
    {
        setEnabled (regionToShow->isEnabled());
        regionToShow->addChangeListener (this);
        setComponentID (regionToShow->getName());
    }

    for (auto* handle : { static_cast<MarkerGUI*> (startHandle.get()), static_cast<MarkerGUI*> (endHandle.get()) })
    {
        // addChildComponent() leaves a handle hidden, so that updateHandles() decides whether it
        // shows.
        if (holderComponent != nullptr)
            holderComponent->addChildComponent (handle);

        // Keeps the handles above the bands, since mouseDown() brings a pressed band to the front.
        handle->setAlwaysOnTop (true);
    }

    updateHandles();
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    toBack();
}

RegionGUI::~RegionGUI()
{
    if (auto* h = holder.getComponent())
    {
        h->removeChildComponent (startHandle.get());
        h->removeChildComponent (endHandle.get());
    }

    if (auto* r = region.get())
        r->removeChangeListener (this);
}

sampler::Region* RegionGUI::getRegion() const
{
    return region.get();
}

void RegionGUI::setFirstRegion (bool isFirst)
{
    if (firstRegion != isFirst)
    {
        firstRegion = isFirst;
        repaint();
    }
}

void RegionGUI::updateHandles()
{
    // A handle shows exactly while its marker is visible and the region can be edited.
    startHandle->setAllowedToShow (isEnabled());
    endHandle->setAllowedToShow (isEnabled());
}

// Start and end are fractions of the parent's width: 0.25 to 0.75 in a parent 800 pixels wide
// gives x = 200 and a width of 400. The handles are updated even when the region or parent is
// missing.
void RegionGUI::layout()
{
    auto* r = region.get();
    auto* parent = getParentComponent();

    if (r != nullptr && parent != nullptr)
    {
        const double width = (double) parent->getWidth();
        setBounds (juce::roundToInt (width * r->getStart()), getY(),
                   juce::roundToInt ((r->getEnd() - r->getStart()) * width), parent->getHeight());
    }

    startHandle->updatePosition();
    endHandle->updatePosition();
}

void RegionGUI::enablementChanged()
{
    updateHandles();
    repaint();
}

void RegionGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* r = region.get();

    if (r == nullptr)
        return;

    // A highlight of 1 starts at an alpha of 0.5 and loses 0.05 per tick, so it fades in about ten
    // ticks or 300 ms. A message without highlight sets the alpha to 0, and a running timer stops
    // at its next tick.
    flashAlpha = r->getHighlight() * 0.5f;

    if (flashAlpha > 0.0f)
        startTimer (flashIntervalMs);

    layout();
    setComponentID (r->getName());
    setEnabled (r->isEnabled());
    // setEnabled() reports only a change of state, so the handles are refreshed here in any case.
    updateHandles();
}

void RegionGUI::timerCallback()
{
    flashAlpha -= 0.05f;

    if (flashAlpha <= 0.0f)
    {
        flashAlpha = 0.0f;
        stopTimer();
    }

    repaint();
}

//==============================================================================
bool RegionGUI::hitTest (int, int y)
{
    // Where this returns false the mouse reaches whatever lies behind the band.
    return firstRegion ? y < barHeight : y > getHeight() - barHeight;
}

void RegionGUI::mouseDown (const juce::MouseEvent&)
{
    // Cleared first, so that a refused press also makes the drag and release that follow it do
    // nothing.
    pressed = false;
    auto* parent = getParentComponent();
    auto* r = region.get();

    if (r == nullptr || ! isEnabled() || (parent != nullptr && ! parent->isEnabled()))
        return;

    pressed = true;

    if (isShowing())
        grabKeyboardFocus();

    toFront (false);
    dragStart = r->getStart();
}

void RegionGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* r = region.get();
    auto* parent = getParentComponent();

    if (! pressed || r == nullptr || ! isEnabled() || parent == nullptr || parent->getWidth() <= 0
        || ! e.mods.isLeftButtonDown())
        return;

    // The offset is added to the start at the press, not to the current one, so repeated drag
    // events do not add up. In a parent 800 pixels wide, 80 pixels to the right of the press moves
    // a start of 0.25 to 0.35.
    r->setStart (dragStart + juce::roundToInt (e.getDistanceFromDragStartX()) / (double) parent->getWidth());
}

void RegionGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* r = region.get();

    if (! pressed || r == nullptr)
        return;

    pressed = false;

    // This depends on the pointer's travel, not on the region: a drag that leaves the start as it
    // was still sends the message but records no undo step.
    if (juce::roundToInt (e.getDistanceFromDragStartX()) != 0)
        r->sendClassMessage (1);

    // A press that did not move the region records nothing: an undo of it would change nothing.
    if (! isEnabled() || r->getStart() == dragStart)
        return;

    if (auto* history = core::HistorySource::beginNewTransaction ("region change", this))
    {
        // The drag has already changed the region, so its earlier state is rebuilt from a copy
        // with the old start put back. The action then gets that copy as the state before and the
        // region as it is now as the state after.
        sampler::Region before;
        before.copyFrom (*r);
        before.setStartAndLength (dragStart, r->getLength(), false);
        history->perform (new core::CopyableUndoableAction<sampler::Region> (*r, before, *r));
    }
}

//==============================================================================
void RegionGUI::paint (juce::Graphics& g)
{
    auto* r = region.get();

    if (r == nullptr)
        return;

    auto& look = *gui::TobbelLook::getInstance();

    // Hovering takes precedence over a flash, which keeps fading unseen meanwhile.
    if (isMouseOver (false) && isEnabled())
        g.fillAll (juce::Colours::black.withAlpha (0.05f));
    else if (flashAlpha > 0.0f)
        g.fillAll (look.highlightColour.withAlpha (flashAlpha));

    const int barY = firstRegion ? 0 : getHeight() - barHeight;
    g.setColour (isEnabled() ? look.highlightColour : look.highlightColour.withAlpha (0.5f));
    g.fillRect (0, barY, getWidth(), barHeight);

    const int nameX = startHandle->getWidth();
    // The name gets the space between the handles. On a narrow band this can be zero or negative,
    // and then no name is drawn.
    const int nameWidth = getWidth() - startHandle->getWidth() - endHandle->getWidth();

    if (nameWidth > 0 && r->getName().isNotEmpty())
    {
        g.setColour (look.textColour);
        g.setFont (look.getFontForHeight ((float) barHeight));
        g.drawText (r->getName(), nameX, barY, nameWidth, barHeight, juce::Justification::centred, false);
    }
}

} // namespace tarq::editors
