// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/List.h"
#include "Tarqlib/core/ListItem.h"

namespace tarq::modulation
{

/** Takes every item out of the list (last first, locked ones too), so that the list's own
    removal, its hooks and the item's listChanged() run as for any removal, and deletes it.

    Source and connection lists call it first in their destructors, while all their parts still
    exist: a connection that leaves tells its ends and their lists, and a source that leaves lets
    its connections disconnect, which must not reach a list that is half destroyed.
    [message thread] */
inline void deleteItemsInOrder (core::List& list)
{
    for (int i = list.getNumItems(); --i >= 0;)
    {
        if (i >= list.getNumItems())
            continue;

        if (auto* item = list.getItem (i))
        {
            item->moveToList (nullptr, -1, nullptr);
            delete item;
        }
    }
}

} // namespace tarq::modulation
