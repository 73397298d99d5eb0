// SPDX-License-Identifier: GPL-3.0-or-later
// Typing a search in the library browser (336 x 500) over 100,000 generated files with 150 tags
// (a tenth named "kick ...", fixed seed). "kick" is typed key by key, 50 ms apart, while the
// search of the key before runs; reported: each key's handling on the message thread (p50, p99)
// and the time from the last key to the first result rows painted, which holds the 150-ms pause
// after typing. Beside it, in the same run, the same search text set at once (the worker's query
// alone, no typing, no pause) until its first rows are painted.

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/gui/TagomatGUI.h"

#include "LibraryBenchData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace juce
{
    // JUCE's own pump of the message queue (runDispatchLoopUntil needs modal loops, which are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace tarq;

namespace
{
    constexpr int numFiles = 100000;
    constexpr int numTags = 150;

    using Clock = std::chrono::steady_clock;

    double msSince (Clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
    }

    struct Fixture
    {
        Fixture()
        {
            const auto folder = bench::getBenchFolder().getChildFile ("browser");
            folder.deleteRecursively();
            bench::useDataFoldersIn (folder);
            juce::LookAndFeel::setDefaultLookAndFeel (gui::TobbelLook::getInstance());
            gui::installEditorFactories();

            library = std::make_unique<library::Tagomat>();
            library->registerAudioFileTypes();
            {
                library::SQLLiteConnection connection;
                connection.open (library->getDatabase().getFile(), library::SQLLiteConnection::OpenMode::existingFile, 2000);
                connection.run ("BEGIN");
                juce::Random random (42);

                for (int tag = 1; tag <= numTags; ++tag)
                    connection.run ("INSERT OR REPLACE INTO tags (id,name,col,sort) VALUES (?,?,?,?)",
                                    { tag, "tag " + juce::String (tag), (tag - 1) / 50, (tag - 1) % 50 });

                for (int id = 1; id <= numFiles; ++id)
                {
                    const auto name = (id % 10 == 0 ? "kick " : "snare ") + juce::String (id);
                    connection.run ("INSERT INTO data (id,name,path,type,quality) VALUES (?,?,?,'WAV file',?)",
                                    { id, name, "/bench/" + name + ".wav", random.nextDouble() });
                    connection.run ("INSERT INTO tags_files (tag,file) VALUES (?,?)", { 1 + random.nextInt (numTags), id });
                }

                connection.run ("COMMIT");
            }

            library->loadTags();
            library->getResults().restartSearch();
            library->waitForWorkers (600000);
            pump();
        }

        /** Delivers what is waiting on the message queue. */
        static void pump()
        {
            while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        }

        std::unique_ptr<library::Tagomat> library;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    /** Pumps until a search after the given count has started and brought rows, then paints
        the result list: what the user waits for. */
    void waitForFirstRowsPainted (library::TagomatGUI& browser, juce::Image& image, int searchesBefore)
    {
        auto& library = *fixture().library;
        auto& results = *browser.getResultArea()->getFileList();
        const auto deadline = Clock::now() + std::chrono::seconds (30);

        while ((library.getResults().getNumSearchesStarted() <= searchesBefore || results.getModel()->getNumRows() == 0)
               && Clock::now() < deadline)
        {
            Fixture::pump();
            juce::Thread::sleep (1);
        }

        results.updateContent();
        juce::Graphics g (image);
        results.paintEntireComponent (g, true);
    }

    double percentile (std::vector<double> times, double p)
    {
        std::sort (times.begin(), times.end());
        return times[(size_t) std::min ((double) times.size() - 1, p * (double) times.size())];
    }

    void BM_TypedSearchToFirstRows (benchmark::State& state)
    {
        auto& f = fixture();
        library::TagomatGUI browser (f.library.get());
        browser.setBounds (0, 0, 336, 500);
        juce::Image image (juce::Image::ARGB, 336, 500, true);
        auto& box = browser.getSearchArea()->getSearchBox();
        std::vector<double> keys, firstRows;

        for (auto _ : state)
        {
            box.setText ({}, juce::dontSendNotification);
            browser.getSearchArea()->applySearchText();
            f.library->waitForWorkers (60000);
            Fixture::pump();
            const auto searchesBefore = f.library->getResults().getNumSearchesStarted();
            Clock::time_point lastKey;

            for (auto c : juce::String ("kick"))
            {
                const auto start = Clock::now();
                box.keyPressed (juce::KeyPress ((int) c, {}, c));
                keys.push_back (msSince (start));
                lastKey = start;

                // The user's pace: the search of the key before may run meanwhile.
                const auto next = start + std::chrono::milliseconds (50);

                while (Clock::now() < next)
                {
                    Fixture::pump();
                    juce::Thread::sleep (1);
                }
            }

            waitForFirstRowsPainted (browser, image, searchesBefore);
            firstRows.push_back (msSince (lastKey));
            benchmark::DoNotOptimize (image.getPixelAt (10, 40));
        }

        state.counters["firstRowsMs"] = percentile (firstRows, 0.5);
        state.counters["keyP50Ms"] = percentile (keys, 0.5);
        state.counters["keyP99Ms"] = percentile (keys, 0.99);
        state.counters["rows"] = f.library->getResults().getNumRows();
    }

    void BM_WorkerQueryToFirstRows (benchmark::State& state)
    {
        auto& f = fixture();
        library::TagomatGUI browser (f.library.get());
        browser.setBounds (0, 0, 336, 500);
        juce::Image image (juce::Image::ARGB, 336, 500, true);
        std::vector<double> firstRows;

        for (auto _ : state)
        {
            f.library->getSearchText().setName ({});
            Fixture::pump();
            f.library->waitForWorkers (60000);
            Fixture::pump();
            const auto searchesBefore = f.library->getResults().getNumSearchesStarted();

            // The text set at once, as the pause after typing sets it: the search alone.
            const auto start = Clock::now();
            f.library->getSearchText().setName ("kick");
            waitForFirstRowsPainted (browser, image, searchesBefore);
            firstRows.push_back (msSince (start));
        }

        state.counters["firstRowsMs"] = percentile (firstRows, 0.5);
        state.counters["rows"] = f.library->getResults().getNumRows();
    }
}

BENCHMARK (BM_TypedSearchToFirstRows)->Iterations (10)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_WorkerQueryToFirstRows)->Iterations (10)->Unit (benchmark::kMillisecond);
