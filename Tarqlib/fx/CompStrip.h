// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/StripComp.h"

#include "Tarqlib/eq/EQBand.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/StepWhileMoving.h"

#include <juce_events/juce_events.h>

namespace tarq::fx
{

/** The parts of the compressor strip that it lists but does not own: as a base before the
    element base they outlive it. */
struct CompStripParts
{
    CompStripParts();

    StripComp compressor;
    eq::EQBand sideChainBand, highPassBand, lowShelfBand, peakOneBand, peakTwoBand, highShelfBand;

    core::DBParameter noise { "noise", -200.0, 0.0, -96.0 };
    core::DBParameter even { "even", -200.0, 36.0, -200.0 };
    core::DBParameter odd { "odd", -200.0, 36.0, 25.0 };
    core::SimpleParameter bypass { "---GRUX-bypass---", 0.0, 1.0, 1.0 };
    core::SimpleParameter compressorState { "compressor-state", 0.0, 1.0, 0.0 };
    core::SimpleParameter eqState { "eq-state", 0.0, 1.0, 1.0 };
    core::SimpleParameter isMaster { "master", 0.0, 1.0, 0.0 };
    core::SimpleParameter optimized { "optimized", 0.0, 1.0, 0.0 };
    core::SimpleParameter style { "style", 0.0, 100.0, 0.0 };
    core::SimpleParameter learnMakeup { "learnMakeup", 0.0, 1.0, 0.0 };
    core::DBParameter gain { "gain", -15.0, 15.0, 0.0 };
    core::DBParameter reduction { "reduction", 0.0, 12.0, 0.0 };
    core::SimpleParameter order { "order", 0.0, 1.0, 0.0 };
    core::SimpleParameter preSaturation { "pre-sat", 0.0, 1.0, 0.0 };
    core::SimpleParameter compressorSaturation { "comp-sat", 0.0, 1.0, 0.0 };
    core::SimpleParameter postSaturation { "post-sat", 0.0, 1.0, 0.0 };
    core::SimpleParameter masterSelector { "master", 0.0, 1.0, 0.0 };
};

/** The compressor strip ("GR-U-M-E"): a colouring stage (even and odd harmonics and noise), an
    optional tanh pre-saturation, then the compressor section (a side-chain high pass and the
    strip compressor) and the EQ section (high pass, low shelf, two peaks, high shelf) in the
    chosen order, a 10 ms fade-in after every preparation, and mid/side back. Styles from the
    factory file "GR-U-M-E/styles.json" set the colouring stage.

    Every live strip is in one process-wide registry with an instance label and identifier, so
    a strip can name another as its master and Alt switches the colouring stage of all strips.
    The audio thread never takes the registry's lock: the processing does not use the master.

    Every parameter is read once per block; the bands run their process() with state runs the
    strip keeps. Threading: process() [audio thread]; everything else [message thread]. */
class CompStrip : private CompStripParts,
                  public MultiFXChainElement,
                  public core::ParamaterRecalculator,
                  public core::ParameterOption::Listener
{
public:
    /** "GR-U-M-E", icon "GR-U-M-Eicon", not per voice. */
    class Factory : public MultiFXChainElementFactoryT<CompStrip>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<CompStrip> ("GR-U-M-E", "GR-U-M-Eicon", false) {}
    };

    /** One entry of the styles file. */
    struct Style
    {
        juce::String name;
        double noise = 0.0, odd = 0.0, even = 0.0;
    };

    CompStrip();
    ~CompStrip() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;
    void processingRateChanged (double oversampledRate) override;
    void releaseResources() override {}

    /** The fixed order of the strip's controls, ending with "reduction". */
    juce::Array<core::Parameter*> getParameters() const override;

    /** "style" only. */
    juce::Array<core::Parameter*> getMeters() const override;

    /** The property rows after the element's own: "style" when the styles file has entries. */
    juce::Array<core::Parameter*> getPropertyParameters() const;

    /** "---GRUX-bypass---" with Alt held: every strip; "style": the entry's numbers. */
    void recalculate (core::Parameter* changedParameter) override;

    /** A strip picked in the master selector: its identifier becomes the referenced one. */
    bool optionSelected (core::Parameter* parameter, core::ParameterOption* option) override;

    /** The gain-reduction meter's 40 ms step, callable directly (tests). Its timer rests once a
        step changes nothing and starts again when a block moves the reduction. */
    void meterTick();

    /** Whether the meter's timer steps. */
    bool isMeterStepping() const noexcept                   { return meterSteps.isStepping(); }

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    //==============================================================================
    /** The styles in the factory file; none when it is missing, does not parse or is no array. */
    static juce::Array<Style> readStyles();

    /** The lock of the process-wide strip registry (never taken by the audio thread). */
    static juce::CriticalSection& getRegistryLock();

    /** The live strips, in order of construction. [message thread] */
    static juce::Array<CompStrip*> getLiveStrips();

    /** Resolves the master from the referenced identifier and lists every live strip in the
        selector. Sends no change message: other instruments' strips are rebuilt whenever a
        strip comes or goes, and that is no edit of their sound. [message thread] */
    void rebuildMasterOptions();

    const juce::String& getInstanceLabel() const noexcept   { return instanceLabel; }
    juce::String getInstanceId() const                      { return instanceId.toString(); }
    juce::String getReferencedId() const                    { return referencedId.toString(); }
    CompStrip* getMaster() const noexcept                   { return master; }

    StripComp& getCompressor() noexcept                     { return compressor; }
    eq::EQBand& getBand (int index) noexcept;

    using CompStripParts::noise;
    using CompStripParts::even;
    using CompStripParts::odd;
    using CompStripParts::bypass;
    using CompStripParts::compressorState;
    using CompStripParts::eqState;
    using CompStripParts::order;
    using CompStripParts::style;
    using CompStripParts::gain;
    using CompStripParts::reduction;
    using CompStripParts::preSaturation;
    using CompStripParts::compressorSaturation;
    using CompStripParts::postSaturation;
    using CompStripParts::masterSelector;

private:
    /** meterTick(), answering whether it changed anything. */
    bool stepMeter();
    void listParameters();
    void colour (routing::SSE2Frame* frames, int n, StatePair& follower) noexcept;
    void compressorSection (routing::SSE2Buffer& working) noexcept;
    void eqSection (routing::SSE2Buffer& working) noexcept;

    double fade = 0.0;
    routing::SSE2Buffer working, sideChain, gains;
    routing::SSE2Frame noiseState;
    double processingRate = 44100.0;
    double harmonicFade = 1.0e-25, harmonicFadeStep = 1.0 / 44100.0;
    double meterFall = 0.1;
    StatePair bandPairs[6][5] {};
    juce::Uuid instanceId, referencedId;
    juce::String instanceLabel;
    CompStrip* master = this;
    bool hasStyles = false;
    core::StepWhileMoving meterSteps { [this] { return stepMeter(); }, 40 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompStrip)
};

} // namespace tarq::fx
