// SPDX-License-Identifier: GPL-3.0-or-later
#include "Results.h"

#include "SearchWorker.h"
#include "Tagomat.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <sqlite3.h>

namespace tarq::library
{

namespace
{
    // Holds the rows of the current search, owns their items and tracks which are selected.
    // startSearch() raises the generation, clears the rows and passes the worker the tags with a
    // newly built filter; deliver() and searchEnded() accept what comes back only if it carries
    // the generation still current. The selection is kept twice: as row ranges in selectedRows and
    // as item pointers in selectedItems, which rebuildSelectedItems() derives from the ranges. The
    // items, their id index and the problem text are accessed under one lock.
    Results::RowMaker& rowMaker()
    {
        static Results::RowMaker maker;
        return maker;
    }
}

void Results::setRowMaker (RowMaker maker)
{
    rowMaker() = std::move (maker);
}

int Results::SelectedItems::countCarrying (int tagId) const
{
    // One pass counts every tag of the selection, and later calls reuse the map until set(), add()
    // or clear() invalidates it.
    if (! countsValid)
    {
        carrying.clear();

        for (auto* item : items)
            for (auto tag : item->getTagIds())
                ++carrying[tag];

        // An item that holds a tag twice counts once.
        for (auto* item : items)
        {
            const auto& tags = item->getTagIds();

            // Each repeat takes back one count: tags 4, 7, 4 were counted as two for tag 4, and
            // the third entry matches the first, leaving one. The break keeps a tag held three
            // times from being taken back more than twice.
            for (int i = 1; i < tags.size(); ++i)
                for (int j = 0; j < i; ++j)
                    if (tags.getUnchecked (j) == tags.getUnchecked (i))
                    {
                        --carrying[tags.getUnchecked (i)];
                        break;
                    }
        }

        countsValid = true;
        ++countPasses;
    }

    const auto found = carrying.find (tagId);
    return found != carrying.end() ? found->second : 0;
}

void Results::SelectedItems::set (const juce::Array<TaggedItem*>& newItems)
{
    // The same items in the same order are no change, so listeners are not told.
    if (newItems == items)
        return;

    countsValid = false;

    items = newItems;
    members.clear();
    members.reserve ((size_t) items.size());

    for (auto* item : items)
        members.insert (item);

    sendChangeMessage();
}

void Results::SelectedItems::add (TaggedItem* item)
{
    if (item == nullptr || ! members.insert (item).second)
        return;

    countsValid = false;
    items.add (item);
    sendChangeMessage();
}

void Results::SelectedItems::clear()
{
    if (items.isEmpty())
        return;

    items.clearQuick();
    members.clear();
    countsValid = false;
    sendChangeMessage();
}

//==============================================================================
Results::Results (Tagomat& owner)
    : library (owner)
{
}

Results::~Results()
{
    // The worker holds a reference to this object, so it goes before the items do.
    stopWorker();
    clear();
    masterReference.clear();
}

SearchWorker& Results::getWorker()
{
    if (worker == nullptr)
        worker = std::make_unique<SearchWorker> (*this, library.getTagGrit(), library.getDatabase());

    return *worker;
}

void Results::stopWorker()
{
    // Raised so that a failure report already posted to the message thread finds itself outdated.
    generation.fetch_add (1);
    worker.reset();
}

//==============================================================================
void Results::restartSearch()
{
    startSearch (library.getTagGrit().getSelectedTags());
}

void Results::restartWith (const juce::Array<int>& ids, const juce::String&)
{
    startSearch (ids);
}

void Results::supersedeSearch()
{
    // fetch_add() answers the old value, so from generation 4 this gives 5, the new one. The rows
    // already shown stay.
    const int superseded = generation.fetch_add (1) + 1;

    if (worker != nullptr)
        worker->supersede (superseded);

    state.store (SearchState::idle);
}

namespace
{
    // Counts the open batches, nested ones included, for all Results objects together.
    int restartBatchDepth = 0;
    juce::Array<juce::WeakReference<Results>>& heldRestarts()
    {
        static juce::Array<juce::WeakReference<Results>> held;
        return held;
    }
}

Results::RestartBatch::RestartBatch()
{
    ++restartBatchDepth;
}

Results::RestartBatch::~RestartBatch()
{
    if (--restartBatchDepth > 0)
        return;

    // The depth is zero by now, so the searches below really start instead of being held again.
    // The list is emptied first, so a batch opened meanwhile collects into a fresh one.
    auto held = std::move (heldRestarts());
    heldRestarts().clear();

    for (auto& weak : held)
    {
        // Null when the object was destroyed while its restart was held.
        if (auto* results = weak.get())
        {
            results->isRestartHeld = false;
            results->startSearch (results->heldTagIds);
        }
    }
}

void Results::startSearch (const juce::Array<int>& tags)
{
    if (restartBatchDepth > 0)
    {
        // The last request wins: tags 1 and then tags 2 asked for within one batch start a single
        // search, for tags 2.
        heldTagIds = tags;

        if (! isRestartHeld)
        {
            isRestartHeld = true;
            heldRestarts().add (this);
        }

        return;
    }

    // Each search works on its own copy of the filter: first the running one is superseded
    // (its rows will be dropped), then the results are cleared, then the new one starts.
    const int next = generation.fetch_add (1) + 1;
    ++searchesStarted;
    clear();
    tagIds = tags;

    {
        const juce::ScopedLock sl (lock);
        problem.clear();
    }

    // Set before the worker is asked, so a search that ends at once does not have its final state
    // overwritten.
    state.store (SearchState::running);
    sendChangeMessage();
    getWorker().search ({ next, tags, library.buildFilter (true) });
}

void Results::deliver (int searchGeneration, juce::OwnedArray<TaggedItem>& found)
{
    {
        const juce::ScopedLock sl (lock);

        // Compared under the lock that clear() also takes. Rows of an old search are either added
        // before startSearch() clears the list, and go with it, or arrive after the generation was
        // raised and are deleted here.
        if (searchGeneration != generation.load())
        {
            found.clear (true);
            return;
        }

        for (auto* item : found)
        {
            if (byId.contains (item->getId()))
            {
                delete item;
                continue;
            }

            items.add (item);
            byId.set (item->getId(), item);
        }

        // Lets go without deleting: the kept items now belong to the list and the duplicates are
        // already gone.
        found.clear (false);
    }

    sendChangeMessage();
}

void Results::searchEnded (int searchGeneration, int resultCode, const juce::String& message)
{
    if (searchGeneration != generation.load())
        return;

    // SQLITE_DONE is what sqlite3_step() answers after the last row, so it counts as success
    // beside SQLITE_OK.
    const bool succeeded = resultCode == SQLITE_DONE || resultCode == SQLITE_OK;
    state.store (succeeded ? SearchState::idle : SearchState::failed);

    if (succeeded)
    {
        sendChangeMessage();
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        problem = message;
    }

    // A failed search shows no rows: they are cleared, and the failure told, on the message
    // thread, unless a newer search has begun meanwhile.
    juce::WeakReference<Results> self (this);
    juce::MessageManager::callAsync ([self, searchGeneration, resultCode, message]
    {
        auto* results = self.get();

        if (results == nullptr || results->generation.load() != searchGeneration)
            return;

        results->clear();
        results->library.getDatabase().reportProblem ("search its data", resultCode, message);
        results->sendChangeMessage();
    });
}

juce::String Results::getSearchProblem() const
{
    const juce::ScopedLock sl (lock);
    return problem;
}

bool Results::waitForWorker (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (worker != nullptr && worker->isBusy())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

//==============================================================================
void Results::clear()
{
    const juce::ScopedLock sl (lock);
    currentIndex = -1;
    selectedRows.clear();
    // Holds plain pointers to the items, so it is emptied before they are deleted.
    selectedItems.clear();
    byId.clear();
    items.clear (true);
}

void Results::addItem (std::unique_ptr<TaggedItem> item)
{
    if (item == nullptr)
        return;

    {
        const juce::ScopedLock sl (lock);
        auto* added = items.add (item.release());
        byId.set (added->getId(), added);
        // Selects the item without adding its row to selectedRows; the next rebuildSelectedItems()
        // replaces this set with the items of the selected rows.
        selectedItems.add (added);
    }

    sendChangeMessage();
}

void Results::removeItems (const juce::Array<int>& ids)
{
    {
        const juce::ScopedLock sl (lock);
        // Removing items shifts the rows behind them, so the current row and the selection are
        // dropped as a whole, even when none of the ids is found.
        currentIndex = -1;
        selectedRows.clear();
        selectedItems.clear();

        for (auto id : ids)
        {
            if (! byId.contains (id))
                continue;

            auto* item = byId[id];
            byId.remove (id);
            items.removeObject (item, true);
        }
    }

    sendChangeMessage();
}

void Results::addItems (juce::OwnedArray<TaggedItem>& newItems)
{
    {
        const juce::ScopedLock sl (lock);
        items.ensureStorageAllocated (items.size() + newItems.size());

        for (auto* item : newItems)
        {
            items.add (item);
            byId.set (item->getId(), item);
        }

        // The items have changed owner, so the caller's array is emptied without deleting them.
        newItems.clear (false);
    }

    sendChangeMessage();
}

void Results::selectAll()
{
    selectedRows.clear();
    // The end of a range is exclusive: with 5 rows this selects rows 0 to 4, and with none it
    // selects nothing.
    selectedRows.addRange ({ 0, getNumRows() });
    sendChangeMessage();
    rebuildSelectedItems();
}

TaggedItem* Results::getItem (int row) const
{
    const juce::ScopedLock sl (lock);
    // OwnedArray answers null for an index out of range, so callers may pass any row.
    return items[row];
}

TaggedItem* Results::findById (int id) const
{
    const juce::ScopedLock sl (lock);
    return byId.contains (id) ? byId[id] : nullptr;
}

juce::Array<TaggedItem*> Results::getSelectedItems() const
{
    juce::Array<TaggedItem*> selected;
    const juce::ScopedLock sl (lock);

    // Goes from the last selected row to the first: rows 2 and 5 give the item of row 5, then that
    // of row 2. Rows beyond the list are skipped.
    for (int i = selectedRows.size(); --i >= 0;)
        if (auto* item = items[selectedRows[i]])
            selected.add (item);

    return selected;
}

juce::Array<int> Results::getSelectedIds() const
{
    juce::Array<int> ids;

    for (auto* item : getSelectedItems())
        ids.add (item->getId());

    return ids;
}

void Results::deleteSelectedItems (juce::Component* origin)
{
    // The action gets ids rather than pointers, as it can outlive the items it deletes.
    const auto ids = getSelectedIds();

    if (ids.isEmpty())
        return;

    auto action = std::make_unique<TaggedItem::UndoableDeleteAction> (ids, library);

    if (auto* history = core::HistorySource::findHistory (origin))
    {
        history->beginNewTransaction ("delete tagged items");
        history->perform (action.release());
    }
    else
    {
        // Without a history the action is destroyed on return, so nothing is left to undo.
        action->perform();
    }
}

void Results::rebuildSelectedItems()
{
    selectedItems.set (getSelectedItems());
}

//==============================================================================
void Results::clickRow (int row, juce::ModifierKeys modifiers)
{
    const bool shift = modifiers.isShiftDown(), ctrl = modifiers.isCtrlDown();

    if (! shift && ! ctrl)
        selectedRows.clear();

    if (shift)
    {
        // Without a current row the range starts at the first row.
        const int from = juce::jmax (0, currentIndex);
        // With row 6 current, a shift-click on row 3 adds the range 3 to 7, end exclusive, which
        // is rows 3 to 6. Rows selected before stay selected.
        selectedRows.addRange ({ juce::jmin (from, row), juce::jmax (from, row) + 1 });
    }
    else if (selectedRows.contains (row))
    {
        // Reached only with ctrl down, since a plain click has emptied the selection above.
        selectedRows.removeRange ({ row, row + 1 });
    }
    else
    {
        selectedRows.addRange ({ row, row + 1 });
    }

    // Compared before currentIndex is overwritten; the extra message below depends on it.
    const bool currentMoved = currentIndex != row;
    currentIndex = row;
    sendChangeMessage();
    rebuildSelectedItems();

    // A new current row with the same selection is still news to auto-listen.
    if (currentMoved)
        selectedItems.sendChangeMessage();
}

int Results::getNumRows()
{
    const juce::ScopedLock sl (lock);
    return items.size();
}

juce::Component* Results::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (auto& maker = rowMaker())
        return maker (*this, row, existing);

    return existing;
}

void Results::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    clickRow (row, event.mods);
}

void Results::selectedRowsChanged (int lastRowSelected)
{
    // A negative row means nothing is selected any more; currentIndex stays, so a later
    // shift-click still starts from it.
    if (lastRowSelected < 0)
    {
        selectedRows.clear();
        rebuildSelectedItems();
        return;
    }

    auto modifiers = gui::LiveModifierKeys::get();

    // Without a current row clickRow() would start a shift range at row 0. Dropping shift makes
    // row 4 select just itself, not rows 0 to 4.
    if (currentIndex == -1)
        modifiers = modifiers.withoutFlags (juce::ModifierKeys::shiftModifier);

    clickRow (lastRowSelected, modifiers);
}

} // namespace tarq::library
