// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarq::test
{

/** Reads bytes as the program reads documents from outside: the first byte picks the reading
    (an XML file whole, an XML file's root for a menu, a host's state in the framework's binary
    form, a JSON file), the rest is the document. What the reader accepts is then checked against
    what JUCE's parser made of it: a result, no deeper than the reader's bound, with no more nodes.
    A mismatch aborts, so that the fuzzer keeps the input. Shared by the fuzzer and the test that
    replays the inputs it found. */
void runDocumentReader (const std::uint8_t* data, std::size_t size);

/** Documents of every reading, each with its leading byte: our own stored forms, small hostile
    ones and cut-off ones. The fuzzer's seeds, and inputs of the replay test. */
std::vector<juce::MemoryBlock> makeDocumentReaderSeeds();

} // namespace tarq::test
