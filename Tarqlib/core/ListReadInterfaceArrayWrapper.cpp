// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListReadInterfaceArrayWrapper.h"

namespace tarq::core
{

// Serves items from a replaceable array of plain pointers, while the selection comes from a weakly
// held source as long as that lives.
ListReadInterfaceArrayWrapper::ListReadInterfaceArrayWrapper (ListReadInterface* selectionSource)
    : source (selectionSource)
{
}

ListReadInterfaceArrayWrapper::~ListReadInterfaceArrayWrapper() = default;

ListItem* ListReadInterfaceArrayWrapper::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, items.size()) ? items.getUnchecked (index) : nullptr;
}

juce::SelectedItemSet<ListItem*>& ListReadInterfaceArrayWrapper::getSelection()
{
    if (auto* reader = source.get())
        return reader->getSelection();

    // Reached when no source was given or it has been deleted; selections made there do not carry
    // over.
    return selectedItems;
}

void ListReadInterfaceArrayWrapper::setItems (const juce::Array<ListItem*>& newItems)
{
    items = newItems;
    sendChangeMessage();
}

} // namespace tarq::core
