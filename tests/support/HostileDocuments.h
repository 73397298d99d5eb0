// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace tarq::test
{

/** The documents that a project, preset or dropped file made elsewhere may hold to hang or crash
    a reader, each as a file holds it and as a host keeps it for a state. */
enum class Hostile
{
    entitiesOneLevel,       // a document type declaring entities of ten of the entity before
    entitiesThreeLevels,
    deepNesting,            // 200,000 nested elements
    hugeAttribute,          // one attribute of 100,000,000 bytes
    cutOff,                 // a stored form cut off in the middle
    lyingLength             // the framework's binary form whose length claims more than follows
};

constexpr std::array<Hostile, 6> allHostile { Hostile::entitiesOneLevel, Hostile::entitiesThreeLevels,
                                              Hostile::deepNesting, Hostile::hugeAttribute,
                                              Hostile::cutOff, Hostile::lyingLength };

const char* getName (Hostile document);

/** A "Vrom" element whose attribute and text use the last of the declared entities "lol",
    "lol1" ... "lolN", each ten of the one before, with a line break after each declaration. */
juce::String entityExpansion (int levels);

/** The bytes of a file holding the document: the cut-off document is the stored form's text cut
    in the middle, the lying length is the binary form of the stored form with a length beyond
    its bytes. */
juce::MemoryBlock makeHostileFile (Hostile document, const juce::XmlElement& storedForm);

/** The bytes that a host would give as a state: the file's text in the framework's binary
    wrapping (for the lying length, the same bytes as the file). */
juce::MemoryBlock makeHostileState (Hostile document, const juce::XmlElement& storedForm);

/** Why the reader refuses the document, as it says after the name of what it read. */
juce::String getRefusal (Hostile document, bool asState, const juce::XmlElement& storedForm);

} // namespace tarq::test
