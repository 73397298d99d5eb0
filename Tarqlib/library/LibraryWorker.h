// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SQLLiteConnection.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace tarq::library
{

class SQLLiteDB;

/** The thread that runs the library's long writes (imports, ratings and tag links of a
    selection, deletes, items stored on a tag) one at a time, in the order they were asked for,
    over a connection of its own. The message thread hands a job over and goes on: it never
    waits for the worker. A job's outcome is applied on the message thread afterwards.

    A job can be cancelled: a cancelled job's statement is interrupted and its transaction rolled
    back, so it commits nothing, and its outcome is reported as cancelled.

    Threading: add(), cancel() and the destructor [message thread]; a job's work [worker]; its
    finish [message thread].
*/
class LibraryWorker : private juce::Thread,
                      private juce::AsyncUpdater
{
public:
    /** One job: its work on the worker and its finish on the message thread. */
    class Job
    {
    public:
        using Work = std::function<juce::Result (SQLLiteConnection&, Job&)>;
        using Finish = std::function<void (const juce::Result&, bool wasCancelled)>;

        Job (juce::String whatFor, Work work, Finish finish);

        /** What the job does, for the user ("import the files"). */
        const juce::String& getDescription() const noexcept     { return description; }

        /** Whether the job was asked to stop; the work checks it between its steps. [any thread] */
        bool isCancelled() const noexcept                       { return cancelled.load(); }

        /** A count the work raises as it goes (files found, rows written). [any thread] */
        int getProgress() const noexcept                        { return progress.load(); }
        void setProgress (int newProgress) noexcept             { progress.store (newProgress); }

        int getId() const noexcept                              { return id; }

    private:
        friend class LibraryWorker;

        juce::String description;
        Work work;
        Finish finish;
        juce::File file;                        // the database file in use when it was asked for
        juce::Result result = juce::Result::ok();
        std::atomic<bool> cancelled { false };
        std::atomic<int> progress { 0 };
        int id = 0;
    };

    explicit LibraryWorker (SQLLiteDB& database);

    /** Cancels the jobs that may be cancelled at shutdown (imports), lets the others (the user's
        edits) finish, then stops the thread. Finishes that have not run are dropped. */
    ~LibraryWorker() override;

    /** Queues a job on the database file in use; answers its id. cancelAtShutdown: the job is
        dropped when the library goes before it ran. [message thread] */
    int add (std::unique_ptr<Job> job, bool cancelAtShutdown = false);

    /** Asks a queued or running job to stop; nothing for a job that has ended. [message thread] */
    void cancel (int jobId);

    /** Whether a job is queued, running or waiting for its finish. [any thread] */
    bool isBusy() const noexcept                                { return pending.load() > 0; }

    /** Waits until every job has run and been finished, delivering the finishes itself when
        called on the message thread. [tests] */
    bool waitUntilIdle (int timeoutMs);

    /** A hook that the worker calls before each job's work (tests hold the worker there). Null
        removes it. [any thread] */
    static void setJobHook (std::function<void (Job&)> hook);

private:
    void run() override;
    void handleAsyncUpdate() override;
    SQLLiteConnection* connectionFor (const juce::File& file, juce::Result& opened);
    static int progressCallback (void* context);

    SQLLiteDB& database;

    std::mutex queueMutex;
    std::deque<std::shared_ptr<Job>> queue;             // guarded by queueMutex
    std::deque<std::shared_ptr<Job>> finished;          // guarded by queueMutex
    std::shared_ptr<Job> running;                       // guarded by queueMutex
    juce::Array<int> cancelAtShutdownIds;               // [message thread]
    std::atomic<int> pending { 0 };
    std::atomic<Job*> runningJob { nullptr };
    int nextId = 0;

    std::unique_ptr<SQLLiteConnection> connection;      // the worker's own
    juce::File connectionFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryWorker)
};

} // namespace tarq::library
