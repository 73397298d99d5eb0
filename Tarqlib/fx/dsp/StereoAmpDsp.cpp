// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoAmpDsp.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>

namespace tarq::fx::stereoamp
{

namespace sse2 = routing::sse2;

// Applies level, balance and stereo width to a block in place. process() takes per-sample values
// and works through the sum and difference of the lanes, while the applyVolumeAndPan() pair scales
// each lane by a block-wide or ramped gain. The ramped form hands over to the constant one when
// both ends agree, and that one leaves a block at gain 1 and pan 0 untouched.
void process (routing::SSE2Buffer& block, const PerSampleValues& volume, const PerSampleValues& pan,
              const PerSampleValues& mid, const PerSampleValues& side) noexcept
{
    auto* frames = block.getFrames();
    const int numFrames = block.getSize();
    const int factor = std::max (1, volume.factor);
    // The shortest of the four lists sets the limit, so one index is valid in all of them. The
    // factor comes from volume alone and is applied to all four.
    const int numValues = std::min ({ volume.numValues, pan.numValues, mid.numValues, side.numValues });

    if (numValues <= 0)
        return;

    const double* vol = volume.values;
    const double* pn = pan.values;
    const double* cm = mid.values;
    const double* cs = side.values;

    auto gainsAt = [&] (int v, double& gL, double& gR) noexcept
    {
        // The sum and difference below carry twice the signal, which the half undoes. With volume,
        // pan gains, mid and side all 1, left 0.6 and right 0.2 give m 0.8 and s 0.4, and so 0.6
        // and 0.2 again.
        const double halfGain = vol[v] * 0.5;
        gL = (double) leftGainForPan (pn[v]) * halfGain;
        gR = (double) rightGainForPan (pn[v]) * halfGain;
    };

    if (factor == 1)
    {
        const int n = std::min (numFrames, numValues);

        for (int k = 0; k < n; ++k)
        {
            double gL, gR;
            gainsAt (k, gL, gR);
            auto& f = frames[k];
            // Both m and s must be taken before either lane is written, as each needs the two
            // original samples.
            const double m = (f.left + f.right) * cm[k];
            const double s = (f.left - f.right) * cs[k];
            f.left = gL * (m + s);
            f.right = gR * (m - s);
        }

        return;
    }

    // One value serves the factor frames that the oversampler made from its input frame; the
    // values are never read past the last one filled.
    for (int frame = 0, j = 0; frame < numFrames; ++j)
    {
        const int v = std::min (j, numValues - 1);
        double gL, gR;
        gainsAt (v, gL, gR);
        // The last group may be short: 10 frames at factor 4 run as 0 to 3, 4 to 7 and 8 to 9.
        const int end = std::min (numFrames, frame + factor);

        for (; frame < end; ++frame)
        {
            auto& f = frames[frame];
            const double m = (f.left + f.right) * cm[v];
            const double s = (f.left - f.right) * cs[v];
            f.left = gL * (m + s);
            f.right = gR * (m - s);
        }
    }
}

void applyVolumeAndPan (routing::SSE2Buffer& block, double gain, double pan) noexcept
{
    // The gains would both be exactly 1 here, so the multiplication can be skipped without
    // changing a sample.
    if (gain == 1.0 && pan == 0.0)
        return;

    // Lanes in frame order: right first.
    const auto gains = sse2::load (routing::SSE2Frame { std::clamp (1.0 + pan, 0.0, 2.0) * gain,
                                                        std::clamp (1.0 - pan, 0.0, 2.0) * gain });
    auto* frames = block.getFrames();

    for (int i = 0; i < block.getSize(); ++i)
        sse2::store (frames[i], sse2::mul (sse2::load (frames[i]), gains));
}

void applyVolumeAndPan (routing::SSE2Buffer& block, double gainFrom, double panFrom,
                        double gainTo, double panTo) noexcept
{
    if (gainFrom == gainTo && panFrom == panTo)
    {
        applyVolumeAndPan (block, gainTo, panTo);
        return;
    }

    auto* frames = block.getFrames();
    const int n = block.getSize();

    for (int i = 0; i < n; ++i)
    {
        // Counting from i + 1 puts the last frame on the target, so a next block that starts from
        // these end values does not repeat a step. With 4 frames t runs 0.25, 0.5, 0.75, 1.
        const double t = (double) (i + 1) / n;
        const double gain = gainFrom + (gainTo - gainFrom) * t;
        const double pan = panFrom + (panTo - panFrom) * t;
        // Pan is a linear balance: 0.5 gives the right lane 1.5 and the left 0.5 times the gain.
        // The clamp keeps a pan beyond 1 or -1 from inverting a lane.
        const auto gains = sse2::load (routing::SSE2Frame { std::clamp (1.0 + pan, 0.0, 2.0) * gain,
                                                            std::clamp (1.0 - pan, 0.0, 2.0) * gain });
        sse2::store (frames[i], sse2::mul (sse2::load (frames[i]), gains));
    }
}

} // namespace tarq::fx::stereoamp
