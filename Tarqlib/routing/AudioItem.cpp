// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItem.h"

#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/AudioItemClient.h"
#include "Tarqlib/routing/AudioItemList.h"

namespace tarq::routing
{

namespace
{
    // Keeps an item's ties to its surroundings in step as it moves between lists and the trash:
    // the owner list, the clients, the selection and the mute/solo set. On the way to the trash
    // aboutToMoveToList() notes the selection and takes the item out of its context, and
    // listChanged() restores both when it comes back. Clients are plain pointers that may leave
    // during a callback, so loops that call them use a copy or check the index again. Duplicating
    // and replacing by a preset both let the target list build the new item from XML.
    AudioItem::RowComponentMaker& rowComponentMaker()
    {
        static AudioItem::RowComponentMaker maker;
        return maker;
    }

    bool isTrash (const core::List* list)
    {
        // A null list does not count as the trash, since casting null gives null.
        return dynamic_cast<const core::TrashList*> (list) != nullptr;
    }
}

AudioItem::AudioItem()
    : locked (std::make_unique<core::OnOffParameter> ("locked", false))
{
    locked->setDisplayText ("lock");
}

AudioItem::~AudioItem()
{
    // Clients are told while weak references to the item still resolve and its members still
    // exist; isRemovable(), for one, reads locked, which goes last.
    detachClients();
    masterReference.clear();
    list = nullptr;
    locked.reset();
}

void AudioItem::detachClients()
{
    // A copy: each client leaves the array as it forgets the item.
    const auto toTell = clients;

    for (auto* client : toTell)
        if (clients.contains (client))
            client->itemDeleted();

    clients.clear();
}

//==============================================================================
void AudioItem::rebindClients()
{
    for (int i = clients.size(); --i >= 0;)
    {
        if (i >= clients.size())
            continue;

        auto* client = clients.getUnchecked (i);

        // Only a client that is still in the array but names another item, or none, is pointed
        // back here.
        if (client->getItem() != this)
            client->setItemDirect (this);
    }
}

AudioItem* AudioItem::duplicate (AudioItemList* targetList, core::TarqHistory* history)
{
    auto element = createXml();
    writeXmlAttributes (*element, 1);

    auto* target = targetList != nullptr ? targetList : list.get();

    if (target == nullptr)
        return nullptr;

    auto* copy = target->addItemFromXml (history, element.get(), 4);

    if (copy == nullptr)
        return nullptr;

    // The element carries this item's id, which readXmlAttributes() would hand to the copy; a new
    // one keeps the two apart.
    copy->setNewId();
    copy->setName (copy->getName() + " copy");
    return copy;
}

//==============================================================================
void AudioItem::setEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enabled)
        return;

    enabled = shouldBeEnabled;

    // The new state is stored first, so the owner already sees it when it is told.
    if (auto* owner = list.get())
        owner->itemStateChanged (this, false);
}

void AudioItem::setList (AudioItemList* newList)
{
    list = newList;

    // Leaving a list stops here: resources and the mute/solo set stay as the last list left them.
    if (newList == nullptr)
        return;

    // Prepared before it joins the set: joining can make it active at once.
    if (newList->getSampleRate() > 0.0)
        prepareToPlay (newList->getSampleRate(), newList->getBlockSize());

    setMuteSoloSet (&newList->getMuteSoloSet());
}

AudioItemList* AudioItem::getAudioItemList() const
{
    return list.get();
}

void AudioItem::selectInOwnerList()
{
    if (auto* owner = list.get())
        owner->selectItem (this);
}

void AudioItem::addClient (AudioItemClient* client)
{
    clients.addIfNotAlreadyThere (client);
    // Posted even when the client was already in the array.
    sendChangeMessage();
}

void AudioItem::removeClient (AudioItemClient* client)
{
    clients.removeAllInstancesOf (client);
    sendChangeMessage();
}

bool AudioItem::hasSingleClient (const AudioItemClient* client) const
{
    return clients.size() == 1 && clients.getFirst() == client;
}

void AudioItem::setMarked (bool shouldBeMarked)
{
    marked = shouldBeMarked;
    sendChangeMessage();
}

//==============================================================================
void AudioItem::listChanged (core::List* newList)
{
    if (isTrash (newList))
        return;  // movedToTrash() releases the item; its list reference stays

    // Null when the new list is null or not an audio item list.
    list = dynamic_cast<AudioItemList*> (newList);
    rebindClients();

    // A null list means the item was taken out, not brought back, so the trash flag stays set.
    if (isInTrash && newList != nullptr)
    {
        isInTrash = false;
        restoreContext();

        // Comes last because selecting goes through the list reference set above and should find
        // the context restored.
        if (wasSelected)
            selectInOwnerList();
    }
}

void AudioItem::movedToTrash (core::TarqHistory*)
{
    // Lets listChanged() tell a return from the trash from a plain move between two lists.
    isInTrash = true;
    releaseResources();
}

void AudioItem::aboutToBeTrashed (core::TarqHistory* history)
{
    // Runs downwards and checks the index again because setItem (nullptr) may take the client, or
    // several, out of the array. The history goes along so that the clients' change can be undone
    // with the removal.
    for (int i = clients.size(); --i >= 0;)
    {
        if (i >= clients.size())
            continue;

        auto* client = clients.getUnchecked (i);

        if (client->getItem() != nullptr)
            client->setItem (nullptr, history);
    }
}

bool AudioItem::isRemovable() const
{
    return locked->getValue() <= 0.0;
}

std::unique_ptr<juce::Component> AudioItem::createComponent()
{
    if (auto& maker = rowComponentMaker())
        return maker (*this);

    return {};
}

void AudioItem::aboutToMoveToList (core::List* target, core::TarqHistory*)
{
    if (isTrash (getList()))
        return;  // coming back: listChanged() restores what was remembered

    if (isTrash (target))
    {
        // Read before removeFromContext() and the move itself, either of which may change the
        // selection.
        wasSelected = isSelected();
        removeFromContext();
    }
}

juce::String AudioItem::getContextName() const
{
    // The qualified call takes this class's own type string, so derived classes share one context
    // name unless they override this method.
    return AudioItem::getClassTypeString().toLowerCase();
}

std::unique_ptr<frame::Preset> AudioItem::createPreset (frame::PresetListBase*, int restoreMode)
{
    auto preset = std::make_unique<frame::Preset> (*createXml());
    writeXmlAttributes (*preset, restoreMode);
    return preset;
}

bool AudioItem::canHandle (const TaggedItemBase& libraryItem) const
{
    return libraryItem.getLibraryTypeName().equalsIgnoreCase (getTypeName());
}

//==============================================================================
static const TaggedItemBase* findLibraryItemOfKind (const DraggedObjects& drag, const juce::String& kind)
{
    // The first library item of the right kind wins; dragged objects of other types fail the cast
    // and are passed over.
    for (auto* object : drag.getDraggedObjects())
        if (auto* libraryItem = dynamic_cast<const TaggedItemBase*> (object))
            if (libraryItem->getLibraryTypeName().equalsIgnoreCase (kind))
                return libraryItem;

    return nullptr;
}

bool AudioItem::isInterestedInDrag (const DraggedObjects& payload)
{
    return findLibraryItemOfKind (payload, getXmlTag()) != nullptr;
}

void AudioItem::itemDropped (int, int, DraggedObjects& payload)
{
    auto* libraryItem = findLibraryItemOfKind (payload, getXmlTag());
    auto* history = payload.getDragHistory();

    // Without a history the replaced item would have nowhere to wait for undo.
    if (libraryItem != nullptr && history != nullptr)
        replaceWithPreset (*libraryItem, *history);
}

void AudioItem::replaceWithPreset (const TaggedItemBase& libraryItem, core::TarqHistory& history)
{
    auto* target = list.get();

    // An item in the trash keeps its old list reference, so a non-null target is not enough:
    // getList() must also name that list, or the item no longer sits there to be replaced.
    if (target == nullptr || getList() != target)
        return;

    const auto title = "replace " + getName();
    const auto path = libraryItem.getFilePath();
    frame::Preset preset (path);

    // Checked before a transaction is begun, so an unreadable preset leaves no step in the
    // history.
    if (preset.getReadResult().failed())
    {
        tellUser (title, preset.getReadResult().getErrorMessage() + ". " + getName() + " is unchanged.");
        return;
    }

    history.beginNewTransaction (title);
    // The replacement is made before this item goes, so a preset that yields no item leaves the
    // old one where it is.
    auto* replacement = target->addItemFromXml (&history, &preset, 0);

    if (replacement == nullptr)
    {
        tellUser (title, "could not use: " + path + " (it holds no " + getXmlTag() + "). "
                             + getName() + " is unchanged.");
        return;
    }

    // Dropping one preset twice must not make two items of one identity.
    replacement->setNewId();
    // Shares the transaction with the addition above, so one undo takes the replacement out and
    // brings this item back.
    moveToTrash (&history);
}

void AudioItem::tellUser (const juce::String& title, const juce::String& message) const
{
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, title, message);
}

//==============================================================================
void AudioItem::writeXmlAttributes (juce::XmlElement& element, int)
{
    writeMuteSoloAttributes (element);
    element.setAttribute ("name", getName());
    element.setAttribute ("id", getIdText());
}

void AudioItem::readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*)
{
    readMuteSoloAttributes (element);

    // A missing name or id leaves the current one, so a partial element changes only what it
    // holds.
    if (element.hasAttribute ("name"))
        setName (element.getStringAttribute ("name"));

    if (element.hasAttribute ("id"))
        setId (parseId (element.getStringAttribute ("id")));  // sends a change message when it differs

    // Posted even when nothing differs, because the mute and solo state may have been read as
    // well.
    sendChangeMessage();
}

void AudioItem::setRowComponentMaker (RowComponentMaker maker)
{
    // One maker serves all items in the process. Components that the previous maker made are not
    // rebuilt; only later createComponent() calls use the new one.
    rowComponentMaker() = std::move (maker);
}

} // namespace tarq::routing
