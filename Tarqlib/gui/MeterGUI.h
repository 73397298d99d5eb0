// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/fx/Meter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace tarq::gui
{

/** The stereo level of a meter: two bars (left channel first, above or to the left) with the held
    maxima, and, lying, the held maxima in decibels. A click resets the peaks. The meter measures
    while at least one of its views is open. The view only reads the meter's atomics and asks it
    for resets; its timer repaints only when the reading or the holds moved since the last tick:
    a standing meter only the rows its bars' tops crossed. Its ticks repaint it as the live child
    of a parent that keeps it so (LiveChildImageCache). The timer runs only while the reading
    moves and the view is on the screen: after a few ticks without a change (or once its window
    does not show it) it rests, and the meter's next block that moves a value, or the view being
    shown again, starts it again. [message thread] */
class MeterGUI : public juce::Component,
                 public juce::ChangeListener,
                 public juce::Timer,
                 public juce::SettableTooltipClient,
                 private core::PendingWork::Client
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

    /** Quiet ticks after which the timer rests. */
    static constexpr int quietTicksBeforeRest = 3;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    void startRefreshing();
    void rest (fx::Meter& m);
    bool isOnAHiddenWindow() const;
    void deliverPendingWork() override;

    /** Tells the view when it, or a component above it, is shown or hidden. */
    struct ShowWatcher : public juce::ComponentMovementWatcher
    {
        explicit ShowWatcher (MeterGUI& m) : juce::ComponentMovementWatcher (&m), owner (m) {}
        void componentMovedOrResized (bool, bool) override  {}
        void componentPeerChanged() override                { owner.showingChanged(); }
        void componentVisibilityChanged() override          { owner.showingChanged(); }
        MeterGUI& owner;
    };

    void showingChanged();

    juce::WeakReference<fx::Meter> meter;
    juce::Image textImage;
    double cachedHolds[2] = { -1.0, -1.0 };
    int textRenders = 0;
    std::array<double, 4> lastReading { -1.0, -1.0, -1.0, -1.0 };
    int readingRepaints = 0;
    int quietTicks = 0;
    ShowWatcher showWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterGUI)
};

class LimitedRepaintComp;

/** The one timer from which small animated components repaint, every 41 ms at most. It runs only
    while there is something to do: a component that asks for a repaint or animates, or pollers
    to look after the audio side moved something (core::PendingWork); a tick that leaves nothing
    to do stops it. Components on a window that does not show them are not repainted: their
    animations are run to their end at once. [message thread] */
class LimitedRepaintTimer : public juce::Timer,
                            public juce::DeletedAtShutdown,
                            private core::PendingWork::Client
{
public:
    static constexpr int periodMs = 41;

    /** Is called once per tick, before the components step: a view that polls what the audio
        thread left (one poll for many components) instead of a timer of its own. The ticks run
        after the audio thread asked the message thread to look (core::PendingWork::request())
        and for as long as what the poll started animates. A poller that is a component on a
        window that does not show it is not asked. */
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

    /** Runs the timer when anything is registered (it stops itself when a tick finds nothing to
        do). */
    void wake();

    /** Whether the component is on a window that does not show it (hidden, or under a hidden
        parent). A component on no window at all is not: it may be painted into an image. */
    static bool isOnAHiddenWindow (const juce::Component& c);

    void timerCallback() override;

private:
    LimitedRepaintTimer();

    void deliverPendingWork() override;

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

    /** Sets the flag and has the shared timer run: the flags are looked at by its ticks, which
        stop when no component needs one. */
    void setAnimating (bool shouldAnimate);
    void requestLimitedRepaint();

    /** Called right before each limited repaint. */
    virtual void aboutToRepaint() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LimitedRepaintComp)
};

} // namespace tarq::gui
