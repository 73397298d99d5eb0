// SPDX-License-Identifier: GPL-3.0-or-later
// The pad grid's settings dialog in the editor window, driven by clicks through the window: its
// size, its pad maps saved, loaded into another instance and made the default of new instances;
// and the pad-map row of the settings panel. (The standalone program's test gives it real clicks.)

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/PadGridSettingsDialog.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/PresetPropertyComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Vrom/Vrom3ColLayout.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "support/SyntheticInput.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::editors::PadGridSettingsDialog;
using tarq::test::SyntheticInput;

namespace
{
    /** What a pad is at a place of the grid: the pad itself, its key, its name and its first
        layer's sound. */
    struct PadAtPlace
    {
        sampler::Pad* pad = nullptr;
        int key = -1;
        juce::String name;
        const void* layer = nullptr;

        bool operator== (const PadAtPlace& other) const
        {
            return pad == other.pad && key == other.key && name == other.name && layer == other.layer;
        }
    };

    PadAtPlace padAt (sampler::PadGrid& grid, int column, int row)
    {
        PadAtPlace place;
        place.pad = grid.getPadAt (column, row);

        if (place.pad != nullptr)
        {
            place.key = place.pad->getKey();
            place.name = place.pad->getName();

            if (auto* vromPad = dynamic_cast<vrom::VromPad*> (place.pad))
                place.layer = vromPad->getSoundSetups().getTypedItem (0);
        }

        return place;
    }

    /** The factory kit's instrument in the editor window, with scripted menus and choosers. */
    struct DialogRig
    {
        DialogRig()
        {
            gui::installEditorFactories();
            editor = test::openEditorWindow (instrument.frame);
            test::pumpMessages (100);
        }

        ~DialogRig()
        {
            editor.reset();
            test::pumpMessages (50);
        }

        sampler::PadGrid& grid()                { return instrument.product->getPadGrid(); }

        editors::PadGridGUI& gridView()
        {
            auto& layout = *dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
            return *dynamic_cast<editors::PadGridGUI*> (layout.getMiddleBar()->getPane (1));
        }

        /** The dialog the editor's slot shows, or null. */
        PadGridSettingsDialog* shownDialog()
        {
            auto* provider = gui::LayoutSlotProvider::findFor (&gridView());
            auto* store = provider != nullptr ? provider->getStore() : nullptr;
            auto* dialog = store != nullptr ? dynamic_cast<PadGridSettingsDialog*> (store->getComponent()) : nullptr;
            return dialog != nullptr && dialog->isShowing() ? dialog : nullptr;
        }

        /** A right click on the grid's free area (its top left gap), "grid settings..." chosen. */
        PadGridSettingsDialog* openDialog()
        {
            choices.chooseItem ("grid settings...");
            SyntheticInput::click (gridView(), { 1.0f, 1.0f }, juce::ModifierKeys::rightButtonModifier);
            choices.deliverPendingAnswers();
            test::pumpMessages (50);
            return shownDialog();
        }

        /** A real click on the slider where it shows the value. */
        static void clickValue (juce::Slider& slider, int value)
        {
            const auto x = (float) juce::roundToInt (slider.getPositionOfValue ((double) value));
            SyntheticInput::click (slider, { x, slider.getHeight() / 2.0f });
        }

        /** A click on the button, and what it started. */
        static void press (juce::Button& button)
        {
            SyntheticInput::click (button);
            test::pumpMessages (50);
        }

        /** The dialog's counts set by clicks on its sliders, then "ok". */
        void setSizeAndOk (PadGridSettingsDialog& dialog, int columns, int rows)
        {
            clickValue (dialog.getColumnsSlider(), columns);
            clickValue (dialog.getRowsSlider(), rows);
            EXPECT_EQ ((int) dialog.getColumnsSlider().getValue(), columns);
            EXPECT_EQ ((int) dialog.getRowsSlider().getValue(), rows);
            press (dialog.getOkButton());
        }

        const vrom::test::InstalledFactoryDefaults installed;
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        std::unique_ptr<gui::TarqFrameGUI> editor;
    };

}

TEST (PadGridSettingsDialog, ARightClickBetweenThePadsOpensItAndOkMakesTheKitsGridEightByTwoKeepingItsFirstPads)
{
    test::clearDataFolders();
    DialogRig rig;
    auto& grid = rig.grid();
    ASSERT_EQ (grid.getNumColumns(), 4);
    ASSERT_EQ (grid.getNumRows(), 4);

    std::vector<PadAtPlace> kept;

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            kept.push_back (padAt (grid, c, r));

    ASSERT_NE (kept.front().layer, nullptr) << "the kit's pads have their sounds";

    auto* dialog = rig.openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getGrid(), &grid);
    EXPECT_EQ ((int) dialog->getColumnsSlider().getValue(), 4);
    EXPECT_EQ ((int) dialog->getRowsSlider().getValue(), 4);
    test::Snapshots::savePng (*rig.editor, "pad-grid-settings-dialog");

    rig.setSizeAndOk (*dialog, 8, 2);
    EXPECT_EQ (rig.shownDialog(), nullptr) << "ok closes the dialog";
    EXPECT_EQ (grid.getNumColumns(), 8);
    EXPECT_EQ (grid.getNumRows(), 2);

    size_t i = 0;

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
        {
            SCOPED_TRACE ("column " + juce::String (c) + ", row " + juce::String (r));
            EXPECT_TRUE (padAt (grid, c, r) == kept[i++]);
        }

    // The new columns have new pads without keys; the pads below the second row stay in the grid.
    for (int c = 4; c < 8; ++c)
        for (int r = 0; r < 2; ++r)
        {
            ASSERT_NE (grid.getPadAt (c, r), nullptr);
            EXPECT_EQ (grid.getPadAt (c, r)->getKey(), -1);
        }

    EXPECT_EQ (grid.getNumItems(), 24);
    EXPECT_NE (grid.getPadForKey (36), nullptr);

    // The view shows the new arrangement.
    test::pumpMessages (100);
    EXPECT_EQ (rig.gridView().getNumViewColumns(), 8);
    EXPECT_NE (rig.gridView().getPadView (7, 1), nullptr);
    test::Snapshots::savePng (*rig.editor, "pad-grid-eight-by-two");
}

TEST (PadGridSettingsDialog, APadMapSavedAsAFileLoadsIntoAnotherInstance)
{
    test::clearDataFolders();
    juce::File saved;
    juce::Array<int> keys;
    juce::StringArray names;

    {
        DialogRig maker;
        auto* dialog = maker.openDialog();
        ASSERT_NE (dialog, nullptr);
        maker.setSizeAndOk (*dialog, 8, 2);
        maker.grid().getPadAt (5, 1)->setKey (60);
        maker.grid().getPadAt (5, 1)->setName ("sixty");

        dialog = maker.openDialog();
        ASSERT_NE (dialog, nullptr);
        saved = maker.grid().getPadMaps().getUserFolder().getChildFile ("eight by two.xml");
        maker.choices.chooseFile (saved);
        DialogRig::press (dialog->getSaveAsButton());
        maker.choices.deliverPendingAnswers();
        ASSERT_TRUE (saved.existsAsFile());

        for (int c = 0; c < 8; ++c)
            for (int r = 0; r < 2; ++r)
            {
                keys.add (maker.grid().getPadAt (c, r)->getKey());
                names.add (maker.grid().getPadAt (c, r)->getName());
            }
    }

    DialogRig other;
    ASSERT_EQ (other.grid().getNumColumns(), 4);
    auto* dialog = other.openDialog();
    ASSERT_NE (dialog, nullptr);
    other.choices.chooseItem ("eight by two");
    DialogRig::press (dialog->getLoadButton());
    other.choices.deliverPendingAnswers();
    test::pumpMessages (100);

    EXPECT_EQ (other.grid().getNumColumns(), 8);
    EXPECT_EQ (other.grid().getNumRows(), 2);
    ASSERT_NE (other.shownDialog(), nullptr) << "loading keeps the dialog open";
    EXPECT_EQ ((int) dialog->getColumnsSlider().getValue(), 8) << "the sliders follow the loaded map";
    EXPECT_EQ ((int) dialog->getRowsSlider().getValue(), 2);

    int i = 0;

    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 2; ++r, ++i)
        {
            SCOPED_TRACE ("column " + juce::String (c) + ", row " + juce::String (r));
            EXPECT_EQ (other.grid().getPadAt (c, r)->getKey(), keys[i]);
            EXPECT_EQ (other.grid().getPadAt (c, r)->getName(), names[i]);
        }

    EXPECT_EQ (other.grid().getPadForKey (60), other.grid().getPadAt (5, 1));

    // "ok" now keeps the loaded size.
    DialogRig::press (dialog->getOkButton());
    EXPECT_EQ (other.grid().getNumColumns(), 8);
    EXPECT_EQ (other.grid().getNumRows(), 2);
}

TEST (PadGridSettingsDialog, TheSavedDefaultIsWhatANewInstanceStartsWith)
{
    test::clearDataFolders();

    {
        DialogRig maker;
        auto* dialog = maker.openDialog();
        ASSERT_NE (dialog, nullptr);
        maker.setSizeAndOk (*dialog, 8, 2);
        maker.grid().getPadAt (7, 0)->setKey (72);
        dialog = maker.openDialog();
        ASSERT_NE (dialog, nullptr);
        DialogRig::press (dialog->getSaveDefaultButton());
        EXPECT_TRUE (maker.grid().getPadMaps().getUserDefaultFile().existsAsFile());
        for (auto& request : maker.choices.getRequests())
            EXPECT_EQ (request.kind, gui::ScriptedUserChoices::RequestKind::menu) << request.text;   // nothing went wrong
    }

    // A new instance: the factory kit, then the user's default pad map over it.
    const vrom::test::InstalledFactoryDefaults installed;
    vrom::test::Instrument fresh;
    auto& grid = fresh.product->getPadGrid();
    EXPECT_EQ (grid.getNumColumns(), 8);
    EXPECT_EQ (grid.getNumRows(), 2);
    EXPECT_EQ (grid.getPadForKey (72), grid.getPadAt (7, 0));
    ASSERT_NE (grid.getPadForKey (36), nullptr);
    EXPECT_GT (dynamic_cast<vrom::VromPad*> (grid.getPadAt (0, 0))->getSoundSetups().getNumItems(), 0)
        << "the kit's sounds stay on their pads";

    // A restored state is the user's own and keeps its grid.
    juce::MemoryBlock block;
    {
        vrom::test::Instrument other;
        other.product->getPadGrid().setSize (3, 3);
        other.frame.getStateInformation (block);
    }

    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (state, nullptr);
    fresh.restore (*state);
    EXPECT_EQ (grid.getNumColumns(), 3);
    test::clearDataFolders();
}

TEST (PadGridSettingsDialog, TheCountsTheUserSetStayWhileThePadsChangeUntilTheGridsCountsDo)
{
    test::clearDataFolders();
    DialogRig rig;
    auto* dialog = rig.openDialog();
    ASSERT_NE (dialog, nullptr);
    DialogRig::clickValue (dialog->getColumnsSlider(), 6);
    DialogRig::clickValue (dialog->getRowsSlider(), 3);

    // A pad muted meanwhile: the grid tells its listeners, the counts stay as they were.
    rig.grid().getPadAt (0, 0)->setMuted (true);
    rig.grid().sendChangeMessage();
    test::pumpMessages (100);
    EXPECT_EQ ((int) dialog->getColumnsSlider().getValue(), 6);
    EXPECT_EQ ((int) dialog->getRowsSlider().getValue(), 3);

    // New counts from elsewhere (a pad map applied) replace them.
    rig.grid().setSize (5, 5);
    test::pumpMessages (100);
    EXPECT_EQ ((int) dialog->getColumnsSlider().getValue(), 5);
    EXPECT_EQ ((int) dialog->getRowsSlider().getValue(), 5);
}

TEST (PadGridSettingsDialog, ShowForReplacesWhatTheSlotShowedAndNeedsAProvider)
{
    test::clearDataFolders();
    DialogRig rig;
    PadGridSettingsDialog::showFor (rig.grid(), rig.gridView());
    test::pumpMessages (50);
    juce::Component::SafePointer<PadGridSettingsDialog> first (rig.shownDialog());
    ASSERT_NE (first, nullptr);

    PadGridSettingsDialog::showFor (rig.grid(), rig.gridView());
    test::pumpMessages (50);
    EXPECT_EQ (first, nullptr) << "the slot deleted the dialog it showed before";
    ASSERT_NE (rig.shownDialog(), nullptr);

    // Outside any editor nothing shows, and nothing is made to be lost.
    juce::Component loose;
    PadGridSettingsDialog::showFor (rig.grid(), loose);
    EXPECT_EQ (loose.getNumChildComponents(), 0);
}

TEST (PadGridSettingsDialog, TheSettingsPanelHasTheInstrumentsPadMapRow)
{
    test::clearDataFolders();
    vrom::test::Instrument instrument;
    juce::PropertyPanel panel;
    instrument.product->addToPropertyPanel (panel);
    EXPECT_TRUE (panel.getSectionNames().contains (instrument.product->getInstrumentSectionName()))
        << panel.getSectionNames().joinIntoString (", ");

    std::function<gui::PresetPropertyComp* (juce::Component&)> findRow = [&] (juce::Component& c) -> gui::PresetPropertyComp*
    {
        if (auto* row = dynamic_cast<gui::PresetPropertyComp*> (&c))
            return row;

        for (auto* child : c.getChildren())
            if (auto* found = findRow (*child))
                return found;

        return nullptr;
    };

    auto* row = findRow (panel);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->getName(), "padmap");
    EXPECT_EQ (row->getPresetBar().getPresetList(), &instrument.product->getPadGrid().getPadMaps());
}
