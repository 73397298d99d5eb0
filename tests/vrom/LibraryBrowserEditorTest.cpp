// SPDX-License-Identifier: GPL-3.0-or-later
// The product's library in its editor: the settings section, the browser over a generated
// database and the missing-file dialog in the editor's main area.

#include "InstrumentTestRig.h"

#include "Vrom/Vrom3ColLayout.h"
#include "Vrom/VromPadGUI.h"

#include "Tarqlib/editors/VromPadEditor.h"
#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/library/gui/ResultListComponent.h"
#include "Tarqlib/library/gui/TagomatGUI.h"
#include "Tarqlib/library/gui/VansedFileDialog.h"

#include "frame/PresetTestOwner.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarq;

namespace
{
    /** The rows of a property panel, from the top down (the panel adds every section in front
        of the others, so the order of its children is not the one shown). */
    juce::Array<juce::PropertyComponent*> rowsOf (juce::Component& panel)
    {
        juce::Array<juce::PropertyComponent*> rows;

        // A lambda cannot name itself, so the recursion goes through a std::function captured by
        // reference. It stops at a row: what lies inside a property component is not searched,
        // while any other child is walked into as a holder of further rows.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* row = dynamic_cast<juce::PropertyComponent*> (child))
                    rows.add (row);
                else
                    walk (*child);
            }
        };

        walk (panel);
        // The rows sit in different sections, each with its own origin, so their tops are compared
        // in the panel's coordinates. Rows at the same height keep the order in which the walk met
        // them.
        std::stable_sort (rows.begin(), rows.end(), [&panel] (juce::Component* a, juce::Component* b)
        {
            return panel.getLocalPoint (a, juce::Point<int>()).y < panel.getLocalPoint (b, juce::Point<int>()).y;
        });
        return rows;
    }

    /** Rows 1 ... count of WAV files that exist ("kick N" for the even ids, "hat N" else), the
        kicks linked to a tag "kick" in the first grid cell. Answers the tag's id. */
    int generateLibrary (library::Tagomat& library, int count)
    {
        juce::Result opened = juce::Result::ok();
        auto connection = library.getDatabase().openConnection (opened);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // answer the tag's id.
        EXPECT_TRUE (opened.wasOk());
        // One transaction holds the tag, the files and their links, so another connection sees
        // either none of them or the whole library after COMMIT.
        connection->run ("BEGIN", {});
        connection->run ("INSERT INTO tags (name,col,sort,deleted) VALUES ('kick',0,0,0)", {});
        // Read before the loop: the inserts into data would replace the last insert id, and the
        // links would then point at a file's id instead of the tag's.
        const int tagId = (int) connection->getLastInsertId();

        for (int id = 1; id <= count; ++id)
        {
            const auto name = (id % 2 == 0 ? "kick " : "hat ") + juce::String (id);
            // The file is really written, 4410 frames or 0.1 s at 44100 Hz, since the tests go on
            // to delete it, drop it on a pad and play it.
            const auto file = vrom::test::writeStepWav (name + ".wav", 44100.0, 4410, 0.5f);
            connection->run ("INSERT INTO data (id,name,type,path) VALUES (?,?,'WAV file',?)",
                             { id, name, file.getFullPathName() });

            if (id % 2 == 0)
                connection->run ("INSERT INTO tags_files (file,tag) VALUES (?,?)", { id, tagId });
        }

        connection->run ("COMMIT", {});
        connection.reset();
        // The rows went in by plain SQL past the library's own objects, so the tags are loaded and
        // the search restarted explicitly, after COMMIT has made the rows visible.
        library.loadTags();
        library.getResults().restartSearch();
        return tagId;
    }

    // Tests the condition before it looks at the clock or pumps, so a condition that already holds
    // returns at once with no message delivered. A caller waiting for something to end must first
    // be sure that it has begun. On a timeout it answers false and leaves the failure to the
    // caller.
    bool pumpUntil (std::function<bool()> condition, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            test::pumpMessages (5);
        }

        return true;
    }

    /** The first showing child of the component, at any depth, that is a T and passes the test. */
    template <class T>
    T* findShowing (juce::Component& parent, std::function<bool (T&)> test)
    {
        // Depth first, a child before its own descendants; the parent itself is not tested. A T
        // that is hidden or fails the test is still searched inside, so a match may lie within a
        // rejected one.
        for (auto* child : parent.getChildren())
        {
            if (auto* typed = dynamic_cast<T*> (child); typed != nullptr && typed->isShowing() && test (*typed))
                return typed;

            if (auto* found = findShowing<T> (*child, test))
                return found;
        }

        return nullptr;
    }

    // Lets the library come to rest. Workers can post messages when they finish, and handling
    // these can start new work, so one wait followed by one pump may end too early; three rounds
    // cover such chains. A wait that times out ends this helper and records the failure, but the
    // calling test runs on.
    void settle (library::Tagomat& library)
    {
        for (int pass = 0; pass < 3; ++pass)
        {
            ASSERT_TRUE (library.waitForWorkers (20000));
            test::pumpMessages (5);
        }
    }
}

TEST (VromLibrary, TheProductsSettingsEndWithTheLibrarysSection)
{
    // The folders are emptied before and after, and the inner block ends the instrument's life in
    // between, so that its library is gone before the files under it are removed.
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        juce::PropertyPanel panel;
        panel.setSize (400, 2000);
        instrument.product->addToPropertyPanel (panel);

        const auto sections = panel.getSectionNames();
        // With a single section the check for the last one would say nothing about the order,
        // hence at least two.
        ASSERT_GE (sections.size(), 2);
        EXPECT_EQ (sections[sections.size() - 1], "Tagomat");

        const auto rows = rowsOf (panel);
        // Keeps the loop's start, size - 4, from going below zero: with 4 rows it starts at index
        // 0.
        ASSERT_GE (rows.size(), 4);
        juce::StringArray last;

        for (int i = rows.size() - 4; i < rows.size(); ++i)
            last.add (rows[i]->getName());

        EXPECT_EQ (last, juce::StringArray ({ "cols", "rows", "create DB", "db" })) << last.joinIntoString (",") << " / " << sections.joinIntoString (",");
        // The second row from the end is the one named "create DB"; its component ID differs from
        // the name it shows.
        EXPECT_EQ (rows[rows.size() - 2]->getComponentID(), "ResetDB");
    }
    test::clearDataFolders();
}

TEST (VromLibrary, TheBrowserInTheEditorSearchesAGeneratedDatabaseAndShowsThePlayerOfTheSelectedResult)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        auto* library = instrument.product->getLibrary();
        ASSERT_NE (library, nullptr);
        // Ids 1 to 40 give 20 kicks and 20 hats. The library is filled before the editor opens, so
        // the browser is built over a finished database.
        const int kick = generateLibrary (*library, 40);

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        editor->setSize (900, 556);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        auto* browser = main->getBrowserColumn();
        ASSERT_NE (browser, nullptr);
        test::pumpMessages (20);

        // A selected tag and a typed text: kick 10, 12, 14, 16 and 18.
        library->getTagGrit().getSelection().selectOnly (kick);
        auto& box = browser->getSearchArea()->getSearchBox();
        box.setText ("kick 1", true);
        test::SyntheticInput::pressKey (box, juce::KeyPress (juce::KeyPress::returnKey));
        // Comes before the wait on the search state: pumpUntil tests first, so a search not yet
        // begun would pass as one that is no longer running. The second settle below brings the
        // found rows in.
        settle (*library);

        auto& results = library->getResults();
        ASSERT_TRUE (pumpUntil ([&] { return results.getSearchState() != library::Results::SearchState::running; }));
        settle (*library);
        // Of the ids starting with 1, the odd ones 11 to 19 are named "hat", and the kicks 2 to 8
        // and 20 to 40 do not continue with a 1, which leaves five.
        EXPECT_EQ (results.getNumRows(), 5);

        results.clickRow (1, {});
        settle (*library);
        ASSERT_NE (browser->getPreviewComponent(), nullptr);
        // Bounds are relative to the parent, so equality with the holder's local bounds means that
        // the preview fills its holder from corner to corner.
        EXPECT_EQ (browser->getPreviewComponent()->getBounds(), browser->getPreviewHolder()->getLocalBounds());
        EXPECT_EQ (browser->getWidth(), 336);
        EXPECT_EQ (browser->getHeight(), 500);

        test::Snapshots::savePng (*editor, "library-browser");
        test::Snapshots::saveDump (*editor, "library-browser");
    }
    test::clearDataFolders();
}

TEST (VromLibrary, AMissingLibraryFileOpensTheDialogInTheEditorsMainArea)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        auto* library = instrument.product->getLibrary();
        ASSERT_NE (library, nullptr);
        generateLibrary (*library, 4);

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        editor->setSize (900, 556);
        test::pumpMessages (20);
        settle (*library);

        auto& results = library->getResults();
        ASSERT_EQ (results.getNumRows(), 4);
        auto* item = results.getItem (0);
        // The file goes while its database row stays, which is what makes the item a missing one.
        // If the deletion failed, the wait for the dialog would just run into its timeout, so the
        // test stops here instead.
        ASSERT_TRUE (juce::File (item->getFilePath()).deleteFile());
        EXPECT_FALSE (item->checkExists());

        // The list is one instance for the whole program and outlives this instrument, so an entry
        // left in it would still be there for later tests; the size is checked at the end for that
        // reason.
        auto& missing = *library::VansedFileList::getInstance();
        ASSERT_TRUE (pumpUntil ([&] { return missing.getShownDialog() != nullptr; }));
        auto* dialog = dynamic_cast<library::VansedFileDialog*> (missing.getShownDialog());
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getWidth(), 400);
        EXPECT_EQ (dialog->getHeight(), 460);
        // The dialog's parent covers the main component, and the dialog sits in its centre. The
        // dialog's bounds are in the parent's coordinates, so its centre is compared with the
        // centre of the parent's local bounds.
        EXPECT_EQ (dialog->getParentComponent()->getBounds(), editor->getMainComponent()->getBounds());
        EXPECT_EQ (dialog->getBounds().getCentre(), dialog->getParentComponent()->getLocalBounds().getCentre());
        test::pumpMessages (600);       // the backdrop's fade
        test::Snapshots::savePng (*editor, "missing-file-dialog");
        test::Snapshots::saveDump (*editor, "missing-file-dialog");

        test::SyntheticInput::click (dialog->getCancelButton());
        ASSERT_TRUE (pumpUntil ([&] { return missing.getShownDialog() == nullptr; }));
        EXPECT_EQ (missing.size(), 0);
    }
    test::clearDataFolders();
}

TEST (VromLibrary, AResultDraggedOntoAPadInTheEditorBecomesItsLayerAndIsKeptInTheState)
{
    test::clearDataFolders();
    {
        sampler::AudioFormatManagerEx::registerBasicFormats();
        vrom::test::Instrument instrument;
        auto* library = instrument.product->getLibrary();
        ASSERT_NE (library, nullptr);
        generateLibrary (*library, 6);

        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        editor->setSize (900, 556);
        test::pumpMessages (20);
        settle (*library);
        ASSERT_TRUE (pumpUntil ([&] { return library->getResults().getNumRows() == 6; }));
        test::pumpMessages (20);

        // A row can be showing without an item, so the first one that has an item is taken; its
        // path is read below and must come from a real result.
        auto* row = findShowing<library::ResultListComponent> (*editor, [] (auto& r) { return r.getItem() != nullptr; });
        ASSERT_NE (row, nullptr);
        // Copied before the drag, so the checks after the drop do not depend on what the row shows
        // by then.
        const auto path = row->getItem()->getFilePath();
        auto& pad = instrument.pad (0);
        // The recording at the end plays key 36, which reaches this pad because of this key.
        pad.setKey (36);
        const auto layersBefore = pad.getSoundSetups().getNumItems();
        EXPECT_EQ (layersBefore, 0) << "a new instrument's pads start empty";
        auto* padView = findShowing<vrom::VromPadGUI> (*editor, [&] (auto& v) { return v.getVromPad() == &pad; });
        ASSERT_NE (padView, nullptr);

        auto* container = juce::DragAndDropContainer::findParentDragContainerFor (row);
        ASSERT_NE (container, nullptr);

        // Press on the row's name, drag in steps past the threshold onto the pad, release there.
        const auto from = juce::Point<float> ((float) row->getWidth() / 2.0f, (float) row->getHeight() / 2.0f);
        // The input goes to the row from press to release, even when the pointer is over the pad,
        // so the target is given in the row's coordinates.
        const auto to = row->getLocalPoint (padView, padView->getLocalBounds().getCentre()).toFloat();
        test::SyntheticInput::move (*row, from);
        test::SyntheticInput::press (*row, from);

        // Twelve equal parts: step 6 is halfway and step 12 lands exactly on the pad's centre,
        // where the release follows. The messages pumped between the steps let the drag start and
        // the views under the pointer react.
        for (int step = 1; step <= 12; ++step)
        {
            test::SyntheticInput::drag (*row, from + (to - from) * ((float) step / 12.0f));
            test::pumpMessages (2);
        }

        // With no template no menu is asked: the layer keeps its defaults.
        gui::ScriptedUserChoices choices;
        // In place before the release, so that a menu asked for by the drop would be recorded here
        // and the check for no requests could see it.
        gui::ScopedUserChoices scope (choices);
        test::SyntheticInput::release (*row, to);
        test::pumpMessages (50);
        choices.deliverPendingAnswers();
        EXPECT_TRUE (choices.getRequests().empty());

        // The drag's image fades out and the pointer leaves, so that nothing of the drag stays.
        test::SyntheticInput::leaveWindow (*editor);
        ASSERT_TRUE (pumpUntil ([&] { return ! container->isDragAndDropActive()
                                             && juce::Desktop::getInstance().getNumDraggingMouseSources() == 0; }));
        test::pumpMessages (50);
        ASSERT_TRUE (pumpUntil ([&] { return pad.getSoundSetups().getNumItems() == layersBefore + 1; }))
            << "the drop did not reach the pad";

        // The count before the drop is also the index of the layer appended by it: 0 for a pad
        // that was empty.
        auto* layer = pad.getSoundSetups().getTypedItem (layersBefore);
        auto* sound = layer->getProvider().getSound();
        ASSERT_NE (sound, nullptr);
        EXPECT_EQ (sound->getFilePath().getFullPathName(), path);
        EXPECT_TRUE (instrument.frame.createStateXml()->toString().contains (path));

        // The new layer is the one selected, and the pad's editor shows its row.
        EXPECT_EQ (pad.getSoundSetups().getSelection().getNumSelected(), 1);
        EXPECT_TRUE (pad.getSoundSetups().getSelection().isSelected (layer));
        test::pumpMessages (100);
        auto* padEditor = test::findComponentOf<editors::VromPadEditor> (*editor);
        ASSERT_NE (padEditor, nullptr);
        EXPECT_EQ (padEditor->getPad(), &pad);
        gui::AudioItemComp* layerRow = nullptr;

        // The row is looked up by the layer it shows and not by its position, so the check holds
        // wherever the list puts it.
        for (auto* r : test::findComponentsOf<gui::AudioItemComp> (padEditor->getLayerList()))
            if (r->getItem() == layer)
                layerRow = r;

        ASSERT_NE (layerRow, nullptr);
        EXPECT_TRUE (layerRow->isShowing());
        // A row scrolled out of view still counts as showing, so its area is converted into the
        // list's coordinates and must lie wholly inside the list.
        const auto shown = padEditor->getLayerList().getLocalArea (layerRow, layerRow->getLocalBounds());
        EXPECT_TRUE (padEditor->getLayerList().getLocalBounds().contains (shown)) << shown.toString();
        test::Snapshots::savePng (*editor, "library-drop-shows-the-new-layer");

        // The pad, silent before, plays the dropped sample.
        instrument.prepare (44100.0, 256);
        // The note starts at frame 0, and the 2048 frames are shorter than the file's 4410, so the
        // whole recording lies within the step. The limit of 0.2 against the file's level of 0.5
        // leaves room for gains on the way.
        EXPECT_GT (vrom::test::largest (instrument.record (2048, 256, { { 36, 0 } })), 0.2f);
    }
    test::clearDataFolders();
}
