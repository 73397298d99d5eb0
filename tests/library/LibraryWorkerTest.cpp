// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/library/LibraryWorker.h"
#include "Tarqlib/library/SQLLiteTransaction.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/TestHelpers.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;
using tarq::test::StatementLog;
using tarq::test::settle;
using tarq::test::pumpMessages;

namespace
{
    juce::Array<int> listedIds (Results& results)
    {
        juce::Array<int> ids;

        for (int row = 0; row < results.getNumRows(); ++row)
            ids.add (results.getItem (row)->getId());

        return ids;
    }

    /** The tag names of each grid column, top row first, as "a,b|c". */
    juce::String gridText (TagGrit& grid)
    {
        juce::StringArray columns;

        for (int c = 0; c < grid.getNumColumns(); ++c)
        {
            juce::StringArray names;

            for (int r = 0; r < grid.getColumn (c)->size(); ++r)
                names.add (grid.getColumn (c)->getTag (r)->getName());

            columns.add (names.joinIntoString (","));
        }

        return columns.joinIntoString ("|");
    }
}

//==============================================================================
TEST_F (LibraryTest, SearchRowsBringTheirNamesAndPaths)
{
    Tagomat library;
    // The library comes first: the raw connection opens the file that it names, and the rows go
    // into tables that the test itself does not create.
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 500);
    // The rows were written past the library, so a search has to be started by hand before they
    // can be listed.
    library.getResults().restartSearch();
    settle (library);
    ASSERT_EQ (library.getResults().getNumRows(), 500);

    // Showing and dragging every row needs no statement.
    StatementLog log;

    for (int row = 0; row < 500; ++row)
    {
        auto* item = library.getResults().getItem (row);
        EXPECT_EQ (item->getName(), "row " + juce::String (item->getId()));
        EXPECT_EQ (item->getFilePath(), "/s/" + juce::String (item->getId()) + ".wav");
        EXPECT_TRUE (item->isLoaded());
    }

    // The log starts after settle, which keeps the search's own statements out of it. On failure
    // the message prints whatever was prepared.
    EXPECT_TRUE (log.texts.isEmpty()) << log.texts.joinIntoString ("\n");
}

// One queue holds three plain jobs, a tag write, an import and another tag write. The import is
// cancelled while it waits; later a separate job is cancelled in the middle of a statement.
TEST_F (LibraryTest, TheWriterRunsJobsInOrderAndACancelledOneCommitsNothing)
{
    Tagomat library;
    library.registerAudioFileTypes();
    sampler::AudioFormatManagerEx::registerBasicFormats();
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 3);
    library.addTag ("kick", 0, 0);
    library.loadTags();
    // The id is read before settle, so the tag must be stored by the time addTag returns. With no
    // tag row queryInt would give -1.
    const int kick = raw.queryInt ("SELECT id FROM tags");
    settle (library);

    const auto folder = getScratchFolder().getChildFile ("hits");
    test::writeWavFolder (folder, 50);

    // The jobs push to this vector by reference, so it lives outside the gate's block. It needs no
    // lock: the writer runs the pushes one after another, and the test reads it after settle.
    std::vector<int> order;
    {
        test::WorkerGate gate;
        auto& worker = library.getWorker();

        for (int i = 0; i < 3; ++i)
            worker.add (std::make_unique<LibraryWorker::Job> ("note", [&order, i] (SQLLiteConnection&, LibraryWorker::Job&)
                                                             {
                                                                 order.push_back (i);
                                                                 return juce::Result::ok();
                                                             },
                                                             nullptr));

        // These go behind the three notes, so the queue is: notes 0, 1, 2, tag on files 1 and 2,
        // the import, tag on file 3.
        library.addTagToFiles ({ 1, 2 }, kick);
        const int import = library.addFiles ({ folder.getFullPathName() }, {});
        // The state is already running when addFiles returns, although the writer is still held
        // before the first note.
        EXPECT_TRUE (library.getImportState().running);
        library.addTagToFiles ({ 3 }, kick);

        // Nothing has been written while the writer waits; the message thread went on.
        gate.waitForArrival (1);
        // One arrival is enough. The writer stands before the first note, so the tag jobs queued
        // behind it cannot have written a link.
        EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files"), 0);
        // The cancel must come before the release; otherwise the import could commit its files
        // first.
        library.getWorker().cancel (import);
        gate.release();
        settle (library);
    }

    EXPECT_EQ (order, (std::vector<int> { 0, 1, 2 }));
    // Files 1 and 2 come from the job before the import and file 3 from the one after it, so the
    // cancelled job did not stop the queue. With the 50 files of the folder the data table would
    // hold 53 rows.
    EXPECT_EQ (raw.text ("SELECT file FROM tags_files ORDER BY file"), "1\n2\n3");
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 3);       // the import committed nothing
    EXPECT_FALSE (library.getImportState().running);
    EXPECT_TRUE (getShownMessages().isEmpty()) << getShownMessages().joinIntoString ("\n");

    // Cancelled while its statements run: the interrupt rolls it back.
    std::atomic<bool> cancelNow { false };
    const int slow = library.getWorker().add (std::make_unique<LibraryWorker::Job> (
        "slow", [&cancelNow] (SQLLiteConnection& connection, LibraryWorker::Job&)
        {
            // An interrupted job leaves this scope without a commit, and the insert below has to
            // go back with it.
            SQLLiteWriteScope scope (connection);
            connection.run ("INSERT INTO data (name,path,type) VALUES ('x','/x.wav','WAV file')");
            // The flag is raised after the insert, so the cancel finds a row that is written but
            // not committed.
            cancelNow = true;
            // The recursion has no WHERE to end it, so the query keeps counting until it is
            // interrupted and cannot finish early on a fast machine.
            const int code = connection.run ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n) SELECT count(*) FROM n");
            if (code == SQLITE_INTERRUPT || scope.commit() != SQLITE_OK)
                return juce::Result::fail ("cancelled");
            return juce::Result::ok();
        },
        nullptr));

    // A cancel sent before the job had started would only repeat the queued case above. Waiting
    // for the flag puts it after the insert.
    while (! cancelNow)
        juce::Thread::sleep (1);

    library.getWorker().cancel (slow);
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE path='/x.wav'"), 0);
}

// The gate stops the import before its first write, so the test can look at the list both before
// and after the commit.
TEST_F (LibraryTest, ImportedFilesAreListedSelectedAndNamedOnceTheImportCommitted)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    Tagomat library;
    library.registerAudioFileTypes();
    settle (library);
    const auto folder = getScratchFolder().getChildFile ("hits");
    test::writeWavFolder (folder, 20);

    {
        test::WorkerGate gate;
        library.addFiles ({ folder.getFullPathName() }, {});
        gate.waitForArrival (1);
        // Messages are delivered while the import is held, so rows listed too early would have had
        // their chance to appear.
        pumpMessages (5);
        EXPECT_EQ (library.getResults().getNumRows(), 0);
        gate.release();
        settle (library);
    }

    ASSERT_EQ (library.getResults().getNumRows(), 20);
    // The import selects its files by itself: nothing is clicked here, yet the selection holds the
    // 20 new rows.
    EXPECT_EQ (library.getResults().getSelectedIds().size(), 20);

    StatementLog log;
    EXPECT_TRUE (library.getResults().getItem (0)->getName().startsWith ("hit "));
    EXPECT_TRUE (log.texts.isEmpty());
}

// Rating, tagging and deleting each change memory first and the file later. Triggers make the
// three writes fail, and the test follows how the memory state goes back and what the user is
// told.
TEST_F (LibraryTest, FailedWritesPutTheItemsBackAndSaySo)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 3);
    library.addTag ("kick", 0, 0);
    library.loadTags();
    const int kick = raw.queryInt ("SELECT id FROM tags");
    // Of the three files just one gets the tag, which gives the mixed check state 1 that the tag
    // step starts from and has to return to.
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (1,?)", { kick });
    library.getResults().restartSearch();
    settle (library);

    auto& results = library.getResults();
    results.clickRow (0, {});
    results.clickRow (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    ASSERT_EQ (results.getSelectedItems().size(), 3);
    // A trigger belongs to the database, so it also stops statements from the library's own
    // connection. RAISE(ABORT) makes the statement fail with the given text, which the messages
    // are searched for at the end.
    raw.run ("CREATE TRIGGER no_rating BEFORE UPDATE OF quality ON data BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    raw.run ("CREATE TRIGGER no_links BEFORE INSERT ON tags_files BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    raw.run ("CREATE TRIGGER no_deletes BEFORE UPDATE OF deleted ON data BEGIN SELECT RAISE(ABORT, 'read-only'); END");

    // A rating: at once in memory, back when the write fails.
    library.setQuality (results.getSelectedItems(), 0.8);
    for (auto* item : results.getSelectedItems())
        EXPECT_DOUBLE_EQ (item->getQuality(), 0.8);
    settle (library);
    // The rows were written without a rating, and an unrated item reads 0, so 0.0 is the value
    // from before the change.
    for (auto* item : results.getSelectedItems())
        EXPECT_DOUBLE_EQ (item->getQuality(), 0.0);

    // A tag put on the selection: at once, and taken back.
    auto* tag = library.getTags().findById (kick);
    EXPECT_EQ (tag->getCheckState(), 1);
    tag->toggleOnSelection();
    // State 2 means that the whole selection has the tag. It is reached before settle, so it comes
    // from memory and not from the failed write.
    EXPECT_EQ (tag->getCheckState(), 2);
    settle (library);
    EXPECT_EQ (tag->getCheckState(), 1);

    // A delete reports success and its rows leave at once; the failed write brings them back
    // with the next search, and its undo does nothing.
    test::TestEditor editor;
    results.deleteSelectedItems (&editor.widget);
    EXPECT_EQ (results.getNumRows(), 0);
    EXPECT_EQ (editor.history.getCurrentTransactionName(), "delete tagged items");
    settle (library);
    EXPECT_EQ (results.getNumRows(), 3);
    raw.run ("DROP TRIGGER no_deletes");
    // Row 1 is marked deleted by hand, now that the trigger is gone. An undo that wrote to the
    // file would set it back to 0, so the 1 read below shows that it wrote nothing. The undo step
    // itself still exists and returns true.
    raw.run ("UPDATE data SET deleted=1 WHERE id=1");
    ASSERT_TRUE (editor.history.undo());
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT deleted FROM data WHERE id=1"), 1);

    const auto messages = getShownMessages();
    // Three failed writes give three messages in the order of the actions, and the undo adds none.
    ASSERT_EQ (messages.size(), 3) << messages.joinIntoString ("\n");
    EXPECT_TRUE (messages[0].contains ("could not rate the items")) << messages[0];
    EXPECT_TRUE (messages[1].contains ("could not put the tag on the files")) << messages[1];
    EXPECT_TRUE (messages[2].contains ("could not delete the items")) << messages[2];
    for (auto& m : messages)
        EXPECT_TRUE (m.contains ("read-only")) << m;
}

TEST_F (LibraryTest, ItemsDroppedOnATagAreAllStoredAndLinkedAsOneJob)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    library.addTag ("pads", 0, 0);
    library.loadTags();
    const int pads = raw.queryInt ("SELECT id FROM tags");
    settle (library);

    juce::Array<Tagomat::ImportEntry> dropped;
    // An entry is given as name, type and path, and neither item is in the database before the
    // drop.
    dropped.add ({ "Pad A", "VromPad", "/presets/a.xml" });
    dropped.add ({ "Pad B", "VromPad", "/presets/b.xml" });
    library.addItemsToTag (dropped, { pads });
    settle (library);
    // The join gives one line for each link to the tag, so an item that was stored but not linked
    // would be absent from the text.
    EXPECT_EQ (raw.text ("SELECT d.name FROM data d JOIN tags_files t ON t.file=d.id WHERE t.tag=? ORDER BY d.name", { pads }),
               "Pad A\nPad B");
}

//==============================================================================
TEST_F (LibraryTest, AFlipReplacesTheTagsAsAReloadWould)
{
    struct Case { const char* name; int firstCol, secondCol; };
    // Both tags in column 0 make the flip a change of order; in columns 0 and 1 it moves each tag
    // to the other column.
    const Case cases[] = { { "one column", 0, 0 }, { "two columns", 0, 1 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Tagomat library;
        RawDatabase raw (library.getDatabase().getFile());
        // The library's folder is emptied between tests, not between rounds, so the second round
        // opens a file that still has the first round's tags.
        raw.run ("DELETE FROM tags");
        raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (1,'a',?,0)", { c.firstCol });
        raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (2,'b',?,2)", { c.secondCol });
        // The sort value of c lies between those of a and b, so in the one-column case the flipped
        // tags are not neighbours. The tag d keeps column 1 filled in both cases.
        raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (3,'c',0,1)");
        raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (4,'d',1,3)");
        library.loadTags();
        settle (library);
        const auto before = gridText (library.getTagGrit());

        test::TestEditor editor;
        ASSERT_TRUE (Tag::flip (*library.getTags().findById (1), *library.getTags().findById (2), &editor.history));
        settle (library);
        const auto shown = gridText (library.getTagGrit());
        EXPECT_NE (shown, before);
        EXPECT_EQ (editor.history.getUndoDescriptions().size(), 1);

        // Reading the tags again from the file must give the grid already on show, which proves
        // that memory and the stored rows agree after the flip.
        library.loadTags();
        EXPECT_EQ (gridText (library.getTagGrit()), shown);

        ASSERT_TRUE (editor.history.undo());
        settle (library);
        EXPECT_EQ (gridText (library.getTagGrit()), before);
        // Undo has to restore the stored column and sort values as well as the picture. For two
        // columns the text is 1|a|0|0 and 2|b|1|2.
        EXPECT_EQ (raw.text ("SELECT id,name,col,sort FROM tags WHERE id<3 ORDER BY id"),
                   "1|a|" + juce::String (c.firstCol) + "|0\n2|b|" + juce::String (c.secondCol) + "|2");

        ASSERT_TRUE (editor.history.redo());
        settle (library);
        EXPECT_EQ (gridText (library.getTagGrit()), shown);
    }
}

TEST_F (LibraryTest, AssignmentStatesOfAllTagsShareOnePassPerSelection)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 100000);
    // One transaction around the inserts saves a commit for each of the 150 tags.
    raw.run ("BEGIN");
    for (int tag = 1; tag <= 150; ++tag)
        raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (?,?,?,?)", { tag, "t" + juce::String (tag), tag / 50, tag % 50 });
    raw.run ("INSERT INTO tags_files (file,tag) SELECT id, 1 FROM data");
    // Tag 1 is on every file, tag 2 on the 50000 even ids and tag 3 on none, which gives one tag
    // for each of the three check states.
    raw.run ("INSERT INTO tags_files (file,tag) SELECT id, 2 FROM data WHERE id % 2 = 0");
    raw.run ("COMMIT");
    library.loadTags();
    library.getResults().restartSearch();
    settle (library);
    ASSERT_EQ (library.getResults().getNumRows(), 100000);

    auto& selected = library.getResults().getSelectedItemSet();
    library.getResults().selectAll();
    // Taken after selectAll, so the difference further down counts the passes that the check
    // states cause.
    const int passes = selected.getNumCountPasses();

    for (int i = 0; i < library.getTags().size(); ++i)
        library.getTags().getTag (i)->getCheckState();

    EXPECT_EQ (library.getTags().findById (1)->getCheckStateName(), "checked");
    EXPECT_EQ (library.getTags().findById (2)->getCheckStateName(), "semiChecked");
    EXPECT_EQ (library.getTags().findById (3)->getCheckStateName(), "empty");
    // Asking 150 tags adds a single pass: the first question counts for the selection and the
    // others read its result.
    EXPECT_EQ (selected.getNumCountPasses(), passes + 1);

    // A new selection makes the earlier counts stale. Two tags are asked, and together they cost
    // one more pass.
    library.getResults().clickRow (1, {});
    library.getTags().findById (1)->getCheckState();
    library.getTags().findById (2)->getCheckState();
    EXPECT_EQ (selected.getNumCountPasses(), passes + 2);
}

TEST_F (LibraryTest, RowsComeFromTheInstalledMakers)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 2);
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (1,'a',0,0)");
    library.loadTags();
    library.getResults().restartSearch();
    settle (library);

    juce::Array<int> resultRows, tagRows;
    // The maker is installed for the class and captures locals by reference, so it has to be taken
    // out again before the test ends.
    Results::setRowMaker ([&] (Results&, int row, juce::Component* existing) -> juce::Component*
    {
        resultRows.add (row);
        return existing != nullptr ? existing : new juce::Component();
    });
    TagList::setRowMaker ([&] (TagList&, int row, juce::Component* existing) -> juce::Component*
    {
        tagRows.add (row);
        return existing;
    });

    // A null component makes the maker create one, which the caller then owns. In the next call
    // the same component is passed in and comes back, so it keeps its single owner.
    std::unique_ptr<juce::Component> made (library.getResults().refreshComponentForRow (1, false, nullptr));
    EXPECT_NE (made, nullptr);
    EXPECT_EQ (library.getResults().refreshComponentForRow (0, false, made.get()), made.get());
    EXPECT_EQ (library.getTagGrit().getColumn (0)->createRowComponent (0, nullptr), nullptr);
    EXPECT_EQ (resultRows, (juce::Array<int> { 1, 0 }));
    EXPECT_EQ (tagRows, juce::Array<int> { 0 });

    Results::setRowMaker (nullptr);
    TagList::setRowMaker (nullptr);
    EXPECT_EQ (library.getResults().refreshComponentForRow (0, false, made.get()), made.get());
}
