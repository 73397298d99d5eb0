// SPDX-License-Identifier: GPL-3.0-or-later
#include "TimeRulerGUI.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/sampler/Sequence.h"

#include <cmath>

namespace tarq::editors
{

namespace
{
    // Draws a beat ruler for a sequence and lets a left release toggle its snapping.
    // computeTicks() is a pure function of length, tempo and size; paint() feeds it the sequence's
    // current values and draws what it returns. The component is buffered, so changes show only
    // after a repaint, which the sequence's change messages ask for. The sequence is held weakly,
    // and each use checks that it still exists.
    constexpr int minimumTickSpacing = 10;
    constexpr int snapId = 1;
}

TimeRulerGUI::TimeRulerGUI (sampler::Sequence* sequenceToShow)
    : sequence (sequenceToShow)
{
    if (sequenceToShow != nullptr)
        sequenceToShow->addChangeListener (this);

    setBufferedToImage (true);
}

TimeRulerGUI::~TimeRulerGUI()
{
    // A sequence that died first has taken its listener list with it, so only a live one is told.
    if (auto* s = sequence.get())
        s->removeChangeListener (this);
}

sampler::Sequence* TimeRulerGUI::getSequence() const
{
    // The weak reference is to the base type Part, so the cast recovers the Sequence; a dead
    // reference gives null.
    return dynamic_cast<sampler::Sequence*> (sequence.get());
}

juce::String TimeRulerGUI::formatSeconds (double seconds)
{
    return core::toFixedText (seconds, 1);
}

// Example: 4 beats at 120 bpm on 400 x 20 pixels allow fewer than 40 ticks a level. Level 1 has
// ticks at x = 0, 100, 200 and 300, labelled 0.0, 0.5, 1.0 and 1.5. Level 2 has 16 ticks, 25
// pixels apart, starting at y = 10. Level 3 would need 64, so the loop ends.
std::vector<TimeRulerGUI::Tick> TimeRulerGUI::computeTicks (double length, double bpm, int width, int height)
{
    std::vector<Tick> ticks;

    // The finite check comes first, and the comparison is strict: beats exactly 10 pixels wide
    // already give no ticks.
    if (! std::isfinite (length) || length <= 0.0 || width <= 0 || ! (length < (double) width / minimumTickSpacing))
        return ticks;

    // Without a tempo there are no seconds to show: the ticks stay, unlabelled.
    const bool labelled = std::isfinite (bpm) && bpm > 0.0;
    const double seconds = labelled ? length / (bpm / 60.0) : 0.0;
    int level = 1;

    for (double n = length; n < (double) width / minimumTickSpacing; n *= 4.0, ++level)
    {
        const int top = juce::roundToInt ((1.0 - 1.0 / (double) level) * height);

        // A fractional length still gets its last started beat: 2.5 beats give ticks for j = 0, 1
        // and 2. Deeper levels repeat the positions of the level above with shorter lines, which
        // fall inside the longer ones.
        for (int j = 0; (double) j < n; ++j)
        {
            Tick tick;
            tick.x = (int) ((double) j * (double) width / n);
            tick.top = top;
            tick.level = level;

            if (level == 1 && labelled)
                tick.label = formatSeconds ((double) tick.x / (double) width * seconds);

            ticks.push_back (tick);
        }
    }

    return ticks;
}

void TimeRulerGUI::paint (juce::Graphics& g)
{
    auto* s = getSequence();

    if (s == nullptr)
        return;

    const auto& look = *gui::TobbelLook::getInstance();
    g.setColour (look.textColour);
    g.setFont (g.getCurrentFont().withHeight (g.getCurrentFont().getHeight() * 0.7f));

    for (const auto& tick : computeTicks (s->getLength(), s->getTempo().getBpm(), getWidth(), getHeight()))
    {
        g.fillRect (tick.x, tick.top, 1, getHeight() - tick.top);

        if (tick.label.isNotEmpty())
            g.drawText (tick.label, tick.x + 2, 1, 20, juce::roundToInt (0.8 * getHeight()),
                        juce::Justification::centredLeft, false);
    }
}

void TimeRulerGUI::mouseUp (const juce::MouseEvent& e)
{
    auto* s = getSequence();

    if (s == nullptr || ! e.mods.isLeftButtonDown())
        return;

    juce::PopupMenu menu;
    menu.addItem (snapId, "snap", true, s->isSnapping());

    // The choice arrives through a callback, by which time the sequence or the ruler may be gone,
    // so both are captured weakly. The sequence is switched even if the ruler no longer exists.
    juce::WeakReference<sampler::Part> target (s);
    juce::Component::SafePointer<TimeRulerGUI> safe (this);

    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                                             [target, safe] (int id)
    {
        if (auto* chosen = dynamic_cast<sampler::Sequence*> (target.get()); chosen != nullptr && id == snapId)
        {
            chosen->setSnapping (! chosen->isSnapping());

            if (safe != nullptr)
                safe->repaint();
        }
    });
}

} // namespace tarq::editors
