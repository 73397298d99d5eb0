// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the instrument with three mixer buses shown in the mixer: the first holds every
// registered effect and is selected, the second a sub-chain of two effects and a split chain
// with an effect in each lane, the third delivers into the first. Made by the program's own
// classes in the test's process, for the deliverables to restore.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/routing/BusList.h"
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

/** The types named are left out of the first bus. */
inline std::unique_ptr<juce::XmlElement> stateWithThreeBuses (const juce::StringArray& typesLeftOut = {})
{
    frame::TarqStudioFrame studio;
    auto* product = new vrom::VromStandalone (studio);
    auto& buses = product->getBusList();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();

    if (registry == nullptr)
        return nullptr;

    const auto stereoAmp = [registry]
    {
        juce::XmlElement description ("multifxchainelement");
        description.setAttribute ("typename", "Stereo Amp");
        return registry->createFromXml (description);
    };

    if (! addBusesUpTo (buses, 3))
        return nullptr;

    auto* first = buses.getTypedItem (0);
    auto* second = buses.getTypedItem (1);
    auto* third = buses.getTypedItem (2);
    first->setName ("every effect");
    second->setName ("nested");
    third->setName ("into the first");

    for (int i = 0; auto* factory = registry->getElementFactory (i); ++i)
        if (! typesLeftOut.contains (factory->getElementTypeName()))
            if (auto effect = registry->createByMenuIndex (i + 1))
                first->addElement (std::move (effect));

    auto subChain = registry->createSubChain();

    if (subChain == nullptr)
        return nullptr;

    subChain->getNestedChain().addElement (stereoAmp());
    subChain->getNestedChain().addElement (stereoAmp());
    second->addElement (std::move (subChain));

    // Made by the registry, so that it is stored with its type.
    juce::XmlElement splitDescription ("multifxchainelement");
    splitDescription.setAttribute ("typename", "SplitChain");
    auto made = registry->createFromXml (splitDescription);
    auto* split = dynamic_cast<fx::SplitChain*> (made.get());

    if (split == nullptr)
        return nullptr;

    split->getBranchA().addElement (stereoAmp());
    split->getBranchB().addElement (stereoAmp());
    second->addElement (std::move (made));

    third->setTargetBus (first, nullptr);
    return storedWithBusShown (studio, *product, *first);
}

} // namespace tarq::test
