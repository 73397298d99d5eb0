// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandDetector.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq::banddetector
{

namespace
{
    // Follows the louder lane of each frame as decibels above a threshold, smoothed by one-pole
    // attack and release coefficients. makeCoefficients() prepares these once; process() then runs
    // block after block, carrying its envelope in the caller's state.
    constexpr double referenceRate = 88200.0;
    constexpr double largestCoefficient = 1.0 - 1e-12;

    double limited (double c) noexcept
    {
        // Staying below 1 keeps the envelope moving towards its target.
        return std::isfinite (c) ? std::clamp (c, 0.0, largestCoefficient) : 0.0;
    }
}

Coefficients makeCoefficients (double a, double r, double thresholdGain, double sampleRate) noexcept
{
    Coefficients c;
    a = std::clamp (std::isfinite (a) ? a : 0.0, 0.0, 1.0);
    r = std::clamp (std::isfinite (r) ? r : 0.0, 0.0, 1.0);
    // The step per sample grows with the sample's duration: 44100 Hz gives a scale of 2 and so
    // doubles it.
    const double scale = sampleRate > 0.0 ? referenceRate / sampleRate : 1.0;

    const double f = std::pow (a * 0.99, 0.007);
    const double G = (1.0 - f) * scale;
    const double h = std::pow (a * 0.6, 0.0001);
    const double H = (1.0 - h) * scale;
    const double m = std::sqrt (a);
    // At 88200 Hz, a = 0 gives 0, an immediate attack, and a = 1 gives 0.6^0.0001, about 0.99995.
    c.attack = limited (1.0 - ((1.0 - m) * G + H * m));

    const double v = std::pow (r * 0.95 + 0.001, 0.0001);
    c.release = limited (1.0 - (1.0 - v) * scale);

    c.thresholdGain = thresholdGain > 0.0 && std::isfinite (thresholdGain) ? thresholdGain : 1.0;
    return c;
}

void process (const routing::SSE2Frame* input, routing::SSE2Frame* envelope, int numFrames,
              const Coefficients& c, routing::SSE2Frame& state) noexcept
{
    const double inverseThreshold = 1.0 / c.thresholdGain;
    double env = std::isfinite (state.right) && state.right >= 0.0 ? state.right : 0.0;

    for (int i = 0; i < numFrames; ++i)
    {
        const double level = std::max (std::abs (input[i].right), std::abs (input[i].left));
        double x = std::isfinite (level) ? level * inverseThreshold : 0.0;
        x = std::isfinite (x) ? std::max (x, 1e-200) : 1e-200;

        // With a threshold gain of 0.1, a level of 0.5 gives x = 5 and L of about 14 dB; below the
        // threshold L is 0.
        const double L = std::max (0.0, 20.0 * std::log10 (x));
        const double k = L <= env ? c.release : c.attack;
        env = (1.0 - k) * L + k * env;
        envelope[i] = { env, env };
    }

    state = { env, env };
}

} // namespace tarq::eq::banddetector
