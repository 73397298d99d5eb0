// SPDX-License-Identifier: GPL-3.0-or-later
#include "BLORFParts.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    double attackStepAt (double x) noexcept
    {
        return 1.0 - std::pow ((x + 0.05) / 0.66, 0.05) * 0.94999999;
    }

    double releaseStepAt (double x) noexcept
    {
        return 1.0 - std::pow (x, 0.1) + 0.01;
    }

    /** The envelope step of the follower: from e towards the held peak h with the attack or
        release step, the release slowed by up to 1.5 while e is far above h. */
    inline double envelopeStep (double e, double h, double attack, double release) noexcept
    {
        double v = (e - h) * (e - h);
        v = v * v;
        v = v * v;
        v = v / (v + 1.0);
        double g = 0.0;

        if (e > h)
        {
            g = v * v;
            g = g * g; g = g * g;     // (v^2)^4
            g = g * g; g = g * g;     // ^4
        }

        const double f = (h <= e ? release : attack) / (1.0 + 0.5 * g);
        return (1.0 - f) * e + f * h;
    }

    double continuedFraction (double t) noexcept
    {
        const double t2 = t * t;
        return t / (1.0 + t2 / (3.0 + t2 / (5.0 + t2 / (7.0 + t2 / (9.0 + t2 / (11.0 + t2 / 13.0))))));
    }

    double rational (double t) noexcept
    {
        const double u = 1.25 * t, u2 = u * u;
        return (115881111.8491515 * u + 5811399.507588519 * u2 * u + 855256.9655536284 * u2 * u2 * u)
             / (145235435.72843 + 31489415.115185 * u2 + 2689255.605286394 * u2 * u2 + 93222.2102883756 * u2 * u2 * u2);
    }

    /** Where the rational curve peaks, and its value there; found once. */
    struct RationalPeak { double t, value; };

    const RationalPeak& rationalPeak()
    {
        static const RationalPeak peak = []
        {
            double bestT = 0.0, best = 0.0;

            for (double t = 0.0; t < 10.0; t += 1.0e-4)
                if (const double v = rational (t); v > best)
                    { best = v; bestT = t; }

            return RationalPeak { bestT, best };
        }();

        return peak;
    }
}

//==============================================================================
BLORFFollower::BLORFFollower()
{
    attack.setStyleName ("attack");
    release.setStyleName ("release");
    ratio.setStyleName ("ratio");
    wild.addOption ("off", 0.0);
    wild.addOption ("on", 1.0);
    wild.setStyleName ("knee");
    ahead.setStyleName ("clock");
    glide.setSpeed (0.01);

    for (auto* p : std::initializer_list<core::Parameter*> { &attack, &release, &ratio, &wild, &ahead })
        p->setRecalculator (this);

    recalculate (nullptr);
}

BLORFFollower::~BLORFFollower() = default;

void BLORFFollower::setSampleRate (double newRate)
{
    if (! (newRate > 0.0))
        return;

    rate = newRate;
    delayFrames = (int) (rate / 500.0);
    glide.setSampleRate (rate);
    recalculate (nullptr);
}

void BLORFFollower::recalculate (core::Parameter* changed)
{
    const bool all = changed == nullptr;

    if (all || changed == &attack)
    {
        attackStep = attackStepAt (attack.getValue()) * 0.14 / (rate / 48000.0);
        attackTime = displayedTime (attack.getValue(), true);
    }

    if (all || changed == &release)
    {
        releaseStep = releaseStepAt (release.getValue()) / rate * 200.0;
        releaseTime = displayedTime (release.getValue(), false);
    }

    if (all || changed == &ratio)
        ratioPower = std::pow (ratio.getValue(), 1.5);

    if (all || changed == &ahead)
        lookAhead = (int) (delayFrames * ahead.getValue() * 0.5);
}

float BLORFFollower::displayedTime (double value, bool isAttack)
{
    const double attackStep = attackStepAt (value) * 6.72;
    const double releaseStep = releaseStepAt (value) / 1000.0 * 200.0;
    double e = isAttack ? 0.0 : 1.0;
    const double h = isAttack ? 1.0 : 0.0;
    int count = 0;

    // At most a minute of simulated frames: a step of 0 never arrives.
    for (; count < 60000; ++count)
    {
        if (isAttack ? e >= 0.98 : e <= 0.02)
            break;

        e = envelopeStep (e, h, attackStep, releaseStep);
    }

    return (float) (count / 10.0);
}

//==============================================================================
void BLORFFollowerLegacy::prepareState()
{
    const int d = std::max (1, delayFrames);
    ringA.setSize (d);
    ringB.setSize (d);
    clearState();
    glide.state = ahead.getValue() * 0.5;
}

void BLORFFollowerLegacy::clearState() noexcept
{
    ringA.clear();

    for (int i = 0; i < ringB.getSize(); ++i)
        ringB[i] = { 1.0, 1.0 };

    indexA = indexB = 0;
    envelope = 0.0;
    held = 0.0;
    holdCount = 0;
}

void BLORFFollowerLegacy::process (routing::SSE2Frame* frames, int numFrames) noexcept
{
    const int d = std::min ({ delayFrames, ringA.getSize(), ringB.getSize() });

    if (d <= 0)
        return;

    const double target = ahead.getValue() * 0.5;
    const bool isWild = wild.getValue() != 0.0;
    auto* a = ringA.getFrames();
    auto* b = ringB.getFrames();

    for (int i = 0; i < numFrames; ++i)
    {
        const auto x = frames[i];
        const double w = glide.process (target);

        // The detector leads the gain by d1 frames and the gain is applied d2 = D - d1 frames
        // after it was found; the audio itself is always exactly D frames late, so neither the
        // latency nor the dry path's delay moves while the split glides.
        const int d1 = juce::jlimit (0, d, (int) std::lround (d * w));
        const int d2 = d - d1;

        indexA = indexA + 1 < d ? indexA + 1 : 0;
        const auto delayed = a[indexA];
        a[indexA] = x;

        const double m = std::max (std::abs (x.left), std::abs (x.right));

        if (holdCount > lookAhead || m > held || holdCount == 0)
        {
            held = m;
            holdCount = 0;
        }

        envelope = envelopeStep (envelope, held, attackStep, releaseStep);

        double knee;

        if (isWild)
        {
            const double u = 10.0 * envelope;
            const double p = ((3.0 + u) * u + 6.0) * u + 6.0;
            double j = envelope * envelope;
            j = j * j; j = j * j; j = j * j;      // e^16
            j = std::min (1.0, j);
            knee = (p - 6.0) / (p + 6.0) * j + (1.0 - j) * envelope;
        }
        else
        {
            knee = std::min (1.0, envelope);
        }

        const double gain = 1.0 / (1.0 + ratioPower * std::max (0.0, envelope - knee));

        indexB = indexB + 1 < d ? indexB + 1 : 0;
        double applied = gain;

        if (d2 != 0)
        {
            const int readAt = indexB - d2 < 0 ? indexB - d2 + d : indexB - d2;
            applied = b[readAt].left;
        }

        b[indexB] = { gain, gain };
        frames[i] = { delayed.right * applied, delayed.left * applied };
        ++holdCount;
    }

    if (! std::isfinite (envelope) || ! std::isfinite (held) || ! std::isfinite (glide.state))
    {
        clearState();
        glide.state = target;
    }
}

//==============================================================================
TanH::TanH()
{
    softness.setStyleName ("knee");
    saturation.setStyleName ("saturation");
    flavor.setStyleName ("salt");

    for (auto* p : std::initializer_list<core::Parameter*> { &softness, &saturation, &flavor })
        p->setRecalculator (this);

    recalculate (nullptr);
}

TanH::~TanH() = default;

void TanH::recalculate (core::Parameter*)
{
    squarings = 3 - (int) softness.getValue();
    flavour = (int) flavor.getValue();
    saturationSquared = saturation.getValue() * saturation.getValue();
}

void TanH::setKnee (double ratioValue) noexcept
{
    const double q = std::pow (ratioValue, std::log (0.5) / std::log (0.1));
    c = 1.0 - q * 0.99900001;
    oneMinusC = 1.0 - c;
    inverseC = 1.0 / c;
}

double TanH::curve (int f, double t) noexcept
{
    switch (f)
    {
        case 1:     return std::min (1.0, continuedFraction (t));
        case 2:
        {
            const auto& peak = rationalPeak();
            return t >= peak.t ? peak.value : rational (t);
        }
        case 3:     return std::min (1.0, t * (27.0 + t * t) / (27.0 + 9.0 * t * t));
        case 4:
        {
            const double p = ((t + 3.0) * t + 6.0) * t + 6.0;
            return (p - 6.0) / (p + 6.0);
        }
        case 5:     return std::tanh (t);
        default:    return t;
    }
}

double TanH::processSample (double x) const noexcept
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

    const double s2 = saturationSquared;
    return 1.5 * s2 * x + (1.0 - s2) * x - 0.5 * s2 * x * x * x;
}

//==============================================================================
Peakmeter::Peakmeter()
{
    meterMode.addOption ("In", 1.0);
    meterMode.addOption ("Gr", 2.0);
    meterMode.addOption ("Out", 3.0);
    meterMode.setRecalculator (this);
}

Peakmeter::~Peakmeter() = default;

void Peakmeter::recalculate (core::Parameter*)
{
    mode = (int) meterMode.getValue();
}

} // namespace tarq::fx
