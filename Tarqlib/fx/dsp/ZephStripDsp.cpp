// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZephStripDsp.h"

#include "Tarqlib/fx/dsp/NoiseDsp.h"

#include "Tarqlib/eq/dsp/BiquadDesign.h"

#include <algorithm>
#include <cmath>

namespace tarq::fx::zephstrip
{

namespace
{
    constexpr double crestFloor = 0.006907504562964;     // 1 - 0.5^0.01

    inline double tanhApproximation (double z) noexcept
    {
        const double z2 = z * z, z4 = z2 * z2, z6 = z4 * z2;
        return z * (135135.0 + 17325.0 * z2 + 378.0 * z4 + z6) / (135135.0 + 62370.0 * z2 + 3150.0 * z4 + 28.0 * z6);
    }

    inline bool differs (double a, double b) noexcept       { return std::abs (a - b) > 1.0e-8; }
}

double timeCoefficient (double fs, double milliseconds) noexcept
{
    return 1.0 - std::exp (-1.0 / (fs * milliseconds / 1000.0 + 1.0e-20));
}

double soft (double v) noexcept
{
    double v8 = v * v;
    v8 *= v8;
    v8 *= v8;
    return std::pow (v8 / (v8 + 1.0), 0.125);
}

//==============================================================================
void SaturationStage::prepare (double fs) noexcept
{
    alpha = std::min (1.0, 441.0 / fs);
    beta = std::min (1.0, 2205.0 / fs);
    clear();
}

void SaturationStage::clear() noexcept
{
    for (int c = 0; c < 2; ++c)
        e1[c] = e2[c] = e3[c] = 0.0;
}

void SaturationStage::process (double* u) noexcept
{
    // The detector sees a cross-blend of the channels; the stage works on u itself.
    const double v[2] = { 0.8 * u[1] + 0.2 * u[0], 0.8 * u[0] + 0.2 * u[1] };

    for (int c = 0; c < 2; ++c)
    {
        const double d = std::abs (v[c]);
        e1[c] = (1.0 - alpha) * 10.0 * d + alpha * e1[c];
        const double p = (d + 1.0e-200) * (d + 1.0e-200);
        e2[c] = (1.0 - beta) * p + beta * e2[c];
        const double k = p > e3[c] ? 1.0 : beta;
        e3[c] = (1.0 - k) * e3[c] + k * p;

        const double root3 = std::sqrt (e3[c]);
        const double ratio = root3 != 0.0 ? std::sqrt (e2[c]) / root3 : 0.0;
        const double drive = u[c] > 0.0 ? 250.0 / (250.0 * e1[c] + 1.0) : 1.0;

        // Exact silence gives a ratio of 0: then the stage leaves u as it is.
        const double f = ratio != 0.0 ? drive / ratio : 1.0;
        u[c] = std::isfinite (f) && f != 0.0 ? tanhApproximation (f * u[c]) / f : u[c];
    }
}

//==============================================================================
void DetectorState::clear() noexcept
{
    for (int c = 0; c < 2; ++c)
        crest[c] = previous[c] = gain[c] = fast[c] = peak[c] = 0.0;

    for (auto& s : stages)
        s.clear();

    filter.clearHistory();
}

void process (routing::SSE2Frame* frames, const routing::SSE2Frame* side, int numFrames,
              const BlockSettings& s, DetectorState& st, routing::SSE2Frame* pairs, BlockPeaks& peaks) noexcept
{
    const double inverseT = 1.0 / s.threshold;
    const double h = 1.0 / s.headroom, bigH = s.headroom;
    const double w = s.highPass;
    const double keepLambda1 = 1.0 - st.lambda1;
    const bool equalise = s.revision >= 0;

    double q[2] = { pairs[0].left, pairs[0].right };
    double r[2] = { pairs[1].left, pairs[1].right };
    double hp[2] = { pairs[5].left, pairs[5].right };
    auto noiseState = pairs[7];
    auto runner = st.filter.makeRunner();

    const auto toMidSide = [] (double* v)
    {
        const double a = v[0], b = v[1];
        v[0] = a - b;
        v[1] = a + b;
    };

    for (int i = 0; i < numFrames; ++i)
    {
        auto& f = frames[i];
        const double x[2] = { f.left, f.right };
        peaks.input[0] = std::max (peaks.input[0], x[0]);
        peaks.input[1] = std::max (peaks.input[1], x[1]);

        const auto n = noise::next (noiseState);
        const double noiseLanes[2] = { n.left * s.noiseGain, n.right * s.noiseGain };

        double g[2] = { x[0] + noiseLanes[0], x[1] + noiseLanes[1] };

        if (s.saturate)
        {
            g[0] *= h; g[1] *= h;
            st.stages[0].process (g);
            st.stages[1].process (g);
            g[0] *= bigH; g[1] *= bigH;
        }

        if (s.midSide)
            toMidSide (g);

        double d[2] = { g[0], g[1] };

        if (side != nullptr)
        {
            d[0] = side[i].left + noiseLanes[0];
            d[1] = side[i].right + noiseLanes[1];

            if (s.saturate)
            {
                d[0] *= h; d[1] *= h;
                st.stages[2].process (d);
                st.stages[3].process (d);
                d[0] *= bigH; d[1] *= bigH;
            }

            if (s.midSide)
                toMidSide (d);
        }

        double j[2];

        for (int c = 0; c < 2; ++c)
        {
            const double scaled = d[c] * inverseT;
            j[c] = 0.5 * scaled + 0.25 * q[c] + 0.25 * scaled * r[c];
            hp[c] = w * j[c] + (1.0 - w) * hp[c];
            j[c] -= hp[c];
        }

        if (equalise)
        {
            auto& fs = st.filter;
            const auto& target = s.band;

            if (differs (fs.w0, target.w0) || differs (fs.A, target.A) || differs (fs.qFactor, target.qFactor))
            {
                fs.w0 = fs.smoothingComplement * fs.w0 + fs.smoothing * target.w0;
                fs.A = fs.smoothingComplement * fs.A + fs.smoothing * target.A;
                fs.qFactor = fs.smoothingComplement * fs.qFactor + fs.smoothing * target.qFactor;
                eq::biquad::design (target.type, fs.w0, fs.A, fs.qFactor, st.coefficients);
            }
            else
            {
                fs.w0 = target.w0;
                fs.A = target.A;
                fs.qFactor = target.qFactor;
                st.coefficients = target.coefficients;
            }

            routing::SSE2Frame filtered;
            routing::sse2::store (filtered, runner.step (routing::sse2::load (routing::SSE2Frame { j[1], j[0] }), st.coefficients));
            j[0] = filtered.left;
            j[1] = filtered.right;
        }

        double k[2] = { std::abs (j[0]) + 1.0e-200, std::abs (j[1]) + 1.0e-200 };
        const double larger = std::max (k[0], k[1]);
        double y[2];

        for (int c = 0; c < 2; ++c)
        {
            k[c] = (1.0 - s.link) * k[c] + s.link * larger;
            const double k2 = k[c] * k[c];
            st.fast[c] = keepLambda1 * k2 + st.lambda1 * st.fast[c];
            const double rise = k2 > st.peak[c] ? 1.0 : st.lambda1;
            st.peak[c] = (1.0 - rise) * st.peak[c] + rise * k2;

            double level = k[c];

            if (k[c] > s.kneePoint)
            {
                const double u = (k[c] - s.kneePoint) / (1.0 - s.kneePoint);
                level = u / (u + 1.0) * (1.0 - s.kneePoint) + s.kneePoint;
            }

            const double reductionDb = level != 0.0 ? 20.0 * std::log10 (k[c] / level) : 0.0;

            const double rootPeak = std::sqrt (st.peak[c]);
            const double crestFactor = rootPeak != 0.0 ? std::sqrt (st.fast[c]) / rootPeak : 0.0;
            const double crest4 = (crestFactor * crestFactor) * (crestFactor * crestFactor);
            const double cc = crest4 <= st.crest[c] ? st.crestFall : st.crestRise;
            st.crest[c] = crest4 * cc + st.crest[c] * (1.0 - cc);

            // Each channel smooths with its own crest term.
            const double base = reductionDb <= st.previous[c] ? st.release : st.attack;
            const double divisor = crestFloor + st.crest[c] * crestFactor;
            const double kappa = soft (divisor != 0.0 ? base / divisor : 0.0);
            st.gain[c] = reductionDb * kappa + st.gain[c] * (1.0 - kappa);
            st.previous[c] = st.gain[c];

            const double appliedDb = st.gain[c] * s.ratio;
            peaks.reduction[c] = std::max (peaks.reduction[c], appliedDb);

            const double power = std::pow (10.0, appliedDb / 20.0);
            r[c] = power != 0.0 ? 1.0 / power : 0.0;
            q[c] = g[c] * r[c];
            y[c] = s.listen ? j[c] * s.threshold : q[c] * s.makeup * s.mix + g[c] * (1.0 - s.mix);
        }

        if (s.midSide)
        {
            const double a = y[0], b = y[1];
            y[0] = (a + b) * 0.5;
            y[1] = (b - a) * 0.5;
        }

        f = { y[1], y[0] };
    }

    runner.store();
    pairs[0] = { q[1], q[0] };
    pairs[1] = { r[1], r[0] };
    pairs[5] = { hp[1], hp[0] };
    pairs[7] = noiseState;
}

} // namespace tarq::fx::zephstrip
