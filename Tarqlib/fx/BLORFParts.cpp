// SPDX-License-Identifier: GPL-3.0-or-later
#include "BLORFParts.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    // Holds the limiter's building blocks: the envelope follower that computes and applies the
    // gain, the curves of the soft clipper and the meter's mode. Parameter changes go through the
    // recalculate() methods, which store steps, powers and counts for the audio loop to use. For
    // the follower, setSampleRate() fixes the delay and prepareState() then sizes two rings from
    // it, one for audio and one for gains. Its process() detects a held peak, smooths it with
    // envelopeStep(), derives a gain and applies it to the delayed audio.
    double attackStepAt (double x) noexcept
    {
        return 1.0 - std::pow ((x + 0.05) / 0.66, 0.05) * 0.94999999;
    }

    // Falls from 1.01 at 0 to 0.01 at 1, so the release never stops completely at the top value.
    double releaseStepAt (double x) noexcept
    {
        return 1.0 - std::pow (x, 0.1) + 0.01;
    }

    /** The envelope step of the follower: from e towards the held peak h with the attack or
        release step, the release slowed by up to 1.5 while e is far above h. The slowing
        g = (v^2)^16 with v = w / (w + 1), w = (e - h)^8, leaves 1 + g / 2 at exactly 1 in
        double precision while w < 1e-3, so the divisions are skipped there. */
    inline double envelopeStep (double e, double h, double attack, double release) noexcept
    {
        if (e <= h)
        {
            // Equality takes the release step, but with e equal to h either step leaves the
            // envelope where it is.
            const double f = h <= e ? release : attack;
            return (1.0 - f) * e + f * h;
        }

        double w = (e - h) * (e - h);
        w = w * w;
        w = w * w;
        double f = release;

        if (w >= 1.0e-3)
        {
            // At a distance of 1, v is 0.5 and g is 2^-32, so nothing slows; at a distance of 2, w
            // is 256, g about 0.88 and the step is divided by about 1.44.
            const double v = w / (w + 1.0);
            double g = v * v;
            g = g * g; g = g * g;     // (v^2)^4
            g = g * g; g = g * g;     // ^4
            f = release / (1.0 + 0.5 * g);
        }

        return (1.0 - f) * e + f * h;
    }

    // The continued fraction of tanh, cut off at 13. It grows past 1 for large t, so curve() caps
    // it.
    double continuedFraction (double t) noexcept
    {
        const double t2 = t * t;
        return t / (1.0 + t2 / (3.0 + t2 / (5.0 + t2 / (7.0 + t2 / (9.0 + t2 / (11.0 + t2 / 13.0))))));
    }

    // The denominator has the higher degree, so the curve falls again after its peak; curve()
    // holds the peak value from there on.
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

            // The strict comparison keeps the first of equal maxima, at a resolution of 1e-4.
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
    // Truncated: 44100 gives 88. It has to be set before recalculate(), which derives the
    // look-ahead from it; the rings keep their old size until prepareState().
    delayFrames = (int) (rate / 500.0);
    glide.setSampleRate (rate);
    recalculate (nullptr);
}

void BLORFFollower::recalculate (core::Parameter* changed)
{
    const bool all = changed == nullptr;

    if (all || changed == &attack)
    {
        // A value of 0 gives a step of about 0.023 at 48000 and half that at 96000, so the attack
        // lasts about as long at either rate.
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

    // With a delay of 96 frames and a value of 1 this is 48 frames, the time process() holds a
    // peak.
    if (all || changed == &ahead)
        lookAhead = (int) (delayFrames * ahead.getValue() * 0.5);
}

float BLORFFollower::displayedTime (double value, bool isAttack)
{
    // The formulas of recalculate() at a rate of 1000, where 0.14 / (1000 / 48000) is 6.72. The
    // displayed time therefore does not depend on the real rate.
    const double attackStep = attackStepAt (value) * 6.72;
    const double releaseStep = releaseStepAt (value) / 1000.0 * 200.0;
    double e = isAttack ? 0.0 : 1.0;
    const double h = isAttack ? 1.0 : 0.0;
    int count = 0;

    // At most a minute of simulated frames: a step of 0 never arrives.
    for (; count < 60000; ++count)
    {
        // The envelope approaches its goal by fractions, so arrival is counted at 98 percent of
        // the way.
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
    // Starts on the target, so the split between detector lead and gain delay does not glide after
    // a prepare.
    glide.state = ahead.getValue() * 0.5;
}

void BLORFFollowerLegacy::clearState() noexcept
{
    ringA.clear();

    // A gain of 1 means no reduction, the right history for a follower that has seen nothing yet.
    for (int i = 0; i < ringB.getSize(); ++i)
        ringB[i] = { 1.0, 1.0 };

    indexA = indexB = 0;
    envelope = 0.0;
    held = 0.0;
    holdCount = 0;
}

void BLORFFollowerLegacy::process (routing::SSE2Frame* frames, int numFrames) noexcept
{
    // The rings may still have the size of an earlier rate, so the smallest length bounds each
    // index.
    const int d = std::min ({ delayFrames, ringA.getSize(), ringB.getSize() });

    if (d <= 0)
        return;

    // Locals for the loop: the frames may alias the members as far as the compiler knows.
    const double target = ahead.getValue() * 0.5;
    const double glideKeep = glide.getCoefficientA(), glideTake = glide.getCoefficientB();
    const bool isWild = wild.getValue() != 0.0;
    const double attack = attackStep, release = releaseStep, rho = ratioPower;
    const int hold = lookAhead;
    auto* a = ringA.getFrames();
    auto* b = ringB.getFrames();
    double w = glide.state, e = envelope, h = held;
    int count = holdCount, ia = indexA, ib = indexB;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto x = frames[i];
        w = glideKeep * w + glideTake * target;

        // The detector leads the gain by d1 frames and the gain is applied d2 = D - d1 frames
        // after it was found; the audio itself is always exactly D frames late, so neither the
        // latency nor the dry path's delay moves while the split glides.
        const int d1 = juce::jlimit (0, d, (int) (d * w + 0.5));
        // With D = 96 and w = 0.25, d1 is 24 and d2 is 72: the frame leaving now gets the gain
        // found 24 frames after it came in.
        const int d2 = d - d1;

        ia = ia + 1 < d ? ia + 1 : 0;
        // After the step this slot holds the frame from d frames ago, so it is read before the new
        // one replaces it.
        const auto delayed = a[ia];
        a[ia] = x;

        // One peak for both channels gives them the same gain, which keeps the stereo balance.
        const double m = std::max (std::abs (x.left), std::abs (x.right));

        // A higher peak is taken at once; otherwise the held one stays for hold frames and then
        // gives way to the current level, even a lower one.
        if (count > hold || m > h || count == 0)
        {
            h = m;
            count = 0;
        }

        e = envelopeStep (e, h, attack, release);

        double knee;

        if (isWild)
        {
            const double u = 10.0 * e;
            const double p = ((3.0 + u) * u + 6.0) * u + 6.0;
            double j = e * e;
            j = j * j; j = j * j; j = j * j;      // e^16
            j = std::min (1.0, j);
            // Blends from e itself to a saturating curve by e^16. At e = 1 the knee is 1360 /
            // 1372, about 0.991, so reduction sets in slightly below the threshold.
            knee = (p - 6.0) / (p + 6.0) * j + (1.0 - j) * e;
        }
        else
        {
            knee = std::min (1.0, e);
        }

        const double excess = e - knee;
        // With rho = 1, an envelope of 2 and a hard knee at 1, the gain is 1/2 and the peak lands
        // on 1. A knee above e gives a negative excess, which must not boost.
        const double gain = excess > 0.0 ? 1.0 / (1.0 + rho * excess) : 1.0;

        ib = ib + 1 < d ? ib + 1 : 0;
        double applied = gain;

        if (d2 != 0)
        {
            const int readAt = ib - d2 < 0 ? ib - d2 + d : ib - d2;
            applied = b[readAt].left;
        }

        // Written after the read: when d2 equals d, both use this slot, and the read needs the
        // gain from d frames ago.
        b[ib] = { gain, gain };
        frames[i] = { delayed.right * applied, delayed.left * applied };
        ++count;
    }

    glide.state = w;
    envelope = e;
    held = h;
    holdCount = count;
    indexA = ia;
    indexB = ib;

    // The envelope feeds on itself, so a NaN would stay for good. Both rings are cleared too,
    // since they may hold the bad values.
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
    // The exponent maps a ratio of 0.1 to q = 0.5, which makes c about 0.5005. The factor just
    // below 1 keeps c near 0.001 at a ratio of 1, so its inverse stays finite.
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
        // Reaches exactly 1 at t = 3, where it is 108 / 108, and would climb on without the cap.
        case 3:     return std::min (1.0, t * (27.0 + t * t) / (27.0 + 9.0 * t * t));
        case 4:
        {
            const double p = ((t + 3.0) * t + 6.0) * t + 6.0;
            // Approaches 1 from below for growing t, so it needs no cap.
            return (p - 6.0) / (p + 6.0);
        }
        case 5:     return std::tanh (t);
        // An unlisted flavour passes the value through unshaped.
        default:    return t;
    }
}

//==============================================================================
Peakmeter::Peakmeter()
{
    meterMode.addOption ("In", 1.0);
    meterMode.addOption ("Gr", 2.0);
    meterMode.addOption ("Out", 3.0);
    // BLORF later puts itself in this place and forwards the change.
    meterMode.setRecalculator (this);
}

Peakmeter::~Peakmeter() = default;

void Peakmeter::recalculate (core::Parameter*)
{
    mode = (int) meterMode.getValue();
}

} // namespace tarq::fx
