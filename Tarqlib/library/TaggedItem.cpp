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

void TaggedItem::setRow (const juce::String& rowName, const juce::String& rowPath)
{
    path = rowPath;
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
    : ids (std::move (idsToDelete)), library (&owner), writeFailed (std::make_shared<bool> (false))
{
}

bool TaggedItem::UndoableDeleteAction::setDeleted (bool deleted)
{
    auto* owner = library.get();

    if (owner == nullptr)
        return false;

    // Undoing a delete whose write failed has nothing to bring back.
    if (! deleted && *writeFailed)
        return true;

    // The rows leave the list at once; the write follows on the library's worker.
    if (deleted)
    {
        *writeFailed = false;
        owner->getResults().removeItems (ids);
    }

    owner->writeDeleted (ids, deleted, deleted ? writeFailed : nullptr);
    return true;
}

} // namespace tarq::library
