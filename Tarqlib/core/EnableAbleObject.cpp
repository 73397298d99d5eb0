// SPDX-License-Identifier: GPL-3.0-or-later
#include "EnableAbleObject.h"

namespace tarq::core
{

// Clears weak references before the bases are destroyed, and stores a changed flag before
// announcing it.
EnableAbleObject::~EnableAbleObject()
{
    masterReference.clear();
}

void EnableAbleObject::setEnabled (bool shouldBeEnabled)
{
    if (enabled == shouldBeEnabled)
        return;

    enabled = shouldBeEnabled;
    sendChangeMessage();
}

} // namespace tarq::core
