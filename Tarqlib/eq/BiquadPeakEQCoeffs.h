// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/BandParameters.h"
#include "Tarqlib/eq/dsp/BiquadDesign.h"
#include "Tarqlib/eq/dsp/PublishedBandDesign.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/ParameterTextConverter.h"

namespace tarq::eq
{

/** The coefficient set of one biquad band: it owns the band's type, gain, frequency and width
    and, as their recalculator, turns every change into the cookbook coefficients of the type
    (normalised by a0) and the design values A, w0 and the Q factor.

    The design is published as one record for the audio thread (readDesign()), so that a block
    uses one complete set. A design that is not finite (no rate yet, a shelf gain beyond the
    formula's reach) is never published: the previous set stays, and before the first
    prepare() there is none, so owners pass audio unchanged.

    Threading: parameter changes and recalculate() on the message thread (or whichever thread
    changes a value, one at a time); readDesign() [audio thread], wait-free.
*/
class BiquadPeakEQCoeffs : public core::ParamaterRecalculator,
                           public core::ParameterInteractionListener
{
public:
    BiquadPeakEQCoeffs();
    ~BiquadPeakEQCoeffs() override;

    /** Recomputes A, the Q factor and the coefficients from the parameters, and publishes them
        when they are finite. Types 8 to 10 keep everything as it was. */
    void recalculate (core::Parameter* changedParameter) override;

    /** The linear magnitude response at the frequency for the prepared rate; before the first
        prepare(), that of the same design at displayRateHz, so that a graph shows the band's
        parameters whether or not audio runs (nothing of it reaches the audio thread). */
    virtual double getMagnitude (double frequencyHz) const;

    /** The rate whose design the response shows until the band is prepared with its own. */
    static constexpr double displayRateHz = 48000.0;

    /** gain value x getGainRangeDb(). */
    virtual double getGainDb() const;

    /** 10^(gainDb / 40). */
    virtual double getGainFactor() const;

    virtual double getMinFrequency() const          { return 20.0; }
    virtual double getMaxFrequency() const          { return 20000.0; }

    /** The style names of frequency, gain and width for the current type. */
    virtual void updateStyleNames();

    virtual double getGainRangeDb() const           { return 15.0; }

    /** The width parameter's Q. */
    virtual double getQ() const;

    /** The Q factor of a shelf with gain factor A and Q (biquad::shelfQFactor()). */
    virtual double computeShelfQFactor (double gainFactor, double q) const;

    /** Stores the rate, prepares the frequency parameter with it and recalculates. */
    void prepare (double sampleRate);

    /** Refreshes the other band parameter's gesture start when one is touched. */
    void mouseDownOnParameter (core::Parameter* parameter, const juce::MouseEvent& event) override;

    //==============================================================================
    BandTypeParameter& getTypeParameter() noexcept              { return type; }
    BiquadGainParameter& getGainParameter() noexcept            { return gain; }
    BiquadFrequencyParameter& getFrequencyParameter() noexcept  { return frequency; }
    BiquadWidthParameter& getWidthParameter() noexcept          { return width; }
    const BiquadFrequencyParameter& getFrequencyParameter() const noexcept { return frequency; }

    int getTypeIndex() const noexcept                   { return typeIndex; }
    double getDesignSampleRate() const noexcept         { return sampleRate; }
    double getA() const noexcept                        { return A; }
    double getQFactor() const noexcept                  { return qFactor; }
    double getW0() const noexcept                       { return w0; }

    /** The coefficients of the last successful design (the identity before the first). */
    const BiquadCoefficients& getCoefficients() const noexcept  { return coefficients; }

    /** Whether a design has been published since construction. */
    bool hasDesign() const noexcept                     { return published.hasDesign(); }

    /** The latest published design; false (out untouched) when there is none. [audio thread] */
    bool readDesign (BandDesign& out) const noexcept    { return published.read (out); }

    /** Set by owners after each recalculation. */
    bool coefficientsChanged = false;

private:
    int typeIndex = 0;
    BandTypeParameter type;
    BiquadGainParameter gain;
    BiquadFrequencyParameter frequency;
    BiquadWidthParameter width;
    double sampleRate = 1000.0;
    double A = 1.0;
    double qFactor = 1.0;
    double w0 = 0.0;
    BiquadCoefficients coefficients;
    BiquadCoefficients displayCoefficients;         // at displayRateHz, before the first prepare()
    bool hasDisplayDesign = false;
    PublishedBandDesign published;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BiquadPeakEQCoeffs)
};

} // namespace tarq::eq
