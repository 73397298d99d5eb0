// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Lets the editor's window rest its repaint clock while nothing in the editor changes.

    The framework sends a window's repaints out on the ticks of a timer of the window's own, at
    the display's refresh rate (100 Hz where the display reports none), and on X11 that timer
    runs for as long as the window exists, whether a repaint waits or not: an idle editor woke
    its process hundreds of times a second for nothing. The clock keeps the editor buffered in
    an image, as the framework's own cache does, and so hears of every repaint that the editor
    or a component inside it asks for; it also hears of the pointer and of the editor's moves.
    After a quiet spell of quietSpellMs it sets the window's timer to restingRateHz, slow but
    enough to paint what the windowing system uncovers; the first repaint after that sets it
    back to the display's rate before it is painted, one message-loop turn later. Where the
    framework itself sets the timer back to the display's rate (on some events of the windowing
    system), the clock sees its ticks come faster and rests again after the next quiet spell.

    Threading: message thread only. Where the windowing system is not X11, or the window is not
    the framework's own kind, it never rests. */
class RestingRepaintClock : private juce::Timer,
                            private juce::AsyncUpdater,
                            private juce::MouseListener,
                            private juce::ComponentMovementWatcher,
                            private juce::ComponentPeer::VBlankListener
{
public:
    /** How long nothing may change before the window's clock rests. */
    static constexpr int quietSpellMs = 500;

    /** The rate of a resting window's clock. */
    static constexpr int restingRateHz = 5;

    /** Takes over the editor's image cache and listens to its pointer and moves. */
    explicit RestingRepaintClock (juce::Component& editor);

    /** Gives the window the display's rate again if it rests. */
    ~RestingRepaintClock() override;

    /** Whether the window's clock rests at restingRateHz. */
    bool isResting() const noexcept                     { return restingPeer != nullptr; }

    /** The repaints that the editor and the components inside it asked for so far. */
    int getNumRepaintsAsked() const noexcept            { return repaintsAsked; }

    /** Sets the clock of a window of the framework's own kind to the rate, or with 0 back to
        the display's rate. Answers whether the window is of that kind. */
    static bool setWindowClockRate (juce::ComponentPeer& peer, int rateHz);

private:
    class WatchingCache;

    void noteRepaint();
    void noteActivity();
    void rest();
    void wake();

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void onVBlank() override;

    void mouseMove (const juce::MouseEvent&) override           { noteActivity(); }
    void mouseEnter (const juce::MouseEvent&) override          { noteActivity(); }
    void mouseExit (const juce::MouseEvent&) override           { noteActivity(); }
    void mouseDown (const juce::MouseEvent&) override           { noteActivity(); }
    void mouseDrag (const juce::MouseEvent&) override           { noteActivity(); }
    void mouseUp (const juce::MouseEvent&) override             { noteActivity(); }

    void componentMovedOrResized (bool, bool) override          { noteActivity(); }
    void componentPeerChanged() override;
    void componentVisibilityChanged() override                  { noteActivity(); }

    juce::Component& editor;
    WatchingCache* cache = nullptr;       // owned by the editor; cleared when it lets it go
    juce::ComponentPeer* restingPeer = nullptr;
    juce::uint32 lastActivityMs = 0, lastTickMs = 0;
    int repaintsAsked = 0;
    bool settingRate = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RestingRepaintClock)
};

} // namespace tarq::gui
