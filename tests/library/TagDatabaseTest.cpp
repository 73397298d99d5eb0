// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/library/LibrarySchema.h"
#include "Tarqlib/library/SQLLiteTransaction.h"

#include "support/TestHelpers.h"

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;

namespace
{
    // Compared as plain strings with the SQL that SQLite stores, so spacing and letter case count:
    // the two spaces before "col" in the tags text must stay. The order is the order of creation,
    // four tables and then the index.
    const juce::StringArray schemaTexts {
        "CREATE TABLE data (deleted NUMERIC default 0,size NUMERIC,date DATE, name TEXT, type TEXT, "
        "id INTEGER PRIMARY KEY, path TEXT UNIQUE,quality NUMERIC default -1)",
        "CREATE TABLE tags (deleted Numeric default 0,  col Numeric, sort Numeric, parent NUMERIC, name TEXT, "
        "id INTEGER PRIMARY KEY)",
        "CREATE TABLE tags_files (  file NUMERIC, tag NUMERIC , UNIQUE (file,tag))",
        "CREATE TABLE paths ( path TEXT, id INTEGER PRIMARY KEY)",
        "CREATE INDEX tags_files_by_tag ON tags_files (tag, file)"
    };

    // Returns the stored CREATE texts, oldest first. The NOT NULL filter drops the indexes SQLite
    // makes by itself for UNIQUE columns, which have no SQL text; without it, the comparison with
    // schemaTexts would meet extra entries.
    juce::StringArray readSchema (RawDatabase& raw)
    {
        juce::StringArray texts;

        for (auto& row : raw.rows ("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"))
            texts.add (row[0]);

        return texts;
    }

    juce::MemoryBlock readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        // The result of the load is ignored, so a missing file or a folder gives an empty block.
        // Callers that compare contents must first know that a file was there.
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A library database of ours with 200 rows of long names, in the rollback journal, so that
        the last page of the file is a leaf of the data table. */
    juce::File makeOurDatabase (const juce::File& file, int numRows = 200)
    {
        RawDatabase raw (file);
        EXPECT_TRUE (LibrarySchema::ensure (raw.getConnection()).wasOk());

        // One transaction around the inserts means one commit for the whole set instead of one for
        // each row.
        raw.run ("BEGIN");

        // The number in the path keeps it unique, as the table demands. With the default of 200
        // rows the names alone take 400,000 bytes, well above the 8192 that overwriteLastPage asks
        // for.
        for (int i = 0; i < numRows; ++i)
            raw.run ("INSERT INTO data (name,path,type,quality) VALUES (?,?,?,?)",
                     { juce::String::repeatedString ("n", 2000), "/samples/p" + juce::String (i) + ".wav", "WAV file", 0.5 });

        raw.run ("COMMIT");
        return file;
    }

    void overwriteLastPage (const juce::File& file)
    {
        juce::MemoryBlock bytes = readBytes (file);
        // Keeps the subtraction below from wrapping round and leaves the first page, with the
        // database header, untouched. A failure here returns from this helper only, not from the
        // test that called it.
        ASSERT_GT (bytes.getSize(), (size_t) 8192);
        const size_t pageSize = 4096;
        const size_t lastPage = bytes.getSize() - pageSize;
        // For a file of 12288 bytes this fills offsets 8192 to 12287. 0xAA is no valid type for a
        // b-tree page, so SQLite reports corruption, but only once it reads this page; the header
        // still looks like that of a proper database.
        memset (static_cast<char*> (bytes.getData()) + lastPage, 0xAA, pageSize);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // Feeds the library a saved state built by hand, so that a test takes the restore route
    // instead of the user's choice. The state sits in a child element tagged and typed by the
    // library itself, and the parent is what gets passed.
    void restoreDatabasePath (Tagomat& library, const juce::String& path)
    {
        juce::XmlElement parent ("state");
        auto* element = parent.createNewChildElement (library.getXmlTag());
        element->setAttribute ("type", library.getTypeName());
        element->setAttribute ("database", path);
        library.restoreFromXml (parent, 0, nullptr);
    }

    bool hasColumn (RawDatabase& raw, const juce::String& table, const juce::String& column)
    {
        for (auto& row : raw.rows ("SELECT name FROM pragma_table_info(?)", { table }))
            if (row[0] == column)
                return true;

        return false;
    }
}

//==============================================================================
TEST_F (LibraryTest, AFreshLibraryCreatesTheDefaultDatabaseWithItsSchemaInWalMode)
{
    Tagomat library;
    const auto file = Tagomat::getDefaultDatabaseFile();

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (library.getDatabase().getFile(), file);
    EXPECT_TRUE (library.getDatabase().isUsingWal());

    // A second connection checks what reached the file, not what the library believes. WAL mode is
    // recorded in the database file, so this connection reports it without having set it.
    RawDatabase raw (file);
    EXPECT_EQ (readSchema (raw), schemaTexts);
    EXPECT_EQ (raw.rows ("PRAGMA journal_mode")[0][0], "wal");
    EXPECT_TRUE (getShownMessages().isEmpty());
}

//==============================================================================
// Every kind of file offered to the library, by the user's choice and by a restored state.
TEST_F (LibraryTest, OfferedFilesAreTakenOnlyWhenTheyAreLibraryDatabases)
{
    struct Case
    {
        const char* name;
        // Builds the file inside the given folder and returns its path. A RawDatabase opened here
        // is local to the function, so it is gone before the library is offered the file.
        std::function<juce::File (const juce::File& folder)> make;
        bool takenWhenChosen;
        // Kept apart from takenWhenChosen because the damaged database is refused when chosen but
        // taken when restored.
        bool takenWhenRestored;
        const char* toldWhenChosen;      // a fragment of the message, empty: nothing told
        const char* toldWhenRestored;
        // Runs only for a file that was taken, and may be null when there is nothing more to
        // check.
        std::function<void (const juce::File&)> checkTaken;
    };

    auto expectOurSchema = [] (const juce::File& file)
    {
        RawDatabase raw (file);
        EXPECT_EQ (readSchema (raw), schemaTexts);
    };

    const Case cases[] = {
        { "text file",
          [] (const juce::File& folder) { auto f = folder.getChildFile ("notes.db"); f.replaceWithText ("kick and snare, not a database\n"); return f; },
          false, false, "it is not a database file", "it is not a database file", nullptr },
        { "zero-length file",
          [] (const juce::File& folder) { auto f = folder.getChildFile ("empty.db"); f.create(); return f; },
          true, true, "", "", expectOurSchema },
        { "another program's database with a data table",
          [] (const juce::File& folder)
          {
              // The table shares its name with one of ours but has other columns, so a check of
              // table names alone would wrongly take this file.
              auto f = folder.getChildFile ("other.db");
              RawDatabase raw (f);
              raw.run ("CREATE TABLE data (key TEXT, value BLOB)");
              raw.run ("INSERT INTO data VALUES ('a', 'b')");
              return f;
          },
          false, false, "it is not a library database", "it is not a library database", nullptr },
        { "our database with its last page overwritten",
          [] (const juce::File& folder) { auto f = makeOurDatabase (folder.getChildFile ("damaged.db")); overwriteLastPage (f); return f; },
          false, true, "it is damaged", "", nullptr },
        { "a folder",
          [] (const juce::File& folder) { auto f = folder.getChildFile ("folder.db"); f.createDirectory(); return f; },
          false, false, "it is a folder", "it is a folder", nullptr },
        { "an empty path",
          [] (const juce::File&) { return juce::File(); },
          false, false, "no file was named", "", nullptr },
        { "a missing path",
          [] (const juce::File& folder) { return folder.getChildFile ("gone").getChildFile ("lost.db"); },
          false, false, "it does not exist", "Could not find the library database", nullptr },
        { "our database without the quality column",
          [] (const juce::File& folder)
          {
              auto f = folder.getChildFile ("old.db");
              RawDatabase raw (f);
              raw.run ("CREATE TABLE data (deleted NUMERIC default 0,size NUMERIC,date DATE, name TEXT, type TEXT, "
                       "id INTEGER PRIMARY KEY, path TEXT UNIQUE)");
              // A row that exists before the upgrade shows that the added column fills old rows
              // with its default: the check below expects "kick|-1".
              raw.run ("INSERT INTO data (name,path,type) VALUES ('kick','/s/kick.wav','WAV file')");
              return f;
          },
          true, true, "", "",
          [] (const juce::File& f)
          {
              RawDatabase raw (f);
              EXPECT_TRUE (hasColumn (raw, "data", "quality"));
              EXPECT_EQ (raw.text ("SELECT name,quality FROM data"), "kick|-1");
          } },
        { "our database without the paths table",
          [] (const juce::File& folder)
          {
              auto f = folder.getChildFile ("nopaths.db");
              RawDatabase raw (f);
              // Builds three tables from the library's own texts and stops before paths. The tag
              // added next shows that completing the schema keeps the existing rows.
              for (int i = 0; i < 3; ++i)
                  raw.run (LibrarySchema::getTables()[(size_t) i].createText);
              raw.run ("INSERT INTO tags (name,col,sort) VALUES ('kick',0,0)");
              return f;
          },
          true, true, "", "",
          [] (const juce::File& f)
          {
              RawDatabase raw (f);
              EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM sqlite_master WHERE name='paths'"), 1);
              EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags"), 1);
          } },
    };

    // Nine cases on two routes give eighteen runs, each with its own library and files.
    for (bool byRestore : { false, true })
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (byRestore ? " (restored)" : " (chosen)"));
            // Files left by the chosen pass would spoil the restored one: old.db would already
            // have its data table, and its quality column too.
            getScratchFolder().deleteRecursively();
            getScratchFolder().createDirectory();

            Tagomat library;
            // Drops what earlier runs left, so the messages read below come from this offer alone.
            choices.clearRequests();
            const auto offered = c.make (getScratchFolder());
            // False for a folder, an empty path and a missing path, which leaves these out of the
            // byte comparison further down.
            const bool existed = offered.existsAsFile();
            const auto bytesBefore = readBytes (offered);

            if (byRestore)
                restoreDatabasePath (library, offered.getFullPathName());
            else
                library.getDatabase().setFile (offered);

            const bool expectTaken = byRestore ? c.takenWhenRestored : c.takenWhenChosen;
            const juce::String told (byRestore ? c.toldWhenRestored : c.toldWhenChosen);

            EXPECT_EQ (library.getDatabase().getFile(), expectTaken ? offered : Tagomat::getDefaultDatabaseFile());
            // Catches an open that creates the file it was asked for: the missing path must still
            // be missing after the refusal.
            EXPECT_EQ (offered.existsAsFile(), existed);

            // Only refused files must stay the same byte for byte. A taken one may change, as when
            // the zero-length file receives the schema.
            if (! expectTaken && existed)
            {
                EXPECT_TRUE (readBytes (offered) == bytesBefore);
            }

            const auto messages = getShownMessages();

            if (told.isEmpty())
            {
                EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString ("\n");
            }
            else
            {
                // A fatal check, since the lines below read the first message. When it fails, the
                // whole test ends and the remaining cases do not run.
                ASSERT_EQ (messages.size(), 1);
                EXPECT_TRUE (messages[0].contains (told)) << messages[0];
                EXPECT_TRUE (messages[0].contains ("The library keeps 'default.db'.")) << messages[0];
            }

            if (expectTaken && c.checkTaken != nullptr)
                c.checkTaken (offered);
        }
    }
}

TEST_F (LibraryTest, AMissingStoredPathIsReportedOnceAndKeepsTheDatabase)
{
    Tagomat library;
    const auto missing = getScratchFolder().getChildFile ("other-machine.db");

    restoreDatabasePath (library, missing.getFullPathName());
    // The same path again must add no second message, so the count below stays at one.
    restoreDatabasePath (library, missing.getFullPathName());

    EXPECT_EQ (getShownMessages().size(), 1);
    EXPECT_FALSE (missing.exists());
    EXPECT_EQ (library.getDatabase().getFile(), Tagomat::getDefaultDatabaseFile());
}

TEST_F (LibraryTest, DamageMetLaterIsReported)
{
    const auto file = makeOurDatabase (getScratchFolder().getChildFile ("damaged.db"));
    overwriteLastPage (file);

    Tagomat library;
    // The origin matters: as a restored file the damaged database is taken, while the same file
    // would be refused if chosen. Without this the test could not reach the later read.
    ASSERT_TRUE (library.setDatabaseFile (file, Tagomat::FileOrigin::restored));
    choices.clearRequests();

    // No index holds name, so SQLite has to walk the table itself and comes to the overwritten
    // leaf. A query answered from the index on path could miss the damage.
    const auto result = library.getDatabase().execute ("SELECT name FROM data");

    EXPECT_FALSE (result.wasOk());
    ASSERT_EQ (getShownMessages().size(), 1);
    EXPECT_TRUE (getShownMessages()[0].contains ("'damaged.db' is damaged")) << getShownMessages()[0];
}

//==============================================================================
TEST_F (LibraryTest, AFileLockedByAnotherWriterIsCheckedWithoutLosingRows)
{
    // Our file of an older kind (no quality column), so that opening it must write.
    const auto file = getScratchFolder().getChildFile ("shared.db");
    {
        RawDatabase raw (file);
        raw.run ("CREATE TABLE data (deleted NUMERIC default 0,size NUMERIC,date DATE, name TEXT, type TEXT, "
                 "id INTEGER PRIMARY KEY, path TEXT UNIQUE)");

        for (int i = 0; i < 20; ++i)
            raw.run ("INSERT INTO data (name,path) VALUES (?,?)", { "row" + juce::String (i), "/s/" + juce::String (i) });
    }

    RawDatabase writer (file);
    // IMMEDIATE takes the write lock at once instead of at the first insert, so the file is locked
    // before the library tries to open it.
    writer.run ("BEGIN IMMEDIATE");
    writer.run ("INSERT INTO data (name,path) VALUES ('late','/s/late')");

    // The other program commits while the library waits out its busy timeout.
    std::thread releaser ([&writer]
    {
        juce::Thread::sleep (300);
        writer.run ("COMMIT");
    });

    Tagomat library;
    const bool taken = library.setDatabaseFile (file, Tagomat::FileOrigin::chosen);
    // Joined before any check, as destroying a thread that is still joinable ends the program.
    releaser.join();

    EXPECT_TRUE (taken);
    EXPECT_TRUE (getShownMessages().isEmpty()) << getShownMessages().joinIntoString ("\n");

    RawDatabase check (file);
    // The 20 first rows plus the late one, which was not yet committed when the open began.
    EXPECT_EQ (check.queryInt ("SELECT count(*) FROM data"), 21);
    EXPECT_TRUE (hasColumn (check, "data", "quality"));
    // The file began with data alone; the open added tags, tags_files and paths. The index is not
    // counted, being of another type.
    EXPECT_EQ (check.queryInt ("SELECT count(*) FROM sqlite_master WHERE type='table'"), 4);
}

TEST_F (LibraryTest, AWalFileHeldByAWriterOpensWithoutWaiting)
{
    const auto file = getScratchFolder().getChildFile ("wal.db");
    {
        // Leaves a file with the full schema and one committed tag, so a later open finds nothing
        // to add and needs no write lock.
        Tagomat first;
        ASSERT_TRUE (first.createDatabaseFile (file));
        first.addTag ("kick", 0, 0);
    }

    RawDatabase writer (file);
    writer.run ("BEGIN IMMEDIATE");
    writer.run ("INSERT INTO tags (name,col,sort) VALUES ('snare',0,1)");

    // The writer keeps its transaction open all through the open: an open that waited for its
    // lock would sleep between its tries (or fail once its busy timeout ran out).
    {
        // Must exist before the library opens the file, or sleeps during the open would go
        // uncounted.
        test::LockSleepCounter sleeps;
        Tagomat library;
        EXPECT_TRUE (library.setDatabaseFile (file, Tagomat::FileOrigin::chosen));
        EXPECT_EQ (sleeps.getCount(), 0);
        EXPECT_TRUE (getShownMessages().isEmpty()) << getShownMessages().joinIntoString ("\n");
        // A reader in WAL mode sees the last committed state: "kick" is there, while "snare" is
        // still inside the writer's open transaction.
        EXPECT_EQ (library.getTags().size(), 1);

        // The count sees a connection that does wait for the writer.
        SQLLiteConnection waiting;
        ASSERT_TRUE (waiting.open (file, SQLLiteConnection::OpenMode::existingFile, 20).wasOk());
        // Asks for the write lock the writer still holds, so it gives up as busy after some
        // sleeps. This proves that the zero above was not due to a counter that never counts.
        EXPECT_TRUE (SQLLiteConnection::isBusy (waiting.run ("BEGIN IMMEDIATE")));
        EXPECT_GT (sleeps.getCount(), 0);

        writer.run ("COMMIT");
        // The tags read at opening do not follow the file, so they are loaded again to bring in
        // the one just committed.
        library.loadTags();
        EXPECT_EQ (library.getTags().size(), 2);
    }
}

//==============================================================================
TEST_F (LibraryTest, ExecuteRunsOneStatementWithBoundValuesOnly)
{
    Tagomat library;
    auto& db = library.getDatabase();

    auto multi = db.execute ("SELECT 1; DROP TABLE tags", {}, nullptr, true);
    EXPECT_FALSE (multi.wasOk());
    EXPECT_EQ (multi.resultCode, SQLITE_MISUSE);
    // The statement can be valid only if tags still exists, which shows that the DROP after the
    // semicolon never ran.
    EXPECT_TRUE (db.isValidStatement ("SELECT id FROM tags"));

    auto inserted = db.execute ("INSERT INTO data (name,path) VALUES (?,?)", { "kick", "/s/kick.wav" });
    ASSERT_TRUE (inserted.wasOk());
    EXPECT_GT (inserted.lastInsertId, 0);

    auto read = db.execute ("SELECT name,path,quality,size FROM data WHERE id=?", { (int) inserted.lastInsertId });
    ASSERT_EQ (read.rows.size(), 1);
    // Quality was not given and takes its default of -1. Size has no default, so its NULL reads as
    // an empty string, hence the bar at the end.
    EXPECT_EQ (read.rows[0].joinIntoString ("|"), "kick|/s/kick.wav|-1|");
    EXPECT_EQ (db.queryInt ("SELECT count(*) FROM data"), 1);
    // With no matching row queryInt returns -1, which cannot be mistaken here for the id of the
    // inserted row.
    EXPECT_EQ (db.queryInt ("SELECT id FROM data WHERE path=?", { "/none" }), -1);
    EXPECT_TRUE (getShownMessages().isEmpty());
}

TEST_F (LibraryTest, ATransactionCommitsOnlyWhenEveryStepSucceeded)
{
    Tagomat library;
    auto& db = library.getDatabase();
    RawDatabase raw (db.getFile());
    // Counts as the first of the three rows expected below, and its path causes the conflict in
    // the second transaction.
    raw.run ("INSERT INTO data (name,path) VALUES ('taken','/s/taken.wav')");

    {
        SQLLiteTransaction transaction ("INSERT INTO data (name,path) VALUES (?,?)", db, "import the files");
        EXPECT_TRUE (transaction.run ({ "a", "/s/a.wav" }));
        EXPECT_TRUE (transaction.run ({ "b", "/s/b.wav" }));
        EXPECT_TRUE (transaction.commit().wasOk());
    }

    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 3);
    EXPECT_TRUE (getShownMessages().isEmpty());

    {
        SQLLiteTransaction transaction ("INSERT INTO data (name,path) VALUES (?,?)", db, "import the files");
        EXPECT_TRUE (transaction.run ({ "c", "/s/c.wav" }));
        EXPECT_FALSE (transaction.run ({ "again", "/s/taken.wav" }));    // the unique path
        // These values break no rule on their own; the step fails because the one before it did.
        EXPECT_FALSE (transaction.run ({ "d", "/s/d.wav" }));
        EXPECT_TRUE (transaction.commit().failed());
    }

    // Still one row plus the two committed. The insert of "c" succeeded by itself, so a count of 4
    // would mean that the failed transaction was not rolled back.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 3);
    // Two failed steps and a failed commit lead to a single message, worded with the description
    // given to the constructor.
    ASSERT_EQ (getShownMessages().size(), 1);
    EXPECT_TRUE (getShownMessages()[0].contains ("could not import the files")) << getShownMessages()[0];
}
