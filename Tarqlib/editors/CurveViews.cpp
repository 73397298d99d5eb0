// SPDX-License-Identifier: GPL-3.0-or-later
#include "CurveViews.h"

#include "CompressorCurveComp.h"
#include "FlexibleEnvelopeGUIZ.h"
#include "LFOGUI.h"
#include "LoopSegmentGUI.h"
#include "MapEditorII.h"

#include "Tarqlib/modulation/AutomationLoop.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/modulation/MidiModulationNode.h"
#include "Tarqlib/modulation/VeloMap.h"

namespace tarq::editors
{

// Registers the functions that create the curve editors for loops, velocity maps and modulation
// sources, and installs the compressor's windows as well. The modulation classes hand over an
// object and get back a plain component, so the concrete editor types are named only on this side.
void installCurveViews()
{
    modulation::AutomationLoop::setSegmentGUIMaker ([] (modulation::AutomationNode& node)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<LoopSegmentGUI> (node);
    });

    modulation::VeloMap::setEditorMaker ([] (modulation::VeloMap& map) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<MapEditorII> (map);
    });

    modulation::ModulationSource::setContextEditorMaker ([] (modulation::ModulationSource& source)
        -> std::unique_ptr<juce::Component>
    {
        // A MIDI node is edited through its velocity map, so the editor is bound to the map and
        // not to the node.
        if (auto* midi = dynamic_cast<modulation::MidiModulationNode*> (&source))
            return std::make_unique<MapEditorII> (midi->getVelocityMap());

        if (auto* lfo = dynamic_cast<modulation::LFO*> (&source))
            return std::make_unique<LFOGUI> (*lfo);

        if (auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (&source))
            return std::make_unique<FlexibleEnvelopeGUIZ> (*envelope);

        // Other kinds of source get a null pointer, which the caller has to expect.
        return {};
    });

    installCompressorPanels();
}

} // namespace tarq::editors
