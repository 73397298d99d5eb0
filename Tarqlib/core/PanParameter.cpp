// SPDX-License-Identifier: GPL-3.0-or-later
#include "PanParameter.h"

namespace tarq::core
{

// Sets up a range symmetrical about 0, with the bar's origin at the centre.
PanParameter::PanParameter (const juce::String& name)
    : SimpleParameter (name, -1.0, 1.0, 0.0)
{
    setDrawFromOrigin (true);
    setBarOrigin (0.0);
    setDepthRange (-2.0f, 2.0f, 1.0f);
}

} // namespace tarq::core
