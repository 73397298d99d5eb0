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
    band.getGainParameter().setValue (gainDb / band.getGainRangeDb());
    band.getWidthParameter().setValue (width);
}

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
    const int length = std::max (1, (int) std::lround (periods * rate / hz));
    std::complex<double> in, out;

    for (int i = total - length; i < total; ++i)
    {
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
        fx::MultiFXChainElement::StatePair pairs[5] {};
        band.process (b, pairs);
    }, rate, hz);
}

} // namespace tarq::test
