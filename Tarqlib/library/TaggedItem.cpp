// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedItem.h"

#include "SQLLiteTransaction.h"
#include "Tagomat.h"
#include "VansedFile.h"

namespace tarq::library
{

// Keeps a library item in step with its row of the data table and passes it to preview handlers. A
// new item knows its id, rating, type and tags; its path and name come from load() on first need,
// or from setRow() without a query. The const getters reach load() through loadIfNeeded(), and
// copying loads the source first, so a copy carries the full state. Previewing checks the file,
// copies the item and asks the weakly held library for the handler of its type.
// UndoableDeleteAction takes rows out of the results first and leaves the write to the library.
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
    // Weak references to the item, such as those of a pending rating write or an undo step, read
    // null from here on, before its members are destroyed.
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

    // Assigned even when the query failed or found no row: the item then has an empty path, name
    // and type and counts as loaded, so it is not queried again.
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
    // Tests the type itself, not loaded: an item made with its type needs no query for it.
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
    // With the audio kinds registered, a row stored as "Ogg-Vorbis file" still gets the icon
    // "ogg", since findItemType() also matches a kind's format name.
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

bool TaggedItem::checkExists()
{
    loadIfNeeded();

    if (existsAsFile())
        return true;

    // Only a path can be searched for; an item without one (no row) has nothing to relocate.
    if (id >= 1 && path.isNotEmpty() && juce::File::isAbsolutePath (path))
        VansedFileList::getInstance()->addMissing (*this, juce::File (path));

    return false;
}

routing::TaggedItemHandler* TaggedItem::findHandlerFor (const TaggedItem& copy) const
{
    auto* owner = library.get();

    if (owner == nullptr)
        return nullptr;

    if (auto* entry = owner->findItemType (copy.getLibraryTypeName()))
        if (auto* handler = entry->handler.get())
            if (handler->canHandle (copy))
                return handler;

    return nullptr;
}

void TaggedItem::preview()
{
    if (library.get() == nullptr)
        return;

    // Runs on this item before the copy is made, so the missing-file entry refers to the lasting
    // item and not to the copy, which ends with this method. The result is not used: the handler
    // is asked even when the file is missing.
    checkExists();

    TaggedItem copy (*this);

    if (auto* handler = findHandlerFor (copy))
        handler->handle (copy);
}

std::unique_ptr<juce::Component> TaggedItem::createUIComponent()
{
    if (library.get() == nullptr)
        return {};

    checkExists();

    TaggedItem copy (*this);

    if (auto* handler = findHandlerFor (copy))
        return handler->createHandlerComponent();

    return {};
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

    // An undo passes no flag, so writeFailed keeps telling how the delete went.
    owner->writeDeleted (ids, deleted, deleted ? writeFailed : nullptr);
    return true;
}

} // namespace tarq::library
