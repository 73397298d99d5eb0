// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace tarq::frame
{

/** Holds the framework's message-thread lock while it lives when it is made on another thread (a
    plug-in host builds, restores and deletes processors on threads of its own, while the plug-in's
    message thread runs timers and views on the same model); on the message thread, or when there
    is no message manager, it does nothing. Never made on the audio thread. */
class MessageThreadLock
{
public:
    MessageThreadLock()
    {
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating())
            if (! manager->isThisTheMessageThread())
                lock.emplace();
    }

    bool isHeld() const noexcept     { return lock.has_value(); }

private:
    std::optional<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadLock)
};

} // namespace tarq::frame
