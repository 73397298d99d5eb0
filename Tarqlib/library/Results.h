// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TaggedItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace tarq::library
{

class SearchWorker;
class Tagomat;

/** The found items of the library's search, in search order, and the user's selection of them.

    A search runs on the library's worker. Each search has a generation: a restart supersedes the
    running search (without waiting for it), clears the results and starts the new one, and rows
    that a superseded search still delivers are dropped, so no row of an old filter is ever
    listed and no id is listed twice.

    The broadcaster sends a change message whenever rows arrive, a search starts or ends, and
    the selection changes. The selection itself (selected rows, the current row and the selected
    items) has its own broadcaster, getSelectedItemSet(), which sends only on selection changes.

    Threading: everything [message thread] except deliver() and searchEnded(), which the worker
    calls. The worker adds rows under the results lock; readers take it for every access to the
    items (getItem and friends do).
*/
class Results : public juce::ListBoxModel,
                public juce::ChangeBroadcaster
{
public:
    enum class SearchState { idle, running, failed };

    /** The selected items, with a change broadcaster of their own. Unlike the framework's
        selected-item set it takes a whole selection at once in linear time, so selecting every
        one of 100,000 results stays quick. */
    class SelectedItems : public juce::ChangeBroadcaster
    {
    public:
        int getNumSelected() const noexcept                     { return items.size(); }
        TaggedItem* getSelectedItem (int index) const           { return items[index]; }
        bool isSelected (TaggedItem* item) const                { return members.count (item) > 0; }
        const juce::Array<TaggedItem*>& getItemArray() const    { return items; }

        /** Replaces the selection; a change message when it differs. */
        void set (const juce::Array<TaggedItem*>& newItems);

        /** Adds an item that is not selected yet; a change message. */
        void add (TaggedItem* item);

        /** Empties the selection; a change message when it held items. */
        void clear();

        /** How many selected items carry the tag. One pass over the selection counts every tag
            at once; it runs again only after the selection or an item's tags changed, so all
            tag cells of a selection change share it. */
        int countCarrying (int tagId) const;

        /** The selected items' tags changed in memory: the next count makes a new pass. */
        void tagsChanged() noexcept                             { countsValid = false; }

        /** The passes made over the selection so far. */
        int getNumCountPasses() const noexcept                  { return countPasses; }

    private:
        juce::Array<TaggedItem*> items;
        std::unordered_set<TaggedItem*> members;
        mutable std::unordered_map<int, int> carrying;
        mutable bool countsValid = false;
        mutable int countPasses = 0;
    };

    /** Makes or rebinds the component of a row; the result list's views install it. */
    using RowMaker = std::function<juce::Component* (Results&, int row, juce::Component* existing)>;
    static void setRowMaker (RowMaker maker);

    explicit Results (Tagomat& library);

    /** Stops the worker (it is asked to and waited for), then deletes the items. */
    ~Results() override;

    //==============================================================================
    /** Searches again with the tag grid's selected tags and the library's filter. */
    void restartSearch();

    /** Searches again with these tags and the library's filter (the text is not used). */
    void restartWith (const juce::Array<int>& tagIds, const juce::String& text);

    /** While one lives, the restarts of every library's results are held back; each results
        asked to restart meanwhile searches once, with the last tags asked for, when the
        outermost batch ends (a confirmation that relocates many items searches once, not once
        per item). [message thread] */
    class RestartBatch
    {
    public:
        RestartBatch();
        ~RestartBatch();

        JUCE_DECLARE_NON_COPYABLE (RestartBatch)
    };

    /** Supersedes the running search (its rows will be dropped) without starting another. */
    void supersedeSearch();

    /** Forgets the selection and deletes every item. */
    void clear();

    /** Appends an item (the results own it) and selects it. */
    void addItem (std::unique_ptr<TaggedItem> item);

    /** Deletes the items with these ids from the results (the selection is emptied). */
    void removeItems (const juce::Array<int>& ids);

    /** Appends items (the results own them) at once, without selecting them. */
    void addItems (juce::OwnedArray<TaggedItem>& newItems);

    /** Selects every row. */
    void selectAll();

    /** The item at the row, or null past the end. */
    TaggedItem* getItem (int row) const;

    /** The item with that database id, or null. */
    TaggedItem* findById (int id) const;

    /** The items of the selected rows, from the last selected row to the first. */
    juce::Array<TaggedItem*> getSelectedItems() const;

    /** Their database ids, in the same order. */
    juce::Array<int> getSelectedIds() const;

    /** Deletes the selected rows' items through the history above the origin (one step named
        "delete tagged items"), or at once without one. */
    void deleteSelectedItems (juce::Component* origin);

    const juce::SparseSet<int>& getSelectedRows() const noexcept    { return selectedRows; }
    int getCurrentIndex() const noexcept                            { return currentIndex; }

    /** How many searches were started so far (a test's view of the restarts). */
    int getNumSearchesStarted() const noexcept                      { return searchesStarted; }
    SelectedItems& getSelectedItemSet() noexcept                    { return selectedItems; }

    /** The tags of the search that runs or ran last. */
    const juce::Array<int>& getTagIds() const noexcept              { return tagIds; }

    //==============================================================================
    /** Clicking a row: without Shift or Ctrl it becomes the only selected row; Shift adds the
        rows from the current row (the first row when there is none) to it; Ctrl toggles it.
        The row becomes the current row. */
    void clickRow (int row, juce::ModifierKeys modifiers);

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

    /** As a click on the last row with the keys held now (Shift only with a current row); a
        last row below 0 empties the selection. */
    void selectedRowsChanged (int lastRowSelected) override;

    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override {}
    void deleteKeyPressed (int) override {}

    //==============================================================================
    SearchState getSearchState() const noexcept                     { return state.load(); }

    /** What went wrong with the last search, for the views. */
    juce::String getSearchProblem() const;

    /** Waits until no search or count is waiting or running, pumping nothing. [tests, benchmarks] */
    bool waitForWorker (int timeoutMs) const;

    Tagomat& getLibrary() const noexcept                            { return library; }
    juce::CriticalSection& getLock() const noexcept                 { return lock; }
    /** The worker, made on first use (it needs the library's grid and database). */
    SearchWorker& getWorker();

    /** Stops the worker for good: the library's destructor calls it before its database goes. */
    void stopWorker();

    //==============================================================================
    /** Adds found items of a search; a superseded search's items are deleted instead. [worker] */
    void deliver (int generation, juce::OwnedArray<TaggedItem>& items);

    /** A search has ended with SQLite's last code; a failure empties the results and is told
        to the user (on the message thread). [worker] */
    void searchEnded (int generation, int resultCode, const juce::String& problem);

private:
    void startSearch (const juce::Array<int>& tags);
    void rebuildSelectedItems();

    Tagomat& library;
    juce::Array<int> tagIds;
    mutable juce::CriticalSection lock;
    juce::OwnedArray<TaggedItem> items;                 // guarded by lock
    juce::HashMap<int, TaggedItem*> byId { 101 };       // guarded by lock
    SelectedItems selectedItems;
    int currentIndex = -1;
    juce::SparseSet<int> selectedRows;

    std::atomic<int> generation { 0 };
    int searchesStarted = 0;
    bool isRestartHeld = false;                         // asked to restart inside a RestartBatch
    juce::Array<int> heldTagIds;
    std::atomic<SearchState> state { SearchState::idle };
    juce::String problem;                               // guarded by lock
    std::unique_ptr<SearchWorker> worker;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Results)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Results)
};

} // namespace tarq::library
