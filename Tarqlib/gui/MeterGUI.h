// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarq::gui
{

/** The stereo level of a meter: two bars (left channel first, above or to the left) with the held
    maxima, and, lying, the held maxima in decibels. A click resets the peaks. The meter measures
    while at least one of its views is open. The view only reads the meter's atomics and asks it
    for resets; its timer runs while the meter exists and repaints only when the reading or the
    holds moved since the last tick: a standing meter only the rows its bars' tops crossed. Its
    ticks repaint it as the live child of a parent that keeps it so (LiveChildImageCache).
    [message thread] */
class MeterGUI : public juce::Component,
                 public juce::ChangeListener,
                 public juce::Timer,
                 public juce::SettableTooltipClient
{
public:
    /** The width of the decibel text image. */
    static constexpr int textWidth = 100;

    explicit MeterGUI (fx::Meter* meter);
    ~MeterGUI() override;

    /** "-inf" for 0, else the level in decibels with two decimals and no unit. */
    static juce::String decibelText (double linear);

    /** The two texts the text image shows now (left channel first), empty before the first
        horizontal paint. */
    juce::StringArray getShownTexts() const;

    /** The number of times the text image was drawn (it is reused while holds and height stay). */
    int getNumTextRenders() const noexcept              { return textRenders; }

    /** The ticks that found a new reading or hold and repainted the meter. */
    int getNumReadingRepaints() const noexcept          { return readingRepaints; }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void startRefreshing();

    juce::WeakReference<fx::Meter> meter;
    juce::Image textImage;
    double cachedHolds[2] = { -1.0, -1.0 };
    int textRenders = 0;
    std::array<double, 4> lastReading { -1.0, -1.0, -1.0, -1.0 };
    int readingRepaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterGUI)
};

class LimitedRepaintComp;

/** The one timer from which small animated components repaint, every 41 ms at most. It runs only
    while components or pollers are registered. [message thread] */
class LimitedRepaintTimer : public juce::Timer,
                            public juce::DeletedAtShutdown
{
public:
    static constexpr int periodMs = 41;

    /** Is called once per tick, before the components step: a view that polls what the audio
        thread left (one poll for many components) instead of a timer of its own. */
    class Poller
    {
    public:
        virtual ~Poller() = default;
        virtual void repaintTimerTicked (int tickCount) = 0;
    };

    /** Each poller is added once; remove it before it goes. */
    void addPoller (Poller* poller);
    void removePoller (Poller* poller);
    int getNumPollers() const                           { return pollers.size(); }

    static LimitedRepaintTimer* getInstance();
    static LimitedRepaintTimer* getInstanceWithoutCreating();
    ~LimitedRepaintTimer() override;

    void add (LimitedRepaintComp* component);
    void remove (LimitedRepaintComp* component);
    int getNumComponents() const                        { return components.size(); }
    int getTicks() const noexcept                       { return ticks; }

    void timerCallback() override;

private:
    LimitedRepaintTimer() = default;

    void stopWhenIdle();

    juce::Array<LimitedRepaintComp*> components;
    juce::Array<Poller*> pollers;
    juce::CriticalSection lock;
    int ticks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimitedRepaintTimer)
};

/** A component that repaints from the shared timer: once after each request, on every allowed
    tick while animating; allowed ticks are every divider-th. [message thread] */
class LimitedRepaintComp : public juce::Component
{
public:
    LimitedRepaintComp();
    ~LimitedRepaintComp() override;

    int divider = 1;
    bool repaintRequest = true;
    bool animating = false;

    /** Called right before each limited repaint. */
    virtual void aboutToRepaint() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimitedRepaintComp)
};

} // namespace tarq::gui
