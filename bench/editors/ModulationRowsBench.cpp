// SPDX-License-Identifier: GPL-3.0-or-later
// Building the connection column of 100 connections beside the shell's generic item rows for the
// same connections, and what a change message costs the column and a source list of 100 sources
// when nothing changed, beside copying the pointer arrays alone.

#include "Tarqlib/editors/ContextModulationConnectionsListGUI.h"
#include "Tarqlib/editors/ModulationSourceListGUI.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/OwnedModulationSourceList.h"

#include "editors/BenchSources.h"

#include <benchmark/benchmark.h>

using namespace tarq;

namespace
{
    // Sets both the number of connections in the scene and the factor in SetItemsProcessed, so the
    // two build benchmarks report a rate in rows.
    constexpr int numRows = 100;

    using bench::BenchSource;
    using bench::BenchSourceList;

    /** Owns the connections of its one parameter, as an effect does. */
    struct BenchOwner : public modulation::ModulationConnectionSource
    {
        explicit BenchOwner (modulation::ModulationTarget& t) : target (t) {}
        // Returns the array of pointers by value; the connections themselves are not copied.
        // BM_CopyConnectionPointers times this call.
        juce::Array<modulation::ModulationConnection*> getModulationConnections() override   { return target.getConnections(); }
        modulation::ModulationTarget& target;
    };

    // One scene is shared by the benchmarks here. Members are destroyed in reverse order, so owner
    // goes before the target it refers to, and info before the two lists whose addresses it was
    // given.
    struct Scene
    {
        Scene()
        {
            gui::installEditorFactories();
            info.setConnectionList (&connections);
            info.addSourceList (&sources);
            // The target gets info once both lists are set in it, and before the first connectTo.
            target.assign (info);

            for (int i = 0; i < numRows; ++i)
            {
                auto* source = sources.createSource (0, nullptr, nullptr);
                source->setName ("lfo " + juce::String (i));
                // One connection per source, all onto the same target, so the owner's array holds
                // numRows pointers.
                target.connectTo (source, 0, nullptr);
            }
        }

        modulation::ModulationList connections;
        BenchSourceList sources;
        modulation::ModulationInfo info;
        core::SimpleParameter target { "cutoff", 0.0, 1.0, 0.5 };
        BenchOwner owner { target };
    };

    Scene& scene()
    {
        // Built on the first call. The benchmarks call scene() ahead of their loops, so this setup
        // stays out of the measured time.
        static Scene s;
        return s;
    }

    void BM_ConnectionColumnBuild (benchmark::State& state)
    {
        auto& s = scene();

        for (auto _ : state)
        {
            // Constructed and destroyed within the loop, so the time covers taking the column down
            // as well as building it.
            editors::ContextModulationConnectionsListGUI column (s.owner);
            column.setSize (300, column.getHeight());
            benchmark::DoNotOptimize (column.getNumRows());
        }

        state.SetItemsProcessed (state.iterations() * numRows);
    }

    void BM_GenericItemRowsBuild (benchmark::State& state)
    {
        auto& s = scene();

        for (auto _ : state)
        {
            juce::Component column;
            // Declared after column so that the rows are deleted first, while their parent still
            // exists; addAndMakeVisible takes no ownership.
            juce::OwnedArray<gui::AudioItemComp> rows;
            int y = 0;

            for (auto* c : s.connections.getTypedItems())
            {
                auto* row = rows.add (new gui::AudioItemComp (*c));
                column.addAndMakeVisible (row);
                row->setBounds (0, y, 300, 24);
                y += 24;
            }

            // Each row adds 24 to y, so 100 rows give a column 2400 high.
            column.setSize (300, y);
            benchmark::DoNotOptimize (rows.size());
        }

        state.SetItemsProcessed (state.iterations() * numRows);
    }

    void BM_ConnectionColumnUnchanged (benchmark::State& state)
    {
        auto& s = scene();
        // Built once outside the loop, so rebuild() meets the same connections on each run and
        // only that call is timed.
        editors::ContextModulationConnectionsListGUI column (s.owner);

        for (auto _ : state)
            benchmark::DoNotOptimize (column.rebuild());
    }

    void BM_SourceListUnchanged (benchmark::State& state)
    {
        auto& s = scene();
        editors::ModulationSourceListGUI list (s.sources);
        list.setSize (300, list.getHeight());

        for (auto _ : state)
            benchmark::DoNotOptimize (list.refresh());
    }

    void BM_CopyConnectionPointers (benchmark::State& state)
    {
        auto& s = scene();

        for (auto _ : state)
        {
            // The copy is freed at the end of the iteration, inside the time. Handing its data
            // pointer to DoNotOptimize keeps the compiler from dropping an otherwise unused array.
            auto copy = s.owner.getModulationConnections();
            benchmark::DoNotOptimize (copy.getRawDataPointer());
        }
    }
}

BENCHMARK (BM_ConnectionColumnBuild)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_GenericItemRowsBuild)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ConnectionColumnUnchanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SourceListUnchanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_CopyConnectionPointers)->Unit (benchmark::kMicrosecond);
