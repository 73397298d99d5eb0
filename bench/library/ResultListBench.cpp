// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling the result list (336 x 600) over 100,000 results from the top to the bottom in
// steps of 100 rows: each frame rebinds the visible rows and paints the list into an image. Per
// run: the median and the worst frame, the cost of one row's paint and the statements prepared
// during the scroll (there should be none). Beside it, in the same run, a juce::ListBox of the
// same size whose model paints plain text rows. A second pair times the assignment states of
// 150 tags over 100,000 selected results: the one shared pass beside every tag walking the
// selection itself.

#include "LibraryBenchData.h"

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/gui/FileList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace tarq;

namespace
{
    constexpr int numResults = 100000;
    constexpr int rowsPerStep = 100;

    struct Fixture
    {
        Fixture()
        {
            const auto folder = bench::getBenchFolder().getChildFile ("results");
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

                for (int id = 1; id <= numResults; ++id)
                    connection.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')",
                                    { id, "generated hit " + juce::String (id), "/s/hit " + juce::String (id) + ".wav" });

                connection.run ("COMMIT");
            }

            library->getResults().restartSearch();
            library->waitForWorkers (600000);
        }

        std::unique_ptr<library::Tagomat> library;
    };

    Fixture& fixture()
    {
        static Fixture f;
        return f;
    }

    struct PlainRows : public juce::ListBoxModel
    {
        int getNumRows() override                                   { return numResults; }

        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
        {
            g.setColour (juce::Colours::white);
            g.drawText ("generated hit " + juce::String (row), 0, 0, width, height, juce::Justification::centredLeft);
        }
    };

    /** Scrolls the list from the top to the bottom, frame by frame; answers each frame's time. */
    std::vector<double> scroll (juce::ListBox& list, juce::Image& image)
    {
        std::vector<double> frames;
        const int end = list.getModel()->getNumRows() * list.getRowHeight();

        for (int y = 0; y <= end; y += rowsPerStep * list.getRowHeight())
        {
            const auto start = std::chrono::steady_clock::now();
            list.getViewport()->setViewPosition (0, y);
            juce::Graphics g (image);
            list.paintEntireComponent (g, true);
            frames.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        }

        return frames;
    }

    void report (benchmark::State& state, std::vector<double> frames, int rowsOnScreen)
    {
        std::sort (frames.begin(), frames.end());
        const double median = frames[frames.size() / 2];
        state.counters["medianFrameMs"] = median;
        state.counters["worstFrameMs"] = frames.back();
        state.counters["rowPaintMs"] = median / juce::jmax (1, rowsOnScreen);
        state.counters["frames"] = (double) frames.size();
    }

    void BM_ResultListScroll (benchmark::State& state)
    {
        auto& f = fixture();
        library::FileList list (f.library->getResults());
        list.setBounds (0, 0, 336, 600);
        juce::Image image (juce::Image::ARGB, 336, 600, true);

        std::atomic<int> statements { 0 };
        library::SQLLiteConnection::setStatementHook ([&statements] (const juce::String&) { ++statements; });
        std::vector<double> frames;

        for (auto _ : state)
            frames = scroll (list, image);

        library::SQLLiteConnection::setStatementHook (nullptr);
        report (state, frames, list.getNumRowsOnScreen());
        state.counters["statements"] = statements.load();
        state.counters["rows"] = list.getModel()->getNumRows();
    }

    void BM_PlainListBoxScroll (benchmark::State& state)
    {
        PlainRows model;
        juce::ListBox list ("plain", &model);
        list.setRowHeight (gui::TobbelLook::getInstance()->rowHeight);
        list.setBounds (0, 0, 336, 600);
        juce::Image image (juce::Image::ARGB, 336, 600, true);
        std::vector<double> frames;

        for (auto _ : state)
            frames = scroll (list, image);

        report (state, frames, list.getNumRowsOnScreen());
    }

    //==============================================================================
    struct Selection
    {
        Selection()
        {
            juce::Random random (54);
            juce::Array<library::TaggedItem*> all;

            for (int i = 0; i < numResults; ++i)
            {
                auto* item = items.add (new library::TaggedItem (nullptr, i + 1, 0.0, "WAV file"));

                for (int t = 0; t < 3; ++t)
                    item->addTagId (1 + random.nextInt (150));

                all.add (item);
            }

            selected.set (all);
        }

        juce::OwnedArray<library::TaggedItem> items;
        library::Results::SelectedItems selected;
    };

    void BM_AssignmentStatesOnePass (benchmark::State& state)
    {
        Selection s;
        int checked = 0;

        for (auto _ : state)
        {
            s.selected.tagsChanged();

            for (int tag = 1; tag <= 150; ++tag)
                checked += s.selected.countCarrying (tag) == s.selected.getNumSelected() ? 1 : 0;
        }

        benchmark::DoNotOptimize (checked);
        state.counters["tags"] = 150;
    }

    void BM_AssignmentStatesEveryTagWalks (benchmark::State& state)
    {
        Selection s;
        int checked = 0;

        for (auto _ : state)
        {
            for (int tag = 1; tag <= 150; ++tag)
            {
                int carrying = 0;

                for (auto* item : s.selected.getItemArray())
                    carrying += item->hasTag (tag) ? 1 : 0;

                checked += carrying == s.selected.getNumSelected() ? 1 : 0;
            }
        }

        benchmark::DoNotOptimize (checked);
        state.counters["tags"] = 150;
    }
}

BENCHMARK (BM_ResultListScroll)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_PlainListBoxScroll)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (BM_AssignmentStatesOnePass)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AssignmentStatesEveryTagWalks)->Unit (benchmark::kMillisecond);
