// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/BandDynamics.h"
#include "Tarqlib/eq/EQBand.h"
#include "Tarqlib/eq/SpectralTransformer.h"
#include "Tarqlib/eq/dsp/BandFilterState.h"
#include "Tarqlib/eq/dsp/ButterworthDesign.h"
#include "Tarqlib/eq/dsp/ChannelMatrix.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/Dependency.h"
#include "Tarqlib/routing/dsp/LatencyDelayLine.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::eq
{

class EQScene;
class EQScenes;

namespace detail
{
    /** What a scene band adds to the element's parameter list: made before the element base and
        destroyed after it, since the element lists them until its base is gone. */
    struct SceneBandParts
    {
        SceneBandParts();

        std::unique_ptr<BandDynamics> dynamics;
        core::SimpleParameter linearPhase { "linearPhase", 0.0, 1.0, 0.0 };
        core::OnOffParameter bypassDynamics { "bypassDynamics", false };
        core::PercentageParameter ratio { "ratio", 0.0, -1.0, 1.0 };
        BiquadWidthParameter boostRatio;
        core::DBParameter range { "range", -50.0, 50.0, 0.0 };
    };
}

/** The band of an EQ scene: an EQBand that filters one channel (all, left, right, mid or side),
    designs the types 8 to 10 as gliding Butterworth filters, glides its minimum-phase design
    frame by frame, can render in linear phase through its own spectral filter, and can be
    dynamic: its effect is then applied in proportion to a detector signal's level above a
    threshold (its own input, optionally band-pass filtered by a detector band of its own).

    A band is dynamic when "ratio" is not 0 and "bypassDynamics" is off. Bands in linear phase
    report their spectral filter's latency, and while they report it their output carries
    exactly that delay, whatever path made it.

    Threading: the block step process() [audio thread] runs under the scene's lock, which it
    only tries through the scene; it reads the parameters' audio values, the published design
    and a few atomics, and allocates nothing. Edits [message thread] build replacements (delay
    rings, detector bands) aside and swap them in under the scene's lock.
*/
class EQSceneBand : private detail::SceneBandParts,
                    public EQBand,
                    public SpectralTransformer::Source,
                    public core::Dependency
{
    TARQ_XMLABLE (EQSceneBand)

public:
    /** The scene's factory of bands: "EQBand", icon "eq"; a band the user adds asks for its
        type through the user-choice service. */
    class Factory : public fx::MultiFXChainElementFactoryT<EQSceneBand>
    {
    public:
        Factory();
        std::unique_ptr<core::XmlAbleFactoryProduct> createProduct (const juce::XmlElement* element) override;
        std::unique_ptr<fx::MultiFXChainElement> createElement() override;
    };

    /** A band with a band-pass detector band of its own when asked. */
    explicit EQSceneBand (bool withBandPassDetector = true);
    ~EQSceneBand() override;

    //==============================================================================
    /** The block step that the scene runs: see the class comment. Blocks are at most the
        prepared length. [audio thread, under the scene's lock] */
    void process (routing::SSE2Buffer& block) noexcept;

    /** The block step in two halves, for a scene that runs the filters of consecutive plain
        bands together: beginPlainBlock() takes the band's design for the block (as process()
        does first) and answers whether the block of n frames is no more than one settled
        minimum-phase section over both channels (audible, not dynamic, no spectral filter, no
        glide, not passed as unity). If so, the band is set for the block and its section is
        in `section`: the caller runs it over the block through processCascade() and the band
        has done the block. If not, the caller runs finishBlock() on the block, which does the
        rest of process(). [audio thread, under the scene's lock] */
    bool beginPlainBlock (int n, BiquadCascadeSection& section) noexcept;
    void finishBlock (routing::SSE2Buffer& block) noexcept;

    /** The element step runs the block step. */
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** Prepares for processing at the rate with blocks of at most blockSize frames.
        [message thread, audio stopped or the band not yet active] */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processingRateChanged (double oversampledRate) override;

    /** The preparation at the processing rate: the instance's block size times the
        oversampling factor and the exponent of that factor. */
    void prepareForProcessing (double processingRate, int maxBlockFrames, int oversamplingExponent);

    //==============================================================================
    /** Whether the scene's "proc" switch of the band's channel is on (always true without a
        scene, false when the band does not follow the switches). */
    bool isChannelActive() const override;

    /** Whether the scene's "view" switches show the band's channel (false without a scene). */
    bool isShownInView() const;

    /** Set on a scene's listen band while a band is auditioned through it; the listen band is
        shown in the view only then. Sends a change message when it changes. */
    void setListening (bool isListening);
    bool isListening() const noexcept                       { return listening; }

    /** Set while the pointer is over the band's handle; the graph's fills follow it. */
    void setHovered (bool isHovered);
    bool isHovered() const noexcept                         { return hovered; }

    /** Whether the band takes part in the sound: the scene's gain range is not 0, the band is
        in the scene's list (or an excluded auxiliary band), not muted and audible in its set,
        its channel's switch is on, the scene is powered and its curve bypass off. */
    bool isAudible() const;

    double getMinFrequency() const override;
    double getMaxFrequency() const override;
    double getGainRangeDb() const override;

    /** The width's Q; for types 3 and above 100^(gain / range) instead; scaled by the scene's
        0.1^scaleQ; for peaks times the boost ratio's factor for a boost, divided for a cut. */
    double getQ() const override;

    /** The Butterworth design's magnitude for types 8 to 10, else the cookbook set's. */
    double getMagnitude (double frequencyHz) const override;

    /** The shelf factor with the slope limited so that the radicand stays at a small floor. */
    double computeShelfQFactor (double A, double q) const override;

    void recalculate (core::Parameter* changedParameter) override;

    /** The response in dB at the graph position (0 .. 1 over the scene's frequency range):
        -1000 below 9e-51, scaled by the last dynamic proportion when asked and the band is
        audible and dynamic, plus the range for a dynamic band. */
    double getResponseDb (double position, bool withDynamics) const;

    /** A number that changes whenever the band's design is made again (any parameter change or
        a new rate), unique over all bands: views that keep a band's response sampled compare it
        to know when to sample again. */
    unsigned getResponseVersion() const noexcept            { return responseVersion.load(); }

    //==============================================================================
    /** Creates (excluded, band pass, prepared at the band's rate) or deletes the detector band;
        the swap happens under the scene's lock. */
    void setBandPassDetector (bool shouldHaveDetector);
    EQSceneBand* getDetectorBand() const noexcept           { return detectorBand.get(); }

    /** Binds the band (and its detector band) to a scene, which listens to its parameters. */
    void setScene (EQScene* newScene);
    EQScene* getScene() const;

    void setExternalSideChain (bool shouldUseSecondInput);
    bool isExternalSideChain() const noexcept               { return externalSideChain.load(); }

    /** The EQ instance whose side-chain block feeds the detector, by name; empty for none.
        The owner instance resolves the name. */
    void setSideChainSourceName (const juce::String& name);

    /** The resolved source instance (null while the name finds none); the owner sets it, and
        the audio thread reads it, under the scene's lock. */
    void setSideChainSource (EQScenes* source);
    EQScenes* getSideChainSource() const noexcept           { return sideChainSource; }

    /** Whether the node is the side-chain source instance. */
    bool dependsOn (const core::DependecyNode* node) const override;
    const juce::String& getSideChainSourceName() const noexcept     { return sideChainSourceName; }
    bool hasSideChainSource() const noexcept                { return sideChainSourceName.isNotEmpty(); }

    /** Latency of the band at the processing rate: the spectral filter's while it is enabled and
        the band is in linear phase (or its filter still runs for the instance), else 0. */
    int getLatencySamples() const override;

    bool isLinearPhase() const noexcept                     { return linearPhase.getValue() != 0.0; }
    bool isMinimumPhase() const noexcept                    { return ! isLinearPhase(); }
    bool isDynamic() const noexcept;
    bool needsInstanceFilter() const noexcept               { return (isLinearPhase() && isDynamic()) || instanceFilter.load(); }

    void setFollowsChannelSwitches (bool shouldFollow);
    bool followsChannelSwitches() const noexcept            { return followSwitches.load(); }
    void markExcluded (bool shouldBeExcluded = true);
    bool isExcluded() const noexcept                        { return excluded.load(); }

    /** Copies the state of a fresh band (with its detector band) into this one, one undo step
        with a history. */
    void resetToDefaults (core::TarqHistory* history);

    /** Asks the scene to rebuild its active bands when the band is audible but missing. */
    void muteSoloChanged() override;

    //==============================================================================
    /** Makes a view of a band; the editors install one for its row and one for its editor
        (the model holds no views). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (EQSceneBand& band)>;
    static void setBandViewMakers (ViewMaker rowMaker, ViewMaker editorMaker);

    /** The installed band row, else the element's row. The caller owns it. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** The installed band editor, else the element's compact editor. The caller owns it. */
    std::unique_ptr<juce::Component> createEditor() override;

    //==============================================================================
    /** The response of the bands that the band's spectral filter renders: the band and the
        following audible static linear-phase bands of the scene, up to the first audible
        dynamic band; a dynamic band only itself. [message thread] */
    void fillResponse (const SpectralTransformer::Response& response) override;

    /** The spectral filter's working order and the dry delay rings to its latency; called after
        every change of the filter's enabling or order. [message thread] */
    void updateDelays();

    SpectralTransformer& getSpectralTransformer() noexcept  { return transformer; }

    //==============================================================================
    core::SimpleParameter& getLinearPhaseParameter() noexcept       { return linearPhase; }
    core::OnOffParameter& getDynamicsBypassParameter() noexcept     { return bypassDynamics; }
    core::PercentageParameter& getRatioParameter() noexcept         { return ratio; }
    BiquadWidthParameter& getBoostRatioParameter() noexcept         { return boostRatio; }
    core::DBParameter& getRangeParameter() noexcept                 { return range; }
    BandDynamics* getDynamics() const noexcept                      { return dynamics.get(); }

    /** Read-only views for tests and editors. */
    const BandFilterState& getFilterState() const noexcept          { return filterState; }
    const ButterworthFilter& getButterworthFilter() const noexcept  { return butterworth; }
    bool hasButterworthDesign() const noexcept                      { return hasButterworth; }
    const ButterworthCoefficients& getButterworthDesign() const noexcept { return butterworthDesign; }
    float getDynamicProportion() const noexcept                     { return dynamicProportion.load(); }

    /** Stores the proportion as the render does (a test stands for the audio thread). */
    void storeDynamicProportion (float proportion) noexcept         { dynamicProportion.store (proportion); }
    double getProcessingRate() const noexcept                       { return sampleRate; }
    int getPreparedBlockFrames() const noexcept                     { return wet.getCapacity(); }

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    class GainTextReader : public core::ParameterTextReader
    {
    public:
        explicit GainTextReader (EQSceneBand& b) : band (b) {}
        double getValueForText (const core::Parameter& parameter, const juce::String& text) override;

    private:
        EQSceneBand& band;
    };

    void refreshMembership();
    void updateEnabledFlags();
    void updateButterworthTarget();
    /** The design that the response shows until the band knows its rate. */
    void updateDisplayButterworth();
    void linearPhaseChanged();
    juce::CriticalSection& getSceneLock() const;

    void takeAudioDesign() noexcept;
    void filterMinimumPhase (const routing::SSE2Frame* frames, routing::SSE2Frame* out, int numFrames) noexcept;
    void applyDynamics (routing::SSE2Buffer& block, int numFrames) noexcept;
    bool isAudibleNow() const noexcept;

    GainTextReader gainReader { *this };

    SpectralTransformer transformer;
    ButterworthFilter butterworth;
    ButterworthCoefficients butterworthDesign;      // the target design, for the magnitude [message thread]
    bool hasButterworth = false;
    ButterworthCoefficients displayButterworth;     // at displayRateHz, before the first prepare [message thread]
    bool hasDisplayButterworth = false;

    std::atomic<bool> followSwitches { true };
    std::atomic<bool> excluded { false };
    std::atomic<bool> instanceFilter { false };
    std::atomic<bool> externalSideChain { false };
    juce::String sideChainSourceName;
    std::atomic<bool> hasSideChainSourceFlag { false };
    EQScenes* sideChainSource = nullptr;        // set and read under the scene's lock

    double sampleRate = 0.0;
    int blockFrames = 0;
    int oversamplingExponent = 0;
    std::unique_ptr<EQSceneBand> detectorBand;      // swapped under the scene's lock

    // The audio side, sized in preparation.
    routing::SSE2Buffer wet, envelope, detector;
    routing::SSE2Buffer fallback;                   // the minimum-phase sound while a new linear-phase filter warms up
    std::atomic<bool> soundedSincePrepared { false };   // set by the audio thread, cleared by prepareToPlay()
    std::atomic<unsigned> responseVersion { 0 };
    std::atomic<float> dynamicProportion { 1.0f };  // written by the audio thread, shown by editors
    routing::LatencyDelayLine dryDelay, sideChainDelay;     // swapped under the scene's lock
    BandFilterState filterState;
    BandDesign audioDesign;
    bool hasAudioDesign = false;

    // Values the audio thread reads, written on the message thread by every recalculation.
    std::atomic<int> audioType { 0 };
    std::atomic<int> audioChannel { 0 };
    std::atomic<double> audioGainDb { 0.0 };
    std::atomic<bool> audioMember { true };         // in the scene's list (or auxiliary), audible in its set

    juce::WeakReference<EQScene> scene;
    EQScene* audioScene = nullptr;                  // the same scene, set under its lock
    mutable juce::CriticalSection privateLock;              // stands in for the scene's lock without a scene

    friend class EQScene;

    bool hovered = false;
    bool listening = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQSceneBand)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSceneBand)
};

} // namespace tarq::eq
