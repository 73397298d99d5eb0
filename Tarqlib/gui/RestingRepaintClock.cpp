// SPDX-License-Identifier: GPL-3.0-or-later
// The windowing library's own declarations are needed here, and only here.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "RestingRepaintClock.h"

#include <cstring>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tarq::gui
{

/** The editor's picture, kept in an image and painted again only where a repaint asked for it,
    which tells the clock of every such repaint. */
class RestingRepaintClock::WatchingCache : public juce::CachedComponentImage
{
public:
    WatchingCache (juce::Component& c, RestingRepaintClock& k) : owner (c), clock (&k) {}

    ~WatchingCache() override
    {
        if (clock != nullptr)
            clock->cache = nullptr;
    }

    void letGo() noexcept                                       { clock = nullptr; }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = owner.getLocalBounds();
        scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto imageBounds = bounds * scale;

        if (image.isNull() || image.getBounds() != imageBounds)
        {
            image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                                 juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                                 ! owner.isOpaque());
            validArea.clear();
        }

        if (! validArea.containsRectangle (bounds))
        {
            juce::Graphics imageGraphics (image);
            auto& context = imageGraphics.getInternalContext();
            context.addTransform (juce::AffineTransform::scale (scale));

            for (const auto& r : validArea)
                context.excludeClipRectangle (r);

            if (! owner.isOpaque())
            {
                context.setFill (juce::Colours::transparentBlack);
                context.fillRect (bounds, true);
                context.setFill (juce::Colours::black);
            }

            owner.paintEntireComponent (imageGraphics, true);
        }

        validArea = bounds;
        g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                     (float) bounds.getHeight() / (float) imageBounds.getHeight()));
    }

    bool invalidateAll() override
    {
        validArea.clear();
        tell();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        validArea.subtract (area);
        tell();
        return true;
    }

    void releaseResources() override                            { image = juce::Image(); }

private:
    void tell()
    {
        if (clock != nullptr)
            clock->noteRepaint();
    }

    juce::Component& owner;
    RestingRepaintClock* clock;
    juce::Image image;
    juce::RectangleList<int> validArea;
    float scale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WatchingCache)
};

RestingRepaintClock::RestingRepaintClock (juce::Component& editorToWatch)
    : juce::ComponentMovementWatcher (&editorToWatch),
      editor (editorToWatch)
{
    cache = new WatchingCache (editor, *this);
    editor.setCachedComponentImage (cache);
    editor.addMouseListener (this, true);
    noteActivity();
}

RestingRepaintClock::~RestingRepaintClock()
{
    stopTimer();
    cancelPendingUpdate();
    editor.removeMouseListener (this);
    wake();

    if (cache != nullptr)
    {
        cache->letGo();

        if (editor.getCachedComponentImage() == cache)
            editor.setCachedComponentImage (nullptr);

        cache = nullptr;
    }
}

void RestingRepaintClock::noteRepaint()
{
    ++repaintsAsked;
    noteActivity();
}

void RestingRepaintClock::noteActivity()
{
    // What the window does while its clock is set (it reads its bounds again) is no change.
    if (settingRate)
        return;

    lastActivityMs = juce::Time::getMillisecondCounter();

    // Woken on the next turn of the message loop: a repaint may be asked for inside a paint or
    // a mouse callback, where the window must not read its bounds again. The framework itself
    // sets the clock back to the display's rate on some of its events (the pointer entering, a
    // button released, a move); waking it again then changes nothing.
    if (isResting())
        triggerAsyncUpdate();
    else if (! isTimerRunning())
        startTimer (quietSpellMs);
}

void RestingRepaintClock::timerCallback()
{
    const auto quietMs = (int) (juce::Time::getMillisecondCounter() - lastActivityMs);

    if (quietMs < quietSpellMs)
    {
        startTimer (quietSpellMs - quietMs);
        return;
    }

    stopTimer();
    rest();
}

void RestingRepaintClock::handleAsyncUpdate()
{
    wake();
    noteActivity();
}

void RestingRepaintClock::onVBlank()
{
    // The framework sets the clock back to the display's rate on some events of the windowing
    // system that leave the editor as it was (a configure or an embedding notice from the host's
    // window): ticks closer together than half the resting period show it, and the clock rests
    // again after a quiet spell.
    const auto now = juce::Time::getMillisecondCounter();

    if ((int) (now - std::exchange (lastTickMs, now)) < 500 / restingRateHz && restingPeer != nullptr)
    {
        std::exchange (restingPeer, nullptr)->removeVBlankListener (this);
        noteActivity();
    }
}

void RestingRepaintClock::componentPeerChanged()
{
    wake();
    noteActivity();
}

void RestingRepaintClock::rest()
{
    // Only while the editor's picture goes through the cache does the clock hear every repaint.
    if (cache == nullptr || editor.getCachedComponentImage() != cache)
        return;

    const juce::ScopedValueSetter<bool> setting (settingRate, true);

    if (auto* peer = editor.getPeer(); peer != nullptr && setWindowClockRate (*peer, restingRateHz))
    {
        restingPeer = peer;
        lastTickMs = juce::Time::getMillisecondCounter();
        peer->addVBlankListener (this);
    }
}

void RestingRepaintClock::wake()
{
    if (auto* peer = std::exchange (restingPeer, nullptr); peer != nullptr && juce::ComponentPeer::isValidPeer (peer))
    {
        peer->removeVBlankListener (this);
        const juce::ScopedValueSetter<bool> setting (settingRate, true);
        setWindowClockRate (*peer, 0);
    }
}

bool RestingRepaintClock::setWindowClockRate (juce::ComponentPeer& peer, int rateHz)
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework's X11 window sets its clock from the display's refresh rate whenever it
    // reads its own bounds again, which it does on a gravity notice. So the displays report the
    // rate for the moment of that notice, handed to the window directly, and their own rates
    // right after.
    if (std::strcmp (typeid (peer).name(), "N4juce18LinuxComponentPeerE") != 0)
        return false;

    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;

    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    std::vector<std::optional<double>> ownRates;

    if (rateHz > 0)
    {
        for (auto& display : displays.displays)
        {
            ownRates.push_back (display.verticalFrequencyHz);
            display.verticalFrequencyHz = (double) rateHz;
        }
    }

    XEvent notice {};
    notice.xgravity.type = GravityNotify;
    notice.xgravity.display = windowSystem->getDisplay();
    notice.xgravity.event = notice.xgravity.window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();

    // The window is the framework's own kind, whose first base is the peer (the check above).
    windowSystem->handleWindowMessage (reinterpret_cast<juce::LinuxComponentPeer*> (&peer), notice);

    if (rateHz > 0)
        for (size_t i = 0; i < ownRates.size() && (int) i < displays.displays.size(); ++i)
            displays.displays.getReference ((int) i).verticalFrequencyHz = ownRates[i];

    return true;
   #else
    juce::ignoreUnused (peer, rateHz);
    return false;
   #endif
}

} // namespace tarq::gui
