// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ListItem.h"
#include "OwnedList.h"
#include "XmlAble.h"

#include <memory>
#include <type_traits>

namespace tarq::core
{

/** An owning list that persists its items: one child element per item, in list order, and one
    new item per child element on restore, made by createItem().

    Restoring appends to the items already there; items are read with restore mode 0 whatever
    mode the outer restore runs with. A child for which createItem() makes nothing is skipped and
    the others still load. With a history every restored item is an undoable move into the list.

    The list is its own item factory: addNewItem() adds createItem (nullptr).
    Concrete lists add TARQ_XMLABLE (ClassName) and implement createItem().
*/
template <class T>
class XmlAbleList : public SimpleOwnedList,
                    public virtual XmlAble,
                    public ListItemFactory
{
    static_assert (std::is_base_of_v<ListItem, T> && std::is_base_of_v<XmlAble, T>,
                   "the items of a persistent list are persistent list items");

public:
    XmlAbleList()                                                  { setItemFactory (this); }

    /** Makes an item for the element (or a default item for null) and moves it to the end of the
        list, undoably with a history; the item reads its own attributes from the element first.
        Answers the item, now owned by the list, or null when no item was made. */
    virtual T* addItemFromXml (TarqHistory* history, const juce::XmlElement* element, int restoreMode)
    {
        std::unique_ptr<T> item (createItem (element));

        if (item == nullptr)
            return nullptr;

        if (element != nullptr)
            item->readXmlAttributes (*element, restoreMode, history);

        auto* raw = item.get();
        raw->moveToList (this, -1, history);

        if (raw->getList() == nullptr)
            return nullptr;  // no list took it: the unique_ptr deletes it

        item.release();
        return raw;
    }

    /** A new item for the element (the concrete list decides its class, usually from the
        element), or a default item for null; null for an element it does not know. */
    virtual std::unique_ptr<T> createItem (const juce::XmlElement* element) = 0;

    std::unique_ptr<ListItem> createListItem (Object* /*context*/) override  { return createItem (nullptr); }

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override
    {
        for (int i = 0; i < getNumItems(); ++i)
            if (auto* persistent = dynamic_cast<XmlAble*> (getItem (i)))
                persistent->addToXml (element, restoreMode);
    }

    void readXmlAttributes (const juce::XmlElement& element, int /*restoreMode*/, TarqHistory* history) override
    {
        for (auto* child : element.getChildIterator())
            addItemFromXml (history, child, 0);
    }
};

} // namespace tarq::core
