// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the deliverable with three mixer buses shown in the mixer: the first holds every
// registered effect and is selected, the second a sub-chain of two effects and a split chain
// with an effect in each lane, the third delivers into the first. Made by the program's own
// classes in the test's process, for the deliverables to restore.

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/routing/BusList.h"
#include "Vrom/VromStandalone.h"

namespace tarq::test
{

inline std::unique_ptr<juce::XmlElement> stateWithThreeBuses()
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

    while (buses.getNumItems() < 3)
    {
        // Made from an element, so that no effect menu is offered.
        const juce::XmlElement busDescription ("bus");
        auto bus = buses.createItem (&busDescription);
        auto* added = bus.get();
        added->moveToList (&buses, -1, nullptr);

        if (added->getList() != &buses)
            return nullptr;

        bus.release();
    }

    auto* first = buses.getTypedItem (0);
    auto* second = buses.getTypedItem (1);
    auto* third = buses.getTypedItem (2);
    first->setName ("every effect");
    second->setName ("nested");
    third->setName ("into the first");

    for (int i = 0; registry->getElementFactory (i) != nullptr; ++i)
        if (auto effect = registry->createByMenuIndex (i + 1))
            first->addElement (std::move (effect));

    auto subChain = registry->createSubChain();

    if (subChain == nullptr)
        return nullptr;

    subChain->getNestedChain().addElement (stereoAmp());
    subChain->getNestedChain().addElement (stereoAmp());
    second->addElement (std::move (subChain));

    auto split = std::make_unique<fx::SplitChain>();
    split->getBranchA().addElement (stereoAmp());
    split->getBranchB().addElement (stereoAmp());
    second->addElement (std::move (split));

    third->setTargetBus (first, nullptr);
    buses.selectItem (first);
    product->setBussesVisible (true);

    juce::MemoryBlock block;
    studio.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The class names of a component tree, each once per component, depth first. */
inline juce::StringArray classNamesIn (juce::Component& root)
{
    juce::StringArray names;
    names.add (juce::String (typeid (root).name()));

    for (auto* child : root.getChildren())
        names.addArray (classNamesIn (*child));

    return names;
}

/** How many components of the tree have a class whose mangled name holds the text. */
inline int countClassesNamed (juce::Component& root, const juce::String& name)
{
    int n = 0;

    for (auto& c : classNamesIn (root))
        if (c.contains (juce::String (name.length()) + name))
            ++n;

    return n;
}

} // namespace tarq::test
