// SPDX-License-Identifier: GPL-3.0-or-later
#include "MuteSolo.h"

namespace tarq::routing
{

// Works out which members of a set are audible from their mute and solo flags. A flag change
// reaches sendMuteSoloChange(), which has the set recompute at once before the item sends its own
// change message. recompute() derives the result afresh, then calls the members and after them the
// listeners. The set holds plain pointers to its items, so an item leaves its set in its
// destructor.
MuteSoloItem::MuteSoloItem (MuteSoloSet* initialSet)
{
    setMuteSoloSet (initialSet);
}

MuteSoloItem::~MuteSoloItem()
{
    setMuteSoloSet (nullptr);
    masterReference.clear();
}

MuteSoloSet* MuteSoloItem::getMuteSoloSet() const
{
    return set.get();
}

void MuteSoloItem::setMuted (bool shouldBeMuted)
{
    if (shouldBeMuted == muted)
        return;

    muted = shouldBeMuted;
    sendMuteSoloChange();
}

void MuteSoloItem::setSoloed (bool shouldBeSoloed)
{
    auto* s = set.get();
    const bool exclusive = s != nullptr && s->exclusiveSolo;

    if (shouldBeSoloed && exclusive)
    {
        // A copy: un-soloing can make members leave the set through their listeners.
        const auto members = s->items;

        // Each un-solo recomputes the set, so soloing one of three members recomputes four times.
        // contains() is asked before the copied pointer is used, because that member may have left
        // by then.
        for (int i = members.size(); --i >= 0;)
            if (s->items.contains (members.getUnchecked (i)))
                members.getUnchecked (i)->setSoloed (false);
    }

    if (shouldBeSoloed == soloed && ! exclusive)
        return;

    soloed = shouldBeSoloed;
    sendMuteSoloChange();
}

void MuteSoloItem::setMuteSoloSet (MuteSoloSet* newSet)
{
    if (auto* old = set.get())
    {
        old->items.removeAllInstancesOf (this);
        old->soloedItems.removeAllInstancesOf (this);
        // The reference still names the old set here, so that set recomputes without this item.
        sendMuteSoloChange();
    }

    set = newSet;

    if (newSet != nullptr)
    {
        newSet->items.add (this);
        sendMuteSoloChange();
    }
}

void MuteSoloItem::sendMuteSoloChange()
{
    if (auto* s = set.get())
        s->recompute();

    sendChangeMessage();
}

void MuteSoloItem::writeMuteSoloAttributes (juce::XmlElement& element) const
{
    element.setAttribute ("muted", muted ? 1 : 0);
    element.setAttribute ("soloed", soloed ? 1 : 0);
}

void MuteSoloItem::readMuteSoloAttributes (const juce::XmlElement& element)
{
    // A missing attribute reads as false. In an exclusive set, loading a soloed item un-solos the
    // other members.
    setSoloed (element.getBoolAttribute ("soloed", false));
    const bool shouldBeMuted = element.getBoolAttribute ("muted", false);

    if (shouldBeMuted != muted)
    {
        muted = shouldBeMuted;
        sendMuteSoloChange();
    }
}

MuteSoloSet::~MuteSoloSet()
{
    cancelPendingUpdate();
    masterReference.clear();
}

void MuteSoloSet::recompute()
{
    soloedItems.clearQuick();
    juce::Array<MuteSoloItem*> unmuted;

    for (int i = items.size(); --i >= 0;)
    {
        auto* item = items.getUnchecked (i);
        item->audible = false;

        if (item->soloed)
            soloedItems.add (item);

        if (! item->muted)
            unmuted.add (item);
    }

    // With A muted and soloed and B neither, only A sounds; once A's solo ends, only B does.
    const auto& audibleItems = soloedItems.isEmpty() ? unmuted : soloedItems;

    for (auto* item : audibleItems)
        item->audible = true;

    // A member's callback may shrink the set, so the index is checked again before each access.
    for (int i = items.size(); --i >= 0;)
        if (i < items.size())
            items.getUnchecked (i)->muteSoloChanged();

    const auto result = audibleItems;  // listeners may change the set while they are told

    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->audibleItemsChanged (result);
}

// The old value is taken here and not in perform(), so undo() restores the flag as it was when the
// action was made.
UndoAbleMutoSoloChange::UndoAbleMutoSoloChange (MuteSoloItem& target, bool newMuted)
    : oldValue (target.isMuted()), newValue (newMuted), item (&target)
{
}

UndoAbleMutoSoloChange::UndoAbleMutoSoloChange (MuteSoloItem& target)
    : UndoAbleMutoSoloChange (target, ! target.isMuted())
{
}

bool UndoAbleMutoSoloChange::apply (bool value)
{
    auto* target = item.get();

    if (target == nullptr)
        return false;

    if (target->isMuted() != value)
        target->setMuted (value);

    return true;
}

} // namespace tarq::routing
