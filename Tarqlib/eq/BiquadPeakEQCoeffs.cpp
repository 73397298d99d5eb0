// SPDX-License-Identifier: GPL-3.0-or-later
#include "BiquadPeakEQCoeffs.h"

#include "Tarqlib/gui/Translate.h"

#include <cmath>

namespace tarq::eq
{

namespace
{
    juce::String bandText (int key)
    {
        return gui::Translate::getInstance()->translateId ("EQBand", key);
    }

    void setStyleIfChanged (core::SimpleParameter& p, const char* style)
    {
        if (p.getStyleName() != style)
            p.setStyleName (style);
    }
}

BiquadPeakEQCoeffs::BiquadPeakEQCoeffs()
    : type (this),
      gain (*this),
      frequency (*this),
      width (this)
{
    type.setShortText (bandText (5));
    gain.setShortText (bandText (0));
    frequency.setShortText (bandText (1));
    width.setShortText (bandText (2));

    for (auto* p : std::initializer_list<core::Parameter*> { &type, &gain, &frequency, &width })
        p->addInteractionListener (this);
}

BiquadPeakEQCoeffs::~BiquadPeakEQCoeffs()
{
    for (auto* p : std::initializer_list<core::Parameter*> { &type, &gain, &frequency, &width })
        p->removeInteractionListener (this);
}

void BiquadPeakEQCoeffs::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    frequency.prepareToPlay (newSampleRate, 0);
    recalculate (nullptr);
}

void BiquadPeakEQCoeffs::recalculate (core::Parameter*)
{
    typeIndex = (int) std::nearbyint ((float) type.getValue());

    if (typeIndex >= highPass18 || typeIndex < peak)
        return;

    double q = getQ();
    updateStyleNames();
    const double gainDb = getGainDb();
    double newA = A;

    if (typeIndex <= highShelf)
        newA = std::pow (10.0, gainDb / 40.0);
    else if (typeIndex == gainOnly)
        newA = std::pow (10.0, gainDb / 20.0);

    if (typeIndex == lowShelf || typeIndex == highShelf)
        q = computeShelfQFactor (newA, q);

    const double newW0 = std::min (frequency.getW0(), biquad::maxW0);
    BiquadCoefficients designed;

    // Before the first prepare() the frequency knows no rate: nothing is designed for audio
    // then, only the design that the response shows.
    if (frequency.getSampleRate() <= 0.0)
    {
        const double displayW0 = std::min (2.0 * juce::MathConstants<double>::pi * frequency.getFrequencyHz() / displayRateHz,
                                           biquad::maxW0);
        hasDisplayDesign = biquad::design (typeIndex, displayW0, newA, q, displayCoefficients) || hasDisplayDesign;
        return;
    }

    if (! biquad::design (typeIndex, newW0, newA, q, designed))
        return;

    A = newA;
    qFactor = q;
    w0 = newW0;
    coefficients = designed;
    published.publish ({ coefficients, w0, A, qFactor, typeIndex });
}

double BiquadPeakEQCoeffs::getMagnitude (double frequencyHz) const
{
    if (! hasDesign() || ! (sampleRate > 0.0))
        return hasDisplayDesign ? biquad::magnitude (displayCoefficients, 2.0 * juce::MathConstants<double>::pi * frequencyHz / displayRateHz)
                                : 1.0;

    return biquad::magnitude (coefficients, 2.0 * juce::MathConstants<double>::pi * frequencyHz / sampleRate);
}

double BiquadPeakEQCoeffs::getGainDb() const
{
    return gain.getValue() * getGainRangeDb();
}

double BiquadPeakEQCoeffs::getGainFactor() const
{
    return std::pow (10.0, getGainDb() / 40.0);
}

double BiquadPeakEQCoeffs::getQ() const
{
    return width.getQ();
}

double BiquadPeakEQCoeffs::computeShelfQFactor (double gainFactor, double q) const
{
    return biquad::shelfQFactor (gainFactor, q);
}

void BiquadPeakEQCoeffs::updateStyleNames()
{
    struct Styles { const char* frequencyStyle; const char* gainStyle; const char* widthStyle; };

    static constexpr Styles table[] = {
        { "pk-freq", "pk-gain", "q" },  { "ls-freq", "ls-gain", "q" }, { "hs-freq", "hs-gain", "q" },
        { "bp-freq", "q", "empty" },    { "lp-freq", "q", "empty" },   { "hp-freq", "q", "empty" },
        { "nt-freq", "q", "empty" },    { "empty", "volume", "empty" },
    };

    if (typeIndex < 0 || typeIndex >= (int) std::size (table))
        return;

    const auto& s = table[typeIndex];
    setStyleIfChanged (frequency, s.frequencyStyle);
    setStyleIfChanged (gain, s.gainStyle);
    setStyleIfChanged (width, s.widthStyle);
}

void BiquadPeakEQCoeffs::mouseDownOnParameter (core::Parameter* parameter, const juce::MouseEvent&)
{
    if (parameter == &gain)
        width.updateNormalisedValue();
    else if (parameter == &width)
        gain.updateNormalisedValue();
}

} // namespace tarq::eq
