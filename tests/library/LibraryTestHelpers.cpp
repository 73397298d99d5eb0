// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/library/VansedFile.h"

#include "support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sqlite3.h>

namespace tarq::test
{

//==============================================================================
namespace
{
    // The process's default file system, wrapped so that its sleeps are counted.
    std::atomic<int> lockSleeps { 0 };
    // The wrapper is a copy of the default VFS and passes its sleeps on to it. Both have static
    // storage, so a connection opened during the count can still use them after the counter has
    // gone.
    sqlite3_vfs* plainVfs = nullptr;
    sqlite3_vfs countingVfs {};

    // Counts the call and then really sleeps through the plain VFS, so waiting for a lock takes as
    // long as it would without the counter.
    int countSleep (sqlite3_vfs*, int microseconds)
    {
        ++lockSleeps;
        return plainVfs->xSleep (plainVfs, microseconds);
    }
}

LockSleepCounter::LockSleepCounter()
{
    lockSleeps = 0;
    plainVfs = sqlite3_vfs_find (nullptr);
    // Copying the whole structure keeps the other methods and sizes as they are; only the name and
    // xSleep are replaced. The name must differ, as SQLite tells file systems apart by it.
    countingVfs = *plainVfs;
    countingVfs.zName = "counting-sleeps";
    countingVfs.xSleep = countSleep;
    // The 1 makes the wrapper the default. It applies to connections opened from now on, so the
    // counter has to be created before the connections it should observe.
    sqlite3_vfs_register (&countingVfs, 1);
}

LockSleepCounter::~LockSleepCounter()
{
    sqlite3_vfs_unregister (&countingVfs);
    // Registers the plain VFS again to make it the default explicitly, not leaving the choice to
    // SQLite.
    sqlite3_vfs_register (plainVfs, 1);
}

int LockSleepCounter::getCount() const noexcept
{
    return lockSleeps.load();
}

//==============================================================================
namespace
{
    std::atomic<int> steppedRows { 0 };

    int countRow (unsigned, void*, void*, void*)
    {
        ++steppedRows;
        return 0;
    }

    // Has the signature of an extension entry point, so SQLite can call it for each connection as
    // it opens and have the row trace installed there.
    int traceRows (sqlite3* db, const char**, const struct sqlite3_api_routines*)
    {
        sqlite3_trace_v2 (db, SQLITE_TRACE_ROW, countRow, nullptr);
        return SQLITE_OK;
    }

    using AutoExtension = void (*)();
}

StepRowCounter::StepRowCounter()
{
    steppedRows = 0;
    // Only connections opened after this are traced. SQLite takes the entry point as a plain void
    // function, hence the cast.
    sqlite3_auto_extension (reinterpret_cast<AutoExtension> (traceRows));
}

StepRowCounter::~StepRowCounter()
{
    // Stops the tracing of new connections; those already open keep their trace and go on adding
    // to the static count.
    sqlite3_cancel_auto_extension (reinterpret_cast<AutoExtension> (traceRows));
}

int StepRowCounter::getCount() const noexcept
{
    return steppedRows.load();
}

//==============================================================================
RawDatabase::RawDatabase (const juce::File& file)
{
    auto opened = connection.open (file, library::SQLLiteConnection::OpenMode::createFile, 2000);
    // EXPECT and not ASSERT, because the ASSERT macros return from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE (opened.wasOk()) << opened.getErrorMessage();

    // Fixtures are written without waiting for the disk; the library's own connections keep
    // their settings.
    connection.run ("PRAGMA synchronous=OFF");
}

void RawDatabase::run (const juce::String& sql, const library::SQLValues& values)
{
    const int code = connection.run (sql, values);
    // Only SQLITE_DONE counts as success, so this is for statements that give no rows.
    EXPECT_EQ (code, SQLITE_DONE) << sql << ": " << connection.getErrorMessage();
}

juce::Array<juce::StringArray> RawDatabase::rows (const juce::String& sql, const library::SQLValues& values)
{
    juce::Array<juce::StringArray> found;
    int code = SQLITE_OK;
    auto statement = connection.prepare (sql, code);
    EXPECT_EQ (code, SQLITE_OK) << sql << ": " << connection.getErrorMessage();
    statement.bindAll (values);

    // The last code is kept for the check after the loop, which tells a normal end from an error
    // met halfway through the rows.
    while ((code = statement.step()) == SQLITE_ROW)
    {
        juce::StringArray row;

        for (int c = 0; c < statement.getColumnCount(); ++c)
            row.add (statement.isColumnNull (c) ? juce::String ("NULL") : statement.getColumnText (c));

        found.add (row);
    }

    EXPECT_EQ (code, SQLITE_DONE) << sql << ": " << connection.getErrorMessage();
    return found;
}

// Joins columns with "|" and rows with line breaks, so two rows of two columns read "1|1\n2|0". No
// rows give an empty text.
juce::String RawDatabase::text (const juce::String& sql, const library::SQLValues& values)
{
    juce::StringArray lines;

    for (auto& row : rows (sql, values))
        lines.add (row.joinIntoString ("|"));

    return lines.joinIntoString ("\n");
}

int RawDatabase::queryInt (const juce::String& sql, const library::SQLValues& values)
{
    return connection.queryInt (sql, values, -1);
}

//==============================================================================
StatementLog::StatementLog()
{
    library::SQLLiteConnection::setStatementHook ([this] (const juce::String& sql)
    {
        // Statements may run on several threads at once, so each addition to the list is locked.
        // The tests read texts without the lock, after the work has settled.
        const std::lock_guard<std::mutex> guard (mutex);
        texts.add (sql);
    });
}

StatementLog::~StatementLog()
{
    library::SQLLiteConnection::setStatementHook (nullptr);
}

// Writes a silent mono file. The writer is destroyed on return, which completes the file, so a
// caller can read it back straight away.
void writeWav (const juce::File& file, int frames)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (1, frames);
    buffer.clear();
    juce::WavAudioFormat format;
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}

// Encodes one file and copies its bytes for the rest: a count of 3 gives "hit 0.wav" to "hit
// 2.wav". The first is written even for a count of 0.
void writeWavFolder (const juce::File& folder, int count)
{
    const auto first = folder.getChildFile ("hit 0.wav");
    writeWav (first);
    juce::MemoryBlock bytes;
    first.loadFileAsData (bytes);

    for (int i = 1; i < count; ++i)
        folder.getChildFile ("hit " + juce::String (i) + ".wav").replaceWithData (bytes.getData(), bytes.getSize());
}

void writeRows (RawDatabase& raw, int count, int firstId)
{
    // One transaction for all rows, as a commit for each insert would be slow with many rows. A
    // count of 3 from id 10 writes ids 10, 11 and 12.
    raw.run ("BEGIN");

    for (int id = firstId; id < firstId + count; ++id)
        raw.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')",
                 { id, "row " + juce::String (id), "/s/" + juce::String (id) + ".wav" });

    raw.run ("COMMIT");
}

void settle (library::Tagomat& library)
{
    // A finished write may start a search, and a search leaves a count pass behind.
    for (int pass = 0; pass < 3; ++pass)
    {
        // A timeout fails the test but returns from this function only; the caller goes on.
        ASSERT_TRUE (library.waitForWorkers (20000));
        pumpMessages (5);
    }
}

//==============================================================================
void LibraryTest::SetUp()
{
    // The folders are cleared before a test and not after it, so each one starts from nothing even
    // if the last was cut short.
    getTestUserFolder().getChildFile ("Tagomat").deleteRecursively();
    getTestFactoryFolder().getChildFile ("Tagomat").deleteRecursively();
    getScratchFolder().deleteRecursively();
    getScratchFolder().createDirectory();
    choicesScope = std::make_unique<gui::ScopedUserChoices> (choices);

    // Items of earlier tests whose files were missing are listed there.
    if (auto* missing = library::VansedFileList::getInstanceWithoutCreating())
        missing->clear();
}

void LibraryTest::TearDown()
{
    // Messages still waiting are delivered while the scripted choices are in place, and only then
    // is the scope ended.
    pumpMessages (5);
    choicesScope.reset();
}

// SetUp deletes the folder this goes into, so the file lasts for one test and has to be written
// within it.
void LibraryTest::writeSeedFile (const juce::String& content)
{
    auto file = getTestFactoryFolder().getChildFile ("Tagomat").getChildFile ("defaultTags.txt");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
}

juce::File LibraryTest::getScratchFolder()
{
    return getTestUserFolder().getChildFile ("scratch");
}

// The texts of the requests of kind message, in the order they were made; other kinds of request
// are left out.
juce::StringArray LibraryTest::getShownMessages() const
{
    juce::StringArray texts;

    for (auto& request : choices.getRequests())
        if (request.kind == gui::ScriptedUserChoices::RequestKind::message)
            texts.add (request.text);

    return texts;
}

} // namespace tarq::test
