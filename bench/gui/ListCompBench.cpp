// SPDX-License-Identifier: GPL-3.0-or-later
// Rebuilding a list view of 200 item rows and taking the navigator's snapshot of it (as after
// every change of the content), beside painting the same rows once into an image.

#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"

#include "Tarqlib/routing/TypedAudioItemList.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Both audio callbacks are empty because no benchmark here renders sound; an item only has to
    // exist, carry a name and sit in the list as one row.
    struct BenchItem : public routing::AudioItem
    {
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
    };

    struct BenchList : public routing::TypedAudioItemList<BenchItem>
    {
        std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement*) override  { return std::make_unique<BenchItem>(); }
    };

    struct Fixture
    {
        Fixture()
        {
            // Runs before any view exists, since both benchmarks build their Fixture before they
            // touch a ListCompViewPort or ListComp.
            gui::installEditorFactories();

            for (int i = 0; i < 200; ++i)
            {
                auto* item = new BenchItem();
                item->setName ("row " + juce::String (i));
                // The fixture keeps no pointer of its own, so from here on the item is reached
                // through list.
                item->moveToList (&list, -1, nullptr);
            }
        }

        BenchList list;
    };

    void BM_ListCompRebuildAndSnapshot (benchmark::State& state)
    {
        Fixture f;
        int rowCount = 0;

        for (auto _ : state)
        {
            // Built inside the loop, so each iteration pays for constructing the whole view and
            // also for destroying it.
            gui::ListCompViewPort viewport (f.list, 0);
            viewport.setBounds (0, 0, 240, 400);
            viewport.layout();
            viewport.getVerticalBar().getTrack().takeSnapshot();
            benchmark::DoNotOptimize (viewport.getVerticalBar().getTrack().getSnapshot().getWidth());
            // Overwritten rather than summed, so the "rows" counter shows the count of the last
            // rebuild and does not grow with the iterations.
            rowCount = viewport.getListComp()->getNumItems();
        }

        state.counters["rows"] = (double) rowCount;
    }

    void BM_PaintSameRowsOnce (benchmark::State& state)
    {
        Fixture f;
        gui::ListComp rows (f.list, 0);
        rows.setSize (216, 0);
        // Has to come before the image is made: the view starts with height 0, and the image takes
        // its width and height from the view at that moment.
        rows.updateSize();
        juce::Image image (juce::Image::ARGB, rows.getWidth(), rows.getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            rows.paintEntireComponent (g, true);
            benchmark::DoNotOptimize (image.getPixelAt (1, 1));
        }
    }
}

BENCHMARK (BM_ListCompRebuildAndSnapshot)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintSameRowsOnce)->Unit (benchmark::kMillisecond);
