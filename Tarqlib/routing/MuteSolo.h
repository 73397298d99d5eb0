// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlAble.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::routing
{

class MuteSoloSet;

/** The mute and solo flags of a routable item. Its set decides whether it is audible: any solo
    overrides every mute. [message thread] */
class MuteSoloItem : public virtual core::XmlAble
{
    TARQ_XMLABLE (MuteSoloItem)

public:
    explicit MuteSoloItem (MuteSoloSet* set = nullptr);
    ~MuteSoloItem() override;

    /** Whether the item takes part at all (an effect chain answers its power switch). */
    virtual bool isActive() const       { return true; }

    /** Called on every member after each recomputation of its set. */
    virtual void muteSoloChanged() {}

    bool isMuted() const                { return muted; }
    bool isSoloed() const               { return soloed; }
    bool isAudible() const              { return audible; }

    /** Stores a changed flag and recomputes the set; the same value does nothing. */
    void setMuted (bool shouldBeMuted);

    /** Stores the flag and recomputes the set. In an exclusive set, soloing first un-solos
        every member (also when this item is soloed already). */
    void setSoloed (bool shouldBeSoloed);

    /** Leaves the current set (which recomputes without the item), then joins the new one. */
    void setMuteSoloSet (MuteSoloSet* newSet);
    MuteSoloSet* getMuteSoloSet() const;

    /** Recomputes the set at once, then sends the item's change message. */
    void sendMuteSoloChange();

    /** The "muted" and "soloed" attributes, as the item's own element or inside its owner's. */
    void writeMuteSoloAttributes (juce::XmlElement& element) const;
    void readMuteSoloAttributes (const juce::XmlElement& element);

    void writeXmlAttributes (juce::XmlElement& element, int) override          { writeMuteSoloAttributes (element); }
    void readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*) override
    {
        readMuteSoloAttributes (element);
    }

private:
    friend class MuteSoloSet;

    bool muted = false;
    bool soloed = false;
    bool audible = true;  // written only by the set
    juce::WeakReference<MuteSoloSet> set;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MuteSoloItem)
    JUCE_DECLARE_NON_COPYABLE (MuteSoloItem)
};

/** The items that belong together (one item list, the branches of a split chain) and the rule
    that decides which of them sound. Recomputed synchronously whenever a member's flag changes;
    holds no lock: lists copy the outcome for the audio thread under their own lock. */
class MuteSoloSet : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The audible items, last joined first. */
        virtual void audibleItemsChanged (const juce::Array<MuteSoloItem*>& audibleItems) = 0;
    };

    MuteSoloSet() = default;
    ~MuteSoloSet() override;

    /** Adds a listener once; listeners outlive the set (a list owns its set). */
    void addListener (Listener* listener)           { listeners.addIfNotAlreadyThere (listener); }

    /** Soloing one member un-solos the others from now on; there is no way back. */
    void setExclusiveSolo()                         { exclusiveSolo = true; }
    bool isExclusiveSolo() const                    { return exclusiveSolo; }

    const juce::Array<MuteSoloItem*>& getItems() const  { return items; }
    const juce::Array<MuteSoloItem*>& getSoloedItems() const  { return soloedItems; }

    /** Decides which members are audible and tells members and listeners. */
    void recompute();

private:
    friend class MuteSoloItem;

    void handleAsyncUpdate() override               { recompute(); }

    juce::Array<MuteSoloItem*> soloedItems;
    juce::Array<Listener*> listeners;
    bool exclusiveSolo = false;
    juce::Array<MuteSoloItem*> items;  // joining order, not owned

    JUCE_DECLARE_WEAK_REFERENCEABLE (MuteSoloSet)
    JUCE_DECLARE_NON_COPYABLE (MuteSoloSet)
};

/** An undoable change of an item's mute flag (solo changes are made directly). */
class UndoAbleMutoSoloChange : public juce::UndoableAction
{
public:
    /** Sets the mute flag to the value. */
    UndoAbleMutoSoloChange (MuteSoloItem& item, bool newMuted);

    /** Toggles the mute flag. */
    explicit UndoAbleMutoSoloChange (MuteSoloItem& item);

    /** False when the item has gone. */
    bool perform() override  { return apply (newValue); }
    bool undo() override     { return apply (oldValue); }

private:
    bool apply (bool value);

    bool oldValue, newValue;
    juce::WeakReference<MuteSoloItem> item;
};

} // namespace tarq::routing
