// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeterGUI.h"

#include "GuardedInstance.h"
#include "LiveChildImageCache.h"
#include "TobbelLook.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::gui
{

namespace
{
    /** The falling peaks and the holds, left channel first. */
    std::array<double, 4> readingOf (const fx::Meter& m)
    {
        const auto level = m.getFallingPeak();
        const auto hold = m.getHeldMaximum();
        return { level.left, level.right, hold.left, hold.right };
    }
}

MeterGUI::MeterGUI (fx::Meter* shown)
    : meter (shown)
{
    setName ("Meter");

    if (shown != nullptr)
    {
        shown->addChangeListener (this);
        shown->addViewer();
        core::PendingWork::addClient (this);
        startRefreshing();
    }
}

MeterGUI::~MeterGUI()
{
    if (auto* m = meter.get())
    {
        m->removeChangeListener (this);
        m->removeViewer();
    }

    core::PendingWork::removeClient (this);
    stopTimer();
}

void MeterGUI::startRefreshing()
{
    quietTicks = 0;

    if (auto* m = meter.get())
        startTimer (juce::jmax (1, (int) m->getViewValue()));
}

void MeterGUI::rest (fx::Meter& m)
{
    stopTimer();
    m.wakeViewsOnChange();

    // A block that moved a value just before the meter was asked to wake its views.
    if (readingOf (m) != lastReading && ! isOnAHiddenWindow())
        startRefreshing();
}

bool MeterGUI::isOnAHiddenWindow() const
{
    return LimitedRepaintTimer::isOnAHiddenWindow (*this);
}

void MeterGUI::deliverPendingWork()
{
    // Something moved on the audio side: a resting view on the screen looks whether it was its
    // meter.
    if (isTimerRunning() || isOnAHiddenWindow())
        return;

    if (auto* m = meter.get())
    {
        if (readingOf (*m) != lastReading)
            startRefreshing();
        else if (! m->willWakeViews())
            m->wakeViewsOnChange();
    }
}

void MeterGUI::showingChanged()
{
    if (isShowing() && meter != nullptr && ! isTimerRunning())
        startRefreshing();
}

juce::String MeterGUI::decibelText (double linear)
{
    if (linear <= 0.0)
        return "-inf";

    return core::toFixedText (20.0 * std::log10 (linear), 2);
}

juce::StringArray MeterGUI::getShownTexts() const
{
    if (! textImage.isValid())
        return {};

    return { decibelText (cachedHolds[1]), decibelText (cachedHolds[0]) };
}

void MeterGUI::timerCallback()
{
    // A meter that has gone has nothing more to show.
    auto* m = meter.get();

    if (m == nullptr)
    {
        stopTimer();
        repaint();
        return;
    }

    // A window that does not show the view: nothing to draw until it is shown again.
    if (isOnAHiddenWindow())
    {
        rest (*m);
        return;
    }

    // Only a reading or a hold that moved since the last tick repaints (and only this meter's
    // area): a silent mixer, its meters fallen, draws nothing.
    const auto reading = readingOf (*m);

    if (reading == lastReading)
    {
        if (++quietTicks >= quietTicksBeforeRest)
            rest (*m);

        return;
    }

    quietTicks = 0;
    const auto before = lastReading;
    lastReading = reading;
    ++readingRepaints;

    // A lying meter shows the holds and their texts too: it is painted whole.
    if (getHeight() < getWidth())
    {
        LiveChildImageCache::repaintLive (*this, getLocalBounds());
        return;
    }

    // A standing one shows only its bars: the rows between each bar's old and new top are all
    // that changed.
    const auto h = (double) getHeight();
    const auto w2 = getWidth() / 2;
    const auto band = [h] (double from, double to)
    {
        // A broken reading repaints the whole bar.
        if (! (std::isfinite (from) && std::isfinite (to)))
            return juce::Range<int> (0, (int) h);

        from = juce::jlimit (-1.0, 2.0, from);
        to = juce::jlimit (-1.0, 2.0, to);

        // The bars' edges are drawn smooth: a pixel more on each side.
        const auto top = (int) std::floor (h - h * juce::jmax (from, to)) - 1;
        const auto bottom = (int) std::ceil (h - h * juce::jmin (from, to)) + 1;
        return juce::Range<int> (top, bottom);
    };

    const juce::Rectangle<int> bands[] = {
        juce::Rectangle<int> (0, 0, w2, getHeight()),
        juce::Rectangle<int> (w2, 0, getWidth() - w2, getHeight())
    };

    for (int channel = 0; channel < 2; ++channel)
    {
        if (before[(size_t) channel] == reading[(size_t) channel])
            continue;

        const auto rows = band (before[(size_t) channel], reading[(size_t) channel]);
        const auto area = bands[channel].withTop (rows.getStart()).withBottom (rows.getEnd()).getIntersection (getLocalBounds());

        if (! area.isEmpty())
            LiveChildImageCache::repaintLive (*this, area);
    }
}

void MeterGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    startRefreshing();
}

void MeterGUI::mouseUp (const juce::MouseEvent&)
{
    if (auto* m = meter.get())
        m->resetPeaks();

    repaint();
}

void MeterGUI::paint (juce::Graphics& g)
{
    const auto& look = *TobbelLook::getInstance();
    g.fillAll (look.darkColour);
    auto* m = meter.get();

    if (m == nullptr)
        return;

    const auto level = m->getFallingPeak();
    const auto hold = m->getHeldMaximum();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // A meter that was given no colour of its own draws in the highlight colour.
    const auto colour = m->getColour().isTransparent() ? look.highlightColour : m->getColour();

    // Channel 0 of a frame is the right one, channel 1 the left.
    if (getHeight() >= getWidth())
    {
        const auto w2 = (float) (getWidth() / 2);
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (0.0f, h - h * (float) level.left, w2, h * (float) level.left));
        g.fillRect (juce::Rectangle<float> (w2, h - h * (float) level.right, w - w2, h * (float) level.right));
        return;
    }

    const auto half = h / 2.0f;
    g.setColour (look.textColour.withAlpha (0.2f));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * (float) hold.left / 1.2f, half));
    g.fillRect (juce::Rectangle<float> (0.0f, half, w * (float) hold.right / 1.2f, h - half));
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, w * (float) level.left / 1.2f, half));
    g.fillRect (juce::Rectangle<float> (0.0f, half, w * (float) level.right / 1.2f, h - half));

    if (! (hold.left == cachedHolds[1] && hold.right == cachedHolds[0]
           && textImage.isValid() && textImage.getHeight() == getHeight()))
    {
        cachedHolds[0] = hold.right;
        cachedHolds[1] = hold.left;
        textImage = juce::Image (juce::Image::ARGB, textWidth, juce::jmax (1, getHeight()), true);
        juce::Graphics tg (textImage);
        tg.setColour (look.textColour);
        const auto top = (int) half;
        tg.drawText (decibelText (hold.left), 0, 0, textWidth, top, juce::Justification::centred, true);
        tg.drawText (decibelText (hold.right), 0, top, textWidth, getHeight() - top, juce::Justification::centred, true);
        ++textRenders;
    }

    g.drawImage (textImage, juce::Rectangle<float> ((w - (float) textWidth) / 2.0f, 0.0f, (float) textWidth, h));
}

//==============================================================================
namespace
{
    GuardedInstance<LimitedRepaintTimer>& timerInstance()
    {
        static GuardedInstance<LimitedRepaintTimer> instance;
        return instance;
    }
}

LimitedRepaintTimer* LimitedRepaintTimer::getInstance()
{
    return timerInstance().get ([] { return new LimitedRepaintTimer(); });
}

LimitedRepaintTimer* LimitedRepaintTimer::getInstanceWithoutCreating()
{
    return timerInstance().peek();
}

LimitedRepaintTimer::LimitedRepaintTimer()
{
    core::PendingWork::addClient (this);
}

LimitedRepaintTimer::~LimitedRepaintTimer()
{
    core::PendingWork::removeClient (this);
    stopTimer();
    timerInstance().clear (this);
}

void LimitedRepaintTimer::wake()
{
    if (! isTimerRunning() && ! (components.isEmpty() && pollers.isEmpty()))
        startTimer (periodMs);
}

void LimitedRepaintTimer::add (LimitedRepaintComp* component)
{
    components.add (component);
    wake();
}

void LimitedRepaintTimer::remove (LimitedRepaintComp* component)
{
    const juce::ScopedLock sl (lock);
    components.removeAllInstancesOf (component);
    stopWhenIdle();
}

void LimitedRepaintTimer::addPoller (Poller* poller)
{
    pollers.addIfNotAlreadyThere (poller);
    wake();
}

void LimitedRepaintTimer::removePoller (Poller* poller)
{
    const juce::ScopedLock sl (lock);
    pollers.removeAllInstancesOf (poller);
    stopWhenIdle();
}

void LimitedRepaintTimer::stopWhenIdle()
{
    // Nothing registered: no idle ticks.
    if (components.isEmpty() && pollers.isEmpty())
        stopTimer();
}

bool LimitedRepaintTimer::isOnAHiddenWindow (const juce::Component& c)
{
    return c.getPeer() != nullptr && ! c.isShowing();
}

namespace
{
    /** The steps a hidden component's animation is run through at most, at once. */
    constexpr int maxHiddenSteps = 64;
}

void LimitedRepaintTimer::deliverPendingWork()
{
    // The audio side moved something: the pollers on the screen look at the next tick.
    for (auto* poller : pollers)
    {
        auto* c = dynamic_cast<juce::Component*> (poller);

        if (c == nullptr || ! isOnAHiddenWindow (*c))
        {
            wake();
            return;
        }
    }
}

void LimitedRepaintTimer::timerCallback()
{
    ++ticks;

    for (int i = pollers.size(); --i >= 0;)
    {
        if (i >= pollers.size())
            continue;

        auto* poller = pollers.getUnchecked (i);

        if (auto* c = dynamic_cast<juce::Component*> (poller); c != nullptr && isOnAHiddenWindow (*c))
            continue;

        poller->repaintTimerTicked (ticks);
    }

    bool busy = false;

    for (int i = components.size(); --i >= 0;)
    {
        if (i >= components.size())
            continue;

        auto* c = components.getUnchecked (i);

        if (isOnAHiddenWindow (*c))
        {
            // Nothing to draw: the animation ends now, so that it is over when shown again.
            for (int step = 0; step < maxHiddenSteps && c->animating; ++step)
                c->aboutToRepaint();

            c->repaintRequest = false;
            continue;
        }

        if (ticks % juce::jmax (1, c->divider) == 0 && (c->repaintRequest || c->animating))
        {
            c->repaintRequest = false;
            c->aboutToRepaint();
            c->repaint();
        }

        busy = busy || c->repaintRequest || c->animating;
    }

    // Nothing left to do: no idle ticks until a component or the audio side asks.
    if (! busy)
        stopTimer();
}

//==============================================================================
LimitedRepaintComp::LimitedRepaintComp()
{
    if (auto* timer = LimitedRepaintTimer::getInstance())
        timer->add (this);
}

void LimitedRepaintComp::setAnimating (bool shouldAnimate)
{
    animating = shouldAnimate;

    if (shouldAnimate)
        if (auto* timer = LimitedRepaintTimer::getInstance())
            timer->wake();
}

void LimitedRepaintComp::requestLimitedRepaint()
{
    repaintRequest = true;

    if (auto* timer = LimitedRepaintTimer::getInstance())
        timer->wake();
}

LimitedRepaintComp::~LimitedRepaintComp()
{
    if (auto* timer = LimitedRepaintTimer::getInstanceWithoutCreating())
        timer->remove (this);
}

} // namespace tarq::gui
