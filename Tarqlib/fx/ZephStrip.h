// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/Noise.h"
#include "Tarqlib/fx/SSE2Meter.h"
#include "Tarqlib/fx/dsp/ZephStripDsp.h"

#include "Tarqlib/eq/EQBand.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/RatioParameter.h"

namespace tarq::fx
{

/** The channel-strip compressor ("Pelumar"): a very low noise floor, two level-dependent
    saturation stages, optional mid/side, a detector that mixes feed-forward and feedback of the
    previous output, high-passed and equalised (the "revision" band), a stereo-linked level with
    a soft knee, a crest-dependent smoothing of the reduction, then makeup and mix. Inputs 3 and
    4 can serve as an external side-chain.

    Every parameter is read once per block; the side-chain band's design glides per sample and
    is redesigned with the EQ band's own design code. State pairs: 0 the previous compressed
    signal, 1 the previous inverse gain, 5 the detector high pass, 7 the noise. The strip does
    not run per voice, so the rest of its state is its own.

    Threading: process() [audio thread]; recalculate() takes the realtime render lock so that
    the attack and release coefficients change between blocks. */
class ZephStrip : public MultiFXChainElement,
                  public core::ParamaterRecalculator
{
    TARQ_XMLABLE (ZephStrip)

public:
    /** "Pelumar", icon "Pelumaricon", not per voice. */
    class Factory : public MultiFXChainElementFactoryT<ZephStrip>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<ZephStrip> ("Pelumar", "Pelumaricon", false) {}
    };

    ZephStrip();
    ~ZephStrip() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;
    void processingRateChanged (double oversampledRate) override;

    /** All pairs zero, the noise's seed in pair 7. */
    void resetState (StatePair* statePairs) noexcept override;

    /** attack and release: their coefficients; externalSC: the renderers again. */
    void recalculate (core::Parameter* changedParameter) override;

    void channelCountsChanged() override;
    int getInputChannelCount() const override;

    /** The list, then the gauges "input1", "input2", "reduction1", "reduction2". */
    juce::Array<core::Parameter*> getParameters() const override;

    /** revision and ecoMode. */
    juce::Array<core::Parameter*> getMeters() const override;

    SSE2Meter& getInputMeter() noexcept             { return inputMeter; }
    SSE2Meter& getReductionMeter() noexcept         { return reductionMeter; }
    eq::EQBand& getBand (int index) noexcept        { return *bands[index]; }

    // The parameter list, in its order.
    core::DBParameter& threshold;
    core::RatioParameter& ratio;
    core::PercentageParameter& attack;
    core::PercentageParameter& release;
    core::DBParameter& makeup;
    core::PercentageParameter& mix;
    core::DBParameter& inputGain;
    core::OnOffParameter& ms;
    core::PercentageParameter& link;
    core::PercentageParameter& knee;
    core::SimpleParameter& highpass;
    core::OnOffParameter& externalSC;
    core::OnOffParameter& ecoMode;
    core::SimpleParameter& revision;

    // Not listed: shown and held.
    core::OnOffParameter scListen { "scListen", false };
    core::SimpleParameter saturation { "saturation", 0.0, 1.0, 1.0 };
    core::DBParameter headroom { "headroom", -100.0, 100.0, 100.0 };
    core::SimpleParameter highboost { "highboost", 0.0, 5.0, 5.0 };

private:
    void updateAttackRelease();

    SSE2Meter inputMeter, reductionMeter;
    Noise noise;
    std::unique_ptr<eq::EQBand> bands[3];
    zephstrip::DetectorState detector;
    double processingRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephStrip)
};

} // namespace tarq::fx
