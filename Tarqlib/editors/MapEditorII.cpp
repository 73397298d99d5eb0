// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapEditorII.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/VeloMap.h"

namespace tarq::editors
{

// Stacks a preset bar, the tabbed map editor and a bevel that ignores the mouse, and paints a
// vertical line for each client input on top. Change messages from the map and from its input
// broadcaster both end in watchInputs and a repaint, while only the map's own reach the tabs.
// Between messages a timer compares fresh inputs with lastInputs and repaints when they differ.
MapEditorII::MapEditorII (modulation::VeloMap& m)
    : map (&m),
      presetBar (m.getPresets()),
      overlay (std::make_unique<gui::BevelOverlayComp>())
{
    presetBar.setComponentID ("MapPresets");
    editor.setComponentID ("MapEditor");
    overlay->setComponentID ("MapBevel");

    m.addChangeListener (this);
    m.getInputBroadcaster().addChangeListener (this);
    editor.setMap (&m);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (editor);
    overlay->setInterceptsMouseClicks (false, false);
    overlay->setAlwaysOnTop (true);
    addAndMakeVisible (*overlay);

    // Taken before the timer starts, so its first tick has something to compare with.
    lastInputs = readInputs();
    watchInputs();
}

MapEditorII::~MapEditorII()
{
    stopTimer();

    if (auto* m = map.get())
    {
        m->removeChangeListener (this);
        m->getInputBroadcaster().removeChangeListener (this);
    }

    overlay.reset();
}

modulation::VeloMap* MapEditorII::getMap() const
{
    return map.get();
}

void MapEditorII::resized()
{
    const int row = gui::TobbelLook::getInstance()->rowHeight;
    presetBar.setBounds (0, 0, getWidth(), row);
    editor.setBounds (0, row, getWidth(), juce::jmax (0, getHeight() - row));
    overlay->setBounds (0, MapEditor::tabBarDepth, getWidth(), juce::jmax (0, getHeight() - MapEditor::tabBarDepth));
}

std::vector<int> MapEditorII::readInputs() const
{
    std::vector<int> inputs;

    if (auto* m = map.get())
        for (auto* client : m->getClients())
            inputs.push_back (client->getCurrentInput());

    return inputs;
}

juce::Array<int> MapEditorII::getInputLineXs() const
{
    juce::Array<int> xs;
    auto* m = map.get();

    // A map with a single step would make the divisor below zero.
    if (m == nullptr || m->getNumSteps() <= 1)
        return xs;

    const int last = m->getNumSteps() - 1;

    for (auto input : readInputs())
        if (input >= 0)
            xs.add ((int) ((double) juce::jmin (input, last) / last * (getWidth() - 1)));

    return xs;
}

void MapEditorII::paintOverChildren (juce::Graphics& g)
{
    // The lines start below the preset bar and the tabs, over the page alone.
    const int top = editor.getY() + MapEditor::tabBarDepth;

    if (getHeight() <= top)
        return;

    g.setColour (gui::TobbelLook::getInstance()->highlightColour);

    for (auto x : getInputLineXs())
        g.fillRect (x, top, 1, getHeight() - top);
}

void MapEditorII::watchInputs()
{
    auto* m = map.get();

    if (m != nullptr && ! m->getClients().isEmpty())
    {
        // Starting a running timer resets its countdown, so frequent messages could keep putting
        // off the tick.
        if (! isTimerRunning())
            startTimer (inputTimerMs);
    }
    else
    {
        stopTimer();
    }
}

void MapEditorII::timerCallback()
{
    auto inputs = readInputs();

    // A client added or removed changes the vector's length and so counts as movement too.
    if (inputs == lastInputs)
    {
        stopTimer();
        return;
    }

    lastInputs = std::move (inputs);
    repaint();
}

void MapEditorII::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* m = map.get();

    if (m == nullptr)
        return;

    // A mode change or a preset read into the same curve and drawn map only switches the tab.
    if (source == m)
        editor.setMap (m);

    // Runs for both sources: the timer starts again after an input moved, and stops when the map
    // has no clients left.
    watchInputs();
    repaint();
}

} // namespace tarq::editors
