// SPDX-License-Identifier: GPL-3.0-or-later
// Adding, moving and undoing 10,000 list items, through the history and without it, beside the
// same operations on a plain juce::OwnedArray of the same items.

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/TarqHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tarq::core;

namespace
{
    // Times adding, moving and undoing on a SimpleOwnedList and runs the matching steps on a
    // juce::OwnedArray. The item count comes from the benchmark argument, and one iteration
    // performs that many operations. In the list cases moveToList does both the adding and the
    // moving, and its last argument decides whether a TarqHistory takes part or nullptr leaves it
    // out. The add cases build new containers in the loop, while the move cases keep one, since a
    // full round of moves restores its order. Reporting iterations times count gives a rate per
    // operation.
    class BenchItem : public ListItem,
                      public SimpleNamableObject
    {
    };

    // Index -1 puts an item at the end, and nullptr leaves the history out. The list owns the
    // items afterwards; a count of zero leaves it unchanged.
    void fill (SimpleOwnedList& list, int count)
    {
        for (int i = 0; i < count; ++i)
            (new BenchItem())->moveToList (&list, -1, nullptr);
    }

    //==============================================================================
    void listAddUndoable (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        for (auto _ : state)
        {
            // A new history and list per iteration keep the starting state equal: with a shared
            // list the second iteration would add items 10,001 to 20,000.
            auto history = std::make_unique<TarqHistory>();
            auto list = std::make_unique<SimpleOwnedList>();
            // Opened once, ahead of the loop, so that all the adds belong to one transaction.
            history->beginNewTransaction ("add item");

            for (int i = 0; i < count; ++i)
                (new BenchItem())->moveToList (list.get(), -1, history.get());

            // Using the last item as a result keeps the compiler from dropping the work.
            benchmark::DoNotOptimize (list->getLastItem());
            state.PauseTiming();  // deleting the items is not part of adding them
            list.reset();
            history.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    void listAddDirect (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        for (auto _ : state)
        {
            auto list = std::make_unique<SimpleOwnedList>();
            // Items are allocated here as in listAddUndoable, so the gap between the two is the
            // cost of making a history and recording into it.
            fill (*list, count);
            benchmark::DoNotOptimize (list->getLastItem());
            state.PauseTiming();
            list.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    void ownedArrayAdd (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        for (auto _ : state)
        {
            auto array = std::make_unique<juce::OwnedArray<BenchItem>>();

            // Allocation of the items is timed here too, so it weighs on the array as it does on
            // the list.
            for (int i = 0; i < count; ++i)
                array->add (new BenchItem());

            benchmark::DoNotOptimize (array->getLast());
            state.PauseTiming();
            array.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    //==============================================================================
    /** Each item in turn moves from the front to the end, one undo step each. */
    void listMoveUndoable (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        SimpleOwnedList list;
        // Filled before the timed loop; all iterations move these same items.
        fill (list, count);

        for (auto _ : state)
        {
            auto history = std::make_unique<TarqHistory>();
            history->beginNewTransaction ("move");

            // Item 0 is a different item on each pass. A B C becomes B C A, then C A B, then A B
            // C, so after count moves the next iteration starts from the same order.
            for (int i = 0; i < count; ++i)
                list.getItem (0)->moveToList (&list, -1, history.get());

            benchmark::DoNotOptimize (list.getItem (0));
            state.PauseTiming();
            // Dropping the history per iteration stops recorded moves from piling up, and the
            // pause keeps its deletion out of the result.
            history.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    void listMoveDirect (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        SimpleOwnedList list;
        fill (list, count);

        for (auto _ : state)
        {
            for (int i = 0; i < count; ++i)
                list.getItem (0)->moveToList (&list, -1, nullptr);

            benchmark::DoNotOptimize (list.getItem (0));
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    void ownedArrayMove (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        juce::OwnedArray<BenchItem> array;

        for (int i = 0; i < count; ++i)
            array.add (new BenchItem());

        for (auto _ : state)
        {
            // For juce::OwnedArray::move a negative target means the end. The storage is
            // contiguous, so with 10,000 items a move from the front shifts the other 9,999
            // pointers.
            for (int i = 0; i < count; ++i)
                array.move (0, -1);

            benchmark::DoNotOptimize (array.getFirst());
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    //==============================================================================
    /** Undoing one transaction of moves of every item from the front to the end. */
    void listUndoMoves (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        SimpleOwnedList list;
        fill (list, count);

        for (auto _ : state)
        {
            // An iteration begins with the timer running, so it is paused before the moves that
            // merely prepare the undo.
            state.PauseTiming();
            auto history = std::make_unique<TarqHistory>();
            history->beginNewTransaction ("move");

            for (int i = 0; i < count; ++i)
                list.getItem (0)->moveToList (&list, -1, history.get());

            state.ResumeTiming();
            // One call takes back all the moves, as they share a transaction. The order is the
            // same before and after it, because the full round of moves had already restored it.
            history->undo();
            benchmark::DoNotOptimize (list.getItem (0));
            state.PauseTiming();
            history.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    /** The same moves taken back by hand on a plain array, last first. */
    void ownedArrayUndoMoves (benchmark::State& state)
    {
        const auto count = (int) state.range (0);
        juce::OwnedArray<BenchItem> array;

        for (int i = 0; i < count; ++i)
            array.add (new BenchItem());

        for (auto _ : state)
        {
            state.PauseTiming();

            for (int i = 0; i < count; ++i)
                array.move (0, -1);

            state.ResumeTiming();

            // The inverse of move (0, -1): the last item goes to the front. A B C becomes C A B, B
            // C A and A B C again.
            for (int i = 0; i < count; ++i)
                array.move (array.size() - 1, 0);

            benchmark::DoNotOptimize (array.getFirst());
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    /** Undoing one transaction of 10,000 adds: every item goes into the trash. */
    void listUndoAdds (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto history = std::make_unique<TarqHistory>();
            auto list = std::make_unique<SimpleOwnedList>();
            history->beginNewTransaction ("add item");

            for (int i = 0; i < count; ++i)
                (new BenchItem())->moveToList (list.get(), -1, history.get());

            state.ResumeTiming();
            history->undo();
            // The undone items now sit in the history's trash, so the result is read there and not
            // from the emptied list.
            benchmark::DoNotOptimize (history->getTrashList().getLastItem());
            state.PauseTiming();
            list.reset();
            history.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }

    /** The peer of undoing adds: moving every item from one array into another, last first. */
    void ownedArrayUndoAdds (benchmark::State& state)
    {
        const auto count = (int) state.range (0);

        for (auto _ : state)
        {
            state.PauseTiming();
            auto array = std::make_unique<juce::OwnedArray<BenchItem>>();
            auto trash = std::make_unique<juce::OwnedArray<BenchItem>>();

            for (int i = 0; i < count; ++i)
                array->add (new BenchItem());

            state.ResumeTiming();

            // removeAndReturn gives up the pointer without deleting the item, and trash takes
            // ownership. Taking from the end shifts no other pointers; A B C arrives in trash as C
            // B A.
            while (! array->isEmpty())
                trash->add (array->removeAndReturn (array->size() - 1));

            benchmark::DoNotOptimize (trash->getLast());
            state.PauseTiming();
            // This array is empty by now; the items are deleted with trash, still outside the
            // timing.
            array.reset();
            trash.reset();
            state.ResumeTiming();
        }

        state.SetItemsProcessed (state.iterations() * count);
    }
}

// Setting up and deleting the items happen with the timer paused.
#define TARQ_LIST_BENCH(fn) BENCHMARK (fn)->Arg (10000)->Unit (benchmark::kMillisecond)

// The macro's argument of 10000 is what state.range (0) returns, so count is 10,000 in all ten
// functions.
TARQ_LIST_BENCH (listAddUndoable);
TARQ_LIST_BENCH (listAddDirect);
TARQ_LIST_BENCH (ownedArrayAdd);
TARQ_LIST_BENCH (listMoveUndoable);
TARQ_LIST_BENCH (listMoveDirect);
TARQ_LIST_BENCH (ownedArrayMove);
TARQ_LIST_BENCH (listUndoMoves);
TARQ_LIST_BENCH (ownedArrayUndoMoves);
TARQ_LIST_BENCH (listUndoAdds);
TARQ_LIST_BENCH (ownedArrayUndoAdds);
