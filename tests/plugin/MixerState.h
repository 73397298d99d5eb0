// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the instrument with three mixer buses: the first holds every registered effect,
// its last effect modulated from one source of every kind; the second a sub-chain of two
// effects, a split chain with an effect in each lane, an effect to move and an effect whose
// volume follows the velocity through its map; the third delivers into the first and is
// selected. The selected pad sends to the first two buses, so its sends show. Made
// by the program's own classes in the test's process, for the deliverables to restore.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/modulation/ClassicModulationSources.h"
#include "Tarqlib/modulation/EnvelopeFollowerModulationSource.h"
#include "Tarqlib/modulation/EnvelopeList.h"
#include "Tarqlib/modulation/HostModulationSource.h"
#include "Tarqlib/modulation/LFO.h"
#include "Tarqlib/modulation/MidiRemoteHub.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/Send.h"
#include "Tarqlib/routing/Sends.h"
#include "Vrom/VromPad.h"
#include "Vrom/VromPadGrid.h"
#include "Vrom/VromStandalone.h"

namespace tarq::test
{

/** Adds buses to the list until it holds the count; false when one could not join. */
inline bool addBusesUpTo (routing::BusList& buses, int count)
{
    while (buses.getNumItems() < count)
    {
        // Made from an element, so that no effect menu is offered.
        const juce::XmlElement busDescription ("bus");
        auto bus = buses.createItem (&busDescription);
        auto* added = bus.get();
        added->moveToList (&buses, -1, nullptr);

        if (added->getList() != &buses)
            return false;

        bus.release();
    }

    return true;
}

/** The frame's state with the mixer shown and the bus selected in it. */
inline std::unique_ptr<juce::XmlElement> storedWithBusShown (frame::TarqStudioFrame& studio, vrom::VromStandalone& product,
                                                             routing::Bus& selected)
{
    product.getBusList().selectItem (&selected);
    product.setBussesVisible (true);

    juce::MemoryBlock block;
    studio.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** What the three-bus state holds, for the tests to find it again. */
struct ThreeBusLayout
{
    static constexpr int everyEffectBus = 0, nestedBus = 1, intoTheFirstBus = 2;

    /** Top-level elements of the nested bus, in order. */
    static constexpr int subChainIndex = 0, splitIndex = 1, moverIndex = 2, byVelocityIndex = 3;

    /** The names the state gives them. */
    static constexpr const char* moverName = "mover";
    static constexpr const char* byVelocityName = "by velocity";
};

/** The size the state keeps for the editor. */
constexpr int editorWidth = 900, editorHeight = 556;

/** The types named are left out of the first bus. With the mixer shown or hidden, and one of
    the buses selected. */
inline std::unique_ptr<juce::XmlElement> stateWithThreeBuses (const juce::StringArray& typesLeftOut = {},
                                                               bool mixerShown = true,
                                                               int selectedBus = ThreeBusLayout::intoTheFirstBus)
{
    frame::TarqStudioFrame studio;
    auto* product = new vrom::VromStandalone (studio);
    auto& buses = product->getBusList();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();

    if (registry == nullptr)
        return nullptr;

    const auto stereoAmp = [registry] (const juce::String& name = {})
    {
        juce::XmlElement description ("multifxchainelement");
        description.setAttribute ("typename", "Stereo Amp");
        auto made = registry->createFromXml (description);

        if (made != nullptr && name.isNotEmpty())
            made->setName (name);

        return made;
    };

    if (! addBusesUpTo (buses, 3))
        return nullptr;

    auto* first = buses.getTypedItem (ThreeBusLayout::everyEffectBus);
    auto* second = buses.getTypedItem (ThreeBusLayout::nestedBus);
    auto* third = buses.getTypedItem (ThreeBusLayout::intoTheFirstBus);
    first->setName ("every effect");
    second->setName ("nested");
    third->setName ("into the first");

    {
        // An effect made as the user adds one asks for its type (a band, a filter): no one is
        // there to answer, and a real menu left open would swallow the next test's clicks.
        gui::ScriptedUserChoices unanswered;
        gui::ScopedUserChoices scope (unanswered);

        for (int i = 0; auto* factory = registry->getElementFactory (i); ++i)
            if (! typesLeftOut.contains (factory->getElementTypeName()))
                if (auto effect = registry->createByMenuIndex (i + 1))
                    first->addElement (std::move (effect));

        unanswered.deliverPendingAnswers();
    }

    // One source of every kind that the instrument has feeds the last effect's first parameter.
    auto& resources = product->getResources();
    auto& midi = resources.getHub().getClassicSources();
    const juce::Array<modulation::ModulationSource*> sources {
        resources.getLFOs().createSource (0, nullptr, nullptr),
        resources.getEnvelopes().createSource (0, nullptr, nullptr),
        resources.getFollowers().createSource (0, nullptr, nullptr),
        &midi.getVelocity(), &midi.getKey(), &midi.getBendUp(), &midi.getBendDown(),
        midi.getOrCreateController (7),
        resources.getHostSources().getSource (5)
    };

    if (sources.contains (nullptr) || first->getNumItems() == 0)
        return nullptr;

    auto* modulated = first->getTypedItem (first->getNumItems() - 1);
    const auto parameters = modulated->getParameters();

    if (parameters.isEmpty())
        return nullptr;

    for (auto* source : sources)
        if (parameters[0]->connectTo (source, 0, nullptr) == nullptr)
            return nullptr;

    auto subChain = registry->createSubChain();

    if (subChain == nullptr)
        return nullptr;

    subChain->getNestedChain().addElement (stereoAmp ("inner 1"));
    subChain->getNestedChain().addElement (stereoAmp ("inner 2"));
    second->addElement (std::move (subChain));

    auto split = std::make_unique<fx::SplitChain>();
    split->getBranchA().addElement (stereoAmp ("lane a"));
    split->getBranchB().addElement (stereoAmp ("lane b"));
    second->addElement (std::move (split));
    second->addElement (stereoAmp (ThreeBusLayout::moverName));

    auto* byVelocity = dynamic_cast<fx::StereoAmp*> (second->addElement (stereoAmp (ThreeBusLayout::byVelocityName)));

    if (byVelocity == nullptr || byVelocity->getVolumeParameter().connectTo (&midi.getVelocity(), 0, nullptr) == nullptr)
        return nullptr;

    third->setTargetBus (first, nullptr);

    // The selected pad (the grid selects its last pad when it is made, and again when it is
    // read) sends to the first two buses.
    auto& selection = product->getVromPadGrid().getSelection();
    auto* pad = selection.getNumSelected() > 0 ? dynamic_cast<vrom::VromPad*> (selection.getSelectedItem (0)) : nullptr;

    if (pad == nullptr)
        return nullptr;

    auto& sends = pad->getBus().getSends();

    for (auto* target : { first, second })
    {
        auto* send = sends.findSendFor (target);

        if (send == nullptr)
            send = sends.addSendFor (target, nullptr);

        if (send == nullptr)
            return nullptr;

        send->getGainParameter().setValue (0.5);
    }

    buses.selectItem (buses.getTypedItem (selectedBus));
    product->setBussesVisible (mixerShown);

    juce::MemoryBlock block;
    studio.getStateInformation (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    // The editor opens at its least size, so that a twin fits beside it on the test display.
    if (state != nullptr)
    {
        state->setAttribute ("guiw", editorWidth);
        state->setAttribute ("guih", editorHeight);
    }

    return state;
}

} // namespace tarq::test
