// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/LibraryWorker.h"
#include "Tarqlib/library/gui/FileList.h"
#include "Tarqlib/library/gui/ResultListComponent.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <condition_variable>
#include <ctime>
#include <mutex>

using namespace tarq;
using namespace tarq::library;
using test::LibraryTest;
using test::RawDatabase;
using test::settle;
using test::SyntheticInput;

namespace
{
    /** Statements prepared on the message thread while it lives. */
    struct MessageThreadStatements
    {
        // Installs a hook that captures this object by address, so the object must stay where it
        // was built for as long as the hook is set.
        MessageThreadStatements()
        {
            SQLLiteConnection::setStatementHook ([this] (const juce::String& sql)
            {
                // Statements prepared on worker threads are dropped here; only those of the
                // message thread are kept. The check also holds when no message manager exists, in
                // which case nothing is recorded.
                if (juce::MessageManager::existsAndIsCurrentThread())
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    texts.add (sql);
                }
            });
        }

        // Takes the hook away before the mutex and the texts go, since a later statement would
        // otherwise call into a destroyed object. It sets null instead of restoring an earlier
        // hook, so two of these must not overlap.
        ~MessageThreadStatements()      { SQLLiteConnection::setStatementHook (nullptr); }

        // Guards the texts. A reader must hold it too, because the hook can add to them at any
        // time while this object lives.
        std::mutex mutex;
        juce::StringArray texts;
    };

    // Gives null when the list has no component for the row, or one of another type. Call it again
    // after the list changes instead of keeping the pointer.
    ResultListComponent* rowView (FileList& list, int row)
    {
        return dynamic_cast<ResultListComponent*> (list.getComponentForRowNumber (row));
    }

    // Copies the selection into a plain array, in the order Results gives it, so that it can be
    // compared with a literal such as { 1, 2, 3 }.
    juce::Array<int> selectedRows (Results& results)
    {
        juce::Array<int> rows;

        for (int i = 0; i < results.getSelectedRows().size(); ++i)
            rows.add (results.getSelectedRows()[i]);

        return rows;
    }

    /** A library with rows 1 ... count of WAV files that exist (so that drags carry them). */
    struct ListedLibrary
    {
        // The order matters: the types are registered first, the rows are written behind the
        // library's back, and only then does a search bring them into Results. With a count of 0
        // the same steps leave an empty, settled list.
        explicit ListedLibrary (int count, const juce::File& folder)
        {
            test::registerSevenTypes (library, previews);
            RawDatabase raw (library.getDatabase().getFile());
            // One transaction around the inserts spares a commit for each row.
            raw.run ("BEGIN");

            for (int id = 1; id <= count; ++id)
            {
                // Creates an empty file: it only has to exist, not to hold any sound.
                const auto file = folder.getChildFile ("row " + juce::String (id) + ".wav");
                file.create();
                raw.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')", { id, "row " + juce::String (id), file.getFullPathName() });
            }

            // Must come before the search, because another connection sees none of these rows
            // until they are committed.
            raw.run ("COMMIT");
            library.getResults().restartSearch();
            settle (library);
        }

        // Declared before the library, so it is destroyed after it: the library's types were
        // registered with this counter.
        test::PreviewCounter previews;
        Tagomat library;
    };
}

//==============================================================================
TEST_F (LibraryTest, AResultRowLaysOutItsIconNameAndDeleteButton)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (1, getScratchFolder());
    // The row stands alone, without a FileList around it. It is bound to row 0 of the results,
    // which the settled library has already filled.
    ResultListComponent row (listed.library.getResults(), 0);
    host.show (row, { 0, 0, 336, 24 });

    const auto mismatches = test::Snapshots::checkExpectation (row, test::expectationFile ("result-row.json"), "result-row-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    // The icon follows from the type text "WAV file" that ListedLibrary stored for the row.
    EXPECT_EQ (row.getIconButton().getIconName(), "wav");
}

// Uses the same band of pixels twice: it must hold bright text while the list is empty and none
// once a row has arrived. After that the colour of a selected row is sampled.
TEST_F (LibraryTest, TheResultListShowsItsEmptyStateAndTheSelection)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (0, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 240 });
    // A band across the centre of the list: 108 plus half of 24 is 120, half the list's height of
    // 240.
    const juce::Rectangle<int> middle (20, 108, 296, 24);

    EXPECT_GT (test::countBrightPixels (list.createComponentSnapshot (list.getLocalBounds()), middle), 20);

    RawDatabase raw (listed.library.getDatabase().getFile());
    // Written past the library, so the list knows nothing of the row until the search below has
    // run and settled.
    test::writeRows (raw, 1);
    results.restartSearch();
    settle (listed.library);
    ASSERT_EQ (list.getNumRows(), 1);
    // The one row sits at the top, well clear of the band, so any bright pixel left here would
    // belong to the empty state.
    EXPECT_EQ (test::countBrightPixels (list.createComponentSnapshot (list.getLocalBounds()), middle), 0);

    results.clickRow (0, {});
    test::pumpMessages (10);
    const auto picture = list.createComponentSnapshot (list.getLocalBounds());
    const auto accent = gui::TobbelLook::getInstance()->highlightColour;
    // Halfway down a row of 24 pixels and far to the right, away from the start of the short name.
    // Each channel may differ from the highlight colour by 12.
    const auto sample = picture.getPixelAt (250, 12);
    EXPECT_NEAR (sample.getRed(), accent.getRed(), 12);
    EXPECT_NEAR (sample.getGreen(), accent.getGreen(), 12);
    EXPECT_NEAR (sample.getBlue(), accent.getBlue(), 12);
    test::Snapshots::savePng (list, "result-list-selected");
}

// Goes through the ways to press a row: on its icon, on its name with different modifiers, and by
// key while another row is the selected one.
TEST_F (LibraryTest, ResultRowsPreviewSelectAndIgnoreTheRightButton)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (4, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 240 });
    // Lets the list make its row components; rowView would have nothing to return before that.
    test::pumpMessages (5);

    // A press on the icon previews that row's item once and selects nothing.
    auto* first = rowView (list, 0);
    ASSERT_NE (first, nullptr);
    const auto firstPath = first->getItem()->getFilePath();
    SyntheticInput::click (first->getIconButton());
    // Compares the whole array, so a second preview from the same press would fail as well as a
    // wrong path.
    ASSERT_EQ (listed.previews.paths, juce::StringArray { firstPath });
    EXPECT_TRUE (selectedRows (results).isEmpty());

    // The cases run in order, and each starts from the selection the one before has left. Moving
    // or removing one changes what the later ones must expect.
    struct Case { const char* name; int row; juce::ModifierKeys mods; juce::Array<int> selected; };
    // Traced through: a plain press gives { 1 }, shift on row 3 extends it to { 1, 2, 3 }, ctrl on
    // row 2 takes that row out and leaves { 1, 3 }, the right button on row 0 keeps { 1, 3 }, and
    // a plain press on row 2 replaces it all.
    const Case cases[] = {
        { "plain press", 1, {}, { 1 } },
        { "shift press", 3, juce::ModifierKeys (juce::ModifierKeys::shiftModifier), { 1, 2, 3 } },
        { "ctrl press", 2, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), { 1, 3 } },
        { "right button", 0, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), { 1, 3 } },
        { "plain press again", 2, {}, { 2 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* row = rowView (list, c.row);
        ASSERT_NE (row, nullptr);
        SyntheticInput::click (row->getNameLabel(), c.mods);
        test::pumpMessages (5);
        EXPECT_EQ (selectedRows (results), c.selected);
        // The list box has a selection of its own beside the one in Results; the two must stay in
        // step.
        EXPECT_EQ (list.getSelectedRows().size(), c.selected.size());
    }

    // The right arrow previews the current result, whichever row has the focus.
    listed.previews.paths.clear();
    // The key goes to row 0 while row 2 is selected from the last case, which tells the focused
    // row from the current one.
    EXPECT_TRUE (SyntheticInput::pressKey (*rowView (list, 0), juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_EQ (listed.previews.paths, juce::StringArray { results.getItem (2)->getFilePath() });
}

TEST_F (LibraryTest, ResultRowsAreDeletedByKeysAndTheirButtonUndoably)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (4, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 240 });
    test::pumpMessages (5);

    // Each pass ends with an undo that brings back all four rows, so the second key starts from
    // the same list as the first.
    for (auto key : { juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey })
    {
        SCOPED_TRACE (key);
        SyntheticInput::click (rowView (list, 0)->getNameLabel());
        SyntheticInput::click (rowView (list, 1)->getNameLabel(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        // A copy of the ids, taken now because the key press below removes the items they belong
        // to.
        const auto deleted = results.getSelectedIds();
        ASSERT_EQ (deleted.size(), 2);

        EXPECT_TRUE (SyntheticInput::pressKey (*rowView (list, 1), juce::KeyPress (key)));
        // Checked before settling: the transaction has to be in the history as soon as the key
        // press returns, not when the worker is done.
        EXPECT_EQ (host.history.getCurrentTransactionName(), "delete tagged items");
        settle (listed.library);
        EXPECT_EQ (results.getNumRows(), 2);
        // Of the two ids only the first is looked up; the row count above, 4 - 2 = 2, covers the
        // other.
        EXPECT_EQ (results.findById (deleted[0]), nullptr);

        ASSERT_TRUE (host.history.undo());
        settle (listed.library);
        EXPECT_EQ (results.getNumRows(), 4);
    }

    // The delete button removes its own row's item.
    auto* third = rowView (list, 2);
    // Read before the click, since the item may be gone once the deletion has gone through.
    const int id = third->getItem()->getId();
    SyntheticInput::click (third->getDeleteButton());
    settle (listed.library);
    EXPECT_EQ (results.getNumRows(), 3);
    EXPECT_EQ (results.findById (id), nullptr);
    EXPECT_EQ (host.history.getCurrentTransactionName(), "delete tagged items");
}

// Renames through the label's own editor, as a user would, and then checks the item and the
// visible label separately, both after the change and after the undo.
TEST_F (LibraryTest, AResultIsRenamedInOneUndoableStep)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (2, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 240 });
    test::pumpMessages (5);

    // Returns nothing because ASSERT_NE needs a void function. A failed assertion leaves only this
    // lambda, and the test carries on after the call.
    auto rename = [&] (const juce::String& text)
    {
        auto& label = rowView (list, 0)->getNameLabel();
        SyntheticInput::doubleClick (label, SyntheticInput::centreOf (label));
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        // Sets the text without a change message; it is the return key below that commits it.
        editor->setText (text, false);
        SyntheticInput::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    };

    const int id = rowView (list, 0)->getItem()->getId();
    const auto oldName = rowView (list, 0)->getItem()->getName();
    // Counted before the first rename, so that an extra step of any name would show.
    const int steps = host.history.getUndoDescriptions().size();
    rename (oldName);       // unchanged: nothing recorded
    settle (listed.library);
    EXPECT_EQ (host.history.getUndoDescriptions().size(), steps);

    // The quotes would break an SQL statement that had the name pasted into its text.
    rename ("kick 'one'");
    settle (listed.library);
    EXPECT_EQ (host.history.getCurrentTransactionName(), "rename tagged item");
    // Looked up by id, so this does not depend on where the row stands after the rename.
    EXPECT_EQ (results.findById (id)->getName(), "kick 'one'");
    EXPECT_EQ (rowView (list, 0)->getNameLabel().getText(), "kick 'one'");

    ASSERT_TRUE (host.history.undo());
    settle (listed.library);
    EXPECT_EQ (results.findById (id)->getName(), oldName);
    EXPECT_EQ (rowView (list, 0)->getNameLabel().getText(), oldName);

    // A row whose item has gone renames and deletes nothing.
    ResultListComponent orphan (results, 0);
    // The row is built and shown while row 0 still has an item; clearing the results afterwards is
    // what leaves it without one.
    host.show (orphan, { 0, 250, 336, 24 });
    results.clear();
    const int before = host.history.getUndoDescriptions().size();
    SyntheticInput::click (orphan.getDeleteButton());
    // Synchronous notification runs the label's listeners inside this call, so a rename would be
    // attempted before the count is compared.
    orphan.getNameLabel().setText ("other", juce::sendNotificationSync);
    settle (listed.library);
    EXPECT_EQ (host.history.getUndoDescriptions().size(), before);
}

// Looks into the drag payload while the button is still down, because the payload describes the
// drag under way.
TEST_F (LibraryTest, DraggingAResultCarriesItsItemPathAndModifiers)
{
    test::TestHost host (400, 300);
    ListedLibrary listed (2, getScratchFolder());
    FileList list (listed.library.getResults());
    host.show (list, { 0, 0, 336, 240 });
    test::pumpMessages (5);

    auto* row = rowView (list, 1);
    const auto path = row->getItem()->getFilePath();
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    // The pointer goes about 10 pixels from the press in the first move and about 41 in the
    // second. Shift is passed with each event, as the payload has to report it.
    SyntheticInput::press (*row, { 100, 12 }, shift);
    SyntheticInput::drag (*row, { 110, 14 }, shift);
    SyntheticInput::drag (*row, { 130, 40 }, shift);

    // One shared object carries every such drag, so its contents are what any drop target would
    // read.
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    auto items = payload.getDraggedObjects<routing::TaggedItemBase>();
    ASSERT_EQ (items.size(), 1);
    EXPECT_EQ (items[0]->getFilePath(), path);
    EXPECT_EQ (payload.getDraggedFiles(), juce::StringArray { path });
    EXPECT_TRUE (payload.getModifiers().isShiftDown());
    // Ends the drag while the row and the list still exist; the messages after it let the host
    // finish with both.
    SyntheticInput::release (*row, { 130, 40 }, shift);
    test::pumpMessages (5);
}

//==============================================================================
TEST_F (LibraryTest, StreamingRowsKeepTheScrollPositionAndTheFocus)
{
    test::TestHost host (400, 400);
    ListedLibrary listed (0, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    juce::TextEditor searchBox;
    host.show (list, { 0, 0, 336, 300 });
    host.show (searchBox, { 0, 310, 336, 24 });
    // Takes the focus before any row arrives, so that a list which grabs it later on is caught.
    searchBox.grabKeyboardFocus();

    int nextId = 1;
    // Hands a batch straight to Results on the message thread, without a worker or the database.
    // The running id is shared by all calls, so no two batches repeat an id.
    auto arrive = [&] (int count)
    {
        juce::OwnedArray<TaggedItem> batch;

        for (int i = 0; i < count; ++i, ++nextId)
        {
            auto* item = batch.add (new TaggedItem (&listed.library, nextId, 0.0, "WAV file"));
            item->setRow ("row " + juce::String (nextId), "/s/" + juce::String (nextId) + ".wav");
        }

        results.addItems (batch);
        test::pumpMessages (5);
    };

    // The two batches make 32 + 512 = 544 rows, enough for the view to start at row 200.
    arrive (32);
    arrive (512);
    list.getViewport()->setViewPosition (0, 200 * list.getRowHeight());
    // Read back from the viewport, not computed, since it limits a position to what its content
    // allows.
    const auto chosen = list.getViewport()->getViewPositionY();
    // If the list had not scrolled at all, the comparison at the end would hold for the wrong
    // reason.
    EXPECT_GT (chosen, 0);

    for (int batch = 0; batch < 5; ++batch)
    {
        arrive (512);
        // Selects rows 0 to 4 in turn, all far above the visible part. Neither the new rows nor
        // the selection may pull the view up to them.
        results.clickRow (batch, {});
        test::pumpMessages (5);
    }

    EXPECT_EQ (list.getViewport()->getViewPositionY(), chosen);

    // Nothing in the list took the focus from the search box. (Whether the box still has it is
    // up to the test display: other test programs' windows on it can take the window's focus.)
    EXPECT_FALSE (list.hasKeyboardFocus (true));

    // A new search starts from the top.
    results.restartSearch();
    settle (listed.library);
    EXPECT_EQ (list.getViewport()->getViewPositionY(), 0);
}

// Records every statement prepared on the message thread from the start of a large search until
// the list has been scrolled to its end, and expects none.
TEST_F (LibraryTest, NoStatementRunsOnTheMessageThreadWhileASearchStreamsAndTheUserScrolls)
{
    test::TestHost host (400, 700);
    ListedLibrary listed (0, getScratchFolder());
    {
        // The inner scope closes this extra connection before the library searches the same file.
        RawDatabase raw (listed.library.getDatabase().getFile());
        test::writeRows (raw, 100000);
    }

    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 600 });

    // Declared after the set-up, whose statements do not count, but before the search, whose start
    // does. As the last of these objects it is also destroyed first, so the hook is gone before
    // the list and the library.
    MessageThreadStatements statements;
    results.restartSearch();

    // Turns the message loop between short waits, so that results can be delivered while the
    // search is still running.
    while (! listed.library.waitForWorkers (1))
        test::pumpMessages (2);

    settle (listed.library);
    ASSERT_EQ (list.getNumRows(), 100000);

    const double end = (double) list.getNumRows() * list.getRowHeight();

    // Steps of a thousand rows down the whole list, painting each frame.
    for (int y = 0; y < (int) end; y += 1000 * list.getRowHeight())
    {
        // With 100000 rows this makes a hundred stops, each showing rows that were not on screen
        // at the stop before.
        list.getViewport()->setViewPosition (0, y);
        // The picture is thrown away. Painting is the point, as that is when a row needs its data.
        list.createComponentSnapshot (list.getLocalBounds());
    }

    SyntheticInput::wheel (list, { 100.0f, 100.0f }, -1.0f);
    // The end lies past the last valid position; the viewport limits it, which leaves the last row
    // in view.
    list.getViewport()->setViewPosition (0, (int) end);
    list.createComponentSnapshot (list.getLocalBounds());
    auto* last = rowView (list, 99999);
    ASSERT_NE (last, nullptr);
    // Rows run from the highest id down, so row 0 shows "row 100000" and row 99999 shows "row 1".
    EXPECT_EQ (last->getNameLabel().getText(), "row 1");

    const std::lock_guard<std::mutex> guard (statements.mutex);
    EXPECT_TRUE (statements.texts.isEmpty()) << statements.texts.joinIntoString ("\n");
}

//==============================================================================
TEST_F (LibraryTest, AFolderDroppedOnTheListIsImportedWithoutHoldingTheMessageThread)
{
    // Done before anything is imported, as the files can only be read as audio once the formats
    // are known.
    sampler::AudioFormatManagerEx::registerBasicFormats();
    const auto folder = getScratchFolder().getChildFile ("dropped");
    test::writeWavFolder (folder, 10000);

    test::TestHost host (400, 400);
    // Starts with no rows, so the 10000 counted at the end can come from the import alone.
    ListedLibrary listed (0, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 300 });

    // The probe asks this function whether the import is still under way. It refers to the
    // library, so it is declared after it and destroyed before it.
    test::MessageLoopProbe probe ([&] { return listed.library.getWorker().isBusy(); });

    list.filesDropped ({ folder.getFullPathName() }, 10, 10);
    probe.start();
    test::pumpMessages (2);
    EXPECT_TRUE (list.getImportStatus().isVisible());

    // Limits the wait to a minute, so that a stuck import ends the loop instead of hanging it
    // there.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (listed.library.getWorker().isBusy() && juce::Time::getMillisecondCounter() < deadline)
        test::pumpMessages (5);

    // Stopped before its counters are read below.
    probe.stopTimer();
    settle (listed.library);

    EXPECT_EQ (results.getNumRows(), 10000);
    // An import also selects what it has brought in, here all 10000 items.
    EXPECT_EQ (results.getSelectedIds().size(), 10000);
    EXPECT_FALSE (list.getImportStatus().isVisible());
    // An event got through and the loop turned at least once during the import, neither of which
    // could happen if the drop did the work on this thread.
    EXPECT_TRUE (probe.eventHandledWhileUnderWay);
    EXPECT_GE (probe.turnsWhileUnderWay, 1);
}

// Has two parts that must both leave the three stored rows alone: an import cancelled halfway, and
// a tag dropped on the list.
TEST_F (LibraryTest, ACancelledImportCommitsNothingAndADraggedTagChangesNothing)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    const auto folder = getScratchFolder().getChildFile ("dropped");
    test::writeWavFolder (folder, 200);

    test::TestHost host (400, 400);
    ListedLibrary listed (3, getScratchFolder());
    auto& results = listed.library.getResults();
    FileList list (results);
    host.show (list, { 0, 0, 336, 300 });
    RawDatabase raw (listed.library.getDatabase().getFile());

    {
        // Keeps the worker waiting between its arrival and the release, so the import is certain
        // to be unfinished when the button is clicked.
        test::WorkerGate gate;
        list.filesDropped ({ folder.getFullPathName() }, 10, 10);
        gate.waitForArrival (1);
        test::pumpMessages (5);
        ASSERT_TRUE (list.getImportStatus().isVisible());
        EXPECT_TRUE (list.getImportLabel().getText().startsWith ("importing")) << list.getImportLabel().getText();
        // Has to come before the release. The other way round, a quick worker could import all 200
        // files first and the test would depend on timing.
        SyntheticInput::click (list.getCancelImportButton());
        gate.release();
        settle (listed.library);
    }

    // Read from the file over a separate connection. A committed import would give 203.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 3);
    EXPECT_EQ (results.getNumRows(), 3);
    EXPECT_FALSE (list.getImportStatus().isVisible());

    // A tag dragged over the list lights it up; dropping it changes nothing.
    listed.library.addTag ("kick", 0, 0);
    listed.library.loadTags();
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    // The payload is shared between drags, so anything an earlier one left in it is removed first.
    payload.clear();
    payload.addItem (*listed.library.getTags().getTag (0));
    const juce::DragAndDropTarget::SourceDetails details (juce::var (gui::DragDescriptions::payload), &payload, { 50, 50 });
    // These calls stand in for a mouse drag: the host announces it, then the list is entered,
    // moved over and dropped on in the order a real drag would have.
    host.dragOperationStarted (details);
    EXPECT_TRUE (list.isInterested());
    list.itemDragEnter (details);
    list.itemDragMove (details);
    // A point below the three rows, where only the list's own background and highlight are drawn.
    // Blue must lead red by more than 20.
    const auto lit = list.createComponentSnapshot (list.getLocalBounds()).getPixelAt (150, 200);
    EXPECT_GT (lit.getBlue(), lit.getRed() + 20);
    list.itemDropped (details);
    host.dragOperationEnded (details);
    settle (listed.library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 3);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files"), 0);
    // The payload outlives this test while the tag belongs to the library, so it must not keep
    // hold of the tag.
    payload.clear();
}
