// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/PublishedBandDesign.h"
#include "Tarqlib/eq/dsp/StereoFilterState.h"

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx::zephstrip
{

/** One level-dependent saturation stage of the channel strip: three envelopes per lane and the
    smoothing factors of the rate (alpha = 441 / fs, beta = 2205 / fs). */
struct SaturationStage
{
    double e1[2] {}, e2[2] {}, e3[2] {};
    double alpha = 0.01, beta = 0.05;

    void prepare (double sampleRate) noexcept;
    void clear() noexcept;

    /** The pair (channel 0 = left first) through the stage. Silence gives f = 1, never 0 / 0. */
    void process (double* u) noexcept;
};

/** What the strip's block reads once from its parameters and parts. */
struct BlockSettings
{
    double threshold = 1.0, link = 0.8, kneePoint = 0.891, makeup = 1.0, mix = 1.0, ratio = 0.0;
    double highPass = 0.0;              // w = pi f / fs
    bool listen = false, saturate = true, midSide = false;
    double headroom = 1.0e5;            // H
    double noiseGain = 1.0e-4;
    int revision = 0;                   // the side-chain EQ, -1 for none
    eq::BandDesign band;                // the side-chain band's design, when there is one
};

/** The detector, gain and meter state that carries over between blocks (members of the strip,
    which never runs per voice); lanes are channel 0 (left) first. */
struct DetectorState
{
    double crest[2] {}, previous[2] {}, gain[2] {};         // E, P, g
    double fast[2] {}, peak[2] {};                          // s1, s2
    double lambda1 = 0.5, crestRise = 0.0, crestFall = 0.0;
    double attack = 0.0, release = 0.0;                     // kA, kR
    SaturationStage stages[4];
    eq::StereoFilterState filter;                           // the side-chain EQ's memory and glide
    eq::BiquadCoefficients coefficients;
    double sigma = 0.001;

    /** Everything back to its start, the coefficients kept. */
    void clear() noexcept;
};

/** The peaks the block raised, for the strip's meters: input (signed) and reduction in dB. */
struct BlockPeaks
{
    double input[2] { -1.0e300, -1.0e300 };
    double reduction[2] { 0.0, 0.0 };
};

/** One block in place. pairs are the strip's state pairs (0 Q, 1 R, 5 S, 7 the noise); side is
    the side-chain frames or null. [audio thread], allocates nothing */
void process (routing::SSE2Frame* frames, const routing::SSE2Frame* side, int numFrames,
              const BlockSettings& settings, DetectorState& state, routing::SSE2Frame* pairs, BlockPeaks& peaks) noexcept;

/** The one-pole coefficient 1 - e^(-1 / (fs tau / 1000 + 1e-20)) for tau milliseconds. */
double timeCoefficient (double sampleRate, double milliseconds) noexcept;

/** (v^8 / (v^8 + 1))^(1/8). */
double soft (double v) noexcept;

} // namespace tarq::fx::zephstrip
