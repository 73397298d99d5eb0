// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/TestHelpers.h"

#include <sqlite3.h>

#include <csignal>
#include <mutex>
#include <unistd.h>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;
using tarq::test::StatementLog;
using tarq::test::settle;

namespace
{
    enum class Kind { wav, aiff, flac, ogg };

    // Writes a short, decodable audio file at 44100 Hz, creating missing parent folders and
    // replacing a file already there. ASSERT_NE returns from this helper only, so after a failed
    // writer the calling test carries on without that file.
    void writeAudio (const juce::File& file, Kind kind, int channels, int frames = 400)
    {
        juce::AudioBuffer<float> buffer (channels, frames);

        // Each channel gets its own pitch: at i = 10 channel 0 holds 0.3 * sin (0.5), about 0.144,
        // and channel 1 holds 0.3 * sin (1.0), about 0.252.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) i * (float) (c + 1)));

        std::unique_ptr<juce::AudioFormat> format;

        switch (kind)
        {
            case Kind::wav:  format = std::make_unique<juce::WavAudioFormat>(); break;
            case Kind::aiff: format = std::make_unique<juce::AiffAudioFormat>(); break;
            case Kind::flac: format = std::make_unique<juce::FlacAudioFormat>(); break;
            case Kind::ogg:  format = std::make_unique<juce::OggVorbisAudioFormat>(); break;
        }

        file.getParentDirectory().createDirectory();
        // A JUCE file stream opened on an existing file starts at its end, so old contents have to
        // go first or the new audio would be appended to them.
        file.deleteFile();
        auto stream = file.createOutputStream();
        // 32 is the bit depth JUCE lists for Ogg Vorbis; the other three formats are written with
        // 16 bits.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 44100.0, (unsigned int) channels,
                                                                                  kind == Kind::ogg ? 32 : 16, {}, 0));
        ASSERT_NE (writer, nullptr) << file.getFullPathName();
        // The writer owns the stream once createWriterFor has succeeded. Releasing it earlier
        // would leak it on failure, and not releasing it would delete it twice.
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    /** What the results list: path and type of each row. */
    juce::StringArray listed (Tagomat& library)
    {
        juce::StringArray rows;
        auto& results = library.getResults();

        for (int row = 0; row < results.getNumRows(); ++row)
            rows.add (results.getItem (row)->getFilePath() + " | " + results.getItem (row)->getLibraryTypeName());

        // Sorted with case respected, so a comparison does not depend on the order of the results.
        // The list it is compared with has to be sorted the same way.
        rows.sort (false);
        return rows;
    }


    /** Counts the commits of every connection while it lives. */
    struct CommitCounter
    {
        // The hook is static and holds a pointer to this object, so only one counter can be live
        // at a time, and the destructor has to clear the hook before the object goes.
        CommitCounter()         { SQLLiteConnection::setCommitHook ([this] { ++commits; }); }
        ~CommitCounter()        { SQLLiteConnection::setCommitHook (nullptr); }
        // Atomic, because a commit may be made on a thread other than the one that reads the
        // count.
        std::atomic<int> commits { 0 };
    };


    // The ids in ascending order, so two calls compare equal when the same rows are listed, in
    // whatever order.
    juce::Array<int> idsOf (Tagomat& library)
    {
        juce::Array<int> ids;
        for (int row = 0; row < library.getResults().getNumRows(); ++row)
            ids.add (library.getResults().getItem (row)->getId());
        ids.sort();
        return ids;
    }
}

//==============================================================================
TEST_F (LibraryTest, ImportingAFolderListsItsAudioFilesAndNamesTheFilesThatAreNot)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    // The tree mixes six readable files on three levels with entries that must not become rows: a
    // text file, two unreadable .wav files, a folder with an audio name and a link back up the
    // tree.
    const auto root = getScratchFolder().getChildFile ("samples");
    const auto deep = root.getChildFile ("drums").getChildFile ("acoustic");

    writeAudio (root.getChildFile ("pad.wav"), Kind::wav, 2);
    writeAudio (root.getChildFile ("drums").getChildFile ("kick.aiff"), Kind::aiff, 1);
    writeAudio (root.getChildFile ("drums").getChildFile ("snare.flac"), Kind::flac, 2);
    writeAudio (deep.getChildFile ("hat.ogg"), Kind::ogg, 1);
    writeAudio (deep.getChildFile ("tom.wav"), Kind::wav, 1);
    writeAudio (deep.getChildFile ("ride.ogg"), Kind::ogg, 2);

    // Of these two text files only fake.wav is reported later. The message counts 2 files,
    // fake.wav and cut.wav, so readme.txt is passed over without a word.
    root.getChildFile ("readme.txt").replaceWithText ("not audio");
    deep.getChildFile ("fake.wav").replaceWithText ("a text file with an audio name");
    {
        // Starts as a valid file and is then cut to its first 20 bytes. The RIFF header takes 12
        // of them, which leaves the id and length of the first chunk and no samples.
        writeAudio (deep.getChildFile ("cut.wav"), Kind::wav, 2);
        juce::MemoryBlock bytes;
        deep.getChildFile ("cut.wav").loadFileAsData (bytes);
        deep.getChildFile ("cut.wav").replaceWithData (bytes.getData(), 20);
    }
    // A folder whose name ends like an audio file: it must be neither listed nor counted among the
    // skipped files.
    root.getChildFile ("loops.wav").createDirectory();
    // The link drums/acoustic/up points to drums, its own ancestor. A scan that followed it would
    // meet kick.aiff and the others again under longer paths, or never end; the six expected rows
    // rule that out.
    ASSERT_TRUE (root.getChildFile ("drums").createSymbolicLink (deep.getChildFile ("up"), true));

    Tagomat library;
    library.registerAudioFileTypes();
    library.addFiles ({ root.getFullPathName() }, {});
    settle (library);

    const juce::StringArray expected {
        deep.getChildFile ("hat.ogg").getFullPathName() + " | OGG supported file",
        deep.getChildFile ("ride.ogg").getFullPathName() + " | OGG supported file",
        deep.getChildFile ("tom.wav").getFullPathName() + " | WAV file",
        root.getChildFile ("drums").getChildFile ("kick.aiff").getFullPathName() + " | AIFF file",
        root.getChildFile ("drums").getChildFile ("snare.flac").getFullPathName() + " | FLAC file",
        root.getChildFile ("pad.wav").getFullPathName() + " | WAV file",
    };
    // Sorted as listed() sorts, since the scratch path and the file names decide the order, not
    // the order written above.
    auto sortedExpected = expected;
    sortedExpected.sort (false);

    EXPECT_EQ (listed (library), sortedExpected);
    // The imported files also end up selected, all six of them.
    EXPECT_EQ (library.getResults().getSelectedRows().size(), 6);

    const auto messages = getShownMessages();
    // Both unreadable files share one message, so an import with many bad files does not show one
    // for each.
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("2 files were skipped: they could not be read as audio")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("'fake.wav'") && messages[0].contains ("'cut.wav'")) << messages[0];

    // A second connection to the same file, so the checks below see what was stored and not what
    // the library holds in memory.
    RawDatabase raw (library.getDatabase().getFile());
    const auto firstIds = idsOf (library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 6);
    // DISTINCT gives a single line only if all rows agree, so this checks that each new row has
    // the quality -1.
    EXPECT_EQ (raw.text ("SELECT DISTINCT quality FROM data"), "-1");

    // Importing again adds nothing and keeps every id; deleted rows come back under their ids.
    library.addFiles ({ root.getFullPathName() }, {});
    settle (library);
    EXPECT_EQ (idsOf (library), firstIds);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 6);

    // Two of the six rows are marked deleted behind the library's back. The next import has to
    // revive them; inserting them anew would give other ids and fail the comparison with firstIds.
    raw.run ("UPDATE data SET deleted=1 WHERE id IN (?,?)", { firstIds[1], firstIds[3] });
    library.addFiles ({ root.getFullPathName() }, {});
    settle (library);
    EXPECT_EQ (idsOf (library), firstIds);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE deleted=0"), 6);
}

// Imports one file twice. Between the imports the row is given a quality and marked deleted
// through the raw connection, so the second import meets a known path whose state it must keep
// while it revives the row and adds a tag.
TEST_F (LibraryTest, AnImportCarriesTheRowsRatingsAndTagsAndTheTagsGiven)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    const auto file = getScratchFolder().getChildFile ("kick.wav");
    writeAudio (file, Kind::wav, 1);

    Tagomat library;
    library.registerAudioFileTypes();
    library.addTag ("kick", 0, 0);
    library.addTag ("acoustic", 0, 1);
    library.loadTags();
    // The tag ids are read back from the database by name, so the test assumes nothing about how
    // they are handed out.
    RawDatabase raw (library.getDatabase().getFile());
    const int kick = raw.queryInt ("SELECT id FROM tags WHERE name='kick'");
    const int acoustic = raw.queryInt ("SELECT id FROM tags WHERE name='acoustic'");

    library.getQuality().setValue (0.7);        // what the slider shows changes nothing
    library.addFiles ({ file.getFullPathName() }, { kick });
    settle (library);
    ASSERT_EQ (library.getResults().getNumRows(), 1);
    const int id = library.getResults().getItem (0)->getId();
    EXPECT_EQ (raw.text ("SELECT quality FROM data WHERE id=?", { id }), "-1");

    // The value 0.4 differs from both the -1 of a new row and the 0.7 set above, so the final
    // check can tell which of the three survived.
    raw.run ("UPDATE data SET quality=0.4, deleted=1 WHERE id=?", { id });
    library.addFiles ({ file.getFullPathName() }, { acoustic });
    settle (library);

    auto* item = library.getResults().getItem (0);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->getId(), id);
    EXPECT_DOUBLE_EQ (item->getQuality(), 0.4);
    // The tag order of an item is not part of the test. After sorting, the expected list {kick,
    // acoustic} relies on kick having the smaller id, as the tag added first.
    auto tags = item->getTagIds();
    tags.sort();
    EXPECT_EQ (tags, (juce::Array<int> { kick, acoustic }));
}

//==============================================================================
TEST_F (LibraryTest, HostileNamesAndPathsComeBackAsTheyAre)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    auto longFolder = getScratchFolder();
    // Each level is 12 times "deep" plus a digit, 49 characters. Six levels with their separators
    // add 300 characters to the path of the scratch folder.
    for (int i = 0; i < 6; ++i)
        longFolder = longFolder.getChildFile (juce::String::repeatedString ("deep", 12) + juce::String (i));

    // The names hold a quote, a piece of SQL that would end a quoted value, spaces and multi-byte
    // UTF-8. In the first UTF-8 name the literal is split because the following "e" is itself a
    // hex digit and would be read as part of the escape.
    const juce::Array<juce::File> files {
        getScratchFolder().getChildFile ("O'Brien.wav"),
        getScratchFolder().getChildFile ("x'); DROP TABLE data; --.wav"),
        getScratchFolder().getChildFile ("with spaces in it.wav"),
        getScratchFolder().getChildFile (juce::CharPointer_UTF8 ("\xc4\x8c" "elo's kick.wav")),
        getScratchFolder().getChildFile (juce::CharPointer_UTF8 ("\xe3\x82\xad\xe3\x83\x83\xe3\x82\xaf.wav")),
        getScratchFolder().getChildFile (juce::CharPointer_UTF8 ("\xf0\x9f\xa5\x81 drum.wav")),
        longFolder.getChildFile ("long.wav"),
    };

    for (auto& file : files)
        writeAudio (file, Kind::wav, 1);

    Tagomat library;
    library.registerAudioFileTypes();
    library.addTag ("keep", 0, 0);
    library.loadTags();
    RawDatabase raw (library.getDatabase().getFile());
    // Needs no WHERE clause, as "keep" is the only tag.
    const int tag = raw.queryInt ("SELECT id FROM tags");

    // Created after the set-up, so it gathers the texts of the statements run from here to the end
    // of the test.
    StatementLog log;

    for (auto& file : files)
        library.addFiles ({ file.getFullPathName() }, {});
        settle (library);

    // The path with ".dragged" added belongs to no file on disk; the item is stored from the name,
    // type and path given here, with a quote in both name and path.
    library.addItemToTag ("dragged O'Brien", "WAV file", files[0].getFullPathName() + ".dragged", { tag });
    settle (library);
    library.getResults().restartSearch();
    settle (library);

    juce::StringArray found;
    for (int row = 0; row < library.getResults().getNumRows(); ++row)
    {
        // The path is read from a copy, so the copy constructor has to carry it unchanged too.
        TaggedItem copy (*library.getResults().getItem (row));
        found.add (copy.getFilePath());
    }

    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        const auto path = file.getFullPathName();
        ASSERT_TRUE (found.contains (path));
        EXPECT_EQ (raw.text ("SELECT name FROM data WHERE path=?", { path }), file.getFileName());

        // Neither name nor path may appear in a statement's text: they have to travel as bound
        // values. The query just above also binds its path, so it cannot trip this check itself.
        for (auto& sql : log.texts)
        {
            EXPECT_FALSE (sql.contains (file.getFileName())) << sql;
            EXPECT_FALSE (sql.contains (path)) << sql;
        }
    }

    // A rename stores the name as it is and leaves the path.
    auto* item = library.getResults().getItem (found.indexOf (files[1].getFullPathName()));
    ASSERT_NE (item, nullptr);
    TaggedItem renamed (*item);
    // The new name is that of another file in the list, one with a quote and multi-byte
    // characters, so the update is tested with a difficult value as well.
    renamed.setName (files[3].getFileName());
    test::TestEditor editor;
    editor.history.beginNewTransaction ("rename tagged item");
    ASSERT_TRUE (editor.history.perform (new TaggedItem::UndoableChangeAction (*item, renamed)));
    // The row is looked up by its old path. It is found only if the rename left the path alone.
    EXPECT_EQ (raw.text ("SELECT name FROM data WHERE path=?", { files[1].getFullPathName() }), files[3].getFileName());

    EXPECT_EQ (raw.text ("SELECT name FROM data WHERE path=?", { files[0].getFullPathName() + ".dragged" }), "dragged O'Brien");
    // The four tables are all still there, so the DROP TABLE in the second name was stored as text
    // and not run.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM sqlite_master WHERE type='table'"), 4);
}

//==============================================================================
TEST_F (LibraryTest, AnImportWhoseWritesFailAddsNothingAndSaysSo)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    const auto folder = getScratchFolder().getChildFile ("thousand");
    // 16 frames keep the file tiny; its bytes are copied below, so only one file goes through the
    // encoder.
    writeAudio (folder.getChildFile ("first.wav"), Kind::wav, 1, 16);

    juce::MemoryBlock wav;
    folder.getChildFile ("first.wav").loadFileAsData (wav);

    // With first.wav the folder holds 1001 files, far more than the trigger below lets through.
    for (int i = 0; i < 1000; ++i)
        folder.getChildFile ("hit " + juce::String (i) + ".wav").replaceWithData (wav.getData(), wav.getSize());

    Tagomat library;
    library.registerAudioFileTypes();
    RawDatabase raw (library.getDatabase().getFile());
    settle (library);
    // Written after the library has settled. This row has to outlive the failed import and shows
    // that the rollback takes back the import's rows only.
    raw.run ("INSERT INTO data (name,path,type) VALUES ('old','/s/old.wav','WAV file')");
    // The trigger counts the rows before each insert. "old" is row 1, so 499 imported rows fit and
    // the insert after them finds 500 and aborts. RAISE(ABORT) undoes just the failing statement
    // and leaves the transaction open, so the 499 rows vanish only if the import rolls back.
    raw.run ("CREATE TRIGGER full_disk BEFORE INSERT ON data WHEN (SELECT count(*) FROM data) >= 500 "
             "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");

    library.addFiles ({ folder.getFullPathName() }, {});
    settle (library);

    // text() returns one line per row, so "old" alone means the table holds exactly that row.
    EXPECT_EQ (raw.text ("SELECT name FROM data"), "old");
    EXPECT_EQ (library.getResults().getNumRows(), 0);

    const auto messages = getShownMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("Nothing was added to the library.")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("database or disk is full")) << messages[0];
    // Which file hits the limit depends on the order of the scan, so only the end of a quoted .wav
    // name is checked.
    EXPECT_TRUE (messages[0].contains (".wav'")) << messages[0];
}

// A child process imports 200 files and is killed at its commit, with no chance to clean up. The
// parent then opens the same database and checks that it is whole and holds either the old state
// or the complete import.
TEST_F (LibraryTest, AProcessKilledDuringAnImportLeavesTheDatabaseAsItWas)
{
    // The child runs this test again from its start, in folders of its own: it finds the
    // parent's files through the environment (set only where it is not set yet).
    sampler::AudioFormatManagerEx::registerBasicFormats();
    const auto folder = getScratchFolder().getChildFile ("killed");
    const auto database = getScratchFolder().getChildFile ("killed.db");

    for (int i = 0; i < 200; ++i)
        writeAudio (folder.getChildFile ("hit " + juce::String (i) + ".wav"), Kind::wav, 1, 16);

    {
        // The scope closes both connections, so the parent holds nothing open on the database
        // while the child works on it.
        Tagomat library;
        ASSERT_TRUE (library.createDatabaseFile (database));
        RawDatabase raw (database);
        raw.run ("INSERT INTO data (name,path,type) VALUES ('old','/s/old.wav','WAV file')");
    }

    setenv ("TARQ_TEST_KILLED_DATABASE", database.getFullPathName().toRawUTF8(), 0);
    setenv ("TARQ_TEST_KILLED_FOLDER", folder.getFullPathName().toRawUTF8(), 0);
    // In this style the child starts the test program afresh instead of going on from a bare fork,
    // so it does not inherit a process with missing threads. If no commit is reached the child
    // exits with 0, which EXPECT_EXIT reports as a failure.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            Tagomat library;
            library.setDatabaseFile (juce::File (getenv ("TARQ_TEST_KILLED_DATABASE")));

            // Killed as the import's transaction, every row written, is about to commit.
            SQLLiteConnection::setStatementHook ([] (const juce::String& sql)
            {
                // Once the hook is set, the first statement starting with COMMIT ends the child.
                if (sql.startsWith ("COMMIT"))
                {
                    // The marker file is the only word the parent gets that the commit was
                    // reached. It has to be created first, as nothing runs after SIGKILL.
                    juce::File (juce::String (getenv ("TARQ_TEST_KILLED_DATABASE")) + ".reached").create();
                    kill (getpid(), SIGKILL);
                }
            });

            library.addFiles ({ juce::String (getenv ("TARQ_TEST_KILLED_FOLDER")) }, {});
            library.waitForWorkers (20000);
            std::_Exit (0);
        },
        ::testing::KilledBySignal (SIGKILL), "");

    // Without this a repeated run in the same process would keep the old paths, since setenv is
    // told above not to replace a value.
    unsetenv ("TARQ_TEST_KILLED_DATABASE");
    unsetenv ("TARQ_TEST_KILLED_FOLDER");

    EXPECT_TRUE (juce::File (database.getFullPathName() + ".reached").existsAsFile());
    // Opening the database again is part of the test: SQLite recovers here from whatever journal
    // the killed process left.
    RawDatabase raw (database);
    EXPECT_EQ (raw.text ("PRAGMA integrity_check"), "ok");
    const int rows = raw.queryInt ("SELECT count(*) FROM data");
    // 1 is the old row alone and 201 is the old row plus all 200 files. A number in between would
    // mean that part of an import was kept.
    EXPECT_TRUE (rows == 1 || rows == 201) << rows;
}

//==============================================================================
TEST_F (LibraryTest, ATagGoesOnAndOffTheSelectedResults)
{
    // Toggles one tag on a selection of three files out of four, starting from none, some and all
    // of them carrying it. The fourth file and the second tag are there to show that nothing
    // outside the selection or the tag changes.
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    library.addTag ("kick", 0, 0);
    library.addTag ("other", 0, 1);
    library.loadTags();
    const int kick = raw.queryInt ("SELECT id FROM tags WHERE name='kick'");
    const int other = raw.queryInt ("SELECT id FROM tags WHERE name='other'");

    for (int id = 1; id <= 4; ++id)
        raw.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')", { id, "f" + juce::String (id), "/s/" + juce::String (id) });

    // File 4 carries "kick" but is never selected, and file 1 carries "other"; both links must
    // survive each toggle.
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (4,?)", { kick });
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (1,?)", { other });

    // carrying lists the files out of 1 to 3 that have the tag beforehand, state and stateName are
    // what the tag must then show, and afterwardsAll tells whether the toggle leaves the tag on
    // all three or on none.
    struct Case { const char* name; juce::Array<int> carrying; int state; const char* stateName; bool afterwardsAll; };
    // A mixed selection toggles to on: with only file 2 tagged, files 1 and 3 gain the tag. It
    // comes off only when all three have it.
    const Case cases[] = {
        { "none carries it", {}, 0, "empty", true },
        { "one carries it", { 2 }, 1, "semiChecked", true },
        { "all carry it", { 1, 2, 3 }, 2, "checked", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Puts files 1 to 3 back to untagged, so a case does not depend on the one before. The
        // condition file<4 spares the link of file 4.
        raw.run ("DELETE FROM tags_files WHERE tag=? AND file<4", { kick });
        for (auto id : c.carrying)
            raw.run ("INSERT INTO tags_files (file,tag) VALUES (?,?)", { id, kick });

        // The links were changed through the raw connection, so a new search is needed to bring
        // them into the listed items.
        library.getResults().restartSearch();
        settle (library);
        auto& results = library.getResults();
        results.clickRow (1, {});       // rows 1..3 hold ids 3..1
        // Row 0 holds id 4, so the range from row 1 to row 3 leaves that file out of the
        // selection.
        results.clickRow (3, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        ASSERT_EQ (results.getSelectedIds(), (juce::Array<int> { 1, 2, 3 }));

        auto* tag = library.getTags().findById (kick);
        EXPECT_EQ (tag->getCheckState(), c.state);
        EXPECT_EQ (tag->getCheckStateName(), juce::String (c.stateName));

        // Lets count passes caused by the search and the clicks finish first. Otherwise one of
        // them could raise the number and be taken for the toggle's own.
        settle (library);
        const int passes = library.getTagGrit().getNumCountPasses();
        tag->toggleOnSelection();
        settle (library);
        EXPECT_GT (library.getTagGrit().getNumCountPasses(), passes);

        // The 4 appears in both results because that file was not selected.
        EXPECT_EQ (raw.text ("SELECT file FROM tags_files WHERE tag=? ORDER BY file", { kick }),
                   c.afterwardsAll ? "1\n2\n3\n4" : "4");

        for (auto* item : results.getSelectedItems())
        {
            EXPECT_EQ (item->hasTag (kick), c.afterwardsAll);
            // Counts how often the tag occurs in the item's own list, as hasTag would not notice a
            // tag entered twice.
            int times = 0;
            for (auto t : item->getTagIds())
                times += t == kick ? 1 : 0;
            EXPECT_LE (times, 1);
        }

        // The check state follows the toggle with no new search: 2 when all carry the tag, 0 when
        // none does.
        EXPECT_EQ (tag->getCheckState(), c.afterwardsAll ? 2 : 0);
        EXPECT_EQ (raw.text ("SELECT file FROM tags_files WHERE tag=?", { other }), "1");
    }

    // Adding a link that exists leaves one; removing takes only that tag from only those files.
    library.addTagToFiles ({ 4, 4 }, kick);
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files WHERE file=4 AND tag=?", { kick }), 1);
    library.addTagToFiles ({ 1, 4 }, other);
    settle (library);
    library.removeTagFromFiles ({ 4 }, other);
    settle (library);
    // After the last case "kick" is on file 4 only. "other" was on file 1, was added to 1 and 4
    // and taken from 4 again, which leaves one link for each tag.
    EXPECT_EQ (raw.text ("SELECT file,tag FROM tags_files ORDER BY file,tag"),
               "1|" + juce::String (other) + "\n4|" + juce::String (kick));
}

TEST_F (LibraryTest, RatingWritesTheRowsInOneCommit)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    // All rows start at 0.1, so a row that the rating missed would show up as a second DISTINCT
    // value.
    for (int id = 1; id <= 3; ++id)
        raw.run ("INSERT INTO data (id,name,path,type,quality) VALUES (?,?,?,'WAV file',0.1)", { id, "f", "/s/" + juce::String (id) });

    library.getResults().restartSearch();
    settle (library);
    auto items = juce::Array<TaggedItem*> { library.getResults().getItem (0), library.getResults().getItem (1),
                                            library.getResults().getItem (2) };

    // Created after the fixtures and the search, because each raw insert is a commit of its own
    // and would be counted too.
    CommitCounter counter;
    library.setQuality (items, 0.75);
    settle (library);
    EXPECT_EQ (counter.commits.load(), 1);
    EXPECT_EQ (raw.text ("SELECT DISTINCT quality FROM data"), "0.75");

    // These are the item objects fetched before the rating, so the value has to reach them as well
    // as the database.
    for (auto* item : items)
        EXPECT_DOUBLE_EQ (item->getQuality(), 0.75);
}

TEST_F (LibraryTest, AnItemDroppedOnATagIsStoredOrRevivedAndLinked)
{
    // One path, /presets/a.xml, is dropped three times: as unknown, as known and as deleted. The
    // row must keep the id it got the first time; a second path then covers a drop without a tag.
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    library.addTag ("pads", 0, 0);
    library.addTag ("old", 0, 1);
    const int pads = raw.queryInt ("SELECT id FROM tags WHERE name='pads'");
    const int old = raw.queryInt ("SELECT id FROM tags WHERE name='old'");

    // A new path: a row and one link.
    library.addItemToTag ("Pad A", "VromPad", "/presets/a.xml", { pads });
    settle (library);
    const int a = raw.queryInt ("SELECT id FROM data WHERE path='/presets/a.xml'");
    // text() joins the columns with "|", so one comparison covers name, type and the deleted flag.
    EXPECT_EQ (raw.text ("SELECT name,type,deleted FROM data WHERE id=?", { a }), "Pad A|VromPad|0");
    EXPECT_EQ (raw.text ("SELECT tag FROM tags_files WHERE file=?", { a }), juce::String (pads));

    // A known path: the same row, no second link.
    library.addItemToTag ("Pad A", "VromPad", "/presets/a.xml", { pads });
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data"), 1);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files"), 1);

    // A deleted row: the same id revived, its old links gone, one new link, name and type new.
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (?,?)", { a, old });
    // The row is now deleted but still linked to both tags. Reviving it has to clear the link to
    // "old", or the item would return with a tag nobody gave it in this drop.
    raw.run ("UPDATE data SET deleted=1 WHERE id=?", { a });
    library.addItemToTag ("Pad B", "SoundSetup", "/presets/a.xml", { pads });
    settle (library);
    // There is no WHERE clause, so this also shows that the table still has a single row.
    EXPECT_EQ (raw.text ("SELECT id,name,type,deleted FROM data"), juce::String (a) + "|Pad B|SoundSetup|0");
    EXPECT_EQ (raw.text ("SELECT tag FROM tags_files WHERE file=?", { a }), juce::String (pads));

    // No tag: the item is stored, and no link made.
    library.addItemToTag ("Pad C", "VromPad", "/presets/c.xml", {});
    settle (library);
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE path='/presets/c.xml'"), 1);
    // An empty tag list must not turn into a link to a tag with id 0.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files WHERE tag=0"), 0);
    // The one link is that of the first item to "pads".
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files"), 1);
    EXPECT_TRUE (getShownMessages().isEmpty());
}

//==============================================================================
TEST_F (LibraryTest, TagRenamesAndFlipsAreUndoneAndRedoneWithTheirRows)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    // Written with fixed ids and positions so that whole-table texts can be compared below. "pad"
    // sits in another column, with a gap in its sort value.
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (1,'kick',0,0)");
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (2,'snare',0,1)");
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (3,'pad',1,4)");
    library.loadTags();
    test::TestEditor editor;
    auto& history = editor.history;
    // A snapshot of the whole tags table, ordered by id and not by position, so a moved tag
    // changes its columns but not its line.
    auto rows = [&raw] { return raw.text ("SELECT id,name,col,sort FROM tags ORDER BY id"); };
    const auto original = rows();

    {
        SCOPED_TRACE ("rename");
        auto* kick = library.getTags().findById (1);
        // The change is described by an edited copy; the live tag keeps its old name until the
        // step is performed.
        Tag renamed (*kick);
        renamed.setName ("bass drum");
        history.beginNewTransaction ("rename tag");
        ASSERT_TRUE (history.perform (new Tag::UndoableChange (*kick, renamed)));
        EXPECT_EQ (raw.text ("SELECT name FROM tags WHERE id=1"), "bass drum");
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (rows(), original);
        // Undo has to restore the live tag object too, not just its row.
        EXPECT_EQ (kick->getName(), "kick");
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (raw.text ("SELECT name FROM tags WHERE id=1"), "bass drum");
        // Leaves the name at "kick", which the flips below expect in their rows.
        ASSERT_TRUE (history.undo());
    }

    struct Flip { const char* name; int first, second; const char* afterwards; };
    // In the first case the sort values 0 and 1 of kick and snare change places and pad is
    // untouched. In the second, snare's 1 and pad's 4 change places while each tag keeps its
    // column.
    const Flip flips[] = {
        { "one column", 1, 2, "1|kick|0|1\n2|snare|0|0\n3|pad|1|4" },
        { "two columns", 2, 3, "1|kick|0|0\n2|snare|0|4\n3|pad|1|1" },
    };

    for (auto& f : flips)
    {
        SCOPED_TRACE (f.name);
        // Fetches the live tags anew for each case, since the reload further down replaces them.
        library.loadTags();
        ASSERT_TRUE (Tag::flip (*library.getTags().findById (f.first), *library.getTags().findById (f.second), &history));
        EXPECT_EQ (rows(), f.afterwards);

        ASSERT_TRUE (history.undo());
        EXPECT_EQ (rows(), original);

        // Undone and redone after a reload replaced the live tags: the same rows.
        ASSERT_TRUE (history.redo());
        library.loadTags();
        ASSERT_TRUE (history.undo());
        EXPECT_EQ (rows(), original);
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (rows(), f.afterwards);
        // Ends on the original rows, from which the next case starts.
        ASSERT_TRUE (history.undo());
    }
}

TEST_F (LibraryTest, AnItemRenameIsUndoneAndARelocationOntoAKnownPathMerges)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    // File 1 has tag 7 and file 2 has tag 8, so after the merge it can be seen where each link
    // came from.
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (7,'kick',0,0)");
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (8,'loud',0,1)");
    raw.run ("INSERT INTO data (id,name,path,type) VALUES (1,'old name','/s/moved.wav','WAV file')");
    raw.run ("INSERT INTO data (id,name,path,type) VALUES (2,'found','/s/found.wav','WAV file')");
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (1,7)");
    raw.run ("INSERT INTO tags_files (file,tag) VALUES (2,8)");
    library.getResults().restartSearch();
    settle (library);

    auto* item = library.getResults().findById (1);
    ASSERT_NE (item, nullptr);
    TaggedItem renamed (*item);
    renamed.setName ("new name");

    test::TestEditor editor;
    editor.history.beginNewTransaction ("rename tagged item");
    ASSERT_TRUE (editor.history.perform (new TaggedItem::UndoableChangeAction (*item, renamed)));
    // The path is read along with the name to show that a rename leaves it alone.
    EXPECT_EQ (raw.text ("SELECT name,path FROM data WHERE id=1"), "new name|/s/moved.wav");
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (raw.text ("SELECT name,path FROM data WHERE id=1"), "old name|/s/moved.wav");
    settle (library);

    // The moved file turns out to be one the library holds already.
    item = library.getResults().findById (1);
    ASSERT_NE (item, nullptr);
    // Row 2 already holds this path, so row 1 cannot simply take it over.
    item->setFile (juce::File ("/s/found.wav"));
    settle (library);

    // Row 1 is marked deleted and not removed, and row 2 stays live.
    EXPECT_EQ (raw.text ("SELECT id,deleted FROM data ORDER BY id"), "1|1\n2|0");
    // The link 1|7 has moved to file 2, next to the 2|8 it had. No link to the deleted row is
    // left.
    EXPECT_EQ (raw.text ("SELECT file,tag FROM tags_files ORDER BY tag"), "2|7\n2|8");
    ASSERT_EQ (getShownMessages().size(), 1);
    EXPECT_TRUE (getShownMessages()[0].contains ("merged")) << getShownMessages()[0];

    // A relocation onto a path nobody holds keeps the row and its id.
    raw.run ("INSERT INTO data (id,name,path,type) VALUES (3,'lost','/s/lost.wav','WAV file')");
    // Row 3 was written raw, so findById can return it only after a new search.
    library.getResults().restartSearch();
    settle (library);
    library.getResults().findById (3)->setFile (juce::File ("/s/here.wav"));
    // Read with no settle() in between, so the new path must be stored by the time setFile
    // returns.
    EXPECT_EQ (raw.text ("SELECT id,path FROM data WHERE id=3"), "3|/s/here.wav");
}

TEST_F (LibraryTest, UndoStepsDoNothingOnceTheLibraryHasGone)
{
    // Held by pointer so that it can be destroyed in mid-test while the undo steps made from it
    // live on.
    auto library = std::make_unique<Tagomat>();
    // This connection is independent of the library, so the rows can still be read after the
    // library has gone.
    RawDatabase raw (library->getDatabase().getFile());
    raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (1,'kick',0,0)");
    raw.run ("INSERT INTO data (id,name,path,type) VALUES (1,'a','/s/a.wav','WAV file')");
    library->loadTags();
    library->getResults().restartSearch();
    settle (*library);

    Tag renamedTag (*library->getTags().findById (1));
    renamedTag.setName ("b");
    // The steps are built directly and not given to a history, so perform() can be called on each
    // by hand after the library is destroyed.
    Tag::UndoableChange tagChange (*library->getTags().findById (1), renamedTag);

    TaggedItem renamedItem (*library->getResults().findById (1));
    renamedItem.setName ("b");
    TaggedItem::UndoableChangeAction itemChange (*library->getResults().findById (1), renamedItem);
    TaggedItem::UndoableDeleteAction deletion ({ 1 }, *library);

    // From here the tag, the item and the library that the steps were made from no longer exist.
    // Each perform() has to notice this without touching them and return false.
    library.reset();
    EXPECT_FALSE (tagChange.perform());
    EXPECT_FALSE (itemChange.perform());
    EXPECT_FALSE (deletion.perform());
    EXPECT_EQ (raw.text ("SELECT name FROM tags"), "kick");
    // The unchanged name and deleted flag show that neither the rename nor the deletion reached
    // the database.
    EXPECT_EQ (raw.text ("SELECT name,deleted FROM data"), "a|0");
}
