// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChangeTransporter.h"

namespace tarq::core
{

// Passes a change on through its own broadcaster, then calls its listeners directly, checking the
// index again because a callback may unregister listeners.
void ChangeTransporter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    sendChangeMessage();

    for (int i = transporterListeners.size(); --i >= 0;)
        if (i < transporterListeners.size())
            transporterListeners.getUnchecked (i)->transportedChange (this);
}

} // namespace tarq::core
