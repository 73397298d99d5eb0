// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the inputs that fuzzing the loader found (tests/sampler/fuzz/regressions) and the
// fuzzer's seeds: each loads, fails with a reason, or loads with a warning, and none crashes,
// hangs or reads outside its data (the sanitizers watch).

#include "SamplerTestHelpers.h"

#include "fuzz/AudioLoaderFuzzEntry.h"

using namespace tarq::test;

namespace
{
    class AudioLoaderRegressions : public SampleFileTest {};
}

TEST_F (AudioLoaderRegressions, EveryInputFoundByFuzzingLoadsOrFailsCleanly)
{
    const juce::File regressions (TARQ_FUZZ_REGRESSIONS_DIR);
    const auto inputs = regressions.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_FALSE (inputs.isEmpty()) << regressions.getFullPathName();

    for (auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        runAudioLoader (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), folder);
    }
}

TEST_F (AudioLoaderRegressions, EverySeedLoads)
{
    const auto seeds = makeAudioLoaderSeeds();
    EXPECT_EQ (seeds.size(), 12u);

    for (auto& seed : seeds)
        runAudioLoader (static_cast<const std::uint8_t*> (seed.getData()), seed.getSize(), folder);
}
