// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::core
{

/** An object that can be switched on and off; views that show it enable or disable themselves by
    the flag. UndoableEnablement changes it undoably. [message thread] */
class EnableAbleObject : public virtual juce::ChangeBroadcaster
{
public:
    EnableAbleObject() = default;
    ~EnableAbleObject() override;

    /** Stores the flag; sends a change message only when it changed. */
    void setEnabled (bool shouldBeEnabled);

    bool isEnabled() const noexcept     { return enabled; }

private:
    bool enabled = true;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnableAbleObject)
    JUCE_DECLARE_NON_COPYABLE (EnableAbleObject)
};

} // namespace tarq::core
