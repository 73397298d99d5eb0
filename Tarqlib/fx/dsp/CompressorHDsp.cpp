// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressorHDsp.h"

#include "Tarqlib/fx/dsp/PairMath.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::compressorh
{

namespace
{
    /** z^3 + 3z^2 + 6z + 6, the cubic behind every soft curve here. */
    inline double cubic (double z) noexcept         { return ((z + 3.0) * z + 6.0) * z + 6.0; }

    /** (P(z) - 6) / (P(z) + 6): 0 at 0, rising to 1. */
    inline double softStep (double z) noexcept
    {
        const double p = cubic (z);
        return (p - 6.0) / (p + 6.0);
    }
}

BlockSettings makeSettings (double fs, double highpassHz, double attack, double release, double accel,
                            double link, double thresholdGain, double rangeGain, double ratio, double knee,
                            double steep, double makeupGain, double mix, double outGain, bool midSide, int curve) noexcept
{
    BlockSettings s;
    s.midSide = midSide;
    s.highPass = highpassHz / 10000.0 * 44100.0 / fs;
    const double accelCoefficient = 4.41 / (10.0 * fs) + (100.0 / fs) * std::pow (accel, 8.0);
    s.accel = 10.0 * accelCoefficient;
    s.rise = (1.0 - 0.99900001 * std::pow (attack, 0.0999999998)) * 2.0 / (fs / 48000.0);
    s.fall = (1.0 - std::pow ((std::pow (release, 1.5) + 0.001) * 0.85000002, 0.025) + 9.9999997e-5) * 1000.0 / fs;
    s.link = link / 2.0;
    s.threshold = thresholdGain;
    s.range = rangeGain;
    s.ratio = ratio;
    s.knee = 0.99999 * knee;
    s.steep = 0.99999 * steep;
    s.makeup = makeupGain;
    s.mix = mix;
    s.out = outGain;
    s.curve = curve;
    return s;
}

double transfer (int curve, double x, double j) noexcept
{
    if (curve == 3)
    {
        if (x <= j)
            return x;

        const double z = 2.0 * (x - j) / (1.0 - j);
        return std::min (j + (1.0 - j) * softStep (z), x);
    }

    if (curve < 0 || curve > 3)
        return 0.0;

    const double z0 = std::sqrt (2.0) * std::min (x, 1.0) * 0.25;
    const double twice = 2.0 * x;
    const double u = (twice * twice) * (twice * twice);
    const auto fourthRoot = [] (double v) { return std::sqrt (std::sqrt (v)); };

    if (curve == 0)
        return fourthRoot (softStep (u)) * (1.0 - z0) + z0 * x;

    const double v = fourthRoot (1.0 - 1.0 / (u + 1.0));

    if (curve == 1)
        return v * (1.0 - z0) + z0 * x;

    return (1.0 - v * v) * x + v * v * v;
}

double rangeLimit (double x, double range, double k) noexcept
{
    double y = x / range;

    if (y > k)
    {
        const double z = 2.0 * (y - k) / (1.0 - k);
        y = std::min (k + (1.0 - k) * softStep (z), y);
    }

    return y * range;
}

void process (routing::SSE2Frame* frames, const routing::SSE2Frame* side, int numFrames,
              const BlockSettings& s, FollowerState& st, routing::SSE2Frame* scratch) noexcept
{
    using namespace pair;

    // Everything in registers for the loop: the frames may alias the settings and the state as
    // far as the compiler knows. Lanes as in frames: right low, left high.
    const Pair g = splat (s.highPass), keepG = splat (1.0 - s.highPass);
    const Pair link = splat (s.link), keepLink = splat (1.0 - s.link);
    const Pair keepAccel = splat (1.0 - s.accel), fallStep = splat (s.fall * s.accel);
    const Pair fallToStep = splat (1.0 / 2.2), riseToStep = splat (s.rise / 2.2);
    const Pair threshold = splat (s.threshold), inverseRange = splat (1.0 / s.range);
    const Pair knee = splat (s.knee), steep = splat (s.steep), ratio = splat (s.ratio);
    const Pair makeup = splat (s.makeup), mix = splat (s.mix), dry = splat (1.0 - s.mix), out = splat (s.out);
    const Pair one = splat (1.0), half = splat (0.5), nothing = zero();
    const Pair three = splat (3.0), six = splat (6.0);
    const Pair twiceFall = splat (2.0 * s.fall * s.accel), twiceRise = splat (2.0 * s.rise / 2.2);
    const Pair aboveKnee = splat (1.0 - s.knee), kneeScale = splat (2.0 / (1.0 - s.knee));
    const bool midSide = s.midSide, curveThree = s.curve == 3;
    const int curve = s.curve;
    const double kneeValue = s.knee, rangeValue = s.range, steepValue = s.steep;

    Pair h1 = make (st.h1[1], st.h1[0]), h2 = make (st.h2[1], st.h2[0]);
    Pair level = make (st.level[1], st.level[0]), release = make (st.release[1], st.release[0]);
    Pair inputHold = make (st.inputHold[1], st.inputHold[0]), gainHold = make (st.gainHold[1], st.gainHold[0]);

    const auto toMidSide = [] (Pair v)
    {
        // (right: L + R, left: L - R), channel 0 (left) the difference.
        const Pair swapped = swap (v);
        return rightOf (add (v, swapped), sub (v, swapped));
    };

    // Two passes: the follower's recursion alone first, its level per frame kept in the scratch
    // frames; then the gains, which depend on nothing of the frame before, at full throughput.
    for (int i = 0; i < numFrames; ++i)
    {
        Pair sc = load (side[i]);

        if (midSide)
            sc = toMidSide (sc);

        h1 = add (mul (g, sc), mul (keepG, h1));
        h2 = add (mul (g, sub (sc, h1)), mul (keepG, h2));
        const Pair r = sub (sub (sc, h1), h2);
        const Pair linked = abs (add (mul (keepLink, r), mul (link, swap (r))));
        inputHold = max (inputHold, linked);

        const Pair drive = mul (linked, threshold);
        const Pair d = sub (level, drive);
        const Pair rcp = div (one, add (mul (d, d), one));

        // v = 2 - 1 / (d^2 + 1), folded into both steps. Rising: the accumulator restarts and
        // the attack step applies; falling: it builds up.
        const Pair vFall = sub (twiceFall, mul (fallStep, rcp));
        const Pair rising = sub (twiceRise, mul (riseToStep, rcp));
        release = selectGreater (drive, level, vFall, add (mul (release, keepAccel), vFall));

        // Both steps are >= 0; beyond 1 the level would overshoot what drives it. The level
        // moves by w towards the drive: X + w (r - X).
        const Pair w = min (selectGreater (drive, level, rising, mul (release, fallToStep)), one);
        level = sub (level, mul (w, d));
        store (scratch[i], level);
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const Pair x = load (frames[i]);
        const Pair q = midSide ? toMidSide (x) : x;
        const Pair followed = load (scratch[i]);
        Pair passes = followed;

        if (! curveThree)
        {
            passes = make (transfer (curve, right (followed), kneeValue), transfer (curve, left (followed), kneeValue));
        }
        else if (anyGreater (followed, knee))
        {
            // Curve 3 on both lanes: above J, J + (1 - J) (P(z) - 6) / (P(z) + 6), at most X.
            const Pair z = mul (sub (followed, knee), kneeScale);
            const Pair p = add (mul (add (mul (add (z, three), z), six), z), six);
            const Pair soft = div (sub (p, six), add (p, six));
            passes = selectGreater (followed, knee, min (add (knee, mul (aboveKnee, soft)), followed), followed);
        }

        Pair limit = followed;

        if (anyGreater (mul (followed, inverseRange), steep))
            limit = make (rangeLimit (right (followed), rangeValue, steepValue), rangeLimit (left (followed), rangeValue, steepValue));

        const Pair excess = max (nothing, sub (followed, add (max (nothing, sub (followed, limit)), passes)));
        const Pair gain = div (one, add (mul (excess, ratio), one));
        gainHold = min (gainHold, gain);

        Pair p = mul (mul (gain, q), makeup);

        if (midSide)
        {
            // Back: left = (p0 + p1) / 2, right = (p1 - p0) / 2.
            const Pair swapped = swap (p);
            p = mul (rightOf (sub (p, swapped), add (p, swapped)), half);
        }

        store (frames[i], mul (add (mul (dry, x), mul (mix, p)), out));
    }

    const auto keep = [] (Pair v, double* lanes)
    {
        lanes[0] = left (v);
        lanes[1] = right (v);
    };

    keep (h1, st.h1);
    keep (h2, st.h2);
    keep (level, st.level);
    keep (release, st.release);
    keep (inputHold, st.inputHold);
    keep (gainHold, st.gainHold);
}

} // namespace tarq::fx::compressorh
