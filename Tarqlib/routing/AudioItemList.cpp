// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioItemList.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/AudioItemClient.h"

namespace tarq::routing
{

// Keeps the audio items of one list and ties their storage to preparation, mute/solo, selection
// and undo. Storage changes go through insertItem() and removeItem(), which hold the list's lock
// only around the change itself, while setting an item up or detaching it happens outside. Reading
// XML, dropping presets and the "new" entries all make items through addItemFromXml(), whereas
// ensureMinimumItems() creates one and moves it in. Loops over the items mostly run from the last
// index down, and getAudioItem() is the shared way from an index to a typed item, with null as the
// answer to be tested.
AudioItemList::AudioItemList()
    : muteSoloSet (std::make_unique<MuteSoloSet>())
{
    muteSoloSet->addListener (this);
}

AudioItemList::~AudioItemList()
{
    // Weak references to the list turn null here, before anything is taken apart, so a menu
    // callback from chooseItem() that arrives later finds no owner.
    masterReference.clear();
    muteSoloSet.reset();
}

//==============================================================================
void AudioItemList::selectItem (AudioItem* item)
{
    getSelection().selectOnly (item);
}

bool AudioItemList::isItemElement (const juce::XmlElement& child) const
{
    return ! child.getTagName().equalsIgnoreCase ("selecteditems");
}

juce::String AudioItemList::getItemTypeName() const
{
    return AudioItem::getClassTypeString().toLowerCase();
}

void AudioItemList::chooseItem (AudioItem* current, ChoiceCallback onChosen)
{
    juce::PopupMenu menu;

    // Menu ids are the index plus 3, because 0 means dismissed, 1 "new" and 2 "none". With three
    // items the ids are 5, 4 and 3 from top to bottom, and choice 5 leads back to item 5 - 3 = 2.
    for (int i = getNumItems(); --i >= 0;)
        if (auto* item = getAudioItem (i))
            menu.addItem (i + 3, item->getName(), true, item == current);

    if (minItems == 0)
        menu.addItem (2, "none", true, current == nullptr);

    menu.addSeparator();
    menu.addItem (1, "new");

    // The answer comes through a callback, and by then the list or the current item may have been
    // deleted. Weak references make both cases readable as null instead of leaving dangling
    // pointers in the lambda.
    juce::WeakReference<AudioItemList> self (this);
    juce::WeakReference<AudioItem> currentItem (current);

    gui::UserChoices::getCurrent().showMenu (menu, [self, currentItem, onChosen] (int choice)
    {
        auto* owner = self.get();
        AudioItem* chosen = nullptr;

        // Choice 2 has no branch of its own: chosen simply stays null, which is what "none" means.
        // A dismissed menu gives the current item, or null if that item was deleted while the menu
        // was open.
        if (owner == nullptr)
            chosen = nullptr;
        else if (choice == 0)
            chosen = currentItem.get();
        else if (choice == 1)
            chosen = owner->addItemFromXml (nullptr, nullptr, 0);
        else if (choice >= 3)
            chosen = owner->getAudioItem (choice - 3);

        if (onChosen)
            onChosen (chosen);
    });
}

AudioItem* AudioItemList::getFirstSelectedItem() const
{
    // getSelection() is not const, hence the cast; the selection is only read here.
    auto& selection = const_cast<AudioItemList*> (this)->getSelection();

    if (selection.getNumSelected() == 0)
        return nullptr;

    return dynamic_cast<AudioItem*> (selection.getSelectedItem (0));
}

AudioItem* AudioItemList::findItemById (const juce::Uuid& id) const
{
    // Running from the end means that, if two items ever share an id, the one with the higher
    // index is found.
    for (int i = getNumItems(); --i >= 0;)
        if (auto* item = getAudioItem (i); item != nullptr && item->getId() == id)
            return item;

    return nullptr;
}

AudioItem* AudioItemList::getDefaultItem()
{
    // Without a minimum an empty list is a valid state, so no item is made just to serve as the
    // default.
    if (minItems == 0)
        return nullptr;

    ensureMinimumItems();
    return getAudioItem (0);
}

void AudioItemList::prepareToPlay (double newSampleRate, int newBlockSize)
{
    // Stored before the loop, so an item that asks the list for its rate or block size while
    // preparing already reads the new values.
    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    for (int i = getNumItems(); --i >= 0;)
        if (auto* item = getAudioItem (i))
            item->prepareToPlay (newSampleRate, newBlockSize);
}

void AudioItemList::releaseResources()
{
    for (int i = getNumItems(); --i >= 0;)
        if (auto* item = getAudioItem (i))
            item->releaseResources();
}

//==============================================================================
core::ListItem* AudioItemList::addNewItem (core::TarqHistory* history)
{
    if (auto* item = addItemFromXml (history, nullptr, 0))
    {
        item->newItemCreated();
        selectItem (item);
        return item;
    }

    // The failed attempt may have recorded actions before giving up, and these are rolled back. A
    // transaction with no actions is left alone, as there is nothing to undo.
    if (history != nullptr && history->getNumActionsInCurrentTransaction() > 0)
        history->undoCurrentTransactionOnly();

    return nullptr;
}

void AudioItemList::removeItems (core::TarqHistory* history)
{
    // Cleared before the items go, so getActiveClient() gives null during the removal and
    // afterwards.
    activeClient = nullptr;
    XmlAbleList<AudioItem>::removeItems (history);
}

void AudioItemList::removeItem (core::ListItem* item)
{
    if (item == nullptr)
        return;

    {
        // The inner scope ends the lock right after the storage change; the mute/solo set and the
        // selection are updated without it. The item is still used below, so taking it out of the
        // storage must not delete it.
        const core::ScopedRankedLock sl (getLock(), getLockRank());
        OwnedList<core::ListItem>::removeItem (item);
    }

    // The set is cleared only if it is still this list's own. An item that has already joined
    // another list's set keeps that one.
    if (auto* audioItem = dynamic_cast<AudioItem*> (item))
        if (audioItem->getMuteSoloSet() == muteSoloSet.get())
            audioItem->setMuteSoloSet (nullptr);

    getSelection().deselect (item);
}

void AudioItemList::insertItem (core::ListItem* item, int index)
{
    if (item == nullptr)
        return;

    auto* audioItem = dynamic_cast<AudioItem*> (item);

    if (audioItem == nullptr)
    {
        refuseItem (*item);
        return;
    }

    // Preparing may take long and allocate: never under the lock that the audio thread tries.
    if (! holdsItem (*this, *item))
        audioItem->setList (this);

    const core::ScopedRankedLock sl (getLock(), getLockRank());
    OwnedList<core::ListItem>::insertItem (item, index);
}

void AudioItemList::refuseItem (core::ListItem& item)
{
    // Both conditions matter: an item that points at another list is not ours to release, and one
    // already stored here must keep its list.
    if (item.getList() == this && ! holdsItem (*this, item))
        releaseItem (*this, item);
}

//==============================================================================
void AudioItemList::ensureMinimumItems()
{
    while (getNumItems() < minItems)
    {
        auto item = createItem (nullptr);

        // Without this exit a list that cannot create items would loop forever, since the count
        // would never reach the minimum.
        if (item == nullptr)
            return;

        auto* raw = item.get();
        // The unique_ptr still owns the item during the move, and ownership is given up only once
        // the item reports this list as its own. The null history keeps these automatic additions
        // out of undo.
        raw->moveToList (this, -1, nullptr);

        if (raw->getList() != this)
            return;  // refused: the unique_ptr deletes it

        item.release();
    }
}

void AudioItemList::setActiveClient (AudioItemClient* client)
{
    activeClient = client;
    // Sent for a null client or one without an item too, cases in which the selection itself stays
    // as it is.
    getSelection().sendChangeMessage();

    if (client != nullptr)
        if (auto* item = client->getItem())
            selectItem (item);
}

AudioItemClient* AudioItemList::getActiveClient() const
{
    return activeClient.get();
}

void AudioItemList::swapItemsWith (AudioItemList& other, core::TarqHistory* history)
{
    if (&other == this)
        return;

    // Both arrays are copied before the first move; otherwise the second loop would also bring
    // back what the first had just sent over. With A, B here and C, D in the other list, the other
    // passes through C, D, B, A and ends as B, A, while this one ends as C, D.
    const auto othersItems = other.getAllItems();
    const auto ownItems = getAllItems();

    for (int i = ownItems.size(); --i >= 0;)
        ownItems.getUnchecked (i)->moveToList (&other, -1, history);

    for (auto* item : othersItems)
        item->moveToList (this, -1, history);
}

void AudioItemList::copyItemsFrom (AudioItemList& other, core::TarqHistory* history)
{
    for (auto* item : other.getAllItems())
        if (auto* audioItem = dynamic_cast<AudioItem*> (item))
            audioItem->duplicate (this, history);
}

void AudioItemList::setSoloOfSelection (bool shouldBeSoloed)
{
    // Works on a copy of the selection, so a selection change set off by an item does not disturb
    // the loop.
    const auto selected = getSelection().getItemArray();

    for (int i = selected.size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (selected.getUnchecked (i)))
            item->setSoloed (shouldBeSoloed);
}

void AudioItemList::setMuteOfSelection (bool shouldBeMuted)
{
    const auto selected = getSelection().getItemArray();

    for (int i = selected.size(); --i >= 0;)
        if (auto* item = dynamic_cast<AudioItem*> (selected.getUnchecked (i)))
            item->setMuted (shouldBeMuted);
}

AudioItem* AudioItemList::getAudioItem (int index) const
{
    return dynamic_cast<AudioItem*> (getItem (index));
}

//==============================================================================
static juce::Array<TaggedItemBase*> libraryItemsOfKind (const DraggedObjects& drag, const juce::String& kind)
{
    juce::Array<TaggedItemBase*> found;

    for (auto* object : drag.getDraggedObjects())
        if (auto* libraryItem = dynamic_cast<TaggedItemBase*> (object))
            if (libraryItem->getLibraryTypeName().equalsIgnoreCase (kind))
                found.add (libraryItem);

    return found;
}

bool AudioItemList::canHandle (const TaggedItemBase& item) const
{
    return item.getLibraryTypeName().equalsIgnoreCase (getItemTypeName());
}

bool AudioItemList::isInterestedInDrag (const DraggedObjects& payload)
{
    return ! libraryItemsOfKind (payload, getItemTypeName()).isEmpty();
}

void AudioItemList::itemDropped (int, int, DraggedObjects& payload)
{
    dropLibraryPresets (payload);
}

void AudioItemList::dropLibraryPresets (DraggedObjects& drag)
{
    const auto libraryItems = libraryItemsOfKind (drag, getItemTypeName());
    auto* history = drag.getDragHistory();

    for (int i = libraryItems.size(); --i >= 0;)
    {
        const auto path = libraryItems.getUnchecked (i)->getFilePath();
        frame::Preset preset (path);

        // Checked before the transaction begins, so an unreadable file leaves no empty undo step
        // and the remaining presets are still tried.
        if (preset.getReadResult().failed())
        {
            tellUser ("load preset", preset.getReadResult().getErrorMessage() + ". The list is unchanged.");
            continue;
        }

        if (history != nullptr)
            history->beginNewTransaction ("load preset");

        if (auto* added = addItemFromXml (history, &preset, 1))
            added->setNewId();  // the same preset dropped twice must not give one identity twice
    }
}

void AudioItemList::tellUser (const juce::String& title, const juce::String& message) const
{
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, title, message);
}

//==============================================================================
void AudioItemList::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Goes through the override, so the active client is forgotten as well.
    removeItems (history);

    for (auto* child : element.getChildIterator())
        if (isItemElement (*child))
            addItemFromXml (history, child, restoreMode);

    // Adding items may have left some selected; the stored selection has to start from nothing.
    getSelection().deselectAll();

    if (restoreMode == 0)
    {
        if (auto* selected = core::findChildIgnoringCase (element, "selecteditems"))
        {
            // Each entry's "value" is an item index, so this can only run after the items have
            // been added. An entry without the attribute counts as 0, and an index that yields no
            // audio item is skipped.
            for (auto* entry : selected->getChildIterator())
                if (auto* item = getAudioItem (entry->getIntAttribute ("value", 0)))
                    getSelection().addToSelection (item);
        }
    }

    // Recomputed once all children are in, so the result covers the complete list, and before the
    // change message, so listeners see the final state.
    muteSoloSet->recompute();
    sendChangeMessage();
}

//==============================================================================
void AudioItemList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();

    if (rowIsSelected)
        g.fillAll (lookAndFeel.findColour (juce::TextEditor::highlightColourId));

    auto* item = getAudioItem (row);
    const auto text = juce::String (row) + " " + (item != nullptr ? item->getName() : juce::String());

    g.setColour (lookAndFeel.findColour (juce::ListBox::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, true);
}

juce::Component* AudioItemList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list box hands over the old row component, which is never reused: it is deleted and a
    // new one made for the row. release() passes ownership of the new one to the list box.
    delete existing;

    if (auto* item = getAudioItem (row))
        return item->createComponent().release();

    return nullptr;
}

void AudioItemList::selectedRowsChanged (int lastRowSelected)
{
    // When the row has no audio item, as with -1 for no row, the selection is left unchanged.
    if (auto* item = getAudioItem (lastRowSelected))
        selectItem (item);
}

} // namespace tarq::routing
