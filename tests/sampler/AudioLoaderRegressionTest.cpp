// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the inputs that fuzzing the loader found (tests/sampler/fuzz/regressions) and the
// fuzzer's seeds: each loads, fails with a reason, or loads with a warning, and none crashes,
// hangs or reads outside its data (the sanitizers watch).

#include "SamplerTestHelpers.h"

#include "fuzz/AudioLoaderFuzzEntry.h"
#include "support/TestHelpers.h"

using namespace tarq::test;

namespace
{
    class AudioLoaderRegressions : public SampleFileTest {};
}

TEST_F (AudioLoaderRegressions, EveryInputFoundByFuzzingLoadsOrFailsCleanly)
{
    replayFuzzInputs (juce::File (TARQ_FUZZ_REGRESSIONS_DIR), [this] (const std::uint8_t* data, std::size_t size)
    {
        runAudioLoader (data, size, folder);
    });
}

TEST_F (AudioLoaderRegressions, EverySeedLoads)
{
    const auto seeds = makeAudioLoaderSeeds();
    EXPECT_EQ (seeds.size(), 12u);

    for (auto& seed : seeds)
        runAudioLoader (static_cast<const std::uint8_t*> (seed.getData()), seed.getSize(), folder);
}
