// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SimpleParameter.h"

namespace tarq::core
{

/** A stereo position from -1 (left) to +1 (right), centred by default. A connection may swing
    it across the whole width from either side, so depths run from -2 to 2. [message thread] */
class PanParameter : public SimpleParameter
{
public:
    explicit PanParameter (const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanParameter)
};

} // namespace tarq::core
