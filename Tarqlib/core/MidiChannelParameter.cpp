// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiChannelParameter.h"

namespace tarq::core
{

// Offers 17 choices whose option values are the channel numbers themselves, with 0 for "all", and
// turns a value without an option into text by cutting it to a whole number.
MidiChannelParameter::MidiChannelParameter()
    : SimpleParameter ("chan", 0.0, 16.0, 0.0)
{
    addOption ("all", 0.0);

    for (int channel = 1; channel <= 16; ++channel)
        addOption (juce::String (channel), (double) channel);

    setIconName ("midi");
}

juce::String MidiChannelParameter::getTextForValue (const Parameter& parameter)
{
    const auto channel = (int) parameter.getValue();
    return channel == 0 ? juce::String ("all") : juce::String (channel);
}

} // namespace tarq::core
