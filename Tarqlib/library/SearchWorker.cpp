// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchWorker.h"

#include "LibraryConfig.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "TagGrit.h"
#include "TaggedItem.h"

#include <sqlite3.h>

namespace tarq::library
{

namespace
{
    // Runs tag searches and tag counts on one background thread and hands their outcome to the
    // results and the grid. The message thread leaves a request in a pending slot under
    // pendingMutex, stores its generation and wakes the loop, which takes a search before a count.
    // While a statement runs, SQLite's progress handler compares the running generation with the
    // latest one, so superseded work stops early and its outcome is dropped. Search rows go over
    // in batches; a count's result waits in a slot until it is taken.
    std::mutex hookMutex;
    std::function<void()> searchHook;

    void callSearchHook()
    {
        // The hook is copied and called outside the lock, so one that blocks the worker does not
        // also block setSearchHook().
        std::function<void()> hook;

        {
            const std::lock_guard<std::mutex> guard (hookMutex);
            hook = searchHook;
        }

        if (hook)
            hook();
    }

    /** SQLite steps between two looks at the stop flags. */
    constexpr int progressSteps = 1000;

    /** Rows handed to the results at once: the first few early, so the list fills at once. */
    constexpr int firstBatchRows = 32;
    // The search loop doesn't clear its batch itself and counts on deliver() emptying it: 600 rows
    // then go over as 32, 512 and a last 56.
    constexpr int batchRows = 512;

    juce::Array<int> parseTagIds (const juce::String& joined)
    {
        juce::Array<int> ids;

        // Empty tokens are skipped: "3,,7" gives 3 and 7, and an empty text gives no ids.
        for (auto& token : juce::StringArray::fromTokens (joined, ",", {}))
            if (token.isNotEmpty())
                ids.add (token.getIntValue());

        return ids;
    }
}

SearchWorker::SearchWorker (Results& resultsToFill, TagGrit& tagGrid, SQLLiteDB& db)
    : juce::Thread ("tagomatresaultsthread"),
      results (resultsToFill), grid (tagGrid), database (db)
{
    startThread (juce::Thread::Priority::normal);
}

SearchWorker::~SearchWorker()
{
    // The exit flag must be set before the wake-up, or the loop could look at it too early and
    // sleep again. A running statement sees the flag through the progress handler. The wait has no
    // time limit, because the thread uses this object's members until it ends.
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

void SearchWorker::setSearchHook (std::function<void()> hook)
{
    const std::lock_guard<std::mutex> guard (hookMutex);
    searchHook = std::move (hook);
}

bool SearchWorker::isBusy() const noexcept
{
    return busy.load();
}

void SearchWorker::search (SearchRequest request)
{
    {
        const std::lock_guard<std::mutex> guard (pendingMutex);
        // From this store on, a running search of another generation counts as superseded, even
        // before the worker takes the new request. A request still pending is simply overwritten.
        latestSearch.store (request.generation);
        pendingSearch = std::move (request);
        busy.store (true);
    }

    notify();
}

void SearchWorker::count (CountRequest request)
{
    {
        const std::lock_guard<std::mutex> guard (pendingMutex);
        latestCount.store (request.generation);
        pendingCount = std::move (request);
        busy.store (true);
    }

    notify();
}

std::optional<SearchWorker::CountResult> SearchWorker::takeCountResult()
{
    const std::lock_guard<std::mutex> guard (pendingMutex);
    // Taking empties the slot, so a second call without a new count pass gets nullopt.
    return std::exchange (finishedCount, std::nullopt);
}

//==============================================================================
void SearchWorker::run()
{
    while (! threadShouldExit())
    {
        std::optional<SearchRequest> searchRequest;
        std::optional<CountRequest> countRequest;

        {
            const std::lock_guard<std::mutex> guard (pendingMutex);
            searchRequest = std::exchange (pendingSearch, std::nullopt);

            // Counts run after the search that was asked for with them.
            if (! searchRequest.has_value())
                countRequest = std::exchange (pendingCount, std::nullopt);

            // Cleared under the mutex that search() and count() hold while setting it, so a
            // request arriving now cannot have its busy flag wiped out.
            if (! searchRequest.has_value() && ! countRequest.has_value())
                busy.store (false);
        }

        if (searchRequest.has_value())
            runSearch (*searchRequest);
        else if (countRequest.has_value())
            runCount (*countRequest);
        else
            wait (-1);
    }

    connection.reset();
}

bool SearchWorker::openConnection()
{
    const auto file = database.getFile();

    // The connection is kept from request to request and replaced once the database has moved to
    // another file. After a failed open it is null, so the next request tries again.
    if (connection != nullptr && file == connectionFile)
        return true;

    connection.reset();
    connectionFile = file;
    juce::Result opened = juce::Result::ok();
    connection = database.openConnection (opened);

    if (connection == nullptr)
        return false;

    // The handler belongs to the connection, so each newly opened one needs it installed again.
    sqlite3_progress_handler (connection->getHandle(), progressSteps, progressCallback, this);
    return true;
}

int SearchWorker::progressCallback (void* context)
{
    auto* self = static_cast<SearchWorker*> (context);
    const int generation = self->runningGeneration.load();
    // A non-zero answer makes SQLite end the running statement with SQLITE_INTERRUPT.
    return self->shouldAbandon (generation) ? 1 : 0;
}

bool SearchWorker::shouldAbandon (int generation) const noexcept
{
    if (threadShouldExit())
        return true;

    // Searches and counts are numbered apart: a running count of generation 4 carries on when
    // search 5 arrives and stops once count 5 does.
    return runningCount.load() ? latestCount.load() != generation : latestSearch.load() != generation;
}

void SearchWorker::runSearch (const SearchRequest& request)
{
    // The progress handler reads these two values during every statement, so they must be set
    // before the first one is prepared.
    runningCount.store (false);
    runningGeneration.store (request.generation);

    if (! openConnection())
    {
        results.searchEnded (request.generation, SQLITE_CANTOPEN, "the library database cannot be opened");
        return;
    }

    const auto query = buildTagQuery (request.tagIds, request.filter);
    int code = SQLITE_OK;
    SQLLiteStatement statement;

    // Another connection's lock is waited out (in steps, so that a stop is seen), never taken
    // for a broken database.
    for (;;)
    {
        statement = connection->prepare (query.text, code);

        if (! SQLLiteConnection::isBusy (code) || shouldAbandon (request.generation))
            break;

        juce::Thread::sleep (5);
    }

    if (code == SQLITE_OK)
        code = statement.bindAll (query.values);

    if (code != SQLITE_OK)
    {
        // A superseded search ends silently; an error caused by its own interruption must not
        // reach the results.
        if (! shouldAbandon (request.generation))
            results.searchEnded (request.generation, code, connection->getErrorMessage());

        return;
    }

    callSearchHook();

    auto* library = &results.getLibrary();
    juce::OwnedArray<TaggedItem> batch;
    bool first = true;
    int rowsRead = 0;

    while (! shouldAbandon (request.generation))
    {
        code = statement.step();

        // A lock met before the first row is waited out; rows already handed over cannot be
        // read again, so one met later ends the search as failed.
        if (SQLLiteConnection::isBusy (code) && rowsRead == 0)
        {
            statement.reset();
            juce::Thread::sleep (5);
            continue;
        }

        if (code != SQLITE_ROW)
            break;

        ++rowsRead;

        // The column numbers here must match the order in which buildTagQuery() selects them. The
        // batch owns the new item.
        auto* item = batch.add (new TaggedItem (library, statement.getColumnInt (0), readQuality (statement, 1),
                                                statement.getColumnText (2), parseTagIds (statement.getColumnText (3))));
        item->setRow (statement.getColumnText (4), statement.getColumnText (5));

        if (batch.size() >= (first ? firstBatchRows : batchRows))
        {
            results.deliver (request.generation, batch);
            first = false;
        }
    }

    // The statement has to be finalized before its connection may be reset below.
    statement.finalize();

    if (shouldAbandon (request.generation))
        return;

    // Hands over the rows short of a full batch, including those read before a failure.
    results.deliver (request.generation, batch);

    const bool ok = code == SQLITE_DONE;
    results.searchEnded (request.generation, code, ok ? juce::String() : connection->getErrorMessage());

    // A connection that met damage or a lost file is opened afresh for the next search.
    if (! ok)
        connection.reset();
}

bool SearchWorker::countRows (const SQLQuery& query, std::map<int, int>& counts, int generation)
{
    int code = SQLITE_OK;
    auto statement = connection->prepare (query.text, code);

    if (code == SQLITE_OK)
        code = statement.bindAll (query.values);

    if (code != SQLITE_OK)
        return false;

    // Stepping comes before the stop check, so an abandoned pass leaves the loop with SQLITE_ROW
    // and is answered as false. A query with a single column gives each id the count 0.
    while ((code = statement.step()) == SQLITE_ROW && ! shouldAbandon (generation))
        counts[statement.getColumnInt (0)] = statement.getColumnCount() > 1 ? statement.getColumnInt (1) : 0;

    return code == SQLITE_DONE;
}

void SearchWorker::runCount (const CountRequest& request)
{
    runningCount.store (true);
    runningGeneration.store (request.generation);

    CountResult result;
    result.generation = request.generation;
    result.countedAll = request.countAll;

    if (! openConnection())
    {
        result.allFailed = result.selectedFailed = true;
    }
    else
    {
        if (request.countAll)
            result.allFailed = ! countRows (buildTagCountQuery ({}, request.allFilter), result.allCounts, request.generation);

        result.selectedFailed = ! countRows (buildTagCountQuery (request.selectedTags, request.selectedFilter),
                                             result.selectedCounts, request.generation);
    }

    // A superseded pass publishes nothing, since its failure flags may stem from the interruption
    // alone.
    if (shouldAbandon (request.generation))
        return;

    {
        const std::lock_guard<std::mutex> guard (pendingMutex);
        finishedCount = std::move (result);
    }

    // Called after the mutex is released: it is not re-entrant, and takeCountResult() locks it
    // too.
    grid.countsArrived();
}

} // namespace tarq::library
