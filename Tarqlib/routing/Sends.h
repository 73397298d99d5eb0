// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/Send.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

namespace tarq::routing
{

class Bus;
class BusList;

/** The send list of one bus: once bound to the instrument's bus list it holds one send per
    mixer bus, made automatically when it is bound, when the user adds a mixer bus (for
    registered lists) and after reading. Pad and sound-setup strips bind and register theirs;
    the send lists of mixer buses stay unbound and empty.

    A list is registered with its bus list at most once, and leaves the registry when it is
    deleted, so the registry never holds duplicates or dead lists.

    Threading: [message thread]; the owning bus reads the active sends under the list's lock.
*/
class Sends : public TypedAudioItemList<Send>,
              public core::SimpleNamableObject
{
    TARQ_XMLABLE (Sends)

public:
    /** Unbound and empty. */
    Sends();

    /** Leaves the bus list's registry. */
    ~Sends() override;

    /** A new send over the bound bus list; none while the list is unbound. */
    std::unique_ptr<AudioItem> createItem (const juce::XmlElement* element) override;

    //==============================================================================
    /** Binds the list (held weakly). When the bus list is alive, every bus that no send of this
        list targets gets a new send, in bus order; each new send is added without history and
        pointed at its bus with the history. */
    void setBusList (BusList* busList, core::TarqHistory* history);

    /** The bound bus list, or null. */
    BusList* getBusList() const;

    /** Whether the list is bound to a live bus list. */
    bool isBound() const                                           { return getBusList() != nullptr; }

    /** Send lists rank after the bus list and the chains (Tarqlib/core/LockRanks.h). */
    core::LockRank getLockRank() const noexcept override           { return core::LockRank::sends; }

    /** While bound: a new send pointed at the bus and appended, both with the history. */
    Send* addSendFor (Bus* bus, core::TarqHistory* history);

    /** The first send that targets the bus, or null. */
    Send* findSendFor (const Bus* bus) const;

    /** While bound to a live bus list, joins (once) or leaves that list's registry of send
        lists, which get a send for every bus the user adds. */
    void setRegistered (bool shouldBeRegistered);
    bool isRegistered() const;

    //==============================================================================
    /** Stores the flag (receive views show only the sends of selected lists), renames the list,
        then notifyTargets(). */
    void setSelected (bool isSelectedNow, const juce::String& newName);
    bool isSelected() const noexcept                               { return selected; }

    /** A display flag: the pointer is over a strip of one of the list's sends, so the item that
        owns the list lights up. Stored only (never saved, no undo); the owner's views read it
        when the list's change message arrives. */
    void setHighlighted (bool shouldBeHighlighted)                  { highlighted = shouldBeHighlighted; }
    bool isHighlighted() const noexcept                            { return highlighted; }

    /** "pad" or "layer": shown by the send views; then notifyTargets(). */
    void setSourceKind (const juce::String& kind);
    const juce::String& getSourceKind() const noexcept             { return sourceKind; }

    /** Lets the receive views of every target of the list's sends refresh. */
    void notifyTargets();

    //==============================================================================
    /** Every child other than "selecteditems" is a send. */
    bool isItemElement (const juce::XmlElement& child) const override;

    /** With restore mode 0 only: the existing sends go to the trash with the history, the stored
        ones are read (none while unbound), then every bus without a send gets one. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void addMissingSends (core::TarqHistory* history, bool lastBusFirst);

    juce::WeakReference<BusList> busList;
    juce::WeakReference<BusList> registeredWith;
    bool selected = false;
    bool highlighted = false;
    juce::String sourceKind;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Sends)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sends)
};

} // namespace tarq::routing
