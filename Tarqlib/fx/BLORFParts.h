// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/RatioParameter.h"
#include "Tarqlib/core/SteppedParameter.h"
#include "Tarqlib/routing/SSE2Buffer.h"
#include "Tarqlib/routing/dsp/DeZipper.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace tarq::fx
{

/** The limiter's envelope follower: its five parameters and the steps they give for the
    processing rate. The per-frame step is BLORFFollowerLegacy's.

    Threading: recalculate() on the thread that changes a parameter (the message thread) or in
    the processing-rate change; the audio thread reads the steps once per block. */
class BLORFFollower : public core::ParamaterRecalculator
{
public:
    BLORFFollower();
    ~BLORFFollower() override;

    /** Stores the rate, D = trunc (rate / 500), gives the rate to the glide and recalculates
        everything. [message thread], render locks held */
    void setSampleRate (double newRate);

    /** "Attack": the attack step and its shown time; "Release" likewise; "Ratio": rho = Ratio^1.5;
        "Ahead": L = trunc (D x Ahead x 0.5). Null recalculates all. */
    void recalculate (core::Parameter* changedParameter) override;

    /** Frames until the follower, stepped at 1000 frames per second, reaches 0.98 from 0 with
        the attack step of value x (attack), or 0.02 from 1 with the release step (release);
        divided by 10. */
    static float displayedTime (double value, bool isAttack);

    core::PercentageParameter attack { "Attack", 0.0, 0.0, 1.0 };
    core::PercentageParameter release { "Release", 0.75, 0.0, 1.0 };
    core::RatioParameter ratio { "Ratio", 1.0 };
    core::SimpleParameter wild { "Wild", 0.0, 1.0, 1.0 };
    core::SimpleParameter ahead { "Ahead", 0.0, 2.0, 1.0 };
    routing::DeZipper glide;

    int lookAhead = 0;              // L, frames
    double attackStep = 0.0;
    double releaseStep = 0.0;
    double ratioPower = 1.0;
    float attackTime = 0.0f;
    float releaseTime = 0.0f;
    double rate = 44100.0;
    int delayFrames = 88;           // D

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BLORFFollower)
};

/** The follower as the limiter runs it: the audio delayed by D frames in ring A, a peak hold
    of L frames on the undelayed input, the envelope with its slowed release, the knee and the
    gain, which ring B applies d2 = D - d1 frames after it was found, so that the detector leads
    by d1 (the "Ahead" split, gliding). [audio thread] for process() */
class BLORFFollowerLegacy : public BLORFFollower
{
public:
    /** Sizes both rings to D and clears the state. [message thread] */
    void prepareState();

    /** Frames through the follower in place, exactly D frames late whatever the split does. A
        state that went non-finite is cleared at the end of the block. [audio thread] */
    void process (routing::SSE2Frame* frames, int numFrames) noexcept;

    /** The envelope e, for tests. */
    double getEnvelope() const noexcept             { return envelope; }

private:
    void clearState() noexcept;

    routing::SSE2Buffer ringA;      // the audio, D frames
    routing::SSE2Buffer ringB;      // the gains found, D frames (both lanes alike)
    int indexA = 0, indexB = 0;
    double envelope = 0.0;
    double held = 0.0;
    int holdCount = 0;
};

/** The soft clipper: a knee from 1 - c (c from the limiter's "Ratio") with five curve shapes
    ("Flavor"), sharpened by squaring "Softness" times, and a cubic saturation blend. */
class TanH : public core::ParamaterRecalculator
{
public:
    TanH();
    ~TanH() override;

    void recalculate (core::Parameter* changedParameter) override;

    /** c from the limiter's ratio: 1 - Ratio^(ln 0.5 / ln 0.1) x 0.99900001. */
    void setKnee (double ratioValue) noexcept;

    /** The curve of a flavour at t >= 0. Flavour 1 is held at 1 and flavour 2 at its peak, so
        that every curve is a clip curve (monotonic, at most 1). */
    static double curve (int flavour, double t) noexcept;

    /** One sample through the clipper and the saturation. [audio thread] */
    double processSample (double x) const noexcept
    {
        const double sign = x < 0.0 ? -1.0 : 1.0;
        const double a = std::abs (x);

        if (a > oneMinusC)
        {
            double t = (a - oneMinusC) * inverseC;

            for (int k = 0; k < squarings; ++k)
                t *= t;

            double f = curve (flavour, t);

            for (int k = 0; k < squarings; ++k)
                f = std::sqrt (f);

            x = (f * c + oneMinusC) * sign;
        }

        if (saturationSquared == 0.0)
            return x;

        const double s2 = saturationSquared;
        return 1.5 * s2 * x + (1.0 - s2) * x - 0.5 * s2 * x * x * x;
    }

    core::SteppedParameter softness { "Softness", 3, 2, true };
    core::PercentageParameter saturation { "Saturation", 0.0, 0.0, 1.0 };
    core::SteppedParameter flavor { "Flavor", 5, 3, true };

    int squarings = 1;              // k = 3 - trunc (Softness)
    int flavour = 3;
    double saturationSquared = 0.0;
    double c = 1.0, oneMinusC = 0.0, inverseC = 1.0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TanH)
};

/** The meter mode holder: only "MeterMode" (1 "In", 2 "Gr", 3 "Out") is used; its timer is
    never started and its slots are not fed. */
class Peakmeter : public core::ParamaterRecalculator
{
public:
    Peakmeter();
    ~Peakmeter() override;

    void recalculate (core::Parameter* changedParameter) override;

    core::SimpleParameter meterMode { "MeterMode", 1.0, 3.0, 2.0 };
    core::DBParameter reduction { "Reduction", -128.0, 128.0, 0.0 };
    core::DBParameter reduction2 { "Reduction2", -128.0, 128.0, 0.0 };
    int mode = 2;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Peakmeter)
};

} // namespace tarq::fx
