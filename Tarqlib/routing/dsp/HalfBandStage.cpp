// SPDX-License-Identifier: GPL-3.0-or-later
#include "HalfBandStage.h"

#include "SSE2Math.h"

#include <algorithm>

namespace tarq::routing
{

namespace
{
    using namespace sse2;

    // Chain keeps numSections + 1 values, which has to match the six frames of stateA and stateB
    // in the header, so a change here needs one there too.
    constexpr int numSections = 5;
    constexpr double coefficientsA[numSections] = { 0.0514576, 0.359787, 0.672548, 0.859088, 0.954021 };
    constexpr double coefficientsB[numSections] = { 0.186219, 0.529951, 0.781026, 0.914182, 0.985475 };

    /** A chain's coefficients and state held in registers for the length of a block. */
    struct Chain
    {
        // Working on copies in registers spares a load and store of the member state per frame,
        // but the progress is lost unless save() is called at the end of the block.
        Chain (const double* coefficients, const SSE2Frame* s) noexcept
        {
            for (int i = 0; i < numSections; ++i)
                a[i] = splat (coefficients[i]);

            for (int i = 0; i <= numSections; ++i)
                state[i] = load (s[i]);
        }

        void save (SSE2Frame* s) const noexcept
        {
            for (int i = 0; i <= numSections; ++i)
                store (s[i], state[i]);
        }

        /** Each section: y = a (u - y_prev) + u_prev, its input being the previous section's output. */
        Pair process (Pair x) noexcept
        {
            for (int i = 0; i < numSections; ++i)
            {
                // state[i] still holds this section's previous input and state[i + 1] its previous
                // output. That old output is also the next section's previous input, so it is
                // replaced only on the next turn. From silence, an input of 1 leaves section 0 of
                // chain A as 0.0514576 and section 1 as 0.359787 times that.
                const Pair y = add (mul (a[i], sub (x, state[i + 1])), state[i]);
                state[i] = x;
                x = y;
            }

            state[numSections] = x;
            return x;
        }

        // Before the first process() of a block this is the final output of the block before,
        // carried over by the saved state, or zero after reset().
        Pair last() const noexcept      { return state[numSections]; }

        Pair a[numSections];
        Pair state[numSections + 1];
    };
}

double HalfBandStage::getRoundTripDelayFrames() noexcept
{
    // With these coefficients chain A adds about 1.67 frames and chain B about 1.17, so the total
    // is about 3.34.
    double delay = 0.5;

    for (int i = 0; i < numSections; ++i)
        delay += (1.0 - coefficientsA[i]) / (1.0 + coefficientsA[i]) + (1.0 - coefficientsB[i]) / (1.0 + coefficientsB[i]);

    return delay;
}

HalfBandStage::HalfBandStage() noexcept
{
    reset();
}

void HalfBandStage::reset() noexcept
{
    std::fill (std::begin (stateA), std::end (stateA), SSE2Frame());
    std::fill (std::begin (stateB), std::end (stateB), SSE2Frame());
}

void HalfBandStage::upsample (const SSE2Frame* input, int numInputFrames, SSE2Frame* output) noexcept
{
    Chain a (coefficientsA, stateA), b (coefficientsB, stateB);

    for (int i = 0; i < numInputFrames; ++i)
    {
        // Both chains filter the same input frame. Two frames are written for each one read, so
        // with shared storage the first turn would already overwrite input[1].
        const Pair x = load (input[i]);
        store (output[2 * i], a.process (x));
        store (output[2 * i + 1], b.process (x));
    }

    a.save (stateA);
    b.save (stateB);
}

void HalfBandStage::downsample (const SSE2Frame* input, int numOutputFrames, SSE2Frame* output) noexcept
{
    Chain a (coefficientsA, stateA), b (coefficientsB, stateB);
    const Pair half = splat (0.5);

    for (int i = 0; i < numOutputFrames; ++i)
    {
        // Writing in place works because output[i] never lies beyond input[2 * i], which has been
        // read by then.
        const Pair even = load (input[2 * i]);
        const Pair odd = load (input[2 * i + 1]);
        // This must be read before b.process (odd) replaces it. For the first pair it comes from
        // the last odd frame of the previous call.
        const Pair previousOdd = b.last();
        store (output[i], mul (half, add (a.process (even), previousOdd)));
        b.process (odd);
    }

    a.save (stateA);
    b.save (stateB);
}

} // namespace tarq::routing
