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

    auto& selected = library->getResults().getSelectedItemSet();
    const int carrying = selected.countCarrying (id);

    if (carrying == 0)
        return 0;

    return carrying >= selected.getNumSelected() ? 2 : 1;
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
    const bool removing = getCheckState() == 2;

    // The items change at once; when the write fails they get their tags back.
    struct Before
    {
        juce::WeakReference<TaggedItem> item;
        juce::Array<int> tagIds;
    };

    auto before = std::make_shared<std::vector<Before>>();

    for (auto* item : selected)
    {
        before->push_back ({ item, item->getTagIds() });

        if (removing)
            item->removeTagId (id);
        else if (! item->hasTag (id))
            item->addTagId (id);
    }

    results.getSelectedItemSet().tagsChanged();

    juce::WeakReference<Tag> self (this);
    juce::WeakReference<Tagomat> owner (library);

    auto putBack = [before, self, owner]
    {
        for (auto& b : *before)
        {
            if (auto* item = b.item.get())
            {
                for (auto tag : item->getTagIds())
                    item->removeTagId (tag);

                for (auto tag : b.tagIds)
                    item->addTagId (tag);
            }
        }

        if (auto* l = owner.get())
            l->getResults().getSelectedItemSet().tagsChanged();

        if (auto* tag = self.get())
            tag->sendChangeMessage();
    };

    if (removing)
        library->removeTagFromFiles (ids, id, putBack);
    else
        library->addTagToFiles (ids, id, putBack);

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
        const bool moves = tag->getTagId() != state.getTagId() || tag->getColumn() != state.getColumn();
        tag->copyFrom (state);
        const bool saved = tag->save().wasOk();

        // A tag that took another's identity may now belong to another column: the grid
        // re-places the tags, as a reload would.
        if (moves)
            owner->getTags().sendChangeMessage();

        return saved;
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
