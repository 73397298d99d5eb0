// SPDX-License-Identifier: GPL-3.0-or-later
// Putting a tag on the selected results or taking it off, and the undoable change of a tag.
#include "Tag.h"

#include "Tagomat.h"

#include "Tarqlib/core/TarqHistory.h"

namespace tarq::library
{

int Tag::getCheckState() const
{
    if (library == nullptr)
        return 0;

    const auto selected = library->getResults().getSelectedItems();
    int carrying = 0;

    for (auto* item : selected)
        carrying += item->hasTag (id) ? 1 : 0;

    if (carrying == 0)
        return 0;

    return carrying == selected.size() ? 2 : 1;
}

juce::String Tag::getCheckStateName() const
{
    switch (getCheckState())
    {
        case 2:  return "checked";
        case 1:  return "semiChecked";
        default: return "empty";
    }
}

void Tag::toggleOnSelection()
{
    if (library == nullptr)
        return;

    auto& results = library->getResults();
    const auto selected = results.getSelectedItems();
    const auto ids = results.getSelectedIds();

    if (getCheckState() == 2)
    {
        if (library->removeTagFromFiles (ids, id).wasOk())
            for (auto* item : selected)
                item->removeTagId (id);
    }
    else if (library->addTagToFiles (ids, id).wasOk())
    {
        for (auto* item : selected)
            if (! item->hasTag (id))
                item->addTagId (id);
    }

    sendChangeMessage();
}

//==============================================================================
Tag::UndoableChange::UndoableChange (Tag& tag, const Tag& newState)
    : live (&tag), library (tag.getLibrary()),
      before (std::make_unique<Tag> (tag)), after (std::make_unique<Tag> (tag))
{
    // The new identity with the live tag's own place, as copyFrom keeps it: the fallback that
    // writes the copy writes exactly the row the live tag would.
    after->copyFrom (newState);
}

bool Tag::UndoableChange::apply (const Tag& state)
{
    auto* owner = library.get();

    if (owner == nullptr)
        return false;

    if (auto* tag = live.get())
    {
        tag->copyFrom (state);
        return tag->save().wasOk();
    }

    Tag row (state);
    const bool saved = row.save().wasOk();
    owner->loadTags();
    return saved;
}

bool Tag::flip (Tag& first, Tag& second, core::TarqHistory* history)
{
    // Both changes copy the two tags as they are now, before either is applied.
    auto firstTakesSecond = std::make_unique<UndoableChange> (first, second);
    auto secondTakesFirst = std::make_unique<UndoableChange> (second, first);

    if (history == nullptr)
        return firstTakesSecond->perform() && secondTakesFirst->perform();

    history->beginNewTransaction ("flip tags");
    const bool ok = history->perform (firstTakesSecond.release());
    return history->perform (secondTakesFirst.release()) && ok;
}

} // namespace tarq::library
