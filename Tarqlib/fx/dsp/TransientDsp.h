// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The transient shaper's arithmetic: three one-pole followers of the stereo-linked level
    (medium L at 30/s, fast F at 1250/s, slow S at 3/s) and a gain of
    (F/L)^(attack/2) x (S/L)^sustain, each ratio floored at 1.

    The sustain factor is capped at +24 dB: after a loud hit over a quiet floor S/L keeps
    growing while L falls to the floor, and without a cap the floor would come back up to
    about 108 dB louder. The attack factor is bounded by the followers' coefficients already
    (about x6.41 at attack 1 and 44.1 kHz).

    State pairs 0, 1 and 2 hold L, F and S (the same value in both lanes).
    [audio thread], no allocation
*/
namespace transient
{

constexpr int numStatePairs = 3;

/** The most the sustain factor raises the level: 24 dB. */
constexpr double maxSustainGain = 15.848931924611133;

/** The follower coefficients k = e^(-rate / fs) at a sample rate fs. */
struct Coefficients
{
    double medium = 0.0;
    double fast = 0.0;
    double slow = 0.0;
};

Coefficients makeCoefficients (double sampleRate) noexcept;

/** One block in place with attack and sustain from -1 to 1. Followers that are not finite
    after the block (a NaN or an infinity came in) return to zero. */
void process (routing::SSE2Frame* frames, int numFrames, double attack, double sustain,
              const Coefficients& c, routing::SSE2Frame* statePairs) noexcept;

} // namespace transient

} // namespace tarq::fx
