// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/XmlAbleFactory.h"
#include "Tarqlib/frame/PresetSource.h"
#include "Tarqlib/routing/AudioItemHooks.h"
#include "Tarqlib/routing/MuteSolo.h"

#include <functional>
#include <memory>

namespace tarq::core
{
class OnOffParameter;
}

namespace tarq::routing
{

class AudioItemClient;
class AudioItemList;

/** The base of every model object that lives in an audio item list and takes part in routing or
    rendering (nodes, buses, sends, effects, modulation sources and connections, pads, sounds,
    voice groups, EQ bands ...).

    It joins identity and persistence, a name, membership in one list with undoable moves and
    trashing, mute and solo in its list's set, a lock against removal ("locked"), an enabled flag,
    the clients that refer to it, preparation for playback, duplication, presets, drops of library
    presets and a context editor.

    A concrete item adds TARQ_XMLABLE (ClassName), implements prepareToPlay() and
    releaseResources(), and calls AudioItem's readXmlAttributes() / writeXmlAttributes() from its
    own. Its list makes it from an element (AudioItemList::createItem).

    Threading: [message thread]. prepareToPlay() and releaseResources() run outside audio
    processing; the audio thread reaches items only through their list's active items
    (TypedAudioItemList), never through the item itself.
*/
class AudioItem : public MuteSoloItem,
                  public core::XmlAbleFactoryProduct,
                  public core::XmlAbleListItem,
                  public core::SimpleNamableObject,
                  public TaggedItemSource,
                  public TaggedItemHandler,
                  public DraggableObject,
                  public frame::PresetListListener,
                  public frame::PresetSource,
                  public ContextEditorSource
{
    TARQ_XMLABLE (AudioItem)

public:
    /** Makes the row component that shows an item in a list view (the editor installs it). */
    using RowComponentMaker = std::function<std::unique_ptr<juce::Component> (AudioItem& item)>;

    AudioItem();

    /** Tells every client that the item is gone, then leaves the list and the mute/solo set. */
    ~AudioItem() override;

    //==============================================================================
    /** Points every client that does not refer to this item at it, without history. */
    virtual void rebindClients();

    /** Tells every client that the item is gone, as its destructor does (for an item that goes
        later, ListItem::detachForLaterDeletion()). */
    void detachClients();

    /** A hook without a caller here; empty. */
    virtual void emptyHook() {}

    /** Readies the item for playback at the rate and block size. [message thread, audio stopped
        or the item not yet active] */
    virtual void prepareToPlay (double sampleRate, int blockSize) = 0;

    /** Frees what prepareToPlay() made. [message thread] */
    virtual void releaseResources() = 0;

    /** Adds a copy of the item to the target list (its own list when null), named with " copy"
        and with a fresh id; the addition is an undo step with a history. Answers the copy, or
        null when there is no list or it made nothing. */
    virtual AudioItem* duplicate (AudioItemList* targetList, core::TarqHistory* history);

    /** The enabled flag. */
    virtual bool isEnabled() const                                 { return enabled; }

    /** The editor of the item; by default its context editor. */
    virtual std::unique_ptr<juce::Component> createEditor()        { return createContextEditor(); }

    /** Whether the item shows itself in an editor made for another item (a list's editor panel
        offers it the one it shows); no by default, so each item gets its own. */
    virtual bool canReuseEditor (const juce::Component& /*editor*/) const  { return false; }

    /** By default the list row component. */
    std::unique_ptr<juce::Component> createContextEditor() override { return createComponent(); }

    /** Called by AudioItemList::addNewItem() after a user created the item; empty. */
    virtual void newItemCreated() {}

    //==============================================================================
    /** Stores a changed flag and tells the list, which adds the item to or removes it from its
        active items; the same value does nothing. */
    void setEnabled (bool shouldBeEnabled);

    /** Called by the list that inserts the item: keeps a weak reference to it, prepares the item
        with the list's rate and block size (when the list has been prepared), then joins the
        list's mute/solo set, so the item is ready before it can become active. */
    void setList (AudioItemList* newList);

    /** The audio item list that holds the item, or null. While the item is in the trash this is
        still the list it left. */
    AudioItemList* getAudioItemList() const;

    /** Makes this item the only selected item of its list. */
    void selectInOwnerList();

    /** Used by AudioItemClient only: the client is added once / every occurrence removed; each
        sends the item's change message. */
    void addClient (AudioItemClient* client);
    void removeClient (AudioItemClient* client);

    /** A copy of the clients that refer to the item. */
    juce::Array<AudioItemClient*> getClients() const               { return clients; }

    /** Whether the given client is the only one. */
    bool hasSingleClient (const AudioItemClient* client) const;

    /** Set on the source that the modulation menu connects; sends a change message. */
    void setMarked (bool shouldBeMarked);
    bool isMarked() const noexcept                                 { return marked; }

    /** The "locked" switch: while it is on, the item cannot be removed. */
    core::OnOffParameter& getLockedParameter() const               { return *locked; }

    //==============================================================================
    /** Into the trash: the item releases its resources (its list reference stays). Into another
        list: the reference follows an audio item list, and the clients are pointed at the item
        again; an item coming back from the trash is shown and selected again as it was. */
    void listChanged (core::List* newList) override;

    void movedToTrash (core::TarqHistory* history) override;

    /** Detaches every client: undoably with a history, so that undo gives them the item back. */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** False while the locked parameter is on. */
    bool isRemovable() const override;

    /** The row component from the maker that the editor installed; null without one. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** Remembers whether the item was selected and shown when it goes to the trash. */
    void aboutToMoveToList (core::List* target, core::TarqHistory* history) override;

    /** "audioitem" for every class that does not name its own context. */
    juce::String getContextName() const override;

    juce::String getIconName() const override                      { return "star"; }

    /** A preset of the item's own element form. */
    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override;
    juce::String getPresetName() override                          { return getName(); }

    /** Whether the library item is of this item's kind (its type name equals the item's type
        name, ignoring case). */
    bool canHandle (const TaggedItemBase& item) const override;
    void handle (TaggedItemBase&) override {}

    /** Whether the drag carries a library item of this item's kind (its tag). */
    bool isInterestedInDrag (const DraggedObjects& payload) override;

    /** Replaces the item with the first dragged library preset of its kind. The file is read
        first: only a preset that reads and makes an item replaces it, and then the new item
        (with a fresh id, at the end of the list) and the trashing are one undo step "replace
        <name>". A file that does not read or makes no item is reported to the user and nothing
        changes. Needs the drag's history (the trash keeps the replaced item for undo). */
    void itemDropped (int x, int y, DraggedObjects& payload) override;

    //==============================================================================
    /** "muted", "soloed", "name" and "id". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Mute and solo, the name (a missing one keeps the current name), a differing "id"; then a
        change message. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    /** Installs the maker of row components (the editor does; tests may). [message thread] */
    static void setRowComponentMaker (RowComponentMaker maker);

private:
    friend class AudioItemClient;

    void replaceWithPreset (const TaggedItemBase& libraryItem, core::TarqHistory& history);
    void tellUser (const juce::String& title, const juce::String& message) const;

    std::unique_ptr<core::OnOffParameter> locked;
    juce::Array<AudioItemClient*> clients;  // not owned, no duplicates
    bool enabled = true;
    bool marked = false;
    bool wasSelected = false;
    bool isInTrash = false;
    juce::WeakReference<AudioItemList> list;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItem)
};

} // namespace tarq::routing
