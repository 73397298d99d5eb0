// SPDX-License-Identifier: GPL-3.0-or-later
// A search for two tags on generated libraries of 10,000 and 100,000 files (150 tags, about
// three links per file, a tenth deleted, mixed ratings, fixed seed): the library's query as its
// worker runs it (prepare, bind, every row read, the item's columns taken), beside the nested
// query text of the original design for the same two tags on the same data and connection,
// alternately in the same run. Reports the p50 and p99 times from prepare to the last row in ms
// and "p50VsNested", our p50 over the nested query's.

#include "LibraryBenchData.h"

#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/SQLLiteDB.h"
#include "Tarqlib/library/TagQuery.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
    using tarq::library::SQLLiteConnection;

    /** The nested form: each tag one level around the one before, the largest id innermost. */
    juce::String nestedQuery (juce::Array<int> tagIds)
    {
        tagIds.sort();
        juce::String q = "SELECT file,tag,quality,type FROM tags_files JOIN data ON data.id = tags_files.file "
                         " AND deleted = 0  ORDER BY id DESC";

        for (int i = tagIds.size(); --i >= 0;)
            q = "SELECT distinct(moreTags.file) AS file , moreTags.tag as tag, t.quality, t.type FROM (" + q
                + ") t JOIN tags_files AS moreTags ON t.file = moreTags.file WHERE t.tag = " + juce::String (tagIds[i]);

        return q;
    }

    double runToLastRow (SQLLiteConnection& connection, const tarq::library::SQLQuery& query, int& rows)
    {
        const auto start = std::chrono::steady_clock::now();
        int code = SQLITE_OK;
        auto statement = connection.prepare (query.text, code);
        statement.bindAll (query.values);
        rows = 0;

        while (statement.step() == SQLITE_ROW)
        {
            benchmark::DoNotOptimize (statement.getColumnInt (0));
            benchmark::DoNotOptimize (statement.getColumnDouble (1));
            benchmark::DoNotOptimize (statement.getColumnText (2));
            benchmark::DoNotOptimize (statement.getColumnText (3));
            ++rows;
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    double percentile (std::vector<double> times, double p)
    {
        std::sort (times.begin(), times.end());
        return times[(size_t) std::min ((double) times.size() - 1, p * (double) times.size())];
    }

    void twoTagQuery (benchmark::State& state)
    {
        // A connection with the settings the worker's has.
        const auto file = tarq::bench::getGeneratedLibrary ((int) state.range (0));
        tarq::library::SQLLiteDB db (file);
        juce::Result opened = juce::Result::ok();
        auto owned = db.openConnection (opened);
        auto& connection = *owned;

        const juce::Array<int> pairs[] = { { 1, 2 }, { 17, 88 }, { 40, 141 }, { 5, 99 }, { 120, 121 }, { 63, 7 } };
        std::vector<double> ours, nested;
        int rows = 0, nestedRows = 0;

        for (auto _ : state)
        {
            for (auto& pair : pairs)
            {
                ours.push_back (runToLastRow (connection, tarq::library::buildTagQuery (pair, {}), rows));
                nested.push_back (runToLastRow (connection, { nestedQuery (pair), {} }, nestedRows));
            }
        }

        state.counters["p50ms"] = percentile (ours, 0.5) * 1.0e3;
        state.counters["p99ms"] = percentile (ours, 0.99) * 1.0e3;
        state.counters["nestedP50ms"] = percentile (nested, 0.5) * 1.0e3;
        state.counters["nestedP99ms"] = percentile (nested, 0.99) * 1.0e3;
        state.counters["p50VsNested"] = percentile (ours, 0.5) / percentile (nested, 0.5);
        state.counters["rowsOfLastPair"] = rows;
    }
}

BENCHMARK (twoTagQuery)->Arg (10000)->Arg (100000)->Iterations (50)->Unit (benchmark::kMillisecond);
