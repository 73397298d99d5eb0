// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/XmlAbleList.h"
#include "Tarqlib/frame/PresetSource.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemHooks.h"
#include "Tarqlib/routing/MuteSolo.h"

#include <functional>
#include <memory>

namespace tarq::routing
{

class AudioItemClient;

/** The owned, persistent list of audio items: buses, sends, chain elements, pads, voice groups,
    modulation sources ... It keeps one mute/solo set for its items, prepares and releases them
    together, finds them by id, offers a choice menu, takes library presets and persists a
    selection. TypedAudioItemList narrows it to one item class and keeps the arrays the audio
    thread walks.

    Reading the list's element first takes out every removable item (locked ones stay), then
    appends one item per child element, read with the caller's restore mode.

    Threading: [message thread]. The list's lock (getLock()) guards the storage and the typed
    arrays; preparing an item never happens under it.
*/
class AudioItemList : public core::XmlAbleList<AudioItem>,
                      public TaggedItemHandler,
                      public frame::PresetListListener,
                      public MuteSoloSet::Listener
{
    TARQ_XMLABLE (AudioItemList)

public:
    /** Receives the chosen item, or null for "none" (also when the list has gone). */
    using ChoiceCallback = std::function<void (AudioItem* chosen)>;

    AudioItemList();

    /** Deletes the mute/solo set and then the items. */
    ~AudioItemList() override;

    //==============================================================================
    /** Makes the item the only selected one. */
    virtual void selectItem (AudioItem* item);

    /** Whether a child of the list's element describes an item ("selecteditems" does not). */
    virtual bool isItemElement (const juce::XmlElement& child) const;

    /** An item was switched on or off, or is being removed (removed true). */
    virtual void itemStateChanged (AudioItem* item, bool removed) = 0;

    /** The type name of the items that library presets must have to be taken; "audioitem". */
    virtual juce::String getItemTypeName() const;

    /** Shows a menu of the items (last first, the current one ticked), "none" unless the list
        keeps a minimum, and "new"; the callback receives the choice: a new item for "new", the
        current item when the menu was dismissed. */
    virtual void chooseItem (AudioItem* current, ChoiceCallback onChosen);

    /** The first item of the selection, or null. */
    virtual AudioItem* getFirstSelectedItem() const;

    /** The item with that id (searched from the last), or null. */
    virtual AudioItem* findItemById (const juce::Uuid& id) const;

    /** Item 0 when the list keeps a minimum (made first when the list is empty), else null. */
    virtual AudioItem* getDefaultItem();

    /** A new default item that is not added. */
    virtual std::unique_ptr<AudioItem> createNewItem()            { return createItem (nullptr); }

    /** Stores the rate and block size, which items inserted later receive too, and prepares
        every item, last first. [message thread, audio stopped] */
    virtual void prepareToPlay (double newSampleRate, int newBlockSize);

    /** Releases every item, last first. [message thread, audio stopped] */
    virtual void releaseResources();

    //==============================================================================
    /** Adds a default item (undoably with a history), tells it newItemCreated() and selects it.
        When nothing was made, the actions already recorded in the current transaction are
        undone and dropped. */
    core::ListItem* addNewItem (core::TarqHistory* history) override;

    /** Forgets the active client, then takes the removable items out. */
    void removeItems (core::TarqHistory* history) override;

    /** Takes the item out; it leaves the mute/solo set and the selection. */
    void removeItem (core::ListItem* item) override;

    /** Prepares the item and lets it join the set, then stores it under the list's lock. Items
        that are not audio items are refused. */
    void insertItem (core::ListItem* item, int index) override;

    //==============================================================================
    /** While the list holds fewer than the minimum, appends a default item directly. */
    void ensureMinimumItems();

    void setMinimumItems (int newMinimum)                          { minItems = juce::jmax (0, newMinimum); }
    int getMinimumItems() const noexcept                           { return minItems; }

    /** The client whose item the list shows as current; its item becomes the only selected
        item. */
    void setActiveClient (AudioItemClient* client);
    AudioItemClient* getActiveClient() const;

    /** Exchanges the items of the two lists, each move an undo step with a history: this list's
        items arrive in the other one last first, the other's keep their order. */
    void swapItemsWith (AudioItemList& other, core::TarqHistory* history);

    /** Duplicates every item of the other list into this one, in list order. */
    void copyItemsFrom (AudioItemList& other, core::TarqHistory* history);

    /** Mute or solo every selected item, last first (the row buttons act on the selection). */
    void setSoloOfSelection (bool shouldBeSoloed);
    void setMuteOfSelection (bool shouldBeMuted);

    MuteSoloSet& getMuteSoloSet() noexcept                         { return *muteSoloSet; }
    double getSampleRate() const noexcept                          { return sampleRate; }
    int getBlockSize() const noexcept                              { return blockSize; }

    /** The audio item at the index, or null. */
    AudioItem* getAudioItem (int index) const;

    /** The rank of the list's lock (Tarqlib/core/LockRanks.h): itemList unless the list is one
        that the audio thread walks inside another (buses, chains, sends). */
    virtual core::LockRank getLockRank() const noexcept           { return core::LockRank::itemList; }

    //==============================================================================
    /** Whether the library item's type name is the list's item type name (ignoring case). */
    bool canHandle (const TaggedItemBase& item) const override;
    void handle (TaggedItemBase&) override {}

    /** Whether the drag carries library presets of the list's item type. */
    bool isInterestedInDrag (const DraggedObjects& payload) override;

    /** Adds one item per dragged library preset of the list's type, the last dragged first,
        each an undo step "load preset" with the drag's history; each new item gets a fresh id.
        A file that does not read is reported to the user and skipped. */
    void itemDropped (int x, int y, DraggedObjects& payload) override;

    //==============================================================================
    /** Removes the removable items, appends one item per item element (read with the restore
        mode), restores a "selecteditems" child with restore mode 0, recomputes the set and sends
        a change message. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    //==============================================================================
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForRow (int row, bool isRowSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;

protected:
    /** The library-preset drop, for lists that also take other drops. */
    void dropLibraryPresets (DraggedObjects& drag);

    /** For insertions that are refused: an item that the move already pointed at this list is
        told it is in none, so that its mover still owns it. */
    void refuseItem (core::ListItem& item);

    /** Tells the user why something could not be done. */
    void tellUser (const juce::String& title, const juce::String& message) const;

private:
    juce::WeakReference<AudioItemClient> activeClient;
    double sampleRate = 0.0;
    int blockSize = 0;
    int minItems = 0;
    std::unique_ptr<MuteSoloSet> muteSoloSet;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItemList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemList)
};

} // namespace tarq::routing
