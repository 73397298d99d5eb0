// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryWorker.h"

#include "SQLLiteDB.h"

#include <sqlite3.h>

namespace tarq::library
{

namespace
{
    // Runs queued jobs one after another on a single thread and hands their outcomes back to the
    // message thread. add() appends to the queue, run() pops a job, opens or reuses a connection,
    // executes the work and moves the job to the finished list, and handleAsyncUpdate() calls its
    // finish. One mutex guards the queue, the finished list and the running pointer. The pending
    // count covers the whole path, from add() until the finish has returned. Cancelling only sets
    // a flag, which is read before the work starts and by SQLite's progress callback during it.
    std::mutex hookMutex;
    std::function<void (LibraryWorker::Job&)> jobHook;

    /** SQLite steps between two looks at the cancel flag. */
    constexpr int progressSteps = 1000;
}

LibraryWorker::Job::Job (juce::String whatFor, Work workToDo, Finish finishToRun)
    : description (std::move (whatFor)), work (std::move (workToDo)), finish (std::move (finishToRun))
{
}

//==============================================================================
LibraryWorker::LibraryWorker (SQLLiteDB& db)
    : juce::Thread ("librarywriter"), database (db)
{
    startThread (juce::Thread::Priority::normal);
}

LibraryWorker::~LibraryWorker()
{
    // Flagged before the exit signal: run() leaves only once the queue is empty, so these jobs
    // pass through as cancelled without doing their work.
    for (auto id : cancelAtShutdownIds)
        cancel (id);

    // The queued edits are the user's work: they are written before the thread ends.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
    // Comes after the thread has ended, since run() could otherwise trigger another update.
    cancelPendingUpdate();
}

void LibraryWorker::setJobHook (std::function<void (Job&)> hook)
{
    const std::lock_guard<std::mutex> guard (hookMutex);
    jobHook = std::move (hook);
}

int LibraryWorker::add (std::unique_ptr<Job> job, bool cancelAtShutdown)
{
    jassert (job != nullptr);
    job->id = ++nextId;
    // Remembered now, so that connectionFor() can refuse the job if the library has moved to
    // another file by the time it runs.
    job->file = database.getFile();
    const int id = job->id;

    if (cancelAtShutdown)
        cancelAtShutdownIds.add (id);

    {
        const std::lock_guard<std::mutex> guard (queueMutex);
        queue.push_back (std::shared_ptr<Job> (job.release()));
        // Counted under the lock, so the worker cannot take a job that isBusy() does not yet know
        // of.
        pending.fetch_add (1);
    }

    notify();
    return id;
}

void LibraryWorker::cancel (int jobId)
{
    const std::lock_guard<std::mutex> guard (queueMutex);

    if (running != nullptr && running->id == jobId)
        running->cancelled.store (true);

    for (auto& job : queue)
        if (job->id == jobId)
            job->cancelled.store (true);
}

bool LibraryWorker::waitUntilIdle (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    while (isBusy())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        // Finishes lower the pending count on this very thread, so without this call the loop
        // could only time out.
        if (onMessageThread)
            handleUpdateNowIfNeeded();

        juce::Thread::sleep (1);
    }

    return true;
}

//==============================================================================
SQLLiteConnection* LibraryWorker::connectionFor (const juce::File& file, juce::Result& opened)
{
    if (connection != nullptr && file == connectionFile)
        return connection.get();

    // After a refusal connectionFile is set but connection is null, so the test above cannot match
    // and the next job tries again.
    connection.reset();
    connectionFile = file;

    if (file == juce::File())
    {
        opened = juce::Result::fail ("the library has no database");
        return nullptr;
    }

    // A job asked for on another file than the one in use now writes nothing.
    if (file != database.getFile())
    {
        opened = juce::Result::fail ("the library switched to another database");
        return nullptr;
    }

    auto fresh = database.openConnection (opened);

    if (fresh == nullptr)
        return nullptr;

    sqlite3_progress_handler (fresh->getHandle(), progressSteps, progressCallback, this);
    connection = std::move (fresh);
    return connection.get();
}

int LibraryWorker::progressCallback (void* context)
{
    // Null between jobs, which lets statements run on; a return of 1 makes SQLite interrupt the
    // current one.
    auto* job = static_cast<LibraryWorker*> (context)->runningJob.load();
    return job != nullptr && job->isCancelled() ? 1 : 0;
}

void LibraryWorker::run()
{
    for (;;)
    {
        std::shared_ptr<Job> job;

        {
            const std::lock_guard<std::mutex> guard (queueMutex);

            if (! queue.empty())
            {
                job = queue.front();
                queue.pop_front();
                // Set under the same lock as the pop, so cancel() finds the job either in the
                // queue or here.
                running = job;
            }
        }

        if (job == nullptr)
        {
            if (threadShouldExit())
                break;

            wait (-1);
            continue;
        }

        {
            std::function<void (Job&)> hook;

            {
                const std::lock_guard<std::mutex> guard (hookMutex);
                hook = jobHook;
            }

            if (hook)
                hook (*job);
        }

        runningJob.store (job.get());

        // Tested after the hook, so a cancel that arrives while the hook holds the worker still
        // prevents the work.
        if (job->isCancelled())
        {
            job->result = juce::Result::fail ("cancelled");
        }
        else
        {
            juce::Result opened = juce::Result::ok();

            if (auto* c = connectionFor (job->file, opened))
                job->result = job->work (*c, *job);
            else
                job->result = opened;
        }

        // Cleared before the job is handed over, because its finish may be the last use before it
        // is destroyed.
        runningJob.store (nullptr);

        // A connection that met a failure is opened afresh for the next job.
        if (job->result.failed())
            connection.reset();

        {
            const std::lock_guard<std::mutex> guard (queueMutex);
            running.reset();
            finished.push_back (std::move (job));
        }

        triggerAsyncUpdate();
    }

    connection.reset();
}

void LibraryWorker::handleAsyncUpdate()
{
    // JUCE merges several triggers into one call, so each call empties the whole list. The lock is
    // released before a finish runs, which lets the finish call add() or cancel().
    for (;;)
    {
        std::shared_ptr<Job> job;

        {
            const std::lock_guard<std::mutex> guard (queueMutex);

            if (finished.empty())
                return;

            job = finished.front();
            finished.pop_front();
        }

        cancelAtShutdownIds.removeFirstMatchingValue (job->id);

        if (job->finish)
            job->finish (job->result, job->isCancelled());

        pending.fetch_sub (1);
    }
}

} // namespace tarq::library
