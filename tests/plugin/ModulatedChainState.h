// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the deliverable whose output bus chain is modulated from every kind of source, made
// by the program's own classes in the test's process, for the deliverables to restore.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/modulation/HostModulationSource.h"
#include "Vrom/VromStandalone.h"

#include <vector>

namespace tarq::test
{

/** The source ids that stored connections name, one of each kind of source: LFO, envelope
    and follower (ids of their own), the fixed MIDI nodes, a learned controller and a host
    automation slot. */
struct StoredSource { juce::String id; bool isMidi; };

inline std::vector<StoredSource> sourcesOfEveryKind()
{
    return { { juce::Uuid().toString(), false }, { juce::Uuid().toString(), false }, { juce::Uuid().toString(), false },
             { "velocity", true }, { "key", true }, { "bendUp", true }, { "bendDown", true }, { "cc7", true },
             { modulation::HostModulationSource::idForIndex (5).toString(), false } };
}

/** The deliverable's own state with an output bus chain whose element's parameters hold a
    connection from each of the sources, made by the program's own classes in this process. */
inline std::unique_ptr<juce::XmlElement> stateWithModulatedChain (const std::vector<StoredSource>& sources)
{
    frame::TarqStudioFrame studio;
    auto* product = new vrom::VromStandalone (studio);
    auto& buses = product->getBusList();

    if (buses.getNumItems() == 0)
    {
        // Made from an element, so that no effect menu is offered.
        const juce::XmlElement busDescription ("bus");
        auto bus = buses.createItem (&busDescription);
        bus->setName ("output");
        auto* added = bus.get();
        added->moveToList (&buses, -1, nullptr);

        if (added->getList() != &buses)
            return nullptr;

        bus.release();
    }

    auto* outputBus = buses.getTypedItems().getFirst();

    if (outputBus == nullptr)
        return nullptr;

    juce::XmlElement description ("multifxchainelement");
    description.setAttribute ("typename", "Stereo Amp");
    auto made = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (description);

    if (made == nullptr)
        return nullptr;

    auto* element = outputBus->addElement (std::move (made));

    if (element == nullptr)
        return nullptr;

    const auto parameters = element->getParameters();

    if (parameters.isEmpty())
        return nullptr;

    // One "modulations" element per parameter: reading one replaces what the parameter held.
    juce::OwnedArray<juce::XmlElement> holders;

    for (int p = 0; p < parameters.size(); ++p)
        holders.add (new juce::XmlElement ("parameter"))->createNewChildElement ("modulations");

    for (size_t i = 0; i < sources.size(); ++i)
    {
        auto* modulations = holders[(int) i % parameters.size()]->getChildByName ("modulations");
        auto* connection = modulations->createNewChildElement ("modulationconnection");
        connection->setAttribute ("sourceid", sources[i].id);
        connection->setAttribute ("targetindex", 0);

        if (sources[i].isMidi)
            connection->setAttribute ("type", "midi");
    }

    for (int p = 0; p < parameters.size(); ++p)
        parameters[p]->restoreModulationsXml (*holders[p], 0, nullptr);

    juce::MemoryBlock block;
    studio.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

inline int countStoredConnections (const juce::XmlElement& state, const std::vector<StoredSource>& sources)
{
    int found = 0;
    const auto text = state.toString();

    for (const auto& s : sources)
        if (text.contains ("sourceid=\"" + s.id + "\""))
            ++found;

    return found;
}

} // namespace tarq::test
