// SPDX-License-Identifier: GPL-3.0-or-later
#include "TargetChannelParameter.h"

namespace tarq::core
{

// Fills a five-option selector whose option values are the indices that channelName() turns into
// text and icon names.
TargetChannelParameter::TargetChannelParameter()
    : SimpleParameter ("chan", 0.0, 4.0, 0.0)
{
    for (int index = 0; index <= 4; ++index)
        addOption (channelName (index), (double) index, "c_" + channelName (index));

    setDisplayText ("channel");
}

juce::String TargetChannelParameter::channelName (int index)
{
    static const char* const names[] = { "all", "left", "right", "mid", "side" };
    // The bound matches the table's five entries: 4 gives "side", while -1 and 5 give an empty
    // text.
    return juce::isPositiveAndBelow (index, 5) ? juce::String (names[index]) : juce::String();
}

} // namespace tarq::core
