// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Tarqlib/sampler/PadGrid.h"

namespace tarq::editors
{

// Draws a pad with a fading light and turns presses on it into MIDI notes and selection changes.
// Activity is pulled, not pushed: pollActivity compares the pad's trigger count with seenTriggers
// and hands the level to the light, which aboutToRepaint then fades step by step. A press sends a
// note-on through the grid's hub and stores its key in heldKey, which sendNoteOff later uses and
// clears. Pad and grid are weak references, so either may vanish before the view does.
ActivityLight::ActivityLight()
{
    setInterceptsMouseClicks (false, false);
    divider = 4;
    repaintRequest = false;
}

void ActivityLight::trigger (float newLevel)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // levels.
    if (! (newLevel > 0.0f))
        return;

    level = newLevel;
    setAnimating (true);
    repaint();
}

void ActivityLight::aboutToRepaint()
{
    if (level > 0.0f)
    {
        // A level of 1 goes through 0.75, 0.5 and 0.25 to 0, and the next step stops the
        // animation. Other levels may dip below 0 for one step, which paint treats as dark.
        level -= 0.25f;
        return;
    }

    level = 0.0f;
    animating = false;
}

void ActivityLight::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (! image.isValid())
    {
        image = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics ig (image);
        gui::TobbelLook::fillRoundedBox (ig, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                         gui::TobbelLook::getInstance()->highlightColour, 5.0f);
    }

    if (level > 0.0f)
    {
        g.setOpacity (juce::jmin (1.0f, level));
        g.drawImageAt (image, 0, 0);
    }
}

void ActivityLight::resized()
{
    // The image is made for one size, so paint must build it anew after a change. At an empty size
    // paint returns early and the old image does not matter.
    if (getWidth() > 0 && getHeight() > 0)
        image = {};
}

//==============================================================================
PadGUI::PadGUI (sampler::Pad& p)
    : AudioItemComp (p),
      pad (&p),
      grid (p.getGrid())
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (light);
    // Starting from the present count keeps triggers older than the view from lighting it at the
    // first poll.
    seenTriggers = p.getActivityBroadcaster().getTriggerCount();

    if (auto* label = getNameLabel())
        label->setJustificationType (juce::Justification::centred);

    getDeleteButton().setVisible (false);
}

PadGUI::~PadGUI()
{
    // A note held while the view goes (the grid rebuilt, the editor closed) still ends.
    if (heldKey >= 0)
        sendNoteOff();
}

int PadGUI::velocityForPress (int x, int width) noexcept
{
    if (width <= 1)
        return 127;

    // In a view 128 wide, x 64 gives 64 and x 127 gives 127. The left edge computes 0 and is
    // raised to 1, since MIDI reads a note-on of velocity 0 as a note-off.
    return juce::jlimit (1, 127, juce::roundToInt (127.0 * (double) x / (double) (width - 1)));
}

void PadGUI::pollActivity()
{
    auto* p = pad.get();

    if (p == nullptr)
        return;

    const auto count = p->getActivityBroadcaster().getTriggerCount();

    if (count != seenTriggers)
    {
        seenTriggers = count;
        light.trigger (p->getActivity());
    }
}

void PadGUI::sendNote (const juce::MidiMessage& message)
{
    if (auto* g = grid.get())
        if (auto* hub = g->getHub())
            hub->getStats().addPendingEvent (message);
}

void PadGUI::sendNoteOff()
{
    auto* p = pad.get();
    // The stored key wins over the pad's present one: if a pad pressed at key 36 is set to 40
    // meanwhile, the note-off must still name 36 or that note would hang.
    const int key = heldKey >= 0 ? heldKey : (p != nullptr ? p->getKey() : -1);
    heldKey = -1;

    if (key >= 0)
        sendNote (juce::MidiMessage::noteOff (1, key));
}

void PadGUI::mouseDown (const juce::MouseEvent& e)
{
    auto* p = pad.get();

    if (p == nullptr)
        return;

    if (e.originalComponent == this && e.mods.isLeftButtonDown() && p->getKey() >= 0)
    {
        // heldKey has room for one note, so an earlier one is ended before its key is overwritten.
        if (heldKey >= 0)
            sendNoteOff();

        heldKey = p->getKey();
        const auto position = e.getEventRelativeTo (this).getPosition();
        sendNote (juce::MidiMessage::noteOn (1, heldKey, (juce::uint8) velocityForPress (position.x, getWidth())));
    }

    // The rectangle is the selection: the row's own shift rules stay out of the release.
    pressAddedRectangle = e.mods.isShiftDown();

    if (pressAddedRectangle)
    {
        selectRectangle();
        return;
    }

    AudioItemCompLight::mouseDown (e);
}

void PadGUI::selectRectangle()
{
    auto* p = pad.get();
    auto* g = grid.get();

    if (p == nullptr || g == nullptr)
        return;

    auto& selection = getSelection();

    if (selection.getNumSelected() == 0)
        return;

    auto* last = dynamic_cast<sampler::Pad*> (selection.getSelectedItem (selection.getNumSelected() - 1));

    if (last == nullptr)
        return;

    const auto from = g->findPlace (*last);
    const auto to = g->findPlace (*p);

    if (from.x < 0 || to.x < 0)
        return;

    // Corners may come in either order: from column 3, row 0 to column 1, row 2 the loops cover
    // columns 1 to 3 and rows 0 to 2, nine cells, and skip the empty ones.
    for (int c = juce::jmin (from.x, to.x); c <= juce::jmax (from.x, to.x); ++c)
        for (int r = juce::jmin (from.y, to.y); r <= juce::jmax (from.y, to.y); ++r)
            if (auto* cell = g->getPadAt (c, r))
                selection.addToSelection (cell);
}

void PadGUI::mouseUp (const juce::MouseEvent& e)
{
    if (! pressAddedRectangle)
        AudioItemCompLight::mouseUp (e);

    pressAddedRectangle = false;

    // Editors that follow the selection update once, after the gesture.
    if (pad != nullptr)
        getSelection().sendChangeMessage();
}

int PadGUI::getMinimumWidth()
{
    // Four controls side by side within the margins of 12, the name as wide as a button.
    const int h = gui::TobbelLook::getInstance()->rowHeight;
    return 4 * h + 24 + 3 * gui::TobbelLook::getInstance()->gap;
}

int PadGUI::getMinimumHeight()
{
    // The light starts 10 below the top row and ends as far above the bottom row.
    constexpr int minimumLightHeight = 4;
    const int h = gui::TobbelLook::getInstance()->rowHeight;
    return 2 * (12 + h + 10) + minimumLightHeight;
}

void PadGUI::resized()
{
    const int h = gui::TobbelLook::getInstance()->rowHeight;
    const int w = getWidth();
    const int labelWidth = w - 2 * h - 24;

    getMuteButton().setBounds (12, 12, h, h);

    if (auto* label = getNameLabel())
        label->setBounds (12 + h, 12, juce::jmax (0, labelWidth), h);

    getSoloButton().setBounds (12 + h + juce::jmax (0, labelWidth), 12, h, h);

    const int y = 12 + h + 10;
    // Using y twice leaves the same room below the light as above it. With a row height of 20, y
    // is 42, so a view 120 high has a light of 36.
    light.setBounds (10, y, juce::jmax (0, w - 20), juce::jmax (getHeight() - 2 * y, 5));

    if (dropAreas.size() == 2)
    {
        dropAreas[0]->bounds = { 0, 0, w, getHeight() / 2 };
        // The lower half takes the remainder, so an odd height of 101 splits into 50 and 51
        // without a gap.
        dropAreas[1]->bounds = { 0, getHeight() / 2, w, getHeight() - getHeight() / 2 };
    }
}

} // namespace tarq::editors
