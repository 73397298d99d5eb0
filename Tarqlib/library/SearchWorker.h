// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TagQuery.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tarq::library
{

class Results;
class SQLLiteDB;
class TagGrit;

/** The library's background worker, the thread "tagomatresaultsthread": it runs one search at a
    time over a connection of its own, then the tag counts that were asked for.

    Every request carries the generation that its owner gave it. A newer request supersedes the
    older one at once: the running statement is interrupted (a progress handler checks between
    SQLite's steps), its rows are dropped, and the worker goes on with the newest request. The
    message thread never waits for it: handing a request over only swaps it in and wakes the
    thread. Only the destructor waits, after it has asked the thread to stop; the thread is
    never killed.

    Threading: search(), count() and the destructor [message thread]; everything else runs on
    the worker.
*/
class SearchWorker : private juce::Thread
{
public:
    /** One search: its generation, the tags every listed file must carry and the filter. */
    struct SearchRequest
    {
        int generation = 0;
        juce::Array<int> tagIds;
        SearchFilter filter;
    };

    /** One count pass: over the type filter alone (when wanted) and over the full search. */
    struct CountRequest
    {
        int generation = 0;
        bool countAll = false;
        SearchFilter allFilter;
        juce::Array<int> selectedTags;
        SearchFilter selectedFilter;
    };

    /** The outcome of a count pass; a failed part keeps no numbers. */
    struct CountResult
    {
        int generation = 0;
        bool countedAll = false, allFailed = false, selectedFailed = false;
        std::map<int, int> allCounts, selectedCounts;
    };

    SearchWorker (Results& results, TagGrit& grid, SQLLiteDB& database);

    /** Asks the thread to stop, interrupts its statement and waits until it has ended. */
    ~SearchWorker() override;

    /** Hands a search over, superseding the running one. [message thread] */
    void search (SearchRequest request);

    /** Abandons the running search without starting another. [message thread] */
    void supersede (int generation)                     { latestSearch.store (generation); }

    /** Hands a count pass over, superseding one that has not run yet. [message thread] */
    void count (CountRequest request);

    /** Takes the result of the last count pass, if one is waiting. [message thread] */
    std::optional<CountResult> takeCountResult();

    /** A hook that the worker calls inside each search statement, after its first step has been
        prepared (tests hold the worker there). Null removes it. [any thread] */
    static void setSearchHook (std::function<void()> hook);

    /** Whether a search or count is waiting or running. [any thread] */
    bool isBusy() const noexcept;

private:
    void run() override;
    void runSearch (const SearchRequest& request);
    void runCount (const CountRequest& request);
    bool openConnection();
    bool shouldAbandon (int generation) const noexcept;
    bool countRows (const SQLQuery& query, std::map<int, int>& counts, int generation);
    static int progressCallback (void* context);

    Results& results;
    TagGrit& grid;
    SQLLiteDB& database;

    std::mutex pendingMutex;
    std::optional<SearchRequest> pendingSearch;
    std::optional<CountRequest> pendingCount;
    std::optional<CountResult> finishedCount;

    std::atomic<int> latestSearch { 0 }, latestCount { 0 };
    std::atomic<int> runningGeneration { 0 };
    std::atomic<bool> runningCount { false }, busy { false };

    std::unique_ptr<SQLLiteConnection> connection;      // the worker's own
    juce::File connectionFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchWorker)
};

} // namespace tarq::library
