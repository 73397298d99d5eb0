// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationViews.h"

#include "ControllerModulationSourceEditor.h"
#include "EnvelopeFollowerModulationSourceInlineUI.h"
#include "EnvelopeSegmentModulationsGUIHorz.h"
#include "LFOInlineGUI.h"
#include "ModulationConnectionGUI.h"
#include "ModulationSourceGUI.h"

#include "Tarqlib/modulation/ControllerModulationSource.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/modulation/MidiModulationConnection.h"

namespace tarq::editors
{

// Registers factory lambdas with the model classes through their static setters, so that
// modulation code can ask for a view and get a plain component back. The source and connection
// factories choose by the object's runtime type and end in a general editor, while the controller
// factory has a single result. The lambdas capture nothing, so they keep no object alive.
void installModulationViews()
{
    modulation::ModulationSource::setInlineEditorMaker ([] (modulation::ModulationSource& source)
        -> std::unique_ptr<juce::Component>
    {
        // The first matching cast wins, so a type derived from one tested here has to be tested
        // ahead of it.
        if (auto* follower = dynamic_cast<modulation::EnvelopeFollowerModulationSource*> (&source))
            return std::make_unique<EnvelopeFollowerModulationSourceInlineUI> (*follower);

        if (auto* lfo = dynamic_cast<modulation::LFO*> (&source))
            return std::make_unique<LFOInlineGUI> (*lfo);

        if (auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (&source))
            return std::make_unique<EnvelopeSegmentModulationsGUIHorz> (*envelope);

        // The fallback means a source of another type still gets a row, not null.
        return std::make_unique<ModulationSourceGUI> (source);
    });

    modulation::ModulationConnection::setEditorMaker ([] (modulation::ModulationConnection& connection)
        -> std::unique_ptr<juce::Component>
    {
        // The cast is a pure type test; the editor is handed the base reference.
        if (dynamic_cast<modulation::MidiModulationConnection*> (&connection) != nullptr)
            return std::make_unique<MidiModulationConnectionGUI> (connection);

        return std::make_unique<ModulationConnectionGUI> (connection);
    });

    modulation::ControllerModulationSource::setEditorMaker ([] (modulation::ControllerModulationSource& source)
        -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ControllerModulationSourceEditor> (source);
    });
}

} // namespace tarq::editors
