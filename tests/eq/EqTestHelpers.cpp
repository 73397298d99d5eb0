// SPDX-License-Identifier: GPL-3.0-or-later
#include "EqTestHelpers.h"

#include <cmath>
#include <complex>

namespace tarq::test
{

void setBand (eq::EQBand& band, int type, double f0Hz, double gainDb, double width)
{
    band.getTypeParameter().setValue (type);
    band.getFrequencyParameter().setValue (band.getFrequencyParameter().frequencyToValue (f0Hz));
    // The parameter holds a fraction of the band's range, not dB: with a range of 15 dB, a gain of
    // 6 dB would be set as 0.4.
    band.getGainParameter().setValue (gainDb / band.getGainRangeDb());
    band.getWidthParameter().setValue (width);
}

// Correlates input and output with the same phasor and divides the magnitudes, so the tone's level
// and the window length cancel. The frames before the window give start-up transients time to die
// away.
double measuredGainDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate, double hz)
{
    const int total = (int) rate;
    routing::SSE2Buffer block (total);
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;

    for (int i = 0; i < total; ++i)
    {
        const double v = 0.5 * std::sin (w * i);
        block[i] = { v, v };
    }

    process (block);

    // The last quarter second, cut to whole periods.
    const int periods = (int) std::floor (0.25 * hz);
    // Whole periods keep the tone's mirror image at -hz out of the sum. 1000 Hz at 44100 gives 250
    // periods, 11025 frames; below 4 Hz periods is 0 and max() leaves a single frame.
    const int length = std::max (1, (int) std::lround (periods * rate / hz));
    std::complex<double> in, out;

    for (int i = total - length; i < total; ++i)
    {
        // The input is computed again from i, since process works on the block in place.
        const std::complex<double> e (std::cos (w * i), -std::sin (w * i));
        in += 0.5 * std::sin (w * i) * e;
        out += block[i].left * e;
    }

    return 20.0 * std::log10 (std::abs (out) / std::abs (in));
}

double bandGainDb (eq::EQBand& band, double rate, double hz)
{
    return measuredGainDb ([&band] (routing::SSE2Buffer& b)
    {
        // Made inside the lambda, so each measurement starts from fresh state; one call covers the
        // whole second, so nothing has to carry over between blocks.
        fx::MultiFXChainElement::StatePair pairs[5] {};
        band.process (b, pairs);
    }, rate, hz);
}

} // namespace tarq::test

#include "Tarqlib/eq/EQScene.h"

namespace tarq::test
{

eq::EQSceneBand& addSceneBand (eq::EQScene& scene)
{
    auto* item = scene.addItemFromXml (nullptr, nullptr, 0);
    auto* band = dynamic_cast<eq::EQSceneBand*> (item);
    jassert (band != nullptr);
    return *band;
}

namespace
{
    /** e^(i w n) for n = 0, 1, ... by rotation, resynchronised every 1024 steps; plain doubles,
        since the tests run unoptimised. */
    template <class Visit>
    void forEachPhase (double w, int start, int end, Visit&& visit)
    {
        const double stepCos = std::cos (w), stepSin = std::sin (w);
        double c = 0.0, s = 0.0;

        for (int i = start; i < end; ++i)
        {
            // True on the first step as well, so the zeros in c and s are never visited; later it
            // ends the build-up of rounding errors from the rotations.
            if (((i - start) & 1023) == 0)
            {
                c = std::cos (w * i);
                s = std::sin (w * i);
            }

            visit (i, c, s);
            // Held apart until s is updated, which still needs the old c.
            const double nc = c * stepCos - s * stepSin;
            s = s * stepCos + c * stepSin;
            c = nc;
        }
    }
}

std::vector<double> measureTonesDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate,
                                    const std::vector<double>& hz, double settleSeconds)
{
    // 0.16 s holds 4 periods of 25 Hz; at a rate of 44100 that is 7056 frames.
    return measureTonesDb (process, rate, hz, settleSeconds, 4.0 / 25.0, 0.25);
}

std::vector<double> measureTonesDb (const std::function<void (routing::SSE2Buffer&)>& process, double rate,
                                    const std::vector<double>& hz, double settleSeconds, double windowSeconds,
                                    double amplitude)
{
    const int window = (int) std::lround (rate * windowSeconds);
    const int settle = (int) std::lround (rate * settleSeconds);
    const int total = settle + window;
    // The tones are summed in with +=, which relies on a new buffer holding zeros.
    routing::SSE2Buffer block (total);
    auto* frames = block.getFrames();
    std::vector<double> result;

    for (auto f : hz)
    {
        if (f >= 0.49 * rate)
            continue;

        forEachPhase (2.0 * juce::MathConstants<double>::pi * f / rate, 0, total, [frames, amplitude] (int i, double, double s)
        {
            frames[i].right += amplitude * s;
            frames[i].left += amplitude * s;
        });
    }

    process (block);

    for (auto f : hz)
    {
        if (f >= 0.49 * rate)
        {
            // Keeps the answer in step with hz, index for index. The limit must match the one in
            // the loop that adds the tones.
            result.push_back (std::nan (""));
            continue;
        }

        double re = 0.0, im = 0.0;

        forEachPhase (2.0 * juce::MathConstants<double>::pi * f / rate, settle, total, [frames, &re, &im] (int i, double c, double s)
        {
            re += frames[i].left * c;
            im -= frames[i].left * s;
        });

        // A sine of amplitude A over N frames of whole periods correlates to A * N / 2: 0.25 over
        // 7056 frames gives 882, so an output magnitude of 882 reads as 0 dB.
        const double inputMagnitude = amplitude * window / 2.0;
        result.push_back (20.0 * std::log10 (std::sqrt (re * re + im * im) / inputMagnitude));
    }

    return result;
}

std::vector<double> sceneTonesDb (eq::EQScene& scene, double rate, const std::vector<double>& hz, double settleSeconds)
{
    return measureTonesDb ([&scene] (routing::SSE2Buffer& b) { scene.process (b); }, rate, hz, settleSeconds);
}

} // namespace tarq::test
