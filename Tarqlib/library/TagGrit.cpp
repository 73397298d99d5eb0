// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagGrit.h"

#include "LibraryConfig.h"
#include "Results.h"
#include "SearchWorker.h"
#include "Tagomat.h"

#include "Tarqlib/gui/Translate.h"

namespace tarq::library
{

// Lays the library's tags out in column lists and keeps two sets of file counts per tag. Parameter
// changes rebuild the lists, while a message from the tag collection does so only if a tag is out
// of place. Count requests gather in one asynchronous update, go to the worker with a generation
// number, and return through a second update on the message thread. The lists stay empty until the
// first rebuild.
TagGrit::TagGrit (Tagomat& owner)
    : library (owner),
      cols ("cols", config::maxGridColumns, config::defaultGridColumns, true),
      rows ("rows", config::maxGridRows, config::defaultGridRows, true)
{
    unrated.addOption ("on", 1.0);
    unrated.addOption ("off", 0.0);

    auto* texts = gui::Translate::getInstance();
    quality.setShortText (texts->translate ("Tagomat", "qualityFilter"));
    unrated.setShortText (texts->translate ("Tagomat", "zero"));
    cols.setShortText (texts->translate ("Tagomat", "cols"));
    rows.setShortText (texts->translate ("Tagomat", "rows"));

    cols.addListener (this);
    rows.addListener (this);
    library.getTags().addChangeListener (this);
}

TagGrit::~TagGrit()
{
    // Pending updates and listeners go first, so no callback reaches the grid while its columns
    // are being deleted.
    countUpdater.cancelPendingUpdate();
    countApplier.cancelPendingUpdate();
    library.getTags().removeChangeListener (this);
    cols.removeListener (this);
    rows.removeListener (this);
    masterReference.clear();
    columns.clear();
}

juce::Array<int> TagGrit::getSelectedTags() const
{
    return selection.getItemArray();
}

void TagGrit::rebuildColumns()
{
    columns.clear();

    // A restored value may lie outside the range; the grid never makes more columns than it has.
    const int numColumns = juce::jlimit (1, config::maxGridColumns, (int) cols.getValue());

    for (int c = 0; c < numColumns; ++c)
    {
        auto* list = columns.add (new TagList (library, *this));
        list->setColumn (c);
    }

    sendChangeMessage();
}

void TagGrit::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    rebuildColumns();
}

void TagGrit::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& tags = library.getTags();
    // The lists were filled in collection order, so the collection must be sorted before they are
    // compared with it.
    tags.sortByPlace();

    // A reload has rebuilt the columns already: only a change of places rebuilds them again.
    bool placed = true;

    // If column 0 holds A and column 1 holds B, a flip gives A column 1 and B column 0. Column 0
    // then expects B in row 0 but finds A, and the check stops.
    for (int c = 0; c < columns.size() && placed; ++c)
    {
        auto* column = columns.getUnchecked (c);
        int row = 0;

        for (int i = 0; i < tags.size() && placed; ++i)
            if (auto* tag = tags.getTag (i); tag->getColumn() == column->getColumnIndex())
                placed = column->getTag (row++) == tag;

        // A surplus tag in the collection already failed above, where getTag answers null past the
        // end. This catches the reverse, a list that holds more tags than now belong to it.
        placed = placed && row == column->size();
    }

    if (! placed)
        rebuildColumns();
}

//==============================================================================
void TagGrit::TagCounts::setCounts (const std::map<int, int>& newCounts)
{
    // The count query gives no row for a tag without files, so old entries must go for such a tag
    // to read 0.
    counts.clear();

    for (auto& [tag, number] : newCounts)
        counts.set (tag, number);
}

void TagGrit::updateCounts (int flags)
{
    countUpdater.pendingFlags |= flags;
    countUpdater.triggerAsyncUpdate();
}

void TagGrit::CountUpdater::handleAsyncUpdate()
{
    const int flags = pendingFlags;
    // Cleared before the hand-over, so flags set from then on belong to the next pass.
    pendingFlags = 0;
    grid.handOverCountPass (flags);
}

void TagGrit::handOverCountPass (int flags)
{
    SearchWorker::CountRequest request;
    // fetch_add answers the old value: a counter at 4 becomes 5 and the request carries 5. A later
    // request makes it 6, and result 5 is then dropped.
    request.generation = countGeneration.fetch_add (1) + 1;
    // A pass that was asked to count over the type switches and then superseded leaves that
    // count owed to the pass that supersedes it.
    allCountsOwed = allCountsOwed || flags != 0;
    request.countAll = allCountsOwed;
    request.allFilter = library.buildFilter (false);
    request.selectedTags = getSelectedTags();
    request.selectedFilter = library.buildFilter (true);
    ++countPasses;
    library.getResults().getWorker().count (std::move (request));
}

void TagGrit::countsArrived()
{
    // Runs on the worker, so it only triggers the update that applies the numbers on the message
    // thread.
    countApplier.triggerAsyncUpdate();
}

void TagGrit::CountApplier::handleAsyncUpdate()
{
    auto result = grid.library.getResults().getWorker().takeCountResult();

    if (! result.has_value() || result->generation != grid.countGeneration.load())
        return;

    // Only a result of the current generation gets here, so a superseded pass cannot clear the
    // debt.
    if (result->countedAll)
        grid.allCountsOwed = false;

    if (result->countedAll && ! result->allFailed)
    {
        grid.allCounts.setCounts (result->allCounts);
        grid.allCounts.sendChangeMessage();
    }

    if (! result->selectedFailed)
    {
        grid.selectedCounts.setCounts (result->selectedCounts);
        grid.selectedCounts.sendChangeMessage();
    }
}

} // namespace tarq::library
