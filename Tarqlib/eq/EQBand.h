// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SteppedParameter.h"
#include "Tarqlib/core/TargetChannelParameter.h"

namespace tarq::eq
{

/** One biquad EQ band as an effect: the coefficient set's design run as a direct-form-I filter
    over both lanes, one published coefficient record per block.

    Owners (the dynamics effects) also keep bands as plain members, set their range, name and
    tag prefix, and either read the band's design to drive filters of their own or run process()
    with a state run of their own: process() needs no chain.

    State pairs: 0 x[n-1], 1 x[n-2], 2 y[n-1], 3 y[n-2]; resetState() writes (w0, A) into pair 4.

    Threading: process() [audio thread], reads the published design once per block and never
    waits; parameter changes recalculate on the thread that makes them.
*/
class EQBand : public BiquadPeakEQCoeffs,
               public fx::MultiFXChainElement
{
public:
    /** The registry's factory: "EQBand", icon "eq", not per voice. A band the user adds (no
        XML) asks for its type through the user-choice service. */
    class Factory : public fx::MultiFXChainElementFactoryT<EQBand>
    {
    public:
        Factory();
        std::unique_ptr<core::XmlAbleFactoryProduct> createProduct (const juce::XmlElement* element) override;
    };

    EQBand();
    ~EQBand() override;

    /** Designs for the rate, then prepares the element. [message thread] */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override {}

    /** The design follows the rate at which process() runs. */
    void processingRateChanged (double oversampledRate) override;

    /** Pairs 0 to 3 zero, pair 4 (w0, A). */
    void resetState (StatePair* statePairs) noexcept override;

    /** Filters the block in place with the state run; passes it unchanged while the band has
        no design. A block that meets a publish in progress keeps the design of the block
        before. A history that went non-finite is cleared at the end of the block. */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** Plain bands (this class itself, no subclass) that follow each other in a chain run as
        one cascade, with the same numbers as each band's process() in turn. [audio thread] */
    bool canLeadRunWith (const fx::MultiFXChainElement& next) const noexcept override;
    void processRun (routing::SSE2Buffer& block, fx::MultiFXChainElement* const* run, int count) noexcept override;

    /** The channel index, then the coefficient set's recalculation. */
    void recalculate (core::Parameter* changedParameter) override;

    double getMinFrequency() const override         { return minFrequency; }
    double getMaxFrequency() const override         { return maxFrequency; }
    double getGainRangeDb() const override          { return 15.0; }

    /** The width's Q; for a peak times (1 + k |gainDb| / 24) with k the gain-Q interaction. */
    double getQ() const override;

    /** Always true for a plain band. */
    virtual bool isChannelActive() const            { return true; }

    /** Sets the frequency range (both the same fixes the frequency) and redesigns. */
    void setFrequencyRange (double minimumHz, double maximumHz);

    /** The prefix before the element's tag, so that several bands live in one parent. */
    void setTagPrefix (const juce::String& prefix)  { tagPrefix = prefix; }
    juce::String getXmlTagPrefix() const override   { return tagPrefix; }

    int getChannelIndex() const noexcept            { return channelIndex; }
    core::TargetChannelParameter& getChannelParameter() noexcept     { return channel; }
    core::PercentageParameter& getGainQInteractionParameter() noexcept { return gainQInteraction; }
    core::SteppedParameter& getPassesParameter() noexcept            { return passes; }

private:
    class ChannelPart : public fx::MultiFXChainElement::PersistablePart
    {
    public:
        explicit ChannelPart (core::Parameter& p) : parameter (p) {}
        void writeToXml (juce::XmlElement& element, int restoreMode) override;
        void readFromXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    private:
        core::Parameter& parameter;
    };

    /** Lists the coefficient set's parameters and makes the gain-Q interaction. */
    core::PercentageParameter& addBandParameters();

    core::TargetChannelParameter channel;
    int channelIndex = 0;
    core::PercentageParameter& gainQInteraction;
    core::SteppedParameter passes { "passes", 8, 1, false };
    ChannelPart channelPart { channel };
    BandDesign audioDesign;            // the design the last block used [audio thread]
    bool hasAudioDesign = false;
    double minFrequency = 20.0;
    double maxFrequency = 20000.0;
    juce::String tagPrefix;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQBand)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBand)
};

} // namespace tarq::eq
