// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NumberText.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tarq::modulation
{

/** The number stored in the attribute, or the fallback when the attribute is missing or does not
    hold a finite number: what a file says never puts a NaN or an infinity into the model. */
inline double readStoredNumber (const juce::XmlElement& element, const juce::StringRef name, double fallback)
{
    if (! element.hasAttribute (name))
        return fallback;

    const double stored = core::readNumber (element.getStringAttribute (name));
    return std::isfinite (stored) ? stored : fallback;
}

} // namespace tarq::modulation
