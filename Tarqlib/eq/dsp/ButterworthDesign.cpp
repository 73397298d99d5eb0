// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButterworthDesign.h"

#include "Tarqlib/eq/dsp/BiquadKernel.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

// Compares the coefficients exactly, without a tolerance, and only in the sections in use;
// inverseA0 is left out. A design holding a NaN there is not even equal to itself.
bool ButterworthCoefficients::operator== (const ButterworthCoefficients& other) const noexcept
{
    if (numSections != other.numSections)
        return false;

    for (int s = 0; s < numSections; ++s)
    {
        const auto& a = sections[s];
        const auto& b = other.sections[s];

        if (a.b0 != b.b0 || a.b1 != b.b1 || a.b2 != b.b2 || a.a1 != b.a1 || a.a2 != b.a2)
            return false;
    }

    return true;
}

namespace butterworth
{

// Leaves kind untouched when it answers false.
bool kindOfType (int type, ButterworthKind& kind) noexcept
{
    switch (type)
    {
        case highPass18:    kind = ButterworthKind::highPass3; return true;
        case highPass6:     kind = ButterworthKind::highPass1; return true;
        case lowPass6:      kind = ButterworthKind::lowPass1; return true;
        default:            return false;
    }
}

double maxCutoffHz (double sampleRate) noexcept
{
    // maxW0 / (2 pi) is 0.499, so 48000 Hz gives a limit of 23952 Hz.
    return sampleRate * biquad::maxW0 / (2.0 * juce::MathConstants<double>::pi);
}

namespace
{
    // The sections in the normalised form of the bilinear transform with n = tan (pi f / rate).
    BiquadCoefficients firstOrderHighPass (double n) noexcept
    {
        // At a quarter of the rate n is 1, which gives b0 = 0.5, b1 = -0.5 and a1 = 0, a gain of
        // 0.707 at the cutoff. b0 and b1 cancel at frequency 0, so a constant input fades out
        // fully.
        const double inv = 1.0 / (n + 1.0);
        return { inv, -inv, 0.0, (n - 1.0) * inv, 0.0, inv };
    }

    BiquadCoefficients firstOrderLowPass (double n) noexcept
    {
        // The same pole as the high pass, with the zero moved to half the rate; the gain at
        // frequency 0 is 2n / 2n = 1.
        const double inv = 1.0 / (n + 1.0);
        return { n * inv, n * inv, 0.0, (n - 1.0) * inv, 0.0, inv };
    }

    BiquadCoefficients secondOrderHighPass (double n, double q) noexcept
    {
        // The gain at the cutoff equals q. With q = 1 this section adds nothing there, and the
        // 0.707 of the first-order section makes the whole third-order filter 3 dB down at its
        // cutoff.
        const double n2 = n * n;
        const double invQ = 1.0 / q;
        const double c1 = 1.0 / (1.0 + invQ * n + n2);
        return { c1, -2.0 * c1, c1, c1 * 2.0 * (n2 - 1.0), c1 * (1.0 - invQ * n + n2), c1 };
    }
}

bool design (ButterworthKind kind, double cutoffHz, double sampleRate, ButterworthCoefficients& out) noexcept
{
    if (! (cutoffHz > 0.0) || ! std::isfinite (cutoffHz) || ! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return false;

    const double f = std::min (cutoffHz, maxCutoffHz (sampleRate));
    const double n = std::tan (juce::MathConstants<double>::pi * f / sampleRate);
    // A default record counts one section, so only the third-order kind has to set numSections.
    ButterworthCoefficients c;

    switch (kind)
    {
        case ButterworthKind::highPass3:
            c.sections[0] = firstOrderHighPass (n);
            c.sections[1] = secondOrderHighPass (n, 1.0);
            c.numSections = 2;
            break;
        case ButterworthKind::highPass1:
            c.sections[0] = firstOrderHighPass (n);
            break;
        case ButterworthKind::lowPass1:
            c.sections[0] = firstOrderLowPass (n);
            break;
    }

    // The check runs on the local record, so out changes only once the sections in use are known
    // to be finite.
    for (int s = 0; s < c.numSections; ++s)
        if (! c.sections[s].isFinite())
            return false;

    out = c;
    return true;
}

double magnitude (const ButterworthCoefficients& c, double frequencyHz, double sampleRate) noexcept
{
    const double w = 2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate;
    double m = 1.0;

    for (int s = 0; s < c.numSections; ++s)
        m *= biquad::magnitude (c.sections[s], w);

    return m;
}

int glideLength (double sampleRate) noexcept
{
    // 48000 Hz gives 480 samples, or 10 ms; a rate below 100 Hz gives 0, which process() treats as
    // an immediate change.
    return std::max (0, (int) (sampleRate / 100.0));
}

} // namespace butterworth

//==============================================================================
void ButterworthFilter::setTarget (ButterworthKind newKind, double cutoffHz, double sampleRate) noexcept
{
    targetKind.store ((int) newKind, std::memory_order_relaxed);
    targetCutoff.store (cutoffHz, std::memory_order_relaxed);
    // The rate goes last, with release order: process() loads it first with acquire, so a block
    // that sees this rate also sees the kind and cutoff stored before it.
    targetRate.store (sampleRate, std::memory_order_release);
}

void ButterworthFilter::reset() noexcept
{
    // Only raises a flag, since the history belongs to the audio side; the next process() with a
    // valid rate takes the flag down and starts over.
    resetRequested.store (true, std::memory_order_release);
}

void ButterworthFilter::clearHistory() noexcept
{
    for (auto& section : history)
        for (auto& f : section)
            f = {};
}

void ButterworthFilter::startFrom (ButterworthKind newKind, double cutoffHz, double sampleRate) noexcept
{
    kind = newKind;
    rate = sampleRate;
    isGliding = false;
    clearHistory();
    // When the design fails, hasDesign stays false: process() then leaves the frames unchanged and
    // tries again on the next block.
    hasDesign = butterworth::design (kind, cutoffHz, rate, current);

    // The cutoff is kept as requested, not as clamped by design(). A stored clamped value would
    // differ from a target above the limit and start a glide on the following block.
    if (hasDesign)
        cutoff = cutoffHz;
}

void ButterworthFilter::process (routing::SSE2Frame* frames, int numFrames) noexcept
{
    const double newRate = targetRate.load (std::memory_order_acquire);
    const auto newKind = (ButterworthKind) targetKind.load (std::memory_order_relaxed);
    const double newCutoff = targetCutoff.load (std::memory_order_relaxed);

    if (! (newRate > 0.0))
        return;

    // The exchange stands first so that it runs on every pass; behind another condition that is
    // true, the request would survive and clear the history again one block later.
    if (resetRequested.exchange (false, std::memory_order_acq_rel) || ! hasDesign || newKind != kind || newRate != rate)
    {
        startFrom (newKind, newCutoff, newRate);
    }
    else if (newCutoff != (isGliding ? glideTo : cutoff) && std::isfinite (newCutoff) && newCutoff > 0.0)
    {
        // The comparison uses glideTo during a glide, so an unchanged target does not restart it.
        // A new target sets out from the cutoff reached so far, which avoids a jump.
        glideFrom = cutoff;
        glideTo = newCutoff;
        glidePosition = 0;
        glideSamples = butterworth::glideLength (rate);
        isGliding = true;
    }

    // This exit comes after the target handling, so an empty block still takes up a reset or a new
    // cutoff.
    if (! hasDesign || numFrames <= 0)
        return;

    for (int i = 0; i < numFrames;)
    {
        if (isGliding)
        {
            // Sample k after the change designs for from + (to - from) k / T; sample T on is the
            // fresh design itself.
            if (glidePosition >= glideSamples)
            {
                cutoff = glideTo;
                isGliding = false;
            }
            else
            {
                // From 1000 to 2000 Hz over 480 samples, position 120 gives 1250 Hz.
                cutoff = glideFrom + (glideTo - glideFrom) * glidePosition / glideSamples;
            }

            // Position 0 is still at glideFrom, whose design current already holds. The second
            // condition covers a glide of length 0, which ends at position 0 and still needs its
            // new design.
            if (glidePosition > 0 || ! isGliding)
                butterworth::design (kind, cutoff, rate, current);

            ++glidePosition;

            for (int s = 0; s < current.numSections; ++s)
            {
                // Each section reads the frame the previous one has just written. The history
                // passes through the runner on every frame, so it carries over unbroken when the
                // coefficients change.
                BiquadRunner runner (history[s], history[s] + 2);
                routing::sse2::store (frames[i], runner.step (routing::sse2::load (frames[i]), current.sections[s]));
                runner.store();
            }

            ++i;
            continue;
        }

        // Steady: the rest of the block with one design.
        for (int s = 0; s < current.numSections; ++s)
        {
            // A glide may end inside the block, so the steady part starts at frame i and continues
            // from the history the glide left. Each section finishes all the remaining frames
            // before the next one starts.
            BiquadRunner runner (history[s], history[s] + 2);
            runner.process (frames + i, numFrames - i, current.sections[s]);
            runner.store();
        }

        break;
    }
}

} // namespace tarq::eq
