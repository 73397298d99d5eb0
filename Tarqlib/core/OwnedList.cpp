// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnedList.h"

namespace tarq::core
{

// The single instantiation that the header's extern template declaration relies on.
template class OwnedList<ListItem>;

SimpleOwnedList::~SimpleOwnedList() = default;
TrashList::~TrashList() = default;

} // namespace tarq::core
