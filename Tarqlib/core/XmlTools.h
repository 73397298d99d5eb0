// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DocumentReader.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tarq::core
{

/** The first child element whose tag equals the given one ignoring case, or null.
    JUCE's own search compares case-sensitively and asserts on case-only differences. */
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag);

/** A whole-number attribute, checked: nothing when it is missing, is not a number (anything
    but a sign, digits, a fraction and an exponent), is not finite, or lies outside
    minimum..maximum. A fraction is cut off towards zero. The framework's own reading wraps
    numbers beyond 32 bits and stops at the first character it does not know. */
std::optional<int> readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int minimum, int maximum);

/** Writes an element as a UTF-8 XML file through a temporary file in the same folder, which
    replaces the old file only when the whole write succeeded; a failed write leaves the old file
    as it was. Creates the folder when it is missing. */
juce::Result writeXmlFile (const juce::XmlElement& element, const juce::File& file);

// Reading XML files: readXmlFile() in DocumentReader.h.

} // namespace tarq::core
