// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationItem.h"

#include "Tarqlib/core/XmlAbleList.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/routing/MuteSolo.h"

namespace tarq::modulation
{

/** The list side that a modulation item talks to when its enabled flag changes. */
class ModulationItemListBase
{
public:
    virtual ~ModulationItemListBase() = default;

    /** Re-evaluates whether the item belongs to the active items (removed: it leaves them). */
    virtual void itemStateChanged (ModulationItem* item, bool removed) = 0;
};

/** The owning, persistent list of modulation items of one class T: every item joins the list's
    mute/solo set and is prepared with the list's rate and block size; the list keeps the items
    in order and the active ones (sounding and enabled) for the audio side.

    Reading the list's element first removes the removable items (into the history's trash with
    a history), then makes one item per child (except "selecteditems") and finally re-selects
    the items that "selecteditems" names when the restore mode is 0.

    Threading: [message thread]. The item arrays are changed under getItemsLock(), a short lock;
    audio-side walkers (source buffers, active items) take it while they walk. Inside it only
    the items' node locks may be taken, never the other way round.
*/
template <class T>
class ModulationItemList : public core::XmlAbleList<T>,
                           public ModulationItemListBase,
                           private routing::MuteSoloSet::Listener
{
    static_assert (std::is_base_of_v<ModulationItem, T>, "a modulation item list holds modulation items");

public:
    ModulationItemList()                                            { muteSoloSet.addListener (this); }
    ~ModulationItemList() override                                  { deleteItemsNow(); }

    /** Inserts a T that the list does not hold yet; anything else is left alone. */
    void insertItem (core::ListItem* item, int index) override
    {
        auto* typed = dynamic_cast<T*> (item);

        if (typed == nullptr || this->indexOf (item) >= 0)
            return;

        {
            const juce::ScopedLock sl (itemsLock);
            typedItems.insert (index, typed);
        }

        core::XmlAbleList<T>::insertItem (item, index);
        typed->setMuteSoloSet (&muteSoloSet);

        if (sampleRate > 0.0)
            typed->prepareToPlay (sampleRate, blockSize);

        itemInserted (typed);
        itemStateChanged (typed, false);
    }

    void removeItem (core::ListItem* item) override
    {
        auto* typed = dynamic_cast<T*> (item);

        if (typed == nullptr || this->indexOf (item) < 0)
        {
            core::XmlAbleList<T>::removeItem (item);
            return;
        }

        itemStateChanged (typed, true);

        {
            const juce::ScopedLock sl (itemsLock);
            typedItems.removeFirstMatchingValue (typed);
        }

        core::XmlAbleList<T>::removeItem (item);
        typed->setMuteSoloSet (nullptr);
        this->getSelection().deselect (item);
        itemRemoved (typed);
    }

    void itemStateChanged (ModulationItem* item, bool removed) override
    {
        auto* typed = dynamic_cast<T*> (item);

        if (typed == nullptr)
            return;

        {
            const juce::ScopedLock sl (itemsLock);

            if (removed || ! typed->isEnabled() || ! typed->isSounding())
                activeItems.removeAllInstancesOf (typed);
            else
                activeItems.addIfNotAlreadyThere (typed);
        }

        this->sendChangeMessage();
    }

    /** Stores rate and block size for items that arrive later, then prepares every item, last
        first. [message thread], audio stopped */
    virtual void prepareToPlay (double newSampleRate, int newBlockSize)
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;

        for (int i = typedItems.size(); --i >= 0;)
            typedItems.getUnchecked (i)->prepareToPlay (sampleRate, blockSize);
    }

    /** Releases every item, last first. */
    virtual void releaseResources()
    {
        for (int i = typedItems.size(); --i >= 0;)
            typedItems.getUnchecked (i)->releaseResources();
    }

    double getSampleRate() const noexcept                           { return sampleRate; }
    int getBlockSize() const noexcept                               { return blockSize; }

    /** The item at index in list order, or null. */
    T* getTypedItem (int index) const                               { return typedItems[index]; }
    int getNumTypedItems() const noexcept                           { return typedItems.size(); }

    /** The sounding and enabled items; read them under getItemsLock() off the message thread. */
    const juce::Array<T*>& getActiveItems() const noexcept          { return activeItems; }

    juce::CriticalSection& getItemsLock() const noexcept            { return itemsLock; }
    routing::MuteSoloSet& getMuteSoloSet() noexcept                 { return muteSoloSet; }

    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override
    {
        this->removeItems (history);

        for (auto* child : element.getChildIterator())
            if (! child->getTagName().equalsIgnoreCase ("selecteditems"))
                this->addItemFromXml (history, child, restoreMode);

        this->getSelection().deselectAll();

        if (auto* selected = core::findChildIgnoringCase (element, "selecteditems"); selected != nullptr && restoreMode == 0)
            for (auto* entry : selected->getChildIterator())
                if (auto* item = this->getItem (entry->getIntAttribute ("value", 0)))
                    this->getSelection().addToSelection (item);

        muteSoloSet.recompute();
        this->sendChangeMessage();
    }

protected:
    /** Hooks after an insertion and after a removal. */
    virtual void itemInserted (T*) {}
    virtual void itemRemoved (T*) {}

    /** Takes every item out (last first, telling the list's hooks and listeners) and deletes
        it. Concrete lists call it first in their destructors, while all their parts exist. */
    void deleteItemsNow()
    {
        for (int i = this->getNumItems(); --i >= 0;)
        {
            if (auto* item = this->getItem (i))
            {
                item->moveToList (nullptr, -1, nullptr);
                delete item;
            }
        }
    }

    void forgetItem (core::ListItem* item) override
    {
        {
            const juce::ScopedLock sl (itemsLock);
            typedItems.removeIf ([item] (T* t) { return static_cast<core::ListItem*> (t) == item; });
            activeItems.removeIf ([item] (T* t) { return static_cast<core::ListItem*> (t) == item; });
        }

        core::XmlAbleList<T>::forgetItem (item);
    }

private:
    void audibleItemsChanged (const juce::Array<routing::MuteSoloItem*>& audible) override
    {
        {
            const juce::ScopedLock sl (itemsLock);
            activeItems.clearQuick();

            for (auto* item : typedItems)
                if (item->isEnabled() && audible.contains (static_cast<routing::MuteSoloItem*> (item)))
                    activeItems.add (item);
        }

        this->sendChangeMessage();
    }

    routing::MuteSoloSet muteSoloSet;
    juce::Array<T*> typedItems;     // list order; changed under itemsLock
    juce::Array<T*> activeItems;    // changed under itemsLock
    juce::CriticalSection mutable itemsLock;
    double sampleRate = 0.0;
    int blockSize = 0;
};

} // namespace tarq::modulation
