// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressorHDsp.h"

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
              const BlockSettings& s, FollowerState& st) noexcept
{
    const double g = s.highPass, keepG = 1.0 - g;
    const double keepLink = 1.0 - s.link;
    const double keepAccel = 1.0 - s.accel;
    const double fallStep = s.fall * s.accel;

    for (int i = 0; i < numFrames; ++i)
    {
        auto& f = frames[i];
        const auto& sf = side[i];
        double x[2] = { f.left, f.right };
        double sc[2] = { sf.left, sf.right };
        double q[2] = { x[0], x[1] };

        if (s.midSide)
        {
            const double s0 = sc[0], s1 = sc[1];
            sc[0] = s0 - s1;
            sc[1] = s0 + s1;
            q[0] = x[0] - x[1];
            q[1] = x[0] + x[1];
        }

        double r[2];

        for (int c = 0; c < 2; ++c)
        {
            st.h1[c] = g * sc[c] + keepG * st.h1[c];
            st.h2[c] = g * (sc[c] - st.h1[c]) + keepG * st.h2[c];
            r[c] = sc[c] - st.h1[c] - st.h2[c];
        }

        const double linked[2] = { std::abs (keepLink * r[0] + s.link * r[1]), std::abs (keepLink * r[1] + s.link * r[0]) };
        double p[2];

        for (int c = 0; c < 2; ++c)
        {
            st.inputHold[c] = std::max (st.inputHold[c], linked[c]);
            const double level = linked[c] * s.threshold;
            double& X = st.level[c];
            double& W = st.release[c];
            const double d = X - level;
            const double v = 2.0 - 1.0 / (d * d + 1.0);
            double w;

            if (level <= X)
            {
                W = W * keepAccel + v * fallStep;
                w = W / 2.2;
            }
            else
            {
                W = v * fallStep;
                w = v * s.rise / 2.2;
            }

            // Beyond 1 the level would overshoot what drives it.
            w = std::clamp (w, 0.0, 1.0);
            X = level * w + X * (1.0 - w);

            const double passes = transfer (s.curve, X, s.knee);
            const double limit = rangeLimit (X, s.range, s.steep);
            const double excess = std::max (0.0, X - (std::max (0.0, X - limit) + passes));
            const double gain = 1.0 / (excess * s.ratio + 1.0);
            st.gainHold[c] = std::min (st.gainHold[c], gain);
            p[c] = gain * q[c] * s.makeup;
        }

        if (s.midSide)
        {
            const double p0 = p[0], p1 = p[1];
            p[0] = (p0 + p1) * 0.5;
            p[1] = (p1 - p0) * 0.5;
        }

        f.left = ((1.0 - s.mix) * x[0] + s.mix * p[0]) * s.out;
        f.right = ((1.0 - s.mix) * x[1] + s.mix * p[1]) * s.out;
    }
}

} // namespace tarq::fx::compressorh
