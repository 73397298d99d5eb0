// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/BLORFParts.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/SSE2Meter.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"
#include "Tarqlib/eq/dsp/StereoFilterState.h"

namespace tarq::fx
{

/** The parts of the limiter whose parameters the element lists but does not own. As a base
    before the element base they outlive it, as listed parameters must. */
struct BLORFParts
{
    core::SimpleParameter highPass { "HighPass", 0.0, 1.0, 0.0 };
    core::SimpleParameter clipper { "Clipper", 0.0, 1.0, 1.0 };
    SSE2Meter gainMeter;
    core::DBParameter input { "Input", -24.0, 24.0, 0.0 };
    core::DBParameter threshold { "Threshold", -24.0, 0.0, 0.0 };
    core::DBParameter makeup { "makeup", 0.0, 24.0, 0.0 };
    core::OnOffParameter automakeup { "automakeup", false };
    core::OnOffParameter monitor { "monitor", false };
    core::DBParameter ceiling { "ceiling", -6.0, 0.0, -0.5 };
    BLORFFollowerLegacy follower;
    TanH softClipper;
    Peakmeter peakMeter;
};

/** The look-ahead follower limiter and clipper ("BLORF"). The signal is scaled so that the
    threshold sits at 1.0, the follower divides it down wherever its held peak envelope exceeds
    1, the soft clipper rounds off what is left above its knee, and the output gain follows.
    With "HighPass" above 0 two high-pass biquads filter the whole path first.

    The path is delayed by D = trunc (rate / 500) frames (2 ms): the latency it reports (D over
    the oversampling factor, plus a linear-phase oversampler's) and the dry delay.

    Every parameter is read once per block. Threading: process() [audio thread]; the work
    buffers are sized when the processing rate changes, never in process().
*/
class BLORF : private BLORFParts,
              public MultiFXChainElement,
              public core::ParamaterRecalculator,
              public core::ParameterTextConverter,
              public core::ParameterTextReader
{
public:
    /** "BLORF", icon "blorfIcon", not per voice. */
    class Factory : public MultiFXChainElementFactoryT<BLORF>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<BLORF> ("BLORF", "blorfIcon", false) {}
    };

    BLORF();
    ~BLORF() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;
    void processingRateChanged (double oversampledRate) override;

    int getLatencySamples() const override;
    int getDryDelaySamples() const override             { return follower.delayFrames; }
    juce::Array<core::Parameter*> getMainParameters() const override;
    juce::Array<core::Parameter*> getMeters() const override;

    /** "MeterMode", "HighPass", the follower's "Ratio" (the clipper's knee); then the follower's
        own recalculation. Null recalculates all. */
    void recalculate (core::Parameter* changedParameter) override;

    juce::String getTextForValue (const core::Parameter& parameter) override;
    double getValueForText (const core::Parameter& parameter, const juce::String& text) override;

    SSE2Meter& getGainMeter() noexcept                  { return gainMeter; }
    BLORFFollowerLegacy& getFollower() noexcept         { return follower; }
    TanH& getSoftClipper() noexcept                     { return softClipper; }
    Peakmeter& getPeakmeter() noexcept                  { return peakMeter; }

    using BLORFParts::highPass;
    using BLORFParts::clipper;
    using BLORFParts::input;
    using BLORFParts::threshold;
    using BLORFParts::makeup;
    using BLORFParts::automakeup;
    using BLORFParts::monitor;
    using BLORFParts::ceiling;

private:
    void filterHighPass (routing::SSE2Buffer& working) noexcept;
    void resetFilters();

    eq::BiquadPeakEQCoeffs highPassDesigns[2];
    eq::StereoFilterState highPassStates[2];
    eq::BiquadCoefficients highPassCoefficients[2];
    routing::SSE2Buffer preGainBuffer, inputDelay;
    int inputDelayIndex = 0;
    double processingRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BLORF)
};

} // namespace tarq::fx
