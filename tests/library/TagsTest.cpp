// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/library/LibrarySchema.h"

#include "support/TestHelpers.h"

#include <mutex>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;

namespace
{
    struct TagRow
    {
        int col, sort;
        juce::String name;

        // All three fields take part, so a tag with the right name in the wrong cell does not
        // count as found.
        bool operator== (const TagRow& other) const { return col == other.col && sort == other.sort && name == other.name; }
    };

    // This prints a row in a failed check, both where the test streams one and where googletest
    // shows the values it compared.
    std::ostream& operator<< (std::ostream& out, const TagRow& row)
    {
        return out << "(" << row.col << "," << row.sort << "," << row.name << ")";
    }

    // The rows keep the order of the library's list, so tests can compare positions and use an
    // index found here with getTag().
    std::vector<TagRow> loadedTags (Tagomat& library)
    {
        std::vector<TagRow> found;

        for (int i = 0; i < library.getTags().size(); ++i)
        {
            auto* tag = library.getTags().getTag (i);
            found.push_back ({ tag->getColumn(), tag->getSort(), tag->getName() });
        }

        return found;
    }

    juce::StringArray namesOf (const TagList& list)
    {
        juce::StringArray names;

        for (int i = 0; i < list.size(); ++i)
            names.add (list.getTag (i)->getName());

        return names;
    }

    /** Collects every statement text that any connection prepares while it lives. */
    struct StatementLog
    {
        StatementLog()
        {
            // The hook is one static slot and captures this object, so a log must stay where it
            // was made and two must not live at once.
            SQLLiteConnection::setStatementHook ([this] (const juce::String& sql)
            {
                // Statements may be prepared on more than one thread, so adding to the list needs
                // the lock.
                const std::lock_guard<std::mutex> guard (mutex);
                texts.add (sql);
            });
        }

        // Without this the hook would go on writing into a destroyed object at the next statement.
        ~StatementLog()             { SQLLiteConnection::setStatementHook (nullptr); }

        std::mutex mutex;
        juce::StringArray texts;
    };
}

//==============================================================================
TEST_F (LibraryTest, SeedingFillsTheCellsThatTheSeedListNames)
{
    juce::StringArray lines;
    for (int i = 0; i < 152; ++i)
        lines.add ({});
    lines.set (0, "kick;bd");
    // The text after the semicolon is empty but still counts as a piece, and it is stored as
    // "unnamed".
    lines.set (10, "hat;");
    lines.set (50, "snare");
    lines.set (149, "fx");
    lines.set (151, "past the grid");
    // The list has to be written before the library is made, because the constructor creates the
    // tags table and seeds it.
    writeSeedFile (lines.joinIntoString ("\n"));

    Tagomat library;

    // Loaded from the highest place to the lowest; pieces of one cell are stored last first.
    const std::vector<TagRow> expected {
        { 2, 49, "fx" }, { 0, 10, "hat" }, { 0, 10, "unnamed" }, { 0, 0, "kick" }, { 0, 0, "bd" }, { 1, 0, "snare" }
    };
    auto found = loadedTags (library);
    EXPECT_EQ (found.size(), expected.size());

    // This loop looks for each row wherever it stands. Together with the equal size it rules out
    // extra tags, and the check after it pins the first position alone.
    for (auto& row : expected)
        EXPECT_NE (std::find (found.begin(), found.end(), row), found.end()) << row;

    EXPECT_EQ (found.front(), (TagRow { 2, 49, "fx" }));
    EXPECT_TRUE (choices.getRequests().empty());
}

TEST_F (LibraryTest, SeedingAsksNothingAndRunsOnlyWhenTheTagsTableIsNew)
{
    {
        SCOPED_TRACE ("no seed list");
        // This library creates the tags table in the default database, and it stays empty. The
        // next step opens the same file and so finds the table already there.
        Tagomat library;
        EXPECT_EQ (library.getTags().size(), 0);
        EXPECT_TRUE (choices.getRequests().empty());
    }

    writeSeedFile ("kick\n\n\nsnare\n");

    {
        SCOPED_TRACE ("a seed list for a database whose tags table exists");
        Tagomat library;
        EXPECT_EQ (library.getTags().size(), 0);
    }

    {
        SCOPED_TRACE ("a seed list for a new database");
        Tagomat library;
        // Switching to a new file makes a new tags table, and that, not the start of the library,
        // is what sets off the seeding.
        ASSERT_TRUE (library.createDatabaseFile (getScratchFolder().getChildFile ("new.db")));
        EXPECT_EQ (library.getTags().size(), 2);
        EXPECT_TRUE (choices.getRequests().empty());
    }
}

TEST_F (LibraryTest, TheAddTagGestureAsksForNamesAndActsInItsCallback)
{
    Tagomat library;

    // Two answers are queued in order: the text serves the first question and the cancel serves
    // the second.
    choices.typeText ("ride;crash").cancel();
    library.askForNewTag (1, 4);
    // The question returns at once. Nothing may be stored until the answer is delivered through
    // the callback.
    EXPECT_EQ (library.getTags().size(), 0);
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].title, "add tag");
    EXPECT_EQ (choices.getRequests()[0].text, "add multiple text by dividing texts with a \";\"");
    // The pieces are stored last first and loaded newest first within a place, so the two
    // reversals bring back the typed order.
    EXPECT_EQ (loadedTags (library), (std::vector<TagRow> { { 1, 4, "ride" }, { 1, 4, "crash" } }));

    library.askForNewTag (1, 5);
    choices.deliverPendingAnswers();
    // A cancelled question adds no tag, not even an unnamed one.
    EXPECT_EQ (library.getTags().size(), 2);
}

//==============================================================================
TEST_F (LibraryTest, LoadedTagsSkipDeletedRowsAndFillTheGridColumns)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());

    struct Row { const char* name; int col, sort, deleted; };
    // The rows go in by hand because the test needs one marked as deleted and one in a column
    // outside the grid.
    for (auto r : { Row { "kick", 0, 0, 0 }, Row { "snare", 0, 2, 0 }, Row { "gone", 0, 1, 1 }, Row { "pad", 1, 1, 0 },
                    Row { "fx", 2, 0, 0 }, Row { "far", 3, 0, 0 } })
        raw.run ("INSERT INTO tags (name,col,sort,deleted) VALUES (?,?,?,?)", { r.name, r.col, r.sort, r.deleted });

    library.loadTags();

    juce::StringArray order;
    for (auto& row : loadedTags (library))
        order.add (row.name);

    // Highest place first; rows of one place in the reverse of their id order.
    EXPECT_EQ (order, juce::StringArray ({ "snare", "pad", "far", "fx", "kick" }));

    auto& grid = library.getTagGrit();
    // A new grid has 2 columns, so fx in column 2 and far in column 3 are loaded but not shown
    // yet.
    ASSERT_EQ (grid.getNumColumns(), 2);
    EXPECT_EQ (namesOf (*grid.getColumn (0)), juce::StringArray ({ "snare", "kick" }));
    EXPECT_EQ (namesOf (*grid.getColumn (1)), juce::StringArray ({ "pad" }));

    test::ChangeCounter gridChanges (grid);
    grid.getCols().setValue (3);
    // Adding a column fills it from the tags already loaded and announces itself once; loadTags()
    // isn't called again.
    EXPECT_EQ (gridChanges.pumpAndCount(), 1);
    ASSERT_EQ (grid.getNumColumns(), 3);
    EXPECT_EQ (namesOf (*grid.getColumn (2)), juce::StringArray ({ "fx" }));

    int shown = 0;
    for (int c = 0; c < grid.getNumColumns(); ++c)
        shown += grid.getColumn (c)->size();
    EXPECT_EQ (shown, 4);       // "far" lies in column 3, which the grid does not have

    gridChanges.count = 0;
    grid.getRows().setValue (20);
    EXPECT_EQ (gridChanges.pumpAndCount(), 1);
    EXPECT_EQ (grid.getNumColumns(), 3);
}

TEST_F (LibraryTest, SelectingATagSelectsItsIdInTheGrid)
{
    Tagomat library;
    library.addTag ("kick", 0, 0);
    library.addTag ("snare", 0, 1);
    library.loadTags();

    // The higher place is loaded first, so snare at place 1 has index 0 and kick has index 1.
    auto* kick = library.getTags().getTag (1);
    auto* snare = library.getTags().getTag (0);
    kick->itemSelectionChanged (true);
    snare->itemSelectionChanged (true);
    // The ids are kept in the order in which the tags were selected, so kick comes before snare
    // here although it is loaded after it.
    EXPECT_EQ (library.getTagGrit().getSelectedTags(), (juce::Array<int> { kick->getTagId(), snare->getTagId() }));

    kick->itemSelectionChanged (false);
    EXPECT_EQ (library.getTagGrit().getSelectedTags(), (juce::Array<int> { snare->getTagId() }));
}

//==============================================================================
TEST_F (LibraryTest, HostileTagNamesAreStoredAsTheyAreAndNeverReachAStatement)
{
    // The names cover quotes, semicolons, the LIKE wildcards, backslashes, text outside ASCII and
    // one of 4000 characters. Where a literal is split after its bytes, the split is needed: a hex
    // escape takes in each hex digit that follows, and the next letter is one.
    const juce::StringArray names {
        "O'Brien",
        "x'); DROP TABLE data; --",
        "100%",
        "a_b",
        "C:\\kicks\\bd",
        juce::CharPointer_UTF8 ("\xc4\x8c" "elo's kick"),
        juce::CharPointer_UTF8 ("\xe3\x82\xad\xe3\x83\x83\xe3\x82\xaf\xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0"),
        juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81 drum \xf0\x9f\x94\xa5"),
        juce::String::repeatedString ("long", 1000)
    };

    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    // This row is a witness: if one of the names were run as SQL, the data table or its row would
    // be gone at the end.
    raw.run ("INSERT INTO data (name,path) VALUES ('keep','/s/keep.wav')");

    StatementLog log;

    // Stored through a new tag's row and through a rename saved to an existing row.
    for (int i = 0; i < names.size(); ++i)
        if (! names[i].containsChar (';'))
            library.addTag (names[i], 0, i);

    // addTag() divides its text at semicolons, so names[1] can't go in whole that way. It goes in
    // through a rename of this tag instead.
    library.addTag ("placeholder", 1, 0);
    library.loadTags();

    auto* renamed = library.getTags().findById (raw.queryInt ("SELECT id FROM tags WHERE name='placeholder'"));
    ASSERT_NE (renamed, nullptr);
    renamed->setName (names[1]);
    EXPECT_TRUE (renamed->save().wasOk());
    library.loadTags();

    juce::StringArray stored;
    for (auto& row : loadedTags (library))
        stored.add (row.name);

    for (auto& name : names)
    {
        SCOPED_TRACE (name.substring (0, 40));
        ASSERT_TRUE (stored.contains (name));

        // loadedTags() follows the order of the library's list, so the position in stored is also
        // the index of the tag.
        auto* tag = library.getTags().getTag (stored.indexOf (name));
        // The UTF-8 bytes are compared, so a character that was changed on the way through the
        // database can't pass.
        EXPECT_EQ (std::string (tag->getName().toRawUTF8()), std::string (name.toRawUTF8()));

        for (auto& sql : log.texts)
            EXPECT_FALSE (sql.contains (name)) << sql;
    }

    EXPECT_EQ (raw.text ("SELECT name FROM data"), "keep");
    // The library's schema has four tables, so none was dropped and none was added.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM sqlite_master WHERE type='table'"), 4);

    // A cell's text is divided at its semicolons, each piece kept as it is.
    library.addTag (names[1], 2, 0);
    library.loadTags();
    juce::StringArray pieces;
    for (auto& row : loadedTags (library))
        if (row.col == 2)
            pieces.add (row.name);
    // Sorting makes the check independent of the load order. The comparison is by character: a
    // space comes before "x", and "-" comes before "D".
    pieces.sort (false);
    EXPECT_EQ (pieces, juce::StringArray ({ " --", " DROP TABLE data", "x')" }));
}
