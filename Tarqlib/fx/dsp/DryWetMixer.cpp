// SPDX-License-Identifier: GPL-3.0-or-later
#include "DryWetMixer.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>
#include <utility>

namespace tarq::fx
{

namespace sse2 = routing::sse2;

void DryWetMixer::prepare (int maxFrames, int maxDelayFrames)
{
    maxFrames = std::max (0, maxFrames);
    maxDelayFrames = std::max (0, maxDelayFrames);

    if ((int) dryFrames.size() < maxFrames)
        dryFrames.resize ((size_t) maxFrames);

    if ((int) ring.size() < maxDelayFrames)
    {
        ring.assign ((size_t) maxDelayFrames, {});
        writeIndex = 0;
    }

    dryCount = std::min (dryCount, (int) dryFrames.size());
}

void DryWetMixer::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), routing::SSE2Frame());
    writeIndex = 0;
    dryCount = 0;
}

void DryWetMixer::captureDry (const routing::SSE2Buffer& block, double dry) noexcept
{
    if (dry == 0.0)
    {
        dryCount = 0;
        return;
    }

    dryCount = block.getSize();

    if (dryCount > (int) dryFrames.size())
    {
        dryCount = (int) dryFrames.size();
        ++overruns;
    }

    const auto level = sse2::splat (dry);
    const auto* in = block.getFrames();

    for (int i = 0; i < dryCount; ++i)
        sse2::store (dryFrames[(size_t) i], sse2::mul (sse2::load (in[i]), level));
}

void DryWetMixer::mix (routing::SSE2Buffer& block, double wet, double dry, int delayFrames) noexcept
{
    auto* out = block.getFrames();
    const int n = block.getSize();

    if (wet != 1.0)
    {
        const auto level = sse2::splat (wet);

        for (int i = 0; i < n; ++i)
            sse2::store (out[i], sse2::mul (sse2::load (out[i]), level));
    }

    if (dry == 0.0)
        return;

    delayFrames = std::max (0, delayFrames);

    if (delayFrames > (int) ring.size())
    {
        delayFrames = (int) ring.size();
        ++overruns;
    }

    if (delayFrames != delayLength)
    {
        delayLength = delayFrames;
        std::fill (ring.begin(), ring.begin() + delayLength, routing::SSE2Frame());
        writeIndex = 0;
    }

    const int count = std::min (n, dryCount);

    if (delayLength > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            std::swap (dryFrames[(size_t) i], ring[(size_t) writeIndex]);

            if (++writeIndex == delayLength)
                writeIndex = 0;
        }
    }

    for (int i = 0; i < count; ++i)
        sse2::store (out[i], sse2::add (sse2::load (out[i]), sse2::load (dryFrames[(size_t) i])));
}

} // namespace tarq::fx
