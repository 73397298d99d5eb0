// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A state of the instrument whose first mixer bus holds two EQ instances of one reference group,
// the first with one band of the default kind, the bus selected and the mixer shown. Made by the
// program's own classes in the test's process, for the deliverables to restore.

#include "plugin/MixerState.h"

#include "Tarqlib/eq/EQScenes.h"

namespace tarq::test
{

inline std::unique_ptr<juce::XmlElement> stateWithTwoEQs()
{
    frame::TarqStudioFrame studio;
    auto* product = new vrom::VromStandalone (studio);
    auto& buses = product->getBusList();
    auto* registry = fx::MultiFXChainElemtentManager::getInstance();

    if (registry == nullptr)
        return nullptr;

    if (! addBusesUpTo (buses, 1))
        return nullptr;

    auto* bus = buses.getTypedItem (0);
    bus->setName ("eq bus");

    for (int i = 0; i < 2; ++i)
    {
        juce::XmlElement description ("multifxchainelement");
        description.setAttribute ("typename", "Ommatavel");
        auto made = registry->createFromXml (description);
        auto* eq = dynamic_cast<eq::EQScenes*> (made.get());

        if (eq == nullptr)
            return nullptr;

        eq->setName (i == 0 ? "first eq" : "second eq");
        eq->getReferenceGroupParameter().setValue (3);

        // A band of the default kind, made without a description, so that no type menu is offered.
        if (i == 0 && eq->getScene().addItemFromXml (nullptr, nullptr, 0) == nullptr)
            return nullptr;

        bus->addElement (std::move (made));
    }

    return storedWithBusShown (studio, *product, *bus);
}

} // namespace tarq::test
