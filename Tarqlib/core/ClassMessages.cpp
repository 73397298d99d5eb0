// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassMessages.h"

namespace tarq::core
{

// Delivers a message to the listeners unless a pending suppress count uses it up: after a count of
// 2, the third message is delivered.
void ClassMessageBroadcaster::sendClassMessage (int message)
{
    if (suppressCount > 0)
    {
        --suppressCount;
        return;
    }

    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            listeners.getUnchecked (i)->handleClassMessage (this, message);
}

} // namespace tarq::core
