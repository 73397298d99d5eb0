// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/sampler/Pad.h"

#include <cstdint>

namespace tarq::editors
{

/** The light of a pad: a cached accent-coloured box drawn at the pad's activity level. A trigger
    lights it at velocity / 127; every fourth tick of the shared repaint timer it steps down by
    0.25, and the step after it reached 0 ends the animation, so a dark light costs nothing.
    The pad grid's view polls the pads and starts the lights (trigger()). [message thread] */
class ActivityLight : public gui::LimitedRepaintComp
{
public:
    ActivityLight();

    /** Lights the light at the level; a level of 0 or below does nothing. */
    void trigger (float newLevel);

    float getLevel() const noexcept                             { return level; }
    bool isAnimating() const noexcept                           { return animating; }

    /** The step: 0.25 down while lit, the animation ends once dark. */
    void aboutToRepaint() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    float level = 0.0f;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityLight)
};

/** The general view of a pad in the pad grid: the row of its audio item (name, mute, solo, drag
    and drop) with an activity light. A left press on the view itself plays the pad's key at a
    velocity from the press position (1 at the left edge, 127 at the right); the release, or the
    view's end while the note is held, sends the note-off of the key that was played. Shift adds
    the rectangle of pads between the last selected pad and this one.

    Notes go into the instrument's queue of editor notes, which the audio thread drains at the
    start of its next block: a click never takes the frame's lock. [message thread] */
class PadGUI : public gui::AudioItemComp
{
public:
    explicit PadGUI (sampler::Pad& pad);
    ~PadGUI() override;

    sampler::Pad* getPad() const                                { return pad.get(); }
    ActivityLight& getLight() noexcept                          { return light; }

    /** The velocity byte of a press at x in a view of that width: 1 at the left edge, 127 at the
        right edge (x = width - 1). */
    static int velocityForPress (int x, int width) noexcept;

    /** Starts the light when the pad was triggered since the last poll. */
    void pollActivity();

    /** The smallest size at which the layout keeps the buttons and the name in the top row, a
        light of a few pixels below them and the four controls of the bottom row apart. */
    static int getMinimumWidth();
    static int getMinimumHeight();

    /** The key whose note the view holds, or -1. */
    int getHeldKey() const noexcept                             { return heldKey; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    /** Ends the held note (or, with none held, the pad's key) when the pad has a key. */
    void sendNoteOff();

    /** Adds the pads of the rectangle from the last selected pad to this one to the selection. */
    void selectRectangle();

private:
    void sendNote (const juce::MidiMessage& message);

    juce::WeakReference<sampler::Pad> pad;
    juce::WeakReference<sampler::PadGrid> grid;
    ActivityLight light;
    std::uint32_t seenTriggers = 0;
    int heldKey = -1;
    bool pressAddedRectangle = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGUI)
};

} // namespace tarq::editors
