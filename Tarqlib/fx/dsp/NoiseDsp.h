// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PerSampleValues.h"

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The hiss generator: a cheap chaotic iteration per lane, not a random-number generator.
    Each step takes g to h = (g + 19)^2, then to the mean of g and h, and keeps the fractional
    part, so every value lies in [0, 1) and the noise is unipolar (an offset of about half the
    gain comes with it). The two lanes start apart and so never run in step.
    [audio thread], no allocation
*/
namespace noise
{

/** The generator's start value, (right, left) as in every frame. */
constexpr routing::SSE2Frame startState { 1900.0 / 99.0, 200.0 / 11.0 };

/** Adds gain[k] x g to frame k of both lanes, stepping the generator state once per frame.
    The gain values are linear; each serves gain.factor frames. */
void add (routing::SSE2Frame* frames, int numFrames, routing::SSE2Frame& state, const PerSampleValues& gain) noexcept;

/** One step of the generator for owners that use its values themselves: advances the state
    and answers the new value per lane, in [0, 1). */
routing::SSE2Frame next (routing::SSE2Frame& state) noexcept;

/** The same with one linear gain for the whole block. */
void add (routing::SSE2Frame* frames, int numFrames, routing::SSE2Frame& state, double gain) noexcept;

} // namespace noise

} // namespace tarq::fx
