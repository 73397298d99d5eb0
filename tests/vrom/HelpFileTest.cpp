// SPDX-License-Identifier: GPL-3.0-or-later
// The help files shipped with the factory data: every component of the opened editor that
// carries an ID (the key of its help) has an entry, and every entry belongs to a component.

#include "Vrom/Vrom3ColLayout.h"

#include "Tarqlib/editors/MultiFXChainElemtGUI.h"
#include "Tarqlib/editors/SoundSetupLayerEditor.h"
#include "Tarqlib/editors/VromPadEditor.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/ContextEditorSource.h"
#include "Tarqlib/gui/DocTool.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/HelpRenderer.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "plugin/MixerState.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <map>

using namespace tarq;
using test::SyntheticInput;

namespace
{
    /** The IDs of the component and everything inside it, each with what the first component
        that has it is and where it lies (the nearest parent with an ID). */
    void collectIds (juce::Component& c, std::map<juce::String, juce::String>& ids)
    {
        if (c.getComponentID().isNotEmpty() && ids.count (c.getComponentID()) == 0)
        {
            juce::String where;

            for (auto* p = c.getParentComponent(); p != nullptr && where.isEmpty(); p = p->getParentComponent())
                where = p->getComponentID();

            ids[c.getComponentID()] = juce::String (typeid (c).name()) + " in " + where;
        }

        for (auto* child : c.getChildren())
            collectIds (*child, ids);
    }

    juce::Array<editors::SoundSetupLayerEditor*> layerRowsOf (editors::VromPadEditor& editor)
    {
        juce::Array<editors::SoundSetupLayerEditor*> rows;

        if (auto* list = editor.getLayerList().getListComp())
            for (int i = 0; i < list->getNumItems(); ++i)
                if (auto* row = dynamic_cast<editors::SoundSetupLayerEditor*> (list->getItem (i)))
                    rows.add (row);

        return rows;
    }
}

TEST (FactoryHelp, EveryIdOfTheOpenedEditorHasAnEntryAndEveryEntryAComponent)
{
    test::clearDataFolders();
    {
        // The factory data as the program finds it: the shared file in the maker's folder and
        // the product's own beside its kit.
        const vrom::test::InstalledFactoryDefaults defaults;
        const auto repository = vrom::test::InstalledFactoryDefaults::repositoryDefaults().getParentDirectory();
        ASSERT_TRUE (repository.getChildFile (gui::DocTool::fileName).existsAsFile());
        ASSERT_TRUE (defaults.folder.getChildFile (gui::DocTool::fileName).existsAsFile());
        ASSERT_TRUE (repository.getChildFile (gui::DocTool::fileName)
                         .copyFileTo (test::getTestFactoryFolder().getChildFile (gui::DocTool::fileName)));

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);
        auto stored = test::stateWithThreeBuses ({}, true, test::ThreeBusLayout::everyEffectBus);
        ASSERT_NE (stored, nullptr);
        vrom::test::Instrument instrument;
        instrument.restore (*stored);
        instrument.product->getPadGrid().getSelection().selectOnly (&instrument.pad (0));

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        editor->setSize (1600, 1000);
        test::pumpMessages (100);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        ASSERT_TRUE (main->getBussesPane()->isVisible());

        std::map<juce::String, juce::String> ids;
        collectIds (*editor, ids);

        // A layer of the first pad opened: its sound in the context area, its rows below it.
        auto* padPane = dynamic_cast<gui::AudioItemListEditorComp*> (main->getRightBar()->getPane (0));
        ASSERT_NE (padPane, nullptr);
        auto* padEditor = dynamic_cast<editors::VromPadEditor*> (padPane->getEditor());
        ASSERT_NE (padEditor, nullptr);
        const auto rows = layerRowsOf (*padEditor);
        ASSERT_FALSE (rows.isEmpty());
        SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f });
        test::pumpMessages (150);
        ASSERT_NE (test::findComponentById (*editor, "WaveView"), nullptr);
        collectIds (*editor, ids);

        // The bus with every effect chosen, and its EQ opened in the context area.
        auto& buses = instrument.product->getBusList();
        buses.selectItem (buses.getTypedItem (test::ThreeBusLayout::everyEffectBus));
        test::pumpMessages (100);
        editors::MultiFXChainElemtGUI* eqRow = nullptr;
        ASSERT_TRUE (test::pumpMessagesUntil ([&]
        {
            for (auto* r : test::findComponentsOf<editors::MultiFXChainElemtGUI> (*main->getBussesPane()))
                if (eqRow == nullptr && dynamic_cast<eq::EQScenes*> (r->getEffect()) != nullptr)
                    eqRow = r;

            return eqRow != nullptr;
        }));
        // The row lies below the bus editor's fold here: what its click does, done directly.
        static_cast<gui::ContextEditorSource&> (*eqRow->getEffect()).mouseDown (static_cast<juce::Component*> (eqRow));
        auto* context = test::findComponentOf<gui::ContextEditor> (*main->getMiddleBar());
        ASSERT_NE (context, nullptr);
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! test::findComponentsOf<eqgui::EQBandGraphDotPane> (*context).isEmpty(); }));
        test::pumpMessages (100);
        collectIds (*editor, ids);
        test::Snapshots::savePng (*editor, "help-walk");

        auto& help = *gui::DocTool::getInstance();
        juce::StringArray undocumented, unused, emptyEntries;

        for (const auto& [id, type] : ids)
            if (help.getEntryForKey (id) == nullptr)
                undocumented.add (id + " (" + type + ")");

        for (const auto& key : help.getKeys())
        {
            if (help.getEntryForKey (key) == nullptr)
                continue;

            if (ids.count (key) == 0)
                unused.add (key);

            if (help.getTitle (key).isEmpty() || help.getText (key).trim().isEmpty())
                emptyEntries.add (key);
        }

        EXPECT_TRUE (undocumented.isEmpty()) << undocumented.size() << " IDs without help:\n" << undocumented.joinIntoString ("\n");
        EXPECT_TRUE (unused.isEmpty()) << unused.size() << " entries that no component uses:\n" << unused.joinIntoString ("\n");
        EXPECT_TRUE (emptyEntries.isEmpty()) << "entries without a title or a text:\n" << emptyEntries.joinIntoString ("\n");

        // Ctrl+Alt over a documented control opens its callout; hovering a control with a
        // tooltip shows its entry in the help bar, which takes one line of the narrowest editor.
        auto* browserButton = test::findComponentById (*editor, "BrowserButton");
        ASSERT_NE (browserButton, nullptr);
        const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
        SyntheticInput::move (*browserButton, SyntheticInput::centreOf (*browserButton), ctrlAlt);
        EXPECT_NE (editor->getHelpCallout(), nullptr);
        EXPECT_EQ (editor->getLastHelpTarget(), browserButton);
        SyntheticInput::move (*editor->getHelpBar(), { 5.0f, 5.0f });
        test::pumpMessages (20);

        auto* settings = test::findComponentById (*editor, "GlobalSettings");
        ASSERT_NE (settings, nullptr);
        auto* bar = editor->getHelpBar();
        SyntheticInput::move (*settings, SyntheticInput::centreOf (*settings));
        EXPECT_TRUE (test::pumpMessagesUntil ([&]
        {
            auto* label = dynamic_cast<juce::Label*> (bar->getChildComponent (0));
            return label != nullptr && label->getText() == help.getText ("GlobalSettings");
        }));

        const auto& look = *gui::TobbelLook::getInstance();
        const auto font = look.getFontForHeight ((float) look.rowHeight);
        constexpr int narrowestBar = 900;       // the editor's smallest width
        juce::StringArray tooWide;

        for (auto* c : test::findComponentsOf<juce::Component> (*editor))
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
                if (client->getTooltip().isNotEmpty() && help.getEntry (c) != nullptr
                    && dynamic_cast<gui::HelpCompSource*> (c) == nullptr
                    && std::ceil (font.getStringWidthFloat (help.getHelpText (c))) > narrowestBar)
                    tooWide.addIfNotAlreadyThere (c->getComponentID());

        EXPECT_TRUE (tooWide.isEmpty()) << "wider than the help bar: " << tooWide.joinIntoString (", ");

        editor.reset();
        test::pumpMessages (50);
    }
    test::clearDataFolders();
}
