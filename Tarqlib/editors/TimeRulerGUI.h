// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::sampler
{
class Part;
class Sequence;
}

namespace tarq::editors
{

/** A beat ruler over a Sequence, labelled in seconds: one full-height tick per beat, and deeper
    levels of four times as many shorter ticks while they stay at least 10 pixels apart. A left
    release offers "snap", which switches the sequence's snapping (a display setting, not an undo
    step). It repaints only when the sequence changes (it is buffered) and runs no timer.
    [message thread]
*/
class TimeRulerGUI : public juce::Component,
                     public juce::ChangeListener
{
public:
    /** One tick: its x, the y its line starts at (it reaches the bottom), its level (1 for beats)
        and its label (beats only, and only at a tempo above 0). */
    struct Tick
    {
        int x = 0;
        int top = 0;
        int level = 1;
        juce::String label;
    };

    explicit TimeRulerGUI (sampler::Sequence* sequence);
    ~TimeRulerGUI() override;

    sampler::Sequence* getSequence() const;

    /** The ticks of a ruler of that size over lengthInBeats beats at bpm beats per minute:
        none when there is no length or fewer than 10 pixels fall on a beat. */
    static std::vector<Tick> computeTicks (double lengthInBeats, double bpm, int width, int height);

    /** The label of a time in seconds, with one decimal ("0.5"). */
    static juce::String formatSeconds (double seconds);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override    { repaint(); }

private:
    juce::WeakReference<sampler::Part> sequence;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeRulerGUI)
};

} // namespace tarq::editors
