// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::eq
{

/** The level follower of a dynamic scene band: per frame the louder lane's level above the
    threshold in dB (never below 0), followed with an attack and a release coefficient scaled
    from a reference rate of 88200 Hz. [audio thread] */
namespace banddetector
{

struct Coefficients
{
    double attack = 0.0;            // c_a in [0, 1)
    double release = 0.0;           // c_r in [0, 1)
    double thresholdGain = 1.0;     // the threshold as a linear amplitude
};

/** The coefficients for attack and release values 0 .. 1, the threshold's linear gain and the
    processing rate. Both coefficients are limited to [0, 1): at low rates the formulas give
    negative values for fast settings, which would make the envelope ring or diverge, while 0
    is the instant follower they stand for. */
Coefficients makeCoefficients (double attack, double release, double thresholdGain, double sampleRate) noexcept;

/** Writes (env, env) per frame of the detector input into envelope (may be the same frames),
    following from and updating the envelope state (its right lane holds env). A sample that
    is not finite counts as silence. */
void process (const routing::SSE2Frame* input, routing::SSE2Frame* envelope, int numFrames,
              const Coefficients& c, routing::SSE2Frame& state) noexcept;

} // namespace banddetector

} // namespace tarq::eq
