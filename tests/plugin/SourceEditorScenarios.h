// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a user does with the LFO's and the envelope's editors of a bus chain, as real events
// aimed through the twin (EditorTwin.h) at the state of the modulated compressor
// (SourceEditorsState.h). The VST3 test and the standalone test run the same steps.

#include "plugin/DeliverableScenarios.h"

namespace tarq::test
{

/** Every automation curve of a state, in order: each loop's length, each node's time, value,
    curve amount and type; and the drawn steps of every map. Two states with the same curves
    answer the same text. */
juce::String curvesOf (const juce::XmlElement& state);

/** The curves of the twin's state now. */
juce::String curvesOfTheTwin (EditorTwin& twin);

/** In the bus chain's source list: the LFO's row opens the LFO's editor in the context area, and
    a drawing across its wave is one "change map" step; the envelope's row opens the envelope's
    editor, a node drag in its graph is one "nodes moved" step and a bend of a segment's curve
    one "change curve" step. After each step the deliverable's curves (where it can be asked) and
    pictures follow the twin's. */
void editTheSourcesInTheirEditors (DeliverableRun& run);

/** A right click on the compressor's row opens its transfer and follower windows, 500 x 500
    each, inside the editor; a second one opens no more. The windows are left open. */
void openTheCompressorsCurveWindows (DeliverableRun& run);

} // namespace tarq::test
