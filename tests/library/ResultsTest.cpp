// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/library/SearchWorker.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;
using tarq::test::StatementLog;
using tarq::test::settle;

namespace
{
    // The values are the ids that the database gives to the tags, so they must follow the order in
    // which writeFixture inserts the names into an empty table.
    enum TagId { kick = 1, acoustic = 2, snare = 3, fx = 4, loop = 5 };

    struct Row
    {
        int id;
        juce::String name;
        const char* type;
        juce::var quality;          // void: the column's default (-1)
        juce::Array<int> tags;
        bool deleted = false;
    };

    // An undefined var marks a rating that is stored as NULL, while a void one leaves the column
    // out of the insert. Both end up unrated, but they are different rows in the file.
    const juce::var null (juce::var::undefined());

    /** The fixture of the filter cases, written straight into the library's database. */
    void writeFixture (RawDatabase& raw)
    {
        for (auto tag : { "kick", "acoustic", "snare", "fx", "loop" })
            raw.run ("INSERT INTO tags (name,col,sort) VALUES (?,0,0)", { tag });

        // Ratings come as numbers, -1, 0, NULL and the default, so each unrated form occurs. Row 8
        // would match the kick and acoustic filters but is deleted. Rows 5, 6 and 10 differ just
        // where an underscore would act as a wildcard, as rows 4 and 7 do for the percent sign.
        const Row rows[] = {
            { 1, "Kick 01", "WAV file", 0.9, { kick, acoustic } },
            { 2, "kick soft", "WAV file", 0.5, { kick } },
            { 3, "O'Brien snare", "AIFF file", -1, { snare, acoustic } },
            { 4, "100% noise", "FLAC file", null, { fx } },
            { 5, "a_b loop", "Ogg-Vorbis file", 0, { loop } },
            { 6, "ab loop", "OGG supported file", 0.7, { loop, acoustic } },
            { 7, "100 percent", "WAV file", 0.2, {} },
            { 8, "deleted kick", "WAV file", 0.8, { kick, acoustic }, true },
            { 9, juce::CharPointer_UTF8 ("\xc4\x8c" "elo hit"), "WAV file", {}, {} },
            { 10, "axb", "WAV file", 0.6, {} },
            { 11, "random hit", "WAV file", {}, {} },
            { 12, "random two", "WAV file", {}, {} },
        };

        for (auto& r : rows)
        {
            // This has to be asked first: a void rating must not be bound at all, or the column's
            // default would not apply.
            if (r.quality.isVoid())
                raw.run ("INSERT INTO data (id,name,type,path,deleted) VALUES (?,?,?,?,?)",
                         { r.id, r.name, r.type, "/s/" + juce::String (r.id) + ".wav", r.deleted ? 1 : 0 });
            else
                raw.run ("INSERT INTO data (id,name,type,path,deleted,quality) VALUES (?,?,?,?,?,?)",
                         { r.id, r.name, r.type, "/s/" + juce::String (r.id) + ".wav", r.deleted ? 1 : 0,
                           r.quality.isUndefined() ? juce::var() : r.quality });

            for (auto tag : r.tags)
                raw.run ("INSERT INTO tags_files (file,tag) VALUES (?,?)", { r.id, tag });
        }
    }


    // The ids keep the order of the rows from the top, so comparing two lists also compares their
    // sorting.
    juce::Array<int> listedIds (Results& results)
    {
        juce::Array<int> ids;

        for (int row = 0; row < results.getNumRows(); ++row)
            ids.add (results.getItem (row)->getId());

        return ids;
    }

    // The filter has to be set before the call. It returns after the workers have finished and
    // their rows have reached the message thread, so the ids are those of a completed search.
    juce::Array<int> search (Tagomat& library)
    {
        library.getResults().restartSearch();
        settle (library);
        return listedIds (library.getResults());
    }

    // The tags replace the earlier selection, and an empty array clears the tag filter. The change
    // starts a search by itself, which several tests rely on when they go straight on to settle.
    void selectTags (Tagomat& library, juce::Array<int> tags)
    {
        auto& selection = library.getTagGrit().getSelection();
        selection.deselectAll();

        for (auto tag : tags)
            selection.addToSelection (tag);
    }

    // The type is used without a null check, so it has to be registered with the library before
    // the call.
    void enableType (Tagomat& library, const juce::String& typeName, bool on)
    {
        library.findItemType (typeName)->enabled.setValue (on ? 1.0 : 0.0);
    }

    juce::String describe (const juce::Array<int>& ids)
    {
        juce::StringArray texts;
        for (auto id : ids)
            texts.add (juce::String (id));
        return "[" + texts.joinIntoString (",") + "]";
    }

    /** A large fixture of generated rows: names "sample <id>", two tags among ten per file. */
    void writeManyRows (RawDatabase& raw, int count)
    {
        raw.run ("BEGIN");

        for (int t = 1; t <= 10; ++t)
            raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (?,?,0,?)", { t, "tag " + juce::String (t), t });

        // The recursion counts from 1 to the bound number, so one statement makes the whole set of
        // rows.
        const juce::String numbers = "WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id+1 FROM n WHERE id < ?) ";
        raw.run (numbers + "INSERT INTO data (id,name,type,path,quality) SELECT id, 'sample ' || id, 'WAV file', "
                           "'/many/' || id || '.wav', (id % 10) / 10.0 FROM n", { count });
        // The last digit of the id picks one tag and the digit before it the other: id 26 gets
        // tags 7 and 3. Id 11 gives tag 2 both times, and OR IGNORE drops the second link instead
        // of failing.
        raw.run (numbers + "INSERT OR IGNORE INTO tags_files (file,tag) SELECT id, 1 + id % 10 FROM n", { count });
        raw.run (numbers + "INSERT OR IGNORE INTO tags_files (file,tag) SELECT id, 1 + (id / 10) % 10 FROM n", { count });
        raw.run ("COMMIT");
    }

    /** Holds the worker inside its statement until released. What the hook touches is shared
        with it, so a worker that took the hook just before it was taken away finds it alive. */
    struct HeldWorker
    {
        // The hook holds its own shared pointer to this state. It can therefore still test the
        // flag and wait on the events when the HeldWorker itself has gone.
        struct State
        {
            std::atomic<bool> holding { true };
            juce::WaitableEvent entered, release;
        };

        HeldWorker()
        {
            SearchWorker::setSearchHook ([s = state]
            {
                // After letGo the flag is false, so later searches pass straight through while the
                // hook is still installed.
                if (s->holding.load())
                {
                    // Signalled before the wait, so a test that has seen it knows that the worker
                    // is inside the hook and stays there.
                    s->entered.signal();
                    s->release.wait (-1);
                }
            });
        }

        ~HeldWorker()
        {
            // The wait in the hook has no time limit, so the worker must be let go here even when
            // a failed assertion leaves the test early.
            letGo();
            SearchWorker::setSearchHook (nullptr);
        }

        // The flag is cleared before the signal, so a search that arrives later does not wait. A
        // hook that had just read true still gets through, because the event stays signalled until
        // a wait takes it.
        void letGo()            { holding = false; release.signal(); }

        // Members are initialised in the order of their declaration, so the state must stand
        // before the three references into it.
        std::shared_ptr<State> state = std::make_shared<State>();
        std::atomic<bool>& holding = state->holding;
        juce::WaitableEvent& entered = state->entered;
        juce::WaitableEvent& release = state->release;
    };
}

//==============================================================================
TEST_F (LibraryTest, EveryFilterListsItsRowsInItsOrder)
{
    Tagomat library;
    library.registerAudioFileTypes();
    RawDatabase raw (library.getDatabase().getFile());
    writeFixture (raw);

    struct Case
    {
        const char* name;
        std::function<void (Tagomat&)> set;
        juce::Array<int> expected;
    };

    // Without a rating filter the highest id comes first. A rating filter sorts by rating and
    // includes its limit: 0.6 lists rows 1 (0.9), 6 (0.7) and 10 (0.6). With unrated items
    // switched on, those follow in one group, newest first, whether they hold -1, 0 or NULL.
    const Case cases[] = {
        { "no filter", [] (Tagomat&) {}, { 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1 } },
        { "one tag", [] (Tagomat& l) { selectTags (l, { acoustic }); }, { 6, 3, 1 } },
        { "two tags", [] (Tagomat& l) { selectTags (l, { kick, acoustic }); }, { 1 } },
        { "text: ASCII letters ignore case", [] (Tagomat& l) { l.getSearchText().setName ("kick"); }, { 2, 1 } },
        { "text with a quote", [] (Tagomat& l) { l.getSearchText().setName ("O'Brien"); }, { 3 } },
        { "a percent sign is a letter", [] (Tagomat& l) { l.getSearchText().setName ("100%"); }, { 4 } },
        { "an underscore is a letter", [] (Tagomat& l) { l.getSearchText().setName ("a_b"); }, { 5 } },
        { "a statement as text", [] (Tagomat& l) { l.getSearchText().setName ("x'); DROP TABLE data; --"); }, {} },
        { "other letters match exactly", [] (Tagomat& l) { l.getSearchText().setName (juce::CharPointer_UTF8 ("\xc4\x8d" "elo")); }, {} },
        { "other letters in their own case", [] (Tagomat& l) { l.getSearchText().setName (juce::CharPointer_UTF8 ("\xc4\x8c" "elo")); }, { 9 } },
        { "the WAV switch", [] (Tagomat& l) { enableType (l, "WAV file", true); }, { 12, 11, 10, 9, 7, 2, 1 } },
        { "the Ogg switch finds both stored names", [] (Tagomat& l) { enableType (l, "OGG supported file", true); }, { 6, 5 } },
        { "rating 0.6 without unrated, best first",
          [] (Tagomat& l) { l.getTagGrit().getQuality().setValue (0.6); }, { 1, 6, 10 } },
        { "rating 0.6 with unrated (-1, 0 and NULL alike)",
          [] (Tagomat& l) { l.getTagGrit().getQuality().setValue (0.6); l.getTagGrit().getUnrated().setValue (1.0); },
          { 1, 6, 10, 12, 11, 9, 5, 4, 3 } },
        { "the word random as text keeps the newest first",
          [] (Tagomat& l) { l.getSearchText().setName ("random"); }, { 12, 11 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One library serves all the cases, so each round first clears the tags, the text, both
        // rating controls and the type switches. A filter left over would narrow the next case.
        selectTags (library, {});
        library.getSearchText().setName ({});
        library.getTagGrit().getQuality().setValue (0.0);
        library.getTagGrit().getUnrated().setValue (0.0);

        for (int i = 0; i < library.getNumItemTypes(); ++i)
            library.getItemType (i)->enabled.setValue (0.0);

        c.set (library);
        const auto found = search (library);
        EXPECT_EQ (found, c.expected) << describe (found);
        // A search that finds nothing also ends idle; an empty list is not a failure.
        EXPECT_EQ (library.getResults().getSearchState(), Results::SearchState::idle);
    }

    // The twelve rows include the deleted one. They are still there after the text with DROP TABLE
    // was searched for, so that text was not run as a statement.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 12);

    // Each listed file comes with all of its tags.
    library.getSearchText().setName ({});
    selectTags (library, { kick, acoustic });
    search (library);
    ASSERT_EQ (library.getResults().getNumRows(), 1);
    auto tags = library.getResults().getItem (0)->getTagIds();
    // The order of the tag ids is not part of what is checked, so they are sorted before the
    // comparison.
    tags.sort();
    EXPECT_EQ (tags, (juce::Array<int> { kick, acoustic }));

    // Every unrated form reads 0.
    selectTags (library, {});
    library.getSearchText().setName ("snare");
    search (library);
    ASSERT_EQ (library.getResults().getNumRows(), 1);
    // The text matches row 3 alone, which is stored with the rating -1.
    EXPECT_EQ (library.getResults().getItem (0)->getQuality(), 0.0);
    EXPECT_TRUE (getShownMessages().isEmpty());
}

TEST_F (LibraryTest, RandomOrderChangesFromSearchToSearch)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    writeManyRows (raw, 50);

    library.getRandom().setValue (1.0);
    const auto first = search (library);
    // A sorted copy is compared with the ids 1 to 50, so a random order may neither lose a row nor
    // list one twice. The unsorted list stays for the comparison with later searches.
    auto sorted = first;
    sorted.sort();

    juce::Array<int> all;
    for (int id = 1; id <= 50; ++id)
        all.add (id);

    EXPECT_EQ (sorted, all);

    bool differs = false;
    // Two shuffles of 50 rows can in principle agree, so up to four more searches get the chance
    // to differ and the loop ends at the first that does.
    for (int attempt = 0; attempt < 4 && ! differs; ++attempt)
        differs = search (library) != first;

    EXPECT_TRUE (differs);
}

//==============================================================================
TEST_F (LibraryTest, ARestartSupersedesTheRunningSearchWithoutWaitingForIt)
{
    Tagomat library;
    {
        RawDatabase raw (library.getDatabase().getFile());
        writeManyRows (raw, 100000);
    }

    // An unfiltered search of every row, superseded while it reads.
    library.getResults().restartSearch();
    // The pause gives the search time to get going. The expected rows are the same however far it
    // has read.
    juce::Thread::sleep (20);
    selectTags (library, { 3, 7 });
    settle (library);

    RawDatabase raw (library.getDatabase().getFile());
    juce::Array<int> expected;
    // The expected list comes from a query of the test's own, not from the library. Tags 3 and 7
    // meet on the ids that end in 26 or 62, which makes 2000 files.
    for (auto& row : raw.rows ("SELECT a.file FROM tags_files a JOIN tags_files b ON b.file = a.file AND b.tag = 7 "
                               "WHERE a.tag = 3 ORDER BY a.file DESC"))
        expected.add (row[0].getIntValue());

    // Without this, two empty lists would pass as equal.
    ASSERT_FALSE (expected.isEmpty());
    EXPECT_EQ (listedIds (library.getResults()), expected);

    // Held inside its statement, the worker cannot delay a restart on the message thread.
    {
        HeldWorker held;
        library.getSearchText().setName ("sample 1");
        test::pumpMessages (5);
        // The restarts below prove something only while the worker is really inside its hook, so
        // the test stops here if it does not get there.
        ASSERT_TRUE (held.entered.wait (5000));

        library.getSearchText().setName ({});
        selectTags (library, { 4 });
        // A restart that waited for the held worker would not come back until it is let go,
        // and one that waited for a lock the worker holds is counted.
        const test::ScopedLockWaitCounter waits;

        for (int attempt = 0; attempt < 5; ++attempt)
            library.getResults().restartSearch();

        EXPECT_EQ (waits.getCount(), 0);
        EXPECT_TRUE (held.holding.load());
        // The restart has emptied the list, and the held worker cannot have delivered rows for the
        // new filter yet.
        EXPECT_EQ (library.getResults().getNumRows(), 0);

        // settle waits for the workers, so the held one has to be let go first.
        held.letGo();
        settle (library);
    }

    const auto found = listedIds (library.getResults());
    // Tag 4 belongs to the ids with a 3 as last or second-last digit. That is 19 in every hundred,
    // or 19000 files.
    EXPECT_EQ (found.size(), raw.queryInt ("SELECT count(*) FROM tags_files WHERE tag=4"));

    juce::Array<int> unique;
    for (auto id : found)
        unique.addIfNotAlreadyThere (id);
    // Equal sizes mean that no id is listed twice, as would happen if rows of a superseded search
    // were added to those of the last one.
    EXPECT_EQ (unique.size(), found.size());

    for (auto id : found)
        ASSERT_TRUE (library.getResults().getItem (found.indexOf (id))->hasTag (4));
}

TEST_F (LibraryTest, DestroyingTheLibraryDuringASearchStopsItBeforeTheRestOfItsRows)
{
    constexpr int numRows = 100000;
    {
        // This library fills the file and is gone before the hook is set, so no search of its own
        // can raise inSearch.
        Tagomat library;
        RawDatabase raw (library.getDatabase().getFile());
        writeManyRows (raw, numRows);
    }

    // The worker is held inside the search statement, before its first row, until the end of
    // the library asks its thread to stop; then it may read on as far as it would.
    std::atomic<bool> inSearch { false }, askedToStop { false };
    SearchWorker::setSearchHook ([&]
    {
        inSearch = true;
        // The limit of 20 seconds keeps a missing stop request from hanging the test. The flag set
        // after the loop tells the two endings apart.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

        while (! juce::Thread::currentThreadShouldExit() && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (1);

        askedToStop = juce::Thread::currentThreadShouldExit();
    });

    // Only connections opened during its lifetime are counted, so the counter has to exist before
    // the library opens its own.
    test::StepRowCounter rows;
    auto library = std::make_unique<Tagomat>();
    library->getResults().restartSearch();
    // The test goes on only when the worker is inside the hook, so the library is destroyed during
    // a search and not before it.
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return inSearch.load(); }, 20000));
    library.reset();
    // The hook refers to local variables, and the search further down would run into it too. It is
    // removed once the library, and its worker with it, has gone.
    SearchWorker::setSearchHook (nullptr);

    EXPECT_TRUE (askedToStop);
    EXPECT_LT (rows.getCount(), numRows) << "the search read every row before the library went";

    // The count sees a search that runs to its end.
    Tagomat whole;
    // This is the cross-check for the small count above: a complete search does raise the counter
    // by the full number of rows, so a low count means that the reading stopped.
    EXPECT_EQ (search (whole).size(), numRows);
    EXPECT_GE (rows.getCount(), numRows);
}

TEST_F (LibraryTest, ASearchThatFailsEndsEmptyAndSaysSo)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    writeFixture (raw);
    // Eleven of the twelve rows, without the deleted one. The search works before the table is
    // renamed, so the failure that follows comes from the renaming.
    ASSERT_EQ (search (library).size(), 11);

    // The data table goes away underneath the library.
    raw.run ("ALTER TABLE data RENAME TO gone");
    search (library);

    EXPECT_EQ (library.getResults().getNumRows(), 0);
    EXPECT_EQ (library.getResults().getSearchState(), Results::SearchState::failed);
    EXPECT_TRUE (library.getResults().getSearchProblem().isNotEmpty());
    EXPECT_EQ (getShownMessages().size(), 1);
}

//==============================================================================
TEST_F (LibraryTest, ClicksSelectRowsAsTheModifierKeysSay)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    writeManyRows (raw, 6);
    search (library);      // rows 0..5 hold ids 6..1
    auto& results = library.getResults();

    const auto none = juce::ModifierKeys();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    // With byListBox set, the click goes through the list box callback instead of clickRow. The
    // two differ when shift is held and there is no current row.
    struct Click { int row; juce::ModifierKeys keys; bool byListBox = false; };
    struct Case
    {
        const char* name;
        std::vector<Click> clicks;
        bool selectAll;
        juce::Array<int> rows;          // selected, ascending
        int current;
        juce::Array<int> ids;           // getSelectedIds: last selected row first
    };

    // Row r holds id 6 - r, so rows 1 to 3 hold the ids 5, 4 and 3, and the selected ids read 3,
    // 4, 5 from the last row up. The current row need not be selected: a second ctrl click on row
    // 4 leaves row 1 selected and 4 current. Row -1 from the list box clears the selection and
    // keeps the current row.
    const Case cases[] = {
        { "plain", { { 2, none } }, false, { 2 }, 2, { 4 } },
        { "plain twice", { { 2, none }, { 4, none } }, false, { 4 }, 4, { 2 } },
        { "shift from the current row", { { 1, none }, { 3, shift } }, false, { 1, 2, 3 }, 3, { 3, 4, 5 } },
        { "shift upwards", { { 4, none }, { 2, shift } }, false, { 2, 3, 4 }, 2, { 2, 3, 4 } },
        { "shift with no current row starts at the first", { { 2, shift } }, false, { 0, 1, 2 }, 2, { 4, 5, 6 } },
        { "ctrl adds", { { 1, none }, { 4, ctrl } }, false, { 1, 4 }, 4, { 2, 5 } },
        { "ctrl toggles the anchor off", { { 1, none }, { 4, ctrl }, { 4, ctrl } }, false, { 1 }, 4, { 5 } },
        { "select all", { { 3, none } }, true, { 0, 1, 2, 3, 4, 5 }, 3, { 1, 2, 3, 4, 5, 6 } },
        { "list box with shift held", { { 1, none, true }, { 3, shift, true } }, false, { 1, 2, 3 }, 3, { 3, 4, 5 } },
        { "list box with shift and no current row", { { 3, shift, true } }, false, { 3 }, 3, { 3 } },
        { "list box with no row", { { 2, none }, { -1, none, true } }, false, {}, 2, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new search drops the selection and the current row of the case before it. The cases
        // that start with no current row depend on that.
        search (library);

        for (auto& click : c.clicks)
        {
            if (click.byListBox)
            {
                // The callback gets a row number but no keys, so the held keys are put in place
                // for as long as this scope lives.
                gui::ScopedModifierKeys keys (click.keys);
                results.selectedRowsChanged (click.row);
            }
            else
            {
                results.clickRow (click.row, click.keys);
            }
        }

        if (c.selectAll)
            results.selectAll();

        juce::Array<int> rows;
        for (int i = 0; i < results.getSelectedRows().size(); ++i)
            rows.add (results.getSelectedRows()[i]);

        EXPECT_EQ (rows, c.rows) << describe (rows);
        EXPECT_EQ (results.getCurrentIndex(), c.current);
        EXPECT_EQ (results.getSelectedIds(), c.ids) << describe (results.getSelectedIds());
        EXPECT_EQ (results.getSelectedItemSet().getNumSelected(), c.ids.size());
    }
}

TEST_F (LibraryTest, AutoListenFollowsTheCurrentRowWithoutRatingAnything)
{
    // The handler accepts any item and notes the paths it is given. It is declared before the
    // library, which gets a plain pointer to it, and so outlives it.
    struct Handler : routing::TaggedItemHandler
    {
        bool canHandle (const routing::TaggedItemBase&) const override  { return true; }
        void handle (routing::TaggedItemBase& item) override            { previews.add (item.getFilePath()); }
        juce::StringArray previews;
    } handler;

    Tagomat library;
    library.addItemType (std::make_unique<TaggedWAVFile>(), &handler);
    RawDatabase raw (library.getDatabase().getFile());

    // Newest first: the rows show 0.2, 0.5 and 0.9.
    raw.run ("INSERT INTO data (id,name,type,path,quality) VALUES (3,'a','WAV file','/s/a.wav',0.2)");
    raw.run ("INSERT INTO data (id,name,type,path,quality) VALUES (2,'b','WAV file','/s/b.wav',0.5)");
    raw.run ("INSERT INTO data (id,name,type,path,quality) VALUES (1,'c','WAV file','/s/c.wav',0.9)");
    search (library);
    ASSERT_EQ (library.getResults().getNumRows(), 3);

    auto& results = library.getResults();
    // The messages are pumped after each click, so every move of the current row is followed up by
    // itself. Without that the preview of the first row could be lost in the second click.
    results.clickRow (0, {});
    test::pumpMessages (5);
    results.clickRow (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    test::pumpMessages (5);

    // Batches of rows and repeated messages preview nothing again.
    results.sendChangeMessage();
    results.getSelectedItemSet().sendChangeMessage();
    test::pumpMessages (5);

    // The shift click selects three rows but previews just the new current one, so row 1 with
    // b.wav does not appear.
    EXPECT_EQ (handler.previews, juce::StringArray ({ "/s/a.wav", "/s/c.wav" }));
    EXPECT_DOUBLE_EQ (library.getQuality().getValue(), 0.9);
    // The slider has moved to the current row's 0.9 while all three rows were selected. Unchanged
    // ratings in the file show that this move did not count as the user's.
    EXPECT_EQ (raw.text ("SELECT quality FROM data ORDER BY id"), "0.9\n0.5\n0.2");
    EXPECT_EQ (library.getSelectedIds(), (juce::Array<int> { 1, 2, 3 }));

    // The user's own move rates every selected result.
    library.getQuality().setValue (0.8);
    settle (library);
    EXPECT_EQ (raw.text ("SELECT quality FROM data ORDER BY id"), "0.8\n0.8\n0.8");

    for (int row = 0; row < 3; ++row)
        EXPECT_DOUBLE_EQ (results.getItem (row)->getQuality(), 0.8);

    // With "listen" off neither the slider nor a preview follows.
    library.getListen().setValue (0.0);
    // Row 1 has not been previewed before, so a third entry would appear here if listening were
    // still on.
    results.clickRow (1, {});
    test::pumpMessages (5);
    EXPECT_EQ (handler.previews.size(), 2);
}

//==============================================================================
TEST_F (LibraryTest, DeletedResultsComeBackWithTheirTagsOnUndo)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    writeFixture (raw);
    selectTags (library, { acoustic });
    settle (library);
    const auto before = listedIds (library.getResults());
    // Row 8 has the tag too but is marked deleted, so three files remain.
    ASSERT_EQ (before, (juce::Array<int> { 6, 3, 1 }));

    auto& results = library.getResults();
    results.clickRow (0, {});
    results.clickRow (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    const auto deletedIds = results.getSelectedIds();
    ASSERT_EQ (deletedIds.size(), 3);
    // The links of the whole table are kept as text, so the check after the undo also notices a
    // changed link on a file that was not deleted.
    const auto tagsBefore = raw.text ("SELECT file,tag FROM tags_files ORDER BY file,tag");

    test::TestEditor editor;
    results.deleteSelectedItems (&editor.widget);
    settle (library);

    for (auto id : deletedIds)
    {
        // A delete sets a mark and leaves the row in the table, which is why undo can bring back
        // the same id.
        EXPECT_EQ (raw.queryInt ("SELECT deleted FROM data WHERE id=?", { id }), 1);
        EXPECT_FALSE (listedIds (results).contains (id));
    }

    // Three files go in one action, so a single undo brings them all back.
    EXPECT_EQ (editor.history.getNumActionsInCurrentTransaction(), 1);
    EXPECT_EQ (editor.history.getCurrentTransactionName(), "delete tagged items");

    ASSERT_TRUE (editor.history.undo());
    settle (library);
    EXPECT_EQ (listedIds (results), before);
    EXPECT_EQ (raw.text ("SELECT file,tag FROM tags_files ORDER BY file,tag"), tagsBefore);

    ASSERT_TRUE (editor.history.redo());
    settle (library);
    for (auto id : deletedIds)
        EXPECT_FALSE (listedIds (results).contains (id));

    // Without a history the delete happens at once and nothing is recorded.
    ASSERT_TRUE (editor.history.undo());
    settle (library);
    // Counted after the undo, so the comparison at the end sees nothing but what the delete
    // without a history adds.
    const auto steps = editor.history.getUndoDescriptions().size();
    results.clickRow (0, {});
    const int id = results.getSelectedIds()[0];
    // This component does not belong to an editor, so there is no history to be found through it.
    juce::Component loose;
    results.deleteSelectedItems (&loose);
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT deleted FROM data WHERE id=?", { id }), 1);
    EXPECT_FALSE (listedIds (results).contains (id));
    EXPECT_EQ (editor.history.getUndoDescriptions().size(), steps);
}

//==============================================================================
TEST_F (LibraryTest, TagCountsCountTheFilesOfEachTag)
{
    Tagomat library;
    library.registerAudioFileTypes();
    RawDatabase raw (library.getDatabase().getFile());
    writeFixture (raw);
    settle (library);

    auto& grid = library.getTagGrit();
    auto counts = [] (TagGrit::TagCounts& c)
    {
        juce::String text;
        // The numbers follow the order kick, acoustic, snare, fx, loop, and the expected texts in
        // the cases use the same order.
        for (auto tag : { kick, acoustic, snare, fx, loop })
            text << c.getCount (tag) << " ";
        return text.trimEnd();
    };

    struct Case { const char* name; juce::Array<int> tags; bool wavOnly; const char* all; const char* selected; };
    // The selected counts take the files that have every selected tag and count each tag among
    // them. Acoustic leaves files 1, 3 and 6, which gives 1 3 1 0 1. The counts of all files
    // ignore the selected tags but obey the type switch. Deleted row 8 is left out, so kick is 2
    // and not 3.
    const Case cases[] = {
        { "no tag", {}, false, "2 3 1 1 2", "2 3 1 1 2" },
        { "one tag", { acoustic }, false, "2 3 1 1 2", "1 3 1 0 1" },
        { "two tags", { kick, acoustic }, false, "2 3 1 1 2", "1 1 0 0 0" },
        { "the WAV switch, one tag", { kick }, true, "2 1 0 0 0", "2 1 0 0 0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        enableType (library, "WAV file", c.wavOnly);
        selectTags (library, c.tags);
        grid.updateCounts (1);
        settle (library);
        EXPECT_EQ (counts (grid.getAllCounts()), c.all);
        EXPECT_EQ (counts (grid.getSelectedCounts()), c.selected);
    }

    // A burst of requests makes one pass; a failed count keeps the numbers before it.
    settle (library);
    const int passes = grid.getNumCountPasses();
    for (int i = 0; i < 10; ++i)
        grid.updateCounts (i % 2);
    settle (library);
    // Ten requests come in before settle delivers anything, and they are answered by one pass.
    EXPECT_EQ (grid.getNumCountPasses(), passes + 1);

    raw.run ("ALTER TABLE tags_files RENAME TO gone");
    grid.updateCounts (1);
    settle (library);
    // These are the selected counts of the last case. A failed pass must not replace them with
    // zeros.
    EXPECT_EQ (counts (grid.getSelectedCounts()), "2 1 0 0 0");
}

TEST_F (LibraryTest, ACountRequestCostsTheMessageThreadLittle)
{
    Tagomat library;
    {
        RawDatabase raw (library.getDatabase().getFile());
        writeManyRows (raw, 100000);
    }

    auto& grid = library.getTagGrit();
    // The new tag starts work of its own. Settling it here keeps those searches and counts away
    // from the worker that is held next.
    selectTags (library, { 1 });
    settle (library);

    // The count is handed to the worker, which a search holds meanwhile: the request comes back
    // while the worker is held and without waiting for a lock, and the counts come from the
    // worker once it is let go.
    {
        HeldWorker held;
        library.getResults().restartSearch();
        // The search has to be inside the hook before the count is handed over, or the request
        // would meet an idle worker.
        ASSERT_TRUE (held.entered.wait (10000));

        const test::ScopedLockWaitCounter waits;
        const int passes = grid.getNumCountPasses();
        grid.handOverCountPass (1);

        EXPECT_EQ (waits.getCount(), 0);
        EXPECT_TRUE (held.holding.load());
        // The pass is counted when it is handed over, not when it is done: the worker is still
        // held at this point.
        EXPECT_EQ (grid.getNumCountPasses(), passes + 1);
        held.letGo();
    }

    settle (library);
    EXPECT_GT (grid.getAllCounts().getCount (1), 0);
}

TEST (TaggedItems, AreEqualWhenTheFileSystemSaysTheirPathsNameOneFile)
{
    // The third argument differs between the first two items and does not affect equality, while a
    // different type makes two items with one path unequal.
    const SimpleTaggedItem kick ("/s/Kick.wav", "WAV file", "a"), same ("/s/Kick.wav", "WAV file", "b"),
                           otherCase ("/s/kick.wav", "WAV file", "a"), otherType ("/s/Kick.wav", "AIFF file", "a");

    EXPECT_TRUE (kick == same);
    EXPECT_FALSE (kick == otherType);
    // The expected value follows the platform: paths that differ in case alone are equal where
    // file names ignore case.
    EXPECT_EQ (kick == otherCase, ! juce::File::areFileNamesCaseSensitive());
    EXPECT_TRUE (juce::File::areFileNamesCaseSensitive());      // on Linux two files differ in case
}

TEST_F (LibraryTest, RestartsInsideABatchSearchOnceWithTheLastTagsWhenTheOutermostEnds)
{
    Tagomat first, second;
    // Searches from the start-up must be over before the counters are read, or they would be taken
    // for restarts of the batch.
    settle (first);
    settle (second);
    auto& a = first.getResults();
    auto& b = second.getResults();
    const auto aBefore = a.getNumSearchesStarted(), bBefore = b.getNumSearchesStarted();

    {
        const Results::RestartBatch outer;
        a.restartSearch();
        {
            const Results::RestartBatch inner;
            // This tag filter is replaced by the later one for tag 2 before a search starts, so
            // tag 1 is not searched for.
            a.restartWith ({ 1 }, {});
            b.restartSearch();
        }
        EXPECT_EQ (a.getNumSearchesStarted(), aBefore);     // held until the outermost batch ends
        a.restartWith ({ 2 }, {});
    }

    EXPECT_EQ (a.getNumSearchesStarted(), aBefore + 1);
    // Two libraries share the batch, and each gets one search of its own when the outermost one
    // ends.
    EXPECT_EQ (b.getNumSearchesStarted(), bBefore + 1);
    EXPECT_EQ (a.getTagIds(), juce::Array<int> ({ 2 }));
    settle (first);
    settle (second);

    // Outside a batch every restart searches; a results that went meanwhile is skipped.
    a.restartSearch();
    EXPECT_EQ (a.getNumSearchesStarted(), aBefore + 2);
    {
        auto third = std::make_unique<Tagomat>();
        const Results::RestartBatch batch;
        third->getResults().restartSearch();
        // The library goes while its restart is still held. When the batch ends just after this,
        // it must not touch the results that are gone.
        third.reset();
    }
    settle (first);
}
