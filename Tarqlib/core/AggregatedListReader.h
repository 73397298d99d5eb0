// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "List.h"
#include "ListReadInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

class SimpleOwnedList;

/** One read side over several readers: their items in one sequence, the reader joined last
    first. Readers are not owned and are held weakly: one that has gone counts as empty. The
    selection is the aggregated reader's own. [message thread]
*/
class AggregatedListReader : public ListReadInterface
{
public:
    AggregatedListReader() = default;
    ~AggregatedListReader() override;

    /** The item at the index of the joined sequence, or null outside 0 to count - 1. */
    ListItem* getItem (int index) const override;

    /** The sum of the joined readers' counts. */
    int getNumItems() const override;

    /** Joins the reader unless it is joined already; sends a change message. */
    virtual void addList (ListReadInterface* reader);

    /** Leaves the reader out; sends a change message. */
    virtual void removeList (ListReadInterface* reader);

    /** The number of joined readers that are alive. */
    virtual int getNumLists() const;

    /** Removes the joined readers one by one, the last joined first. */
    void removeAllLists();

    juce::CriticalSection& getLock() override                      { return readerLock; }

protected:
    juce::Array<juce::WeakReference<ListReadInterface>> readers;

private:
    juce::CriticalSection readerLock;

    JUCE_DECLARE_NON_COPYABLE (AggregatedListReader)
};

/** An aggregated reader over owned lists that follows them: an item added to one of them
    becomes the only selected item, a removed item is deselected, and each change is announced.
    It stops listening to its lists when it is destroyed; the lists are not touched.
*/
class AggregatedOwnedListReader : public AggregatedListReader,
                                  public ListListener
{
public:
    AggregatedOwnedListReader() = default;
    ~AggregatedOwnedListReader() override;

    /** Joins the list and listens to it. */
    virtual void addOwnedList (SimpleOwnedList* list);

    /** Leaves the list out and stops listening to it. */
    virtual void removeOwnedList (SimpleOwnedList* list);

    /** Also stops listening when the reader is an owned list. */
    void removeList (ListReadInterface* reader) override;

    void itemAdded (List* list, ListItem* item) override;
    void itemRemoved (List* list, ListItem* item) override;

    JUCE_DECLARE_NON_COPYABLE (AggregatedOwnedListReader)
};

} // namespace tarq::core
