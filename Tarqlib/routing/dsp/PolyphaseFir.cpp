// SPDX-License-Identifier: GPL-3.0-or-later
#include "PolyphaseFir.h"

#include "SSE2Math.h"

#include <algorithm>

namespace tarq::routing
{

namespace
{
    using namespace sse2;

    /** Sum of taps[j] times history[j] over count frames, in four running sums so that the
        additions need not wait on each other. */
    inline Pair dot (const SSE2Frame* taps, const SSE2Frame* history, int count) noexcept
    {
        Pair s0 = zero(), s1 = zero(), s2 = zero(), s3 = zero();
        int j = 0;

        // A phase of 49 taps takes twelve turns here and leaves one tap for the loop below.
        for (; j + 4 <= count; j += 4)
        {
            s0 = add (s0, mul (load (taps[j]),     load (history[j])));
            s1 = add (s1, mul (load (taps[j + 1]), load (history[j + 1])));
            s2 = add (s2, mul (load (taps[j + 2]), load (history[j + 2])));
            s3 = add (s3, mul (load (taps[j + 3]), load (history[j + 3])));
        }

        for (; j < count; ++j)
            s0 = add (s0, mul (load (taps[j]), load (history[j])));

        return add (add (s0, s1), add (s2, s3));
    }
}

// The stored taps already include the gain. Integer division gives the history length: 97 taps at
// factor 2 make tapsPerPhase 48, hence 49 taps per phase.
void PolyphaseFir::setup (const double* coefficients, int numTaps, int newFactor, double gain, int maxChunkFrames)
{
    factor = std::max (1, newFactor);
    numTaps = std::max (1, numTaps);
    chunkFrames = std::max (1, maxChunkFrames);
    tapsPerPhase = numTaps / factor;

    taps.assign ((size_t) numTaps, 0.0);

    for (int i = 0; i < numTaps; ++i)
        taps[(size_t) i] = coefficients[i] * gain;

    // Output phase q of input frame m reads base-rate history m .. m + P with taps jL - q; the
    // impossible positions (phase q > 0 at j = 0) get a zero tap so that every phase has P + 1.
    const int perPhase = tapsPerPhase + 1;
    phaseTaps.assign ((size_t) (factor * perPhase), SSE2Frame());

    for (int q = 0; q < factor; ++q)
    {
        for (int j = 0; j < perPhase; ++j)
        {
            // For factor 2 and 97 taps, phase 0 gets taps 0, 2, ... 96. Phase 1 starts at index
            // -1, which stays zero, and goes on with 1, 3, ... 95. Taps and history both run
            // forwards, which equals a convolution only because the filter is symmetric.
            const int index = j * factor - q;

            if (index >= 0 && index < numTaps)
            {
                // Only one in factor samples of the zero-stuffed signal is not zero, so without
                // this scaling the output would be too quiet by that factor.
                const double t = taps[(size_t) index] * factor;
                phaseTaps[(size_t) (q * perPhase + j)] = { t, t };
            }
        }
    }

    downTaps.resize ((size_t) numTaps);

    for (int i = 0; i < numTaps; ++i)
        downTaps[(size_t) i] = { taps[(size_t) i], taps[(size_t) i] };

    // Each history has room for the old frames that the first output of a pass reaches back to,
    // plus one full pass of new ones. Assigning zero frames also clears whatever was there.
    upHistory.assign ((size_t) (tapsPerPhase + chunkFrames), SSE2Frame());
    downHistory.assign ((size_t) (numTaps - 1 + chunkFrames * factor), SSE2Frame());
}

void PolyphaseFir::reset() noexcept
{
    std::fill (upHistory.begin(), upHistory.end(), SSE2Frame());
    std::fill (downHistory.begin(), downHistory.end(), SSE2Frame());
}

void PolyphaseFir::upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept
{
    // Before setup() there are no taps, and the output is left as it was.
    if (taps.empty())
        return;

    while (numInputFrames > 0)
    {
        const int n = std::min (numInputFrames, chunkFrames);
        upsampleChunk (input, n, output);
        input += n;
        output += n * factor;
        numInputFrames -= n;
    }
}

void PolyphaseFir::downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept
{
    if (taps.empty())
        return;

    while (numOutputFrames > 0)
    {
        const int n = std::min (numOutputFrames, chunkFrames);
        downsampleChunk (input, n, output);
        input += n * factor;
        output += n;
        numOutputFrames -= n;
    }
}

void PolyphaseFir::upsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept
{
    auto* history = upHistory.data();
    const int perPhase = tapsPerPhase + 1;
    // The new frames go behind the tapsPerPhase old ones, so the window that starts at history + m
    // ends exactly on input[m].
    std::copy (input, input + n, history + tapsPerPhase);

    for (int m = 0; m < n; ++m)
        for (int q = 0; q < factor; ++q)
            store (*output++, dot (phaseTaps.data() + q * perPhase, history + m, perPhase));

    // The newest tapsPerPhase frames become the old ones of the next pass. A forward copy is right
    // even when n is shorter than that and the ranges overlap, as the destination comes first.
    std::copy (history + n, history + n + tapsPerPhase, history);
}

void PolyphaseFir::downsampleChunk (const SSE2Frame* input, int n, SSE2Frame* output) noexcept
{
    auto* history = downHistory.data();
    const int numTaps = (int) downTaps.size();
    const int numNew = n * factor;
    std::copy (input, input + numNew, history + numTaps - 1);

    // Only the outputs that are kept get computed. With factor 2 and 97 taps, output 1 reads
    // history 2 to 98, whose newest frame is input[2].
    for (int o = 0; o < n; ++o)
        store (output[o], dot (downTaps.data(), history + o * factor, numTaps));

    // Moving the last numTaps - 1 frames to the front lets the next pass continue without a seam,
    // so the split into passes does not change the result.
    std::copy (history + numNew, history + numNew + numTaps - 1, history);
}

} // namespace tarq::routing
