// SPDX-License-Identifier: GPL-3.0-or-later
#include "StripComp.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::fx
{

namespace
{
    /** A step scaled from 88200 Hz, kept within (0, 1]. */
    double limitStep (double step) noexcept
    {
        // A non-finite step becomes 1, an instant follower; the lower bound keeps the step above
        // 0, so an envelope can still move.
        return std::isfinite (step) ? std::clamp (step, 1.0e-12, 1.0) : 1.0;
    }

    // A load and then a store, not an atomic maximum: it relies on one thread doing the raising.
    // NaN fails the comparison and is not stored.
    void raise (std::atomic<double>& peak, double value) noexcept
    {
        if (value > peak.load (std::memory_order_relaxed))
            peak.store (value, std::memory_order_relaxed);
    }
}

StripComp::StripComp()
{
    ms.addOption ("L/R", 0.0);
    ms.addOption ("M/S", 1.0);
    ms.setStyleName ("ms");
    attack.setStyleName ("attack");
    release.setStyleName ("release");
    ratio.setStyleName ("ratio");
    threshold.setStyleName ("threshold");
    hardness.setStyleName ("knee");
    makeup.setStyleName ("makeup");
    mix.setStyleName ("percentage");
    attack.setTextConverter (this);
    release.setTextConverter (this);
    makeup.addInteractionListener (this);
    // The detector coefficient starts as 0 in the class, so it is computed here for a default
    // rate, before an owner sets its own.
    setSampleRate (44100.0);
}

StripComp::~StripComp()
{
    // makeup is a member and is destroyed after this body, so the listener can still be taken off
    // it here.
    makeup.removeInteractionListener (this);
}

void StripComp::setSampleRate (double newRate)
{
    // Written as a negation so that NaN is refused along with 0 and negative rates; the old rate
    // and all state then stay.
    if (! (newRate > 0.0))
        return;

    rate = newRate;
    // The time constant is a third of a millisecond: at 44100 Hz that is 14.7 samples and a
    // coefficient of about 0.934.
    detector = std::exp (-1000.0 / (rate / 3.0));

    for (int c = 0; c < 2; ++c)
    {
        square[c] = envelope[c] = 0.0;
        reductionPeak[c].store (0.0);
    }

    clearPeaks();
}

void StripComp::clearPeaks() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        inputPeak[c].store (0.0);
        outputPeak[c].store (0.0);
    }
}

double StripComp::kneeExponent (double h) noexcept
{
    // Hardness 0 gives 1, the default 0.75 about 269 and 1 gives 1024; the larger the exponent,
    // the narrower the knee.
    return std::pow (1.0 + h, 10.0);
}

double StripComp::softKnee (double level, double p) noexcept
{
    // Silence has no logarithm, so it returns unity here, which is 0 dB over the threshold.
    if (level <= 0.0)
        return 1.0;

    // tanh (y)^(1/P) with y = L^P: L itself while y is tiny (tanh y = y to double precision),
    // 1 while y is huge; the powers in between.
    const double logY = p * std::log (level);

    if (logY < -40.0)
        return 1.0 + level - level;

    if (logY > 40.0)
        return 1.0 + level - 1.0;

    // At the threshold itself (level 1) y is 1 and tanh gives 0.762: exponent 1 returns 1.238,
    // about 1.9 dB, while exponent 269 returns about 1.001, almost no reduction yet.
    return 1.0 + level - std::pow (std::tanh (std::exp (logY)), 1.0 / p);
}

double StripComp::getAttackStep() const noexcept
{
    const double a = attack.getValue();
    const double a1 = (1.0 - std::pow (0.99 * a, 0.007)) * 88200.0 / rate;
    const double a2 = (1.0 - std::pow (0.6 * a, 0.0001)) * 88200.0 / rate;
    const double s = std::sqrt (a);
    // The square root of the attack value blends the two laws: 0 uses a1 alone, which limitStep()
    // caps at 1, and 1 uses a2 alone, a step of about 0.0001 at 44100 Hz.
    return limitStep ((1.0 - s) * a1 + s * a2);
}

double StripComp::getReleaseStep() const noexcept
{
    const double l = release.getValue();
    // The added 0.001 keeps the base of the power above 0; with a base of 0 the step at release 0
    // would jump to the instant one.
    return limitStep ((1.0 - std::pow (0.95 * l + 0.001, 0.0001)) * 88200.0 / rate);
}

// Simulates the follower rather than solving for the time, so small steps cost many iterations.
// With step 0.5, z runs 6, 9, 10.5, 11.25, 11.625, 11.8125, 11.90625, and the result is 7.
int StripComp::timeToSettle (double step) noexcept
{
    double z = 0.0;
    int n = 0;

    // A step of 1 arrives at once; the bound keeps a step of almost 0 from running forever.
    while (z < 11.9 && n < 100000000)
    {
        z = (1.0 - step) * z + step * 12.0;
        ++n;
    }

    return n;
}

juce::String StripComp::getTextForValue (const core::Parameter& parameter)
{
    if (&parameter != &attack && &parameter != &release)
        return {};

    const double step = &parameter == &attack ? getAttackStep() : getReleaseStep();
    const double ms = 1000.0 * timeToSettle (step) / rate;
    auto& own = const_cast<core::Parameter&> (parameter);
    // The early return leaves just attack and release, both percentage parameters, so the cast
    // holds. The qualified name calls that class's own text without virtual dispatch.
    return static_cast<core::PercentageParameter&> (own).PercentageParameter::getTextForValue (parameter)
         + " (" + core::toFixedText (ms, 2) + "ms)";
}

void StripComp::computeGains (const routing::SSE2Buffer& sideChain, routing::SSE2Buffer& gains) noexcept
{
    const int n = std::min (sideChain.getSize(), gains.getSize());
    const double p = kneeExponent (hardness.getValue());
    const double attackCoefficient = 1.0 - getAttackStep();
    const double releaseCoefficient = 1.0 - getReleaseStep();
    const double rho = ratio.getValue();
    const double inverseT = 1.0 / (double) threshold.getAudioValue();
    const bool linked = ms.getValue() == 0.0;
    const auto* in = sideChain.getFrames();
    auto* out = gains.getFrames();
    double q[2] = { square[0], square[1] }, e[2] = { envelope[0], envelope[1] };
    // Starting from the stored peak lets a block lower it but not raise it.
    double lowest[2] = { getReductionPeak (0), getReductionPeak (1) };

    for (int i = 0; i < n; ++i)
    {
        double d[2] = { std::abs (in[i].left), std::abs (in[i].right) };

        if (linked)
            d[0] = d[1] = std::max (d[0], d[1]);

        double g[2];

        for (int c = 0; c < 2; ++c)
        {
            const double d2 = d[c] * d[c];
            q[c] = (q[c] - d2) * detector + d2;
            const double level = std::sqrt (std::max (0.0, q[c])) * inverseT;
            const double db = 20.0 * std::log10 (softKnee (level, p));
            // A level above the envelope means more reduction, which is the attack; an equal or
            // lower one releases.
            const double k = db <= e[c] ? releaseCoefficient : attackCoefficient;
            e[c] = k * e[c] + (1.0 - k) * db;
            // The ratio scales the decibels over the threshold: 0.5 with an envelope of 12 dB
            // gives -6 dB, a gain of about 0.501. Ratio 0 leaves the gain at 1.
            const double reduction = -rho * e[c];
            lowest[c] = std::min (lowest[c], reduction);
            g[c] = std::pow (10.0, reduction / 20.0);
        }

        // Frames are filled right first, while index 0 is the left channel, hence the swapped
        // order.
        out[i] = { g[1], g[0] };
    }

    // A bad sample must not stop the detector for good.
    if (! std::isfinite (q[0] + q[1] + e[0] + e[1]))
    {
        // NaN or infinity in one value carries through the sum, so a single test covers all four,
        // and both channels restart together. The gains already written for this block stay.
        q[0] = q[1] = e[0] = e[1] = 0.0;
        lowest[0] = lowest[1] = 0.0;
    }

    for (int c = 0; c < 2; ++c)
    {
        square[c] = q[c];
        envelope[c] = e[c];
        setReductionPeak (c, std::isfinite (lowest[c]) ? lowest[c] : 0.0);
    }
}

void StripComp::applyGains (routing::SSE2Buffer& block, const routing::SSE2Buffer& gains) noexcept
{
    // Frames beyond the shorter buffer are left as they were.
    const int n = std::min (block.getSize(), gains.getSize());
    const double m = mix.getValue(), up = (double) makeup.getAudioValue();
    auto* frames = block.getFrames();
    const auto* g = gains.getFrames();
    double inPeak[2] = { 0.0, 0.0 }, outPeak[2] = { 0.0, 0.0 };

    for (int i = 0; i < n; ++i)
    {
        const double x[2] = { frames[i].left, frames[i].right };
        // Taken before makeup, so the peaks learnMakeup() reads do not depend on the makeup
        // already set.
        const double y[2] = { g[i].left * x[0], g[i].right * x[1] };

        for (int c = 0; c < 2; ++c)
        {
            inPeak[c] = std::max (inPeak[c], std::abs (x[c]));
            outPeak[c] = std::max (outPeak[c], std::abs (y[c]));
        }

        // Makeup scales the compressed part alone. With input 0.8, gain 0.5, makeup 2 and mix 0.5
        // the result is 0.4 + 0.4 = 0.8.
        frames[i] = { y[1] * up * m + x[1] * (1.0 - m), y[0] * up * m + x[0] * (1.0 - m) };
    }

    for (int c = 0; c < 2; ++c)
    {
        // std::max already passes over NaN here, because the comparison fails; infinity gets
        // through it and is stopped by this test.
        if (std::isfinite (inPeak[c]))
            raise (inputPeak[c], inPeak[c]);

        if (std::isfinite (outPeak[c]))
            raise (outputPeak[c], outPeak[c]);
    }
}

void StripComp::mouseDownOnParameter (core::Parameter* parameter, const juce::MouseEvent& event)
{
    if (parameter == &makeup && event.mods.isAltDown())
        clearPeaks();
}

void StripComp::mouseUpOnParameter (core::Parameter* parameter, const juce::MouseEvent& event)
{
    if (parameter == &makeup && event.mods.isAltDown())
        learnMakeup();
}

void StripComp::learnMakeup()
{
    if (getInputPeak (0) == 0.0)
        return;

    double in[2], out[2];

    for (int c = 0; c < 2; ++c)
    {
        in[c] = 20.0 * std::log10 (getInputPeak (c));
        out[c] = 20.0 * std::log10 (getOutputPeak (c));
    }

    // The louder channel after compression decides, and a tie goes to channel 0. An input peak of
    // -6 dB and an output peak of -14 dB give 8 dB of makeup.
    const int louder = out[1] > out[0] ? 1 : 0;
    const double learned = in[louder] - out[louder];

    // A channel with no output has a level of minus infinity, so the difference may not be finite;
    // the makeup then stays as it is.
    if (std::isfinite (learned))
        makeup.setValue (learned, nullptr);
}

} // namespace tarq::fx
