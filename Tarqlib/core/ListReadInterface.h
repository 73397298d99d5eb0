// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LockSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class ListItem;

/** The read side of a list: items by index, count, selection and row components. Lists offer
    it, and so do the readers that join or wrap other sources; views show lists through it.

    Readers on threads other than the message thread hold the reader's lock (LockSource).
*/
class ListReadInterface : public virtual juce::ChangeBroadcaster,
                          public virtual LockSource
{
public:
    ListReadInterface() = default;
    ~ListReadInterface() override;

    /** The item at the index, or null outside the list. */
    virtual ListItem* getItem (int index) const = 0;

    virtual int getNumItems() const = 0;

    /** The selected items (the framework's set: selectOnly() deselects all others). */
    virtual juce::SelectedItemSet<ListItem*>& getSelection()          { return selectedItems; }

    /** The row component of the item at the index, or null (also for an index outside). */
    virtual std::unique_ptr<juce::Component> createComponentForItem (int index);

    /** The last item, or null when the reader is empty. */
    virtual ListItem* getLastItem() const                             { return getItem (getNumItems() - 1); }

    /** The index of the item, searched from the last down; an item the reader does not hold
        answers 0 here (owning lists answer -1). */
    virtual int indexOf (const ListItem* item) const;

    /** A copy of the items in order (the count is asked again after each item). */
    juce::Array<ListItem*> getAllItems() const;

protected:
    juce::SelectedItemSet<ListItem*> selectedItems;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ListReadInterface)
    JUCE_DECLARE_NON_COPYABLE (ListReadInterface)
};

} // namespace tarq::core
