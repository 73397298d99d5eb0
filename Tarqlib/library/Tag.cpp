// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tag.h"

#include "SQLLiteTransaction.h"
#include "TagGrit.h"
#include "Tagomat.h"

#include "Tarqlib/gui/TobbelLook.h"

#include <algorithm>

namespace tarq::library
{

// Keeps a tag in step with its database row and the grid's selection, and holds the tags a library
// has loaded. A tag borrows its library and grid: without a library, saving fails and selecting
// only sends the change message. The collection owns its tags, so a pointer from it lasts only
// until it is cleared.
Tag::Tag (Tagomat* owner, int tagId, int column, const juce::String& tagName, int place)
    : tagGrit (owner != nullptr ? &owner->getTagGrit() : nullptr),
      library (owner), id (tagId), col (column), sort (place)
{
    setName (tagName);
}

// copyFrom leaves the place alone, so the initialiser list has to copy it. The tree item base
// starts afresh, without sub-items or selection.
Tag::Tag (const Tag& other)
    : juce::TreeViewItem(),
      core::CopyableObject<Tag>(),
      core::SimpleNamableObject(),
      routing::DraggableObject(),
      tagGrit (other.tagGrit), library (other.library), sort (other.sort)
{
    copyFrom (other);
}

Tag::~Tag()
{
    // Weak references turn null here, before the members go, so an undo step finds the tag gone
    // and falls back to its copy.
    masterReference.clear();
}

void Tag::copyFrom (const Tag& other)
{
    library = other.library;
    tagGrit = other.tagGrit;
    id = other.id;
    col = other.col;
    setName (other.getName());
}

juce::Result Tag::save()
{
    auto* database = library != nullptr ? &library->getDatabase() : nullptr;

    if (database == nullptr)
        return juce::Result::fail ("the tag belongs to no library");

    SQLLiteTransaction transaction ("UPDATE tags SET name=?,col=?,sort=? WHERE id=?", *database, "save the tag");
    transaction.run ({ getName(), col, sort, id });
    return transaction.commit();
}

int Tag::getItemHeight() const
{
    return gui::TobbelLook::getInstance()->rowHeight;
}

void Tag::itemSelectionChanged (bool isNowSelected)
{
    if (tagGrit != nullptr)
    {
        auto& selection = tagGrit->getSelection();

        if (isNowSelected)
            selection.addToSelection (id);
        else
            selection.deselect (id);
    }

    sendChangeMessage();
}

//==============================================================================
TagCollection::~TagCollection()
{
    clear();
}

Tag* TagCollection::findById (int tagId) const
{
    for (auto* tag : tags)
        if (tag->getTagId() == tagId)
            return tag;

    return nullptr;
}

void TagCollection::clear()
{
    for (int i = tags.size(); --i >= 0;)
        tags.remove (i);
}

void TagCollection::sortByPlace()
{
    std::stable_sort (tags.begin(), tags.end(), [] (const Tag* a, const Tag* b)
    {
        // Places 3, 1, 3 with ids 5, 9, 8 come out as ids 8, 5, 9.
        if (a->getSort() != b->getSort())
            return a->getSort() > b->getSort();

        return a->getTagId() > b->getTagId();
    });
}

void TagCollection::add (std::unique_ptr<Tag> tag)
{
    if (tag != nullptr)
        tags.add (tag.release());
}

} // namespace tarq::library
