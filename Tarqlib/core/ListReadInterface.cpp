// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListReadInterface.h"

#include "ListItem.h"

namespace tarq::core
{

// Builds the reader's shared lookups on getItem() and getNumItems(), which each concrete reader
// supplies.
ListReadInterface::~ListReadInterface()
{
    masterReference.clear();
}

std::unique_ptr<juce::Component> ListReadInterface::createComponentForItem (int index)
{
    if (auto* item = getItem (index))
        return item->createComponent();

    return {};
}

int ListReadInterface::indexOf (const ListItem* item) const
{
    // Searching downwards, an item held at 1 and 3 answers 3.
    for (int i = getNumItems(); --i >= 0;)
        if (getItem (i) == item)
            return i;

    return 0;
}

juce::Array<ListItem*> ListReadInterface::getAllItems() const
{
    juce::Array<ListItem*> items;

    // Null answers from getItem() are copied too, so positions match the reader's.
    for (int i = 0; i < getNumItems(); ++i)
        items.add (getItem (i));

    return items;
}

} // namespace tarq::core
