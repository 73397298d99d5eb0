// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tarq::core
{

class ListItem;

/** Keeps the items that leave their lists during one model change alive until the change is
    over, so that a change made under the frame's lock deletes nothing while it holds it: the
    scope is opened before the lock is taken, and when it ends, after the lock is let go, it
    deletes what it kept, in the order the items were retired.

    While a scope is open on a thread, List::removeItems() without a history retires the items it
    takes out instead of deleting them, when they can be: an item is kept only once it has left
    its list and, asked under the lock, has let go of every other way by which the audio thread
    reaches it (ListItem::detachForLaterDeletion()); the others are deleted at once. Scopes nest: an inner scope hands what it kept to the one around it, so
    nothing is deleted before the outermost scope ends.

    [message thread] (one scope stack per thread) */
class ScopedItemRetirement
{
public:
    ScopedItemRetirement() noexcept;
    ~ScopedItemRetirement();

    ScopedItemRetirement (const ScopedItemRetirement&) = delete;
    ScopedItemRetirement& operator= (const ScopedItemRetirement&) = delete;

    /** With a scope open on the calling thread and an item (in no list any more) that lets go of
        what reaches it (ListItem::detachForLaterDeletion()), the scope takes the item and this
        answers true; otherwise it answers false and the caller deletes the item. */
    static bool retire (ListItem& item);

    /** With a scope open on the calling thread, the outermost scope calls the function after it
        has deleted what it kept (the functions in the order they were given) and this answers
        true; otherwise it answers false and the caller calls the function itself. What must
        not happen before the old items are gone (new notes reaching the instrument whose
        destructors would keep the block away) waits this way. */
    static bool runAfterDeletion (std::function<void()> function);

    /** The items this scope keeps now. */
    int getNumRetired() const noexcept                      { return (int) items.size(); }

private:
    std::vector<std::unique_ptr<ListItem>> items;
    std::vector<std::function<void()>> afterDeletion;
    ScopedItemRetirement* const outer;
};

/** What the model deletes under the frame's lock, seen by the debug builds' lock records: the
    list items deleted by a thread that held a lock of the frame's rank, since the process
    started. It stays 0 in builds that do not check lock order. [any thread] */
namespace modelwatch
{
    void noteItemDeleted() noexcept;
    int getItemsDeletedUnderFrameLock() noexcept;
}

} // namespace tarq::core
