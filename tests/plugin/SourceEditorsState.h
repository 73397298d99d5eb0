// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the instrument whose first mixer bus holds a compressor modulated by an LFO and an
// envelope of three segments, for the deliverables to restore and their source editors to be
// driven through. Made by the program's own classes in the test's process.

#include "plugin/MixerState.h"

#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::test
{

/** What the state of the modulated compressor holds, for the tests to find it again. */
struct ModulatedCompressorLayout
{
    static constexpr int compressedBus = 0;
    static constexpr const char* compressorName = "squeezed";

    /** The envelope's segments after its fixed first one, as (time, value). */
    static constexpr double segments[][2] = { { 0.2, 0.3 }, { 0.5, 0.6 }, { 0.8, 0.9 } };
};

/** Three buses (the mixer hidden, the first selected); the first holds the compressor, whose
    first parameter follows an LFO and whose second follows the envelope. */
inline std::unique_ptr<juce::XmlElement> stateWithModulatedCompressor()
{
    frame::TarqStudioFrame studio;
    auto* product = new vrom::VromStandalone (studio);
    auto& buses = product->getBusList();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();

    if (registry == nullptr || ! addBusesUpTo (buses, 3))
        return nullptr;

    auto* bus = buses.getTypedItem (ModulatedCompressorLayout::compressedBus);
    bus->setName ("compressed");

    juce::XmlElement description ("multifxchainelement");
    description.setAttribute ("typename", "Snibsnib");
    auto made = registry->createFromXml (description);

    if (made == nullptr)
        return nullptr;

    made->setName (ModulatedCompressorLayout::compressorName);
    auto* compressor = bus->addElement (std::move (made));
    auto& resources = product->getResources();
    auto* lfo = resources.getLFOs().createSource (0, nullptr, nullptr);
    auto* envelope = dynamic_cast<modulation::FlexibleEnvelope*> (resources.getEnvelopes().createSource (0, nullptr, nullptr));

    if (compressor == nullptr || lfo == nullptr || envelope == nullptr)
        return nullptr;

    for (const auto& segment : ModulatedCompressorLayout::segments)
        envelope->getLoop().addNode ((float) segment[1], (float) segment[0], false, nullptr);

    const auto parameters = compressor->getParameters();

    if (parameters.size() < 2 || parameters[0]->connectTo (lfo, 0, nullptr) == nullptr
        || parameters[1]->connectTo (envelope, 0, nullptr) == nullptr)
        return nullptr;

    auto state = storedWithBusShown (studio, *product, *bus);

    if (state != nullptr)
    {
        state->setAttribute ("guiw", editorWidth);
        state->setAttribute ("guih", editorHeight);
    }

    return state;
}

} // namespace tarq::test
