// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/library/LibraryWorker.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/Tagomat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tarq::test
{

/** Runs statements on a database file through a connection of the test's own, outside the
    library (to build fixtures and to look at what the library wrote). */
class RawDatabase
{
public:
    explicit RawDatabase (const juce::File& file);

    /** Runs one statement; fails the test when it does not succeed. */
    void run (const juce::String& sql, const library::SQLValues& values = {});

    /** Every row of a query, each as its column texts ("NULL" for NULL). */
    juce::Array<juce::StringArray> rows (const juce::String& sql, const library::SQLValues& values = {});

    /** The rows of a query as one text: columns divided by "|", rows by newlines. */
    juce::String text (const juce::String& sql, const library::SQLValues& values = {});

    /** Column 0 of the first row, or -1. */
    int queryInt (const juce::String& sql, const library::SQLValues& values = {});

    library::SQLLiteConnection& getConnection()     { return connection; }

private:
    library::SQLLiteConnection connection;
};

/** Collects every statement text that any connection prepares while it lives. */
struct StatementLog
{
    StatementLog();
    ~StatementLog();

    std::mutex mutex;
    juce::StringArray texts;
};

/** Writes a short mono WAV file of silence. */
void writeWav (const juce::File& file, int frames = 64);

/** A folder of that many small WAV files ("hit N.wav"), written as copies of one. */
void writeWavFolder (const juce::File& folder, int count);

/** Rows (id, name, path "/s/<id>.wav", type "WAV file") 1 ... count, in one transaction. */
void writeRows (RawDatabase& raw, int count, int firstId = 1);

/** Counts the times that any connection of the process sleeps while it lives: SQLite's busy
    timeout sleeps between its tries for another connection's lock, so a count of none shows that
    nothing waited for a lock, however busy the machine. */
class LockSleepCounter
{
public:
    LockSleepCounter();
    ~LockSleepCounter();

    int getCount() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (LockSleepCounter)
};

/** Counts the result rows that statements step through on every connection opened while it
    lives (rows read by a search, whichever thread reads them). */
class StepRowCounter
{
public:
    StepRowCounter();
    ~StepRowCounter();

    int getCount() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (StepRowCounter)
};

/** Holds the library's writer before each job until released. */
struct WorkerGate
{
    WorkerGate()
    {
        library::LibraryWorker::setJobHook ([this] (library::LibraryWorker::Job&)
        {
            std::unique_lock<std::mutex> lock (mutex);
            ++arrived;
            arrivedChanged.notify_all();
            released.wait (lock, [this] { return open; });
        });
    }

    ~WorkerGate()
    {
        release();
        library::LibraryWorker::setJobHook (nullptr);
    }

    void waitForArrival (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        arrivedChanged.wait_for (lock, std::chrono::seconds (20), [&] { return arrived >= count; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        open = true;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable released, arrivedChanged;
    bool open = false;
    int arrived = 0;
};

/** Waits for the library's workers, then delivers what they posted to the message thread
    (several times: a finished write starts a search, a search leaves a count pass behind). */
void settle (library::Tagomat& library);

/** A library test with scripted user choices and fresh data folders: the library's folder and
    the seed list are deleted before every test. */
class LibraryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Writes the factory seed list. */
    static void writeSeedFile (const juce::String& content);

    /** A folder of the test's own for extra database files, emptied for every test. */
    static juce::File getScratchFolder();

    /** The texts of the messages the user was shown so far. */
    juce::StringArray getShownMessages() const;

    gui::ScriptedUserChoices choices;
    std::unique_ptr<gui::ScopedUserChoices> choicesScope;
};

} // namespace tarq::test
