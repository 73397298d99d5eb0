// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PerSampleValues.h"

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The arithmetic of the stereo amp: mid and side gains, a balance pan and a volume gain on
    interleaved stereo frames (right channel first in every frame).

    Pan is a balance law: the right gain is 1 + pan and the left gain 1 - pan, each rounded to
    single precision and kept within 0 to 2. Pan +1 therefore silences the left channel and
    doubles the right one, so a positive pan moves the sound to the right, as everywhere else in
    the product. [audio thread], no allocation
*/
namespace stereoamp
{

/** The per-sample stage: for every frame (L, R), M = (L + R) x mid, S = (L - R) x side, then
    left = gL x volume x (M + S) / 2 and right = gR x volume x (M - S) / 2. volume is a linear
    gain. Each value serves values.factor frames of the block. */
void process (routing::SSE2Buffer& block, const PerSampleValues& volume, const PerSampleValues& pan,
              const PerSampleValues& mid, const PerSampleValues& side) noexcept;

/** The static stage of buses: left x clamp (1 - pan, 0, 2) x gain, right x clamp (1 + pan, 0, 2)
    x gain, in double precision; nothing at all for gain 1 and pan 0. */
void applyVolumeAndPan (routing::SSE2Buffer& block, double gain, double pan) noexcept;

/** The same with gain and pan moving in a straight line across the block, from the first pair
    (the last block's values) to the second, which the last frame reaches; the constant form when
    both ends are the same. */
void applyVolumeAndPan (routing::SSE2Buffer& block, double gainFrom, double panFrom,
                        double gainTo, double panTo) noexcept;

/** The balance gains of a pan value, as process() uses them. */
inline float leftGainForPan (double pan) noexcept
{
    const auto g = (float) (1.0 - pan);
    return g < 0.0f ? 0.0f : (g > 2.0f ? 2.0f : g);
}

inline float rightGainForPan (double pan) noexcept
{
    const auto g = (float) (1.0 + pan);
    return g < 0.0f ? 0.0f : (g > 2.0f ? 2.0f : g);
}

} // namespace stereoamp

} // namespace tarq::fx
