// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's editor with three mixer buses: strips in the mixer, the selected bus's editor
// with its chain, nested rows, resizing and closing.

#include "Vrom/Vrom3ColLayout.h"

#include "Tarqlib/editors/BusEditor.h"
#include "Tarqlib/editors/BusGUI.h"
#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/SplitChainUI.h"
#include "Tarqlib/editors/SubChainUI.h"
#include "Tarqlib/gui/ListAndEditor.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "InstrumentTestRig.h"
#include "frame/PresetTestOwner.h"
#include "plugin/MixerState.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    template <class T>
    juce::Array<T*> componentsOf (juce::Component& root)
    {
        juce::Array<T*> found;

        if (auto* t = dynamic_cast<T*> (&root))
            found.add (t);

        for (auto* child : root.getChildren())
            found.addArray (componentsOf<T> (*child));

        return found;
    }
}

TEST (MixerEditor, ShowsThreeStripsAndTheSelectedBusWithEveryEffectAndNestedRows)
{
    test::clearDataFolders();
    {
        auto stored = test::stateWithThreeBuses();
        ASSERT_NE (stored, nullptr);
        vrom::test::Instrument instrument;
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*stored, block);
        instrument.frame.setStateInformation (block.getData(), (int) block.getSize());
        test::pumpMessages (100);
        auto& buses = instrument.product->getBusList();
        ASSERT_GE (buses.getNumItems(), 3);

        // The sources of every kind feed the last effect; the velocity feeds the nested bus's
        // last effect through a connection of its own map.
        auto* everyEffect = buses.getTypedItem (0);
        EXPECT_EQ (everyEffect->getTypedItem (everyEffect->getNumItems() - 1)->getModulationConnections().size(), 9);
        auto* byVelocity = buses.getTypedItem (1)->getTypedItem (3);
        ASSERT_NE (byVelocity, nullptr);
        EXPECT_EQ (byVelocity->getName(), "by velocity");
        EXPECT_EQ (byVelocity->getModulationConnections().size(), 1);
        instrument.product->setBussesVisible (true);
        buses.selectItem (buses.getTypedItem (0));

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        test::pumpMessages (100);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        EXPECT_TRUE (main->getBussesPane()->isVisible());

        EXPECT_EQ (componentsOf<editors::BusGUI> (*editor).size(), 3);
        const auto busEditors = componentsOf<editors::BusEditor> (*main->getBussesPane());
        ASSERT_EQ (busEditors.size(), 1);
        EXPECT_EQ (busEditors[0]->getBus()->getName(), "every effect");
        EXPECT_GE (componentsOf<editors::MultiFXChainElemtGUI> (*busEditors[0]).size(), 10);
        test::Snapshots::savePng (*editor, "mixer-three-buses");

        // The second bus: its sub-chain and split-chain rows.
        buses.selectItem (buses.getTypedItem (1));
        test::pumpMessages (100);
        const auto secondEditors = componentsOf<editors::BusEditor> (*main->getBussesPane());
        ASSERT_EQ (secondEditors.size(), 1);
        EXPECT_EQ (secondEditors[0]->getBus()->getName(), "nested");
        EXPECT_EQ (secondEditors[0]->getBus()->getNumItems(), 4);
        EXPECT_EQ (componentsOf<editors::SubChainUI> (*editor).size(), 1);
        EXPECT_EQ (componentsOf<editors::SplitChainUI> (*editor).size(), 1);
        test::Snapshots::savePng (*editor, "mixer-nested-rows");

        editor->setSize (1200, 700);
        test::pumpMessages (50);
        editor->setSize (900, 556);
        test::pumpMessages (50);
        editor.reset();
        test::pumpMessages (50);
    }
    test::clearDataFolders();
}
