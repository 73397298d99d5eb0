// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A proportion shown and typed as a percentage: 0.5 reads "50.00%"; "40%" and "40" both give
    0.4. Note the argument order: the default comes before the range. A wheel notch moves a
    tenth of the range. [message thread] */
class PercentageParameter : public SimpleParameter
{
public:
    PercentageParameter (const juce::String& name, double defaultValue, double minimum, double maximum);

    juce::String getTextForValue (const Parameter& parameter) override;

    /** The text without its "%" signs, read as a number and divided by 100; the current value
        when no number is left. */
    double getValueForText (const Parameter& parameter, const juce::String& text) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PercentageParameter)
};

/** The bit depth of the bit reduction effect as a proportion ("bitdepth", 0 to 1, default 0.5). */
class BitParameter : public PercentageParameter
{
public:
    BitParameter();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BitParameter)
};

} // namespace tarq::core
