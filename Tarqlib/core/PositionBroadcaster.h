// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

namespace tarq::core
{

/** A rectangle that its owner changes and announces with a change message (routing nodes keep
    their place in the routing view in one). [message thread] */
class PositionBroadcaster : public juce::Rectangle<int>,
                            public juce::ChangeBroadcaster
{
public:
    PositionBroadcaster() = default;
    ~PositionBroadcaster() override;

    /** Reads "x, y, width, height": commas, semicolons, blanks, tabs and line ends separate the
        tokens (two in a row leave an empty token); a missing or non-numeric token gives 0. The
        values are stored as read and a change message follows. */
    void setFromString (const juce::String& text);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PositionBroadcaster)
};

} // namespace tarq::core
