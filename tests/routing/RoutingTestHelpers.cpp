// SPDX-License-Identifier: GPL-3.0-or-later
#include "RoutingTestHelpers.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>

namespace tarq::test
{

using routing::SSE2Buffer;

std::vector<double> leftOf (const SSE2Buffer& frames)
{
    std::vector<double> x ((size_t) frames.getSize());

    for (int i = 0; i < frames.getSize(); ++i)
        x[(size_t) i] = frames[i].left;

    return x;
}

std::vector<double> rightOf (const SSE2Buffer& frames)
{
    std::vector<double> x ((size_t) frames.getSize());

    for (int i = 0; i < frames.getSize(); ++i)
        x[(size_t) i] = frames[i].right;

    return x;
}

SSE2Buffer makeBinSine (int numFrames, int bin, int analysisLength, double amplitude)
{
    SSE2Buffer b (numFrames);
    // The phase step makes exactly bin cycles in analysisLength frames. For bin 4 of 64 it is pi /
    // 8, a period of 16 frames.
    const double w = 2.0 * juce::MathConstants<double>::pi * bin / analysisLength;

    for (int i = 0; i < numFrames; ++i)
    {
        const double s = amplitude * std::sin (w * i);
        // A frame lists its right channel first, so the halved value comes before the full one.
        b[i] = { 0.5 * s, s };
    }

    return b;
}

// The caller keeps start + n within x and n above zero, as neither is checked. The 2 / n scale
// suits bins strictly between 0 and n / 2. At those two ends a component has no separate mirror
// bin, and the result is twice its amplitude.
double binAmplitude (const std::vector<double>& x, int start, int n, int bin)
{
    std::complex<double> sum;
    const double w = -2.0 * juce::MathConstants<double>::pi / n;

    // The angle is reduced to one turn first, so long analyses keep their precision.
    for (int i = 0; i < n; ++i)
        sum += x[(size_t) (start + i)] * std::polar (1.0, w * (double) ((long long) i * bin % n));

    // A real sine of amplitude A is split between its bin and the mirror bin, so the sum has
    // magnitude A * n / 2, and the factor 2 / n brings back A.
    return 2.0 * std::abs (sum) / n;
}

double toDecibels (double gain)
{
    // The floor keeps the logarithm finite: a gain of zero reads as -600 dB.
    return 20.0 * std::log10 (std::max (gain, 1.0e-30));
}

// The list of lengths must not be empty and needs at least one positive entry, or the position
// would never reach the end. A zero length is allowed and calls the function with an empty block.
// The output buffer is reused between calls, so the function has to set its size each time. That
// size may differ from the input's.
SSE2Buffer renderInBlocks (const SSE2Buffer& source, const std::vector<int>& blockLengths,
                           const std::function<void (SSE2Buffer&, SSE2Buffer&)>& process)
{
    std::vector<routing::SSE2Frame> collected;
    SSE2Buffer in, out;
    int position = 0;

    for (size_t b = 0; position < source.getSize(); ++b)
    {
        // The last block is cut to the frames that remain.
        const int n = std::min (blockLengths[b % blockLengths.size()], source.getSize() - position);
        in.setSize (n);
        std::copy (source.getFrames() + position, source.getFrames() + position + n, in.getFrames());
        process (in, out);
        collected.insert (collected.end(), out.getFrames(), out.getFrames() + out.getSize());
        position += n;
    }

    SSE2Buffer result ((int) collected.size());
    std::copy (collected.begin(), collected.end(), result.getFrames());
    return result;
}

} // namespace tarq::test
