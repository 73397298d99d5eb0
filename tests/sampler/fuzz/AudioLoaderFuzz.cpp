// SPDX-License-Identifier: GPL-3.0-or-later
// The libFuzzer target of the sample loader (built with TARQ_BUILD_FUZZ and clang; see
// scripts/fuzz.sh). "--write-seeds=FOLDER" writes the seed corpus and exits.

#include "AudioLoaderFuzzEntry.h"

#include "support/FuzzSeeds.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/sampler/AudioFileProblems.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include <cstdlib>

namespace
{
    juce::File scratch;
}

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv)
{
    // Made here, not during an input: the leak check would take them for leaks of that input.
    tarq::sampler::AudioFormatManagerEx::registerBasicFormats();
    tarq::core::ResourceManager::getInstance();
    tarq::sampler::AudioFileProblems::getInstance();

    tarq::test::writeSeedsWhenAsked (*argc, *argv, tarq::test::makeAudioLoaderSeeds);

    // Every input is written as a file: in memory when the system offers a memory file system.
    const juce::File shm ("/dev/shm");
    scratch = shm.isDirectory() ? shm.getNonexistentChildFile ("tarq-fuzz", {}) : juce::File::createTempFile ("tarq-fuzz");
    scratch.createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    tarq::test::runAudioLoader (data, size, scratch);
    return 0;
}
