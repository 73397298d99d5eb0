// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TagList.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/SteppedParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

namespace tarq::library
{

class Tagomat;

/** The model of the tag grid: the tags laid out in "cols" columns of up to "rows" rows, the
    user's selection of tag ids that narrows the search, and the rating filter ("quality", with
    "unrated" letting unrated items pass).

    The columns are rebuilt at once whenever "cols" or "rows" change and whenever the library
    has reloaded its tags (it calls rebuildColumns()), then one change message follows. On the
    tag collection's change message (a tag took another's place, as in a flip and its undo) the
    grid re-places its tags by their stored column and place, as a reload would.
    [message thread] */
class TagGrit : public juce::ChangeBroadcaster,
                private core::ParameterListener,
                private juce::ChangeListener
{
public:
    /** A number of files per tag id. */
    class TagCounts : public juce::ChangeBroadcaster
    {
    public:
        /** The count of a tag; 0 for a tag it does not hold. */
        int getCount (int tagId) const          { return counts.contains (tagId) ? counts[tagId] : 0; }
        int size() const                        { return counts.size(); }
        bool contains (int tagId) const         { return counts.contains (tagId); }

        /** Replaces every count. */
        void setCounts (const std::map<int, int>& newCounts);

    private:
        juce::HashMap<int, int> counts { 101 };
    };

    explicit TagGrit (Tagomat& library);
    ~TagGrit() override;

    core::SimpleParameter& getQuality() noexcept            { return quality; }
    core::SimpleParameter& getUnrated() noexcept            { return unrated; }
    core::SteppedParameter& getCols() noexcept              { return cols; }
    core::SteppedParameter& getRows() noexcept              { return rows; }

    /** The selected tag ids; a change broadcaster of its own. */
    juce::SelectedItemSet<int>& getSelection() noexcept     { return selection; }

    /** A copy of the selected tag ids, in selection order. */
    juce::Array<int> getSelectedTags() const;

    /** The column lists; "cols" of them. */
    int getNumColumns() const noexcept                      { return columns.size(); }
    TagList* getColumn (int index) const                    { return columns[index]; }

    /** Deletes the column lists, makes one per column and fills it, then sends a change message. */
    void rebuildColumns();

    //==============================================================================
    /** Per tag, the files that the type switches alone let through (with no tag selected). */
    TagCounts& getAllCounts() noexcept                      { return allCounts; }

    /** Per tag, the files that the full search lists with the selected tags. */
    TagCounts& getSelectedCounts() noexcept                 { return selectedCounts; }

    /** Asks for a count pass: the flags are or'ed into the pending ones, and a non-zero flag
        asks for the counts over the type switches too. Any number of calls before the pass
        runs make one pass. The pass runs on the library's worker after its search; its numbers
        are applied here on the message thread, unless a newer pass was asked for meanwhile,
        and a failed count keeps the numbers before it. */
    void updateCounts (int flags);

    /** Hands a count pass to the worker now (what the coalesced update does); the message
        thread's whole share of a count. */
    void handOverCountPass (int flags);

    /** The worker has finished a count pass. [worker] */
    void countsArrived();

    /** The count passes handed to the worker so far. */
    int getNumCountPasses() const noexcept                  { return countPasses; }

    Tagomat& getLibrary() const noexcept                    { return library; }

private:
    /** Hands the pending count pass to the worker, once per burst of requests. */
    class CountUpdater : public juce::AsyncUpdater
    {
    public:
        explicit CountUpdater (TagGrit& owner) : grid (owner) {}
        ~CountUpdater() override                            { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

        TagGrit& grid;
        int pendingFlags = 0;
    };

    /** Applies a count pass that the worker finished. */
    class CountApplier : public juce::AsyncUpdater
    {
    public:
        explicit CountApplier (TagGrit& owner) : grid (owner) {}
        ~CountApplier() override                            { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

        TagGrit& grid;
    };

    void parameterChanged (core::Parameter* changed, core::TarqHistory* history) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    Tagomat& library;
    juce::OwnedArray<TagList> columns;
    TagCounts selectedCounts, allCounts;
    core::SimpleParameter quality { "quality", 0.0, 1.0, 0.0 };
    core::SimpleParameter unrated { "unrated", 0.0, 1.0, 0.0 };
    juce::SelectedItemSet<int> selection;
    core::SteppedParameter cols;
    core::SteppedParameter rows;
    CountUpdater countUpdater { *this };
    CountApplier countApplier { *this };
    std::atomic<int> countGeneration { 0 };
    int countPasses = 0;
    bool allCountsOwed = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TagGrit)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagGrit)
};

} // namespace tarq::library
