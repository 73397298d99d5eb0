// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A compression ratio stored as 1 - 1/ratio on 0 to 1: 0 reads "1.00:1", 0.75 "4.00:1".
    "4:1" and "4" both type 0.75. A wheel notch moves a tenth of the range. [message thread] */
class RatioParameter : public SimpleParameter
{
public:
    RatioParameter (const juce::String& name, double defaultValue);

    juce::String getTextForValue (const Parameter& parameter) override;

    /** 1 - 1/a for the number a before the first ":" (the whole text without one); the current
        value when there is no number. */
    double getValueForText (const Parameter& parameter, const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioParameter)
};

} // namespace tarq::core
