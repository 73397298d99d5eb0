// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfBandFir.h"

#include "KaiserWindow.h"
#include "SSE2Math.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

namespace
{
    using namespace sse2;

    /** A stage's design: its non-zero taps per side and the half length of its window (the
        window ends on the zero tap beyond the last one, or on the last one). The first stage's
        transition band runs from 0.457 to 0.553 of the host rate; each later stage only has to
        take away images from 1.447 of the host rate upwards, at rates that double each time. */
    struct StageDesign { int numTaps; int windowHalfLength; };

    constexpr StageDesign designs[] = { { 24, 48 }, { 7, 13 }, { 5, 9 }, { 3, 6 } };
    constexpr int numDesigns = (int) (sizeof (designs) / sizeof (designs[0]));
    constexpr double kaiserBeta = 8.0;      // about 80 dB in the stop band

    const StageDesign& designOf (int stage) noexcept
    {
        return designs[std::clamp (stage, 0, numDesigns - 1)];
    }
}

std::vector<double> HalfBandFir::designTaps (int stage)
{
    const auto& d = designOf (stage);
    std::vector<double> side ((size_t) d.numTaps);
    const double denominator = besselI0 (kaiserBeta);
    double sum = 0.0;

    for (int i = 0; i < d.numTaps; ++i)
    {
        const double n = 2 * i + 1;
        const double ideal = std::sin (juce::MathConstants<double>::halfPi * n) / (juce::MathConstants<double>::pi * n);
        const double x = n / d.windowHalfLength;
        side[(size_t) i] = ideal * besselI0 (kaiserBeta * std::sqrt (std::max (0.0, 1.0 - x * x))) / denominator;
        sum += side[(size_t) i];
    }

    // Both sides and the middle 1/2 sum to exactly 1: unity gain at DC in both directions.
    for (auto& t : side)
        t *= 0.25 / sum;

    return side;
}

int HalfBandFir::getDelayFrames (int stage) noexcept
{
    return 2 * designOf (stage).numTaps - 1;
}

long HalfBandFir::getOneWayFramesAtTopRate (int stages) noexcept
{
    // Stage k runs at 2^(k + 1) times the host rate, 2^(stages - k - 1) of the top rate's
    // frames per frame of its own.
    long frames = 0;

    for (int k = 0; k < stages; ++k)
        frames += (long) getDelayFrames (k) << (stages - k - 1);

    return frames;
}

void HalfBandFir::prepare (int stage, int maxInputFrames)
{
    const auto side = designTaps (stage);
    numTaps = (int) side.size();
    delay = 2 * numTaps - 1;
    maxFrames = std::max (2, maxInputFrames);

    taps.resize (side.size());
    sideTaps.resize (side.size());

    for (size_t i = 0; i < side.size(); ++i)
    {
        taps[i] = { 2.0 * side[i], 2.0 * side[i] };
        sideTaps[i] = { side[i], side[i] };
    }

    upHistory.assign ((size_t) (delay + maxFrames), SSE2Frame());
    downHistory.assign ((size_t) (2 * delay + maxFrames), SSE2Frame());
}

void HalfBandFir::reset() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), SSE2Frame());
    std::fill (downHistory.begin(), downHistory.end(), SSE2Frame());
}

void HalfBandFir::upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept
{
    if (numTaps == 0)
        return;

    while (numInputFrames > 0)
    {
        const int n = std::min (numInputFrames, maxFrames);
        upsampleChunk (input, n, output);
        input += n;
        output += 2 * n;
        numInputFrames -= n;
    }
}

void HalfBandFir::downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept
{
    if (numTaps == 0)
        return;

    const int perChunk = maxFrames / 2;

    while (numOutputFrames > 0)
    {
        const int n = std::min (numOutputFrames, perChunk);
        downsampleChunk (input, n, output);
        input += 2 * n;
        output += n;
        numOutputFrames -= n;
    }
}

void HalfBandFir::upsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept
{
    // With the zeros between the input frames, the even outputs meet only the side taps and the
    // odd ones only the middle tap: a copy of the input, delayed.
    auto* history = upHistory.data();
    std::copy (input, input + n, history + delay);
    const auto* t = taps.data();

    for (int m = 0; m < n; ++m)
    {
        const auto* x = history + delay + m;
        Pair s0 = zero(), s1 = zero();
        int i = 0;

        for (; i + 2 <= numTaps; i += 2)
        {
            s0 = add (s0, mul (load (t[i]), add (load (x[-numTaps - i]), load (x[1 - numTaps + i]))));
            s1 = add (s1, mul (load (t[i + 1]), add (load (x[-numTaps - i - 1]), load (x[2 - numTaps + i]))));
        }

        for (; i < numTaps; ++i)
            s0 = add (s0, mul (load (t[i]), add (load (x[-numTaps - i]), load (x[1 - numTaps + i]))));

        store (output[2 * m], add (s0, s1));
        output[2 * m + 1] = x[1 - numTaps];
    }

    std::copy (history + n, history + n + delay, history);
}

void HalfBandFir::downsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept
{
    // Output m sits on input 2m - delay (an odd one, which the middle tap takes); the side taps
    // meet the even inputs around it.
    auto* history = downHistory.data();
    std::copy (input, input + 2 * n, history + 2 * delay);
    const auto* t = sideTaps.data();
    const Pair half = splat (0.5);

    for (int m = 0; m < n; ++m)
    {
        const auto* v = history + delay + 2 * m;
        Pair s0 = mul (half, load (v[0])), s1 = zero();
        int i = 0;

        for (; i + 2 <= numTaps; i += 2)
        {
            s0 = add (s0, mul (load (t[i]), add (load (v[-2 * i - 1]), load (v[2 * i + 1]))));
            s1 = add (s1, mul (load (t[i + 1]), add (load (v[-2 * i - 3]), load (v[2 * i + 3]))));
        }

        for (; i < numTaps; ++i)
            s0 = add (s0, mul (load (t[i]), add (load (v[-2 * i - 1]), load (v[2 * i + 1]))));

        store (output[m], add (s0, s1));
    }

    std::copy (history + 2 * n, history + 2 * n + 2 * delay, history);
}

} // namespace tarq::routing
