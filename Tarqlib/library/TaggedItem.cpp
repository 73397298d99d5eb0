// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedItem.h"

#include "SQLLiteTransaction.h"
#include "Tagomat.h"

namespace tarq::library
{

TaggedItem::TaggedItem (Tagomat* owner, int itemId, double itemQuality, const juce::String& itemType,
                        juce::Array<int> itemTagIds)
    : id (itemId), quality (itemQuality), tagIds (std::move (itemTagIds)), library (owner)
{
    type = itemType;
}

TaggedItem::TaggedItem (const TaggedItem& other)
    : FileReciever(), SimpleTaggedItem(), core::UISource()
{
    copyFrom (other);
}

TaggedItem::~TaggedItem()
{
    masterReference.clear();
}

void TaggedItem::copyFrom (const TaggedItem& other)
{
    // A copy carries the whole row, so the other reads it first when it has not yet.
    other.loadIfNeeded();
    loaded = other.loaded;
    library = other.library;
    id = other.id;
    tagIds = other.tagIds;
    path = other.path;
    setName (other.SimpleNamableObject::getName());
    quality = other.quality;
    type = other.type;
}

void TaggedItem::load()
{
    juce::String rowPath, rowName, rowType;

    if (auto* owner = library.get())
    {
        auto result = owner->getDatabase().execute ("SELECT path,name,type FROM data WHERE id=?", { id }, owner);

        if (result.wasOk() && ! result.rows.isEmpty())
        {
            rowPath = result.rows[0][0];
            rowName = result.rows[0][1];
            rowType = result.rows[0][2];
        }
    }

    path = rowPath;
    type = rowType;
    loaded = true;
    SimpleNamableObject::setName (rowName);
}

void TaggedItem::loadIfNeeded() const
{
    // Reading the row changes only what the item caches of it.
    if (! loaded)
        const_cast<TaggedItem*> (this)->load();
}

void TaggedItem::ensureLoaded()
{
    loadIfNeeded();
}

juce::String TaggedItem::getLibraryTypeName() const
{
    if (type.isEmpty())
        loadIfNeeded();

    return type;
}

juce::String TaggedItem::getFilePath() const
{
    loadIfNeeded();
    return path;
}

juce::String TaggedItem::getName() const
{
    loadIfNeeded();
    return SimpleNamableObject::getName();
}

std::unique_ptr<TaggedItemBase> TaggedItem::clone() const
{
    return std::make_unique<TaggedItem> (*this);
}

juce::String TaggedItem::getIconName() const
{
    if (auto* owner = library.get())
        if (auto* entry = owner->findItemType (getLibraryTypeName()))
            return entry->descriptor->getIconName();

    return "star";
}

void TaggedItem::stopPreview()
{
    if (auto* owner = library.get())
        if (auto* player = owner->getPlayer())
            player->stopPlayback();
}

void TaggedItem::preview()
{
    auto* owner = library.get();

    if (owner == nullptr)
        return;

    TaggedItem copy (*this);
    copy.ensureLoaded();

    if (auto* entry = owner->findItemType (copy.getLibraryTypeName()))
        if (auto* handler = entry->handler.get())
            if (handler->canHandle (copy))
                handler->handle (copy);
}

void TaggedItem::setQuality (double newQuality)
{
    quality = newQuality;
    sendChangeMessage();
}

//==============================================================================
TaggedItem::UndoableDeleteAction::UndoableDeleteAction (juce::Array<int> idsToDelete, Tagomat& owner)
    : ids (std::move (idsToDelete)), library (&owner)
{
}

bool TaggedItem::UndoableDeleteAction::setDeleted (bool deleted)
{
    auto* owner = library.get();

    if (owner == nullptr)
        return false;

    bool ok = true;
    {
        SQLLiteTransaction transaction (deleted ? "UPDATE data SET deleted=1 WHERE id=?"
                                                : "UPDATE data SET deleted=0 WHERE id=?",
                                        owner->getDatabase(),
                                        deleted ? "delete the items" : "bring the items back");

        for (auto itemId : ids)
            transaction.run ({ itemId });

        ok = transaction.commit().wasOk();
    }

    owner->getResults().restartSearch();
    owner->getTagGrit().updateCounts (1);
    return ok;
}

} // namespace tarq::library
