// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** The channel an effect works on ("chan", display text "channel"): 0 all, 1 left, 2 right,
    3 mid, 4 side, each option with the icon "c_" followed by its name. [message thread] */
class TargetChannelParameter : public SimpleParameter
{
public:
    TargetChannelParameter();

    /** "all", "left", "right", "mid", "side" for 0 to 4; empty for any other index. */
    static juce::String channelName (int index);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetChannelParameter)
};

} // namespace tarq::core
