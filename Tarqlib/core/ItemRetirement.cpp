// SPDX-License-Identifier: GPL-3.0-or-later
#include "ItemRetirement.h"

#include "ListItem.h"
#include "LockRankQueries.h"

#include <atomic>

namespace tarq::core
{

namespace
{
    // Holds retired items until the outermost scope on the thread ends. A thread-local pointer
    // names the innermost open scope and each scope remembers the one around it, so scopes must
    // close in reverse order of opening. Items and functions pass outward through nested scopes;
    // the outermost deletes the items first, then calls the functions.
    thread_local ScopedItemRetirement* currentRetirement = nullptr;
}

ScopedItemRetirement::ScopedItemRetirement() noexcept
    : outer (currentRetirement)
{
    currentRetirement = this;
}

ScopedItemRetirement::~ScopedItemRetirement()
{
    // Items deleted from here on (parts of the retired ones among them) go at once, or to the
    // scope around this one.
    currentRetirement = outer;

    if (outer != nullptr)
    {
        for (auto& item : items)
            outer->items.push_back (std::move (item));

        for (auto& function : afterDeletion)
            outer->afterDeletion.push_back (std::move (function));

        return;
    }

    // Reset one by one, since a vector's own destructor promises no order.
    for (auto& item : items)
        item.reset();

    for (auto& function : afterDeletion)
        if (function != nullptr)
            function();
}

bool ScopedItemRetirement::runAfterDeletion (std::function<void()> function)
{
    auto* scope = currentRetirement;

    if (scope == nullptr)
        return false;

    scope->afterDeletion.push_back (std::move (function));
    return true;
}

bool ScopedItemRetirement::retire (ListItem& item)
{
    auto* scope = currentRetirement;

    // The item is asked to detach only when a scope is open to take it.
    if (scope == nullptr || ! item.detachForLaterDeletion())
        return false;

    // From here the scope owns the item, so the caller must not delete it.
    scope->items.emplace_back (&item);
    return true;
}

//==============================================================================
namespace modelwatch
{
    namespace
    {
        std::atomic<int> deletedUnderFrameLock { 0 };
    }

    void noteItemDeleted() noexcept
    {
        if (lockranks::holdsRank (LockRank::frame))
            deletedUnderFrameLock.fetch_add (1, std::memory_order_relaxed);
    }

    int getItemsDeletedUnderFrameLock() noexcept    { return deletedUnderFrameLock.load (std::memory_order_relaxed); }
}

} // namespace tarq::core
