// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListReadInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

/** A read side over a plain array of items that its owner fills, sharing the selection of a
    source reader while that reader is alive. The items are not owned: the owner replaces them
    before any of them goes. [message thread]
*/
class ListReadInterfaceArrayWrapper : public ListReadInterface
{
public:
    /** The source's selection is used while it lives (held weakly); null uses the own one. */
    explicit ListReadInterfaceArrayWrapper (ListReadInterface* selectionSource = nullptr);
    ~ListReadInterfaceArrayWrapper() override;

    /** The item at the index, or null outside 0 to count - 1. */
    ListItem* getItem (int index) const override;

    int getNumItems() const override                               { return items.size(); }

    /** The source reader's selection while it lives, else the wrapper's own. */
    juce::SelectedItemSet<ListItem*>& getSelection() override;

    /** Replaces the items and sends a change message. */
    void setItems (const juce::Array<ListItem*>& newItems);

    juce::CriticalSection& getLock() override                      { return wrapperLock; }

private:
    juce::WeakReference<ListReadInterface> source;
    juce::Array<ListItem*> items;
    juce::CriticalSection wrapperLock;

    JUCE_DECLARE_NON_COPYABLE (ListReadInterfaceArrayWrapper)
};

} // namespace tarq::core
