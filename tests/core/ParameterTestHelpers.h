// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Parameter.h"

#include <string>
#include <vector>

namespace tarq::test
{

/** A parameter with a fixed range and no step tables, as Parameter itself behaves. */
class RangedParameter : public core::Parameter
{
public:
    RangedParameter (const juce::String& name, double minimumValue = 0.0, double maximumValue = 1.0)
        : Parameter (name), minimum (minimumValue), maximum (maximumValue) {}

    double getMinimum() const override                  { return minimum; }
    double getMaximum() const override                  { return maximum; }
    double getStepSize (int, bool) const override       { return 0.01; }

    double minimum, maximum;
};

/** Records every parameter change it is told of, under its own tag. */
class ParameterChangeRecorder : public core::ParameterListener
{
public:
    ParameterChangeRecorder (std::vector<std::string>& logToUse, std::string tagToUse)
        : log (logToUse), tag (std::move (tagToUse)) {}

    void parameterChanged (core::Parameter* p, core::TarqHistory* h) override
    {
        log.push_back (tag);
        values.push_back (p->getValue());
        lastHistory = h;
    }

    std::vector<std::string>& log;
    std::string tag;
    std::vector<double> values;
    core::TarqHistory* lastHistory = nullptr;
};

} // namespace tarq::test
