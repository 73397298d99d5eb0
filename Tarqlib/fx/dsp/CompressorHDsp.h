// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx::compressorh
{

/** What the compressor's block reads once from its parameters, for the rate it runs at. */
struct BlockSettings
{
    bool midSide = false;
    double highPass = 0.0;      // g of the two detector high-pass stages
    double accel = 0.0;         // M_a of the release accumulator
    double rise = 0.0;          // o
    double fall = 0.0;          // t
    double link = 0.0;          // half the link value
    double threshold = 1.0;     // the detector drive T (linear, >= 1)
    double range = 1.0;         // N (linear)
    double ratio = 0.0;         // rho
    double knee = 0.0;          // J
    double steep = 0.0;         // K
    double makeup = 1.0;
    double mix = 1.0;
    double out = 1.0;
    int curve = 3;
};

/** The follower state of the block, channel 0 (left) first, with the two display holds. */
struct FollowerState
{
    double h1[2] {}, h2[2] {}, level[2] {}, release[2] {};
    double inputHold[2] {};
    double gainHold[2] { 1.0, 1.0 };
};

/** The settings from the parameter values at the processing rate: the attack and release
    steps, the acceleration, the high-pass coefficient and the curve thresholds. */
BlockSettings makeSettings (double sampleRate, double highpassHz, double attack, double release, double accel,
                            double link, double thresholdGain, double rangeGain, double ratio, double knee,
                            double steep, double makeupGain, double mix, double outGain, bool midSide, int curve) noexcept;

/** The level that passes untouched for a followed level X on transfer curve 0 to 3 (J the knee
    point of curve 3); 0 for other curves. */
double transfer (int curve, double level, double knee) noexcept;

/** The range limit for a followed level: the level that may be reduced at most. */
double rangeLimit (double level, double range, double steep) noexcept;

/** The frames in place; side holds the detector's frames (the frames themselves without an
    external side-chain), and scratch room for numFrames frames (it may be side itself when side
    is not the frames). Both follower steps stay within [0, 1], so attack 0 is instant.
    [audio thread], allocates nothing */
void process (routing::SSE2Frame* frames, const routing::SSE2Frame* side, int numFrames,
              const BlockSettings& settings, FollowerState& state, routing::SSE2Frame* scratch) noexcept;

} // namespace tarq::fx::compressorh
