// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarq::test
{

/** Runs the sample loader on bytes as a file: the first byte picks the extension (wav, aif, flac,
    ogg), the rest is the file's content. Loads it as a part does, then reads both ends of what
    loaded with their guard frames and searches a zero crossing, as readers do. Shared by the fuzzer
    and the test that replays the inputs it found. */
void runAudioLoader (const std::uint8_t* data, std::size_t size, const juce::File& scratchFolder);

/** Small valid files of every format, channel count and bit depth, each with its leading
    extension byte: the fuzzer's seeds, and inputs of the replay test. */
std::vector<juce::MemoryBlock> makeAudioLoaderSeeds();

} // namespace tarq::test
