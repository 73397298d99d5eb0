// SPDX-License-Identifier: GPL-3.0-or-later
#include "AggregatedListReader.h"

#include "OwnedList.h"

namespace tarq::core
{

// Joins several readers into one indexed sequence by walking their weak references from the last
// joined to the first; a reader that has gone reads as null and adds nothing. Adding and removing
// lists ends in a change message. The owned-list variant also registers as a listener on its
// lists, so an added or removed item changes the selection before the change is announced. Its
// override of removeList() keeps joining and listening in step, whichever removal call is used.
AggregatedListReader::~AggregatedListReader() = default;

ListItem* AggregatedListReader::getItem (int index) const
{
    if (index < 0)
        return nullptr;

    // The index is made relative to each reader in turn: with 3 items in the reader joined last
    // and 5 in the one before, index 4 becomes 1 and picks the second item of the earlier reader.
    for (int i = readers.size(); --i >= 0;)
    {
        if (auto* reader = readers.getReference (i).get())
        {
            const int count = reader->getNumItems();

            if (index < count)
                return reader->getItem (index);

            index -= count;
        }
    }

    return nullptr;
}

int AggregatedListReader::getNumItems() const
{
    int total = 0;

    for (auto& reader : readers)
        if (auto* r = reader.get())
            total += r->getNumItems();

    return total;
}

void AggregatedListReader::addList (ListReadInterface* reader)
{
    if (reader == nullptr)
        return;

    bool joined = false;

    for (auto& r : readers)
        joined = joined || r.get() == reader;

    if (! joined)
        readers.add (reader);

    sendChangeMessage();
}

void AggregatedListReader::removeList (ListReadInterface* reader)
{
    for (int i = readers.size(); --i >= 0;)
        if (readers.getReference (i).get() == reader || readers.getReference (i).get() == nullptr)
            readers.remove (i);

    sendChangeMessage();
}

int AggregatedListReader::getNumLists() const
{
    int count = 0;

    for (auto& reader : readers)
        if (reader.get() != nullptr)
            ++count;

    return count;
}

void AggregatedListReader::removeAllLists()
{
    // removeList() also drops entries whose reader has gone, so one call can shorten the array by
    // several; the index is therefore checked again before use.
    for (int i = readers.size(); --i >= 0;)
        if (i < readers.size())
            removeList (readers.getReference (i).get());
}

//==============================================================================
AggregatedOwnedListReader::~AggregatedOwnedListReader()
{
    for (int i = readers.size(); --i >= 0;)
        if (auto* list = dynamic_cast<SimpleOwnedList*> (readers.getReference (i).get()))
            list->removeListListener (this);
}

void AggregatedOwnedListReader::addOwnedList (SimpleOwnedList* list)
{
    if (list == nullptr)
        return;

    addList (list);
    list->addListListener (this);
}

void AggregatedOwnedListReader::removeOwnedList (SimpleOwnedList* list)
{
    if (list == nullptr)
        return;

    // The virtual call reaches the override below, which also ends the listening.
    removeList (list);
}

void AggregatedOwnedListReader::removeList (ListReadInterface* reader)
{
    AggregatedListReader::removeList (reader);

    if (auto* list = dynamic_cast<SimpleOwnedList*> (reader))
        list->removeListListener (this);
}

void AggregatedOwnedListReader::itemAdded (List*, ListItem* item)
{
    getSelection().selectOnly (item);
    sendChangeMessage();
}

void AggregatedOwnedListReader::itemRemoved (List*, ListItem* item)
{
    getSelection().deselect (item);
    sendChangeMessage();
}

} // namespace tarq::core
