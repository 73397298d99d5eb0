// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** The MIDI channel an object listens to ("chan"): 0 is "all", 1 to 16 the channels; typed text
    is one of the option names. [message thread] */
class MidiChannelParameter : public SimpleParameter
{
public:
    MidiChannelParameter();

    /** "all" for 0, otherwise the channel number (shown only when no option matches). */
    juce::String getTextForValue (const Parameter& parameter) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelParameter)
};

} // namespace tarq::core
