// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The arithmetic of the saturation effect. It never bends the waveform itself: it derives a
    distortion signal from the input and adds it, scaled by the mix.

    All running state lives in eight state pairs (each lane on its own), so that every voice of
    a per-voice chain keeps its own: pairs 0-3 are the filter states u0-u3, pairs 4 and 5 the
    first DC blocker's previous input and output, pairs 6 and 7 the second one's.
    [audio thread], no allocation
*/
namespace saturation
{

enum class Mode { off, soft, aggressive, full };

constexpr int numStatePairs = 8;

/** 0 is off, 1 soft, 3 full; every other value is aggressive. */
Mode modeForValue (double value) noexcept;

/** The rate-dependent factors at a processed rate r: b = 44100 / r scales every smoother's
    coefficient (each kept at most 1, so rates below 22.05 kHz stay stable) and both DC
    blockers have the pole 1 - 44.1 / r. */
struct Coefficients
{
    double slowLowPass = 0.01;      // the input low-pass of "Full"
    double fastSmoother = 0.5;
    double slowSmoother = 0.001;
    double softSmoother = 0.1;      // the soft sign's smoother of "Soft"
    double blockerPole = 0.999;
};

Coefficients makeCoefficients (double processedRate) noexcept;

/** Sets u0-u3 to zero; the DC blockers keep their state. */
void clearFilters (routing::SSE2Frame* statePairs) noexcept;

/** One block in place. Off, or a mix of 0, leaves the block exactly as it is. State that is
    not finite after the block (a NaN or an infinity came in) returns to zero. */
void process (routing::SSE2Frame* frames, int numFrames, Mode mode, double mix, const Coefficients& c,
              routing::SSE2Frame* statePairs) noexcept;

} // namespace saturation

} // namespace tarq::fx
