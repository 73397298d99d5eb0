// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a user does in the mixer and the effect chains of a deliverable, as real events aimed
// through its twin (EditorTwin.h) at the three-bus state (MixerState.h). Each step checks the
// twin's model and that the deliverable's picture follows the twin's; the VST3 test and the
// standalone test run the same steps.

#include "plugin/EditorTwin.h"

#include <functional>
#include <memory>

namespace tarq::editors
{
class BusEditor;
}

namespace tarq::test
{

/** A run of one deliverable beside its twin. */
struct DeliverableRun
{
    EditorTwin& twin;
    TwinDriver& driver;
    juce::String name;     // prefix of the pictures: "vst3", "standalone"

    /** The deliverable's state now, where it can be asked during the run (the plug-in); empty
        otherwise (the program writes its state when it closes). */
    std::function<std::unique_ptr<juce::XmlElement>()> stateNow;

    /** The largest fraction of differing pixels at which the deliverable's picture counts as the
        twin's (the two windows differ in what no event touched: a caret, the focus). */
    double tolerance = 0.05;
};

/** The fraction of the area (the whole editor when it is empty) in which the deliverable's
    picture differs from the twin's, once it is within the run's tolerance or after 20 seconds:
    a deliverable on a busy machine may paint what the twin shows a while later. A picture that
    stays different is kept beside the twin's. */
double settledDifference (DeliverableRun& run, juce::Rectangle<int> area = {});

/** Compares the deliverable's picture of the area with the twin's (settled), and keeps the
    deliverable's picture as "<run name>-<picture>" unless the name is empty. */
void expectLikeTheTwin (DeliverableRun& run, juce::Rectangle<int> area, const juce::String& picture);

/** What the user arranged in the chains of a state (every bus, element and nested chain by name,
    in order, and the drawn steps of every map), to tell whether a deliverable and its twin hold
    the same mixer. */
juce::String busesOf (const juce::XmlElement& state);

/** Hides the browser column with its toolbar button and drags the bars of the columns and of the
    right column so that the mixer's bus editor gets the room the editor can give it. */
void makeRoomForTheMixer (DeliverableRun& run);

/** Shows the mixer with its toolbar button, makes room for it and selects the bus by a click on
    its strip; answers
    the twin's editor of the bus (null, with a failure, when it does not show). */
editors::BusEditor* showMixerAndSelectBus (DeliverableRun& run, int busIndex, bool mixerHidden);

/** Clicks the name of every effect row of the bus editor's chain, each brought into sight
    first as a user does (the wheel over a row in sight, the scroll bar's track): each shows its
    editor in the context area. */
void openEveryEffectEditor (DeliverableRun& run, editors::BusEditor& busEditor);

/** In the nested bus: drags the effect to move into the sub-chain's last place, then the
    sub-chain onto its own nested rows (refused); answers whether both went as they should. */
void dragIntoTheSubChainAndRefuseItself (DeliverableRun& run);

/** Opens the velocity map of the "by velocity" row's MIDI connection with its "map" button,
    goes to the "draw" tab and draws across it (one "change map" step). Answers the drawn values
    before the drawing. */
juce::Array<float> openTheMapAndDraw (DeliverableRun& run);

/** The drawn values of the twin's map of the "by velocity" connection. */
juce::Array<float> drawnValuesOfTheTwin (DeliverableRun& run);

} // namespace tarq::test
