// SPDX-License-Identifier: GPL-3.0-or-later
#include "DryWetMixer.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>
#include <utility>

namespace tarq::fx
{

namespace sse2 = routing::sse2;

// Keeps an unprocessed copy of a block, delayed through a ring of frames if asked, and blends it
// back once the block has been processed. For each block captureDry() has to run before mix(),
// because it leaves in dryFrames and dryCount what mix() adds. The levels that mix() stores in
// turn tell the next captureDry() with a dry level whether the copy can be skipped. Storage grows
// only in prepare(), so the other calls clip to its size.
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
        delayLength = 0;
    }

    dryCount = std::min (dryCount, (int) dryFrames.size());
}

void DryWetMixer::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), routing::SSE2Frame());
    writeIndex = 0;
    dryCount = 0;
    hasLevels = false;
}

void DryWetMixer::captureDry (const routing::SSE2Buffer& block, int delayFrames) noexcept
{
    dryCount = block.getSize();

    if (dryCount > (int) dryFrames.size())
    {
        dryCount = (int) dryFrames.size();
        ++overruns;
    }

    std::copy (block.getFrames(), block.getFrames() + dryCount, dryFrames.begin());

    delayFrames = std::max (0, delayFrames);

    if (delayFrames > (int) ring.size())
    {
        delayFrames = (int) ring.size();
        ++overruns;
    }

    if (delayFrames != delayLength)
    {
        delayLength = delayFrames;
        // Only the first delayLength slots are in use, so only they need silence. The write
        // position must restart too, as it could lie beyond a shorter delay.
        std::fill (ring.begin(), ring.begin() + delayLength, routing::SSE2Frame());
        writeIndex = 0;
    }

    if (delayLength == 0)
        return;

    for (int i = 0; i < dryCount; ++i)
    {
        // The slot about to be overwritten holds the frame from delayLength frames ago, so one
        // swap stores the new frame and fetches the delayed one: with a delay of 3, frame 0 enters
        // slot 0 and comes out at frame 3.
        std::swap (dryFrames[(size_t) i], ring[(size_t) writeIndex]);

        if (++writeIndex == delayLength)
            writeIndex = 0;
    }
}

void DryWetMixer::captureDry (const routing::SSE2Buffer& block, int delayFrames, double dryLevel) noexcept
{
    const bool dryStaysSilent = dryLevel == 0.0 && (! hasLevels || lastDry == 0.0);

    // A delay left from earlier blocks also takes the full path, which brings delayLength down to
    // 0.
    if (! dryStaysSilent || delayFrames > 0 || delayLength > 0)
    {
        captureDry (block, delayFrames);
        return;
    }

    // mix() adds nothing of a copy at dry 0 throughout, so none is made.
    dryCount = 0;
}

void DryWetMixer::mix (routing::SSE2Buffer& block, double wet, double dry) noexcept
{
    if (! hasLevels)
    {
        lastWet = wet;
        lastDry = dry;
        hasLevels = true;
    }

    auto* out = block.getFrames();
    const int n = block.getSize();
    const double wetFrom = std::exchange (lastWet, wet);
    const double dryFrom = std::exchange (lastDry, dry);

    if (n <= 0)
        return;

    // Level i of the block: the step from the old value lands on the new one at the last frame.
    const double wetStep = (wet - wetFrom) / n;
    const double dryStep = (dry - dryFrom) / n;

    if (wetFrom != 1.0 || wet != 1.0)
        for (int i = 0; i < n; ++i)
            sse2::store (out[i], sse2::mul (sse2::load (out[i]), sse2::splat (wetFrom + wetStep * (i + 1))));

    if (dryFrom == 0.0 && dry == 0.0)
        return;

    // dryCount is below n when the capture was clipped; the frames past it keep just their wet
    // part.
    const int count = std::min (n, dryCount);

    for (int i = 0; i < count; ++i)
        sse2::store (out[i], sse2::add (sse2::load (out[i]),
                                        sse2::mul (sse2::load (dryFrames[(size_t) i]), sse2::splat (dryFrom + dryStep * (i + 1)))));
}

} // namespace tarq::fx
