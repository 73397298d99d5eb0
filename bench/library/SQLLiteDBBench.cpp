// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a library database of 100,000 files: the check at start-up (the file is read, its
// tables recognised and probed, and the schema found complete), the check of a file the user
// chooses (the same with SQLite's quick check), and as the peer a bare sqlite3_open_v2 with one
// read of sqlite_master. Every run reports "ms" per open and "vsBareOpen", its time divided by
// the peer's, measured in the same run.

#include "LibraryBenchData.h"

#include "Tarqlib/library/LibrarySchema.h"
#include "Tarqlib/library/SQLLiteDB.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
    constexpr int numFiles = 100000;

    /** The library's part of the check: its tables recognised, then found complete. */
    struct SchemaCheck : tarq::library::SQLLiteDBClient
    {
        juce::Result checkDatabase (tarq::library::SQLLiteDB&, tarq::library::SQLLiteConnection& connection) override
        {
            return tarq::library::LibrarySchema::recognise (connection);
        }
    };

    void bareOpen (const juce::File& file)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2 (file.getFullPathName().toRawUTF8(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2 (db, "SELECT * FROM sqlite_master", -1, &statement, nullptr);

        while (sqlite3_step (statement) == SQLITE_ROW)
            benchmark::DoNotOptimize (sqlite3_column_text (statement, 0));

        sqlite3_finalize (statement);
        sqlite3_close (db);
    }

    double peerSeconds (const juce::File& file)
    {
        return tarq::bench::secondsPerCall ([&] { bareOpen (file); });
    }

    void timeRuns (benchmark::State& state, const std::function<void()>& call, double peer)
    {
        double seconds = 0.0;

        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            call();
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        }

        const double perCall = seconds / (double) state.iterations();
        state.counters["ms"] = perCall * 1.0e3;
        state.counters["vsBareOpen"] = perCall / peer;
    }

    void checkAtStartUp (benchmark::State& state)
    {
        const auto file = tarq::bench::getGeneratedLibrary (numFiles);
        tarq::library::SQLLiteDB db;
        SchemaCheck client;
        db.addClient (&client);
        const double peer = peerSeconds (file);

        timeRuns (state, [&]
        {
            auto result = db.checkFile (file, tarq::library::SQLLiteDB::CheckLevel::startup);
            tarq::library::SQLLiteConnection connection;
            connection.open (file, tarq::library::SQLLiteConnection::OpenMode::existingFile, 2000);
            auto outcome = tarq::library::LibrarySchema::ensure (connection);
            benchmark::DoNotOptimize (result.wasOk() && outcome.wasOk());
        }, peer);
    }

    void checkOfAChosenFile (benchmark::State& state)
    {
        const auto file = tarq::bench::getGeneratedLibrary (numFiles);
        tarq::library::SQLLiteDB db;
        SchemaCheck client;
        db.addClient (&client);
        const double peer = peerSeconds (file);

        timeRuns (state, [&]
        {
            benchmark::DoNotOptimize (db.checkFile (file, tarq::library::SQLLiteDB::CheckLevel::chosen).wasOk());
        }, peer);
    }

    void bareOpenWithOneReadOfTheTableList (benchmark::State& state)
    {
        const auto file = tarq::bench::getGeneratedLibrary (numFiles);
        const double peer = peerSeconds (file);
        timeRuns (state, [&] { bareOpen (file); }, peer);
    }
}

BENCHMARK (checkAtStartUp)->Unit (benchmark::kMillisecond);
BENCHMARK (checkOfAChosenFile)->Unit (benchmark::kMillisecond);
BENCHMARK (bareOpenWithOneReadOfTheTableList)->Unit (benchmark::kMillisecond);
