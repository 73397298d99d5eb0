// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/ChannelSwitches.h"
#include "Tarqlib/eq/EQSceneBand.h"
#include "Tarqlib/eq/FreqPane.h"
#include "Tarqlib/eq/dsp/EditFade.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::eq
{

class EQScenes;

/** The content of one EQ instance: the bands, the scene parameters (power, output gain, graph
    scale, saturation, curve bypass), the "proc", "view" and "listen" channel switches, an input
    and an output saturator and the scene band, a muted band-pass band processed last.

    It renders a stereo block through the input saturator, the active bands (audible in the
    band list's mute/solo set, last band first), the output saturator and the scene band, and
    groups runs of static linear-phase bands so that each run is rendered by one spectral
    filter, that of its first band. Its latency is the sum of its bands' latencies.

    Threading: process() [audio thread]: it only tries the scene's lock (getLock()); a block
    that cannot have it is counted and glides from the last output to silence over a few
    frames, and the next block rises again (EditFade). Edits [message thread] build the active
    list, delay rings and detector bands aside and swap them in under that lock; preparation
    never runs under it. Lock order: the owner instance's lock, then the scene's.
*/
class EQScene : public routing::TypedAudioItemList<EQSceneBand>,
                public routing::AudioItem,
                public FreqPane,
                public core::ParameterListener,
                public core::ParamaterRecalculator,
                public core::ParameterSource,
                public modulation::ModulationInfo
{
    TARQ_XMLABLE (EQScene)

public:
    EQScene();
    ~EQScene() override;

    //==============================================================================
    /** Input saturator, active bands, output saturator, scene band, in place; blocks longer
        than prepared run in passes. [audio thread] */
    void process (routing::SSE2Buffer& block) noexcept;

    /** Whether consecutive plain bands run their filters together, frame by frame (the
        default), or every band runs its whole block in turn; both give the same frames, bit
        for bit. [any thread] */
    void setFusesPlainBands (bool shouldFuse) noexcept          { fusesPlainBands.store (shouldFuse, std::memory_order_relaxed); }

    /** Stores the rate, prepares every band and the scene band for blocks of blockSize frames,
        refreshes their coefficients, prepares the saturators and rebuilds the active bands.
        [message thread, audio stopped] */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;

    /** The active list (the bands audible in the mute/solo set, last first, none while the
        scene is off), then the linear-phase groups and the latency. */
    void rebuildActiveBands();

    /** Every run of audible static linear-phase bands, not interrupted by an audible dynamic
        band, is rendered by its first band's spectral filter; the filters of the others are
        disabled. The gains of every group filter are filled again. */
    void groupLinearPhaseBands();

    /** Whether a band is a dynamic linear-phase band or still runs its filter for the instance,
        and, unless includeDynamic, is static. */
    virtual bool needsInstanceFilter (bool includeDynamic) const;

    /** Whether some band is in minimum phase. */
    virtual bool hasMinimumPhaseBand() const;

    /** The sum of the active bands' latencies and the scene band's, in frames at the processing
        rate. */
    int getLatencySamples() const;

    /** Adds or removes a listener of the "scale" parameter; null is not added. */
    virtual void addScaleListener (juce::ChangeListener* listener);
    virtual void removeScaleListener (juce::ChangeListener* listener);

    //==============================================================================
    /** The transform order of the bands' spectral filters (10 to 16, default 13). */
    void setLinearPhaseOrder (int order);
    int getLinearPhaseOrder() const noexcept                { return linearPhaseOrder; }

    /** The exponent of the owner's oversampling factor, added to the bands' orders. */
    void setOversamplingExponent (int exponent)             { oversamplingExponent = exponent; }
    int getOversamplingExponent() const noexcept            { return oversamplingExponent; }

    /** Every band's spectral filter, and those of bands added later, computes on the calling
        thread (offline rendering). */
    void setComputeOnCallingThread (bool shouldComputeOnCallingThread);
    bool isComputingOnCallingThread() const noexcept        { return computeOnCallingThread; }

    /** The instance's second stereo input for the running block, or null (no owner). [audio
        thread] */
    const routing::SSE2Buffer* getSecondInput() const noexcept     { return secondInput; }
    void setSecondInput (const routing::SSE2Buffer* input) noexcept { secondInput = input; }

    /** The EQ instance that owns the scene; null for a scene of its own. */
    void setOwner (EQScenes* newOwner);
    EQScenes* getOwner() const;

    //==============================================================================
    /** A new band at the end of the list with the owner's defaults for new bands: the
        frequency and gain values, the width (0.15 for low and high passes), gain-Q interaction
        and boost ratio, linear phase when "linPhase" says so (Shift inverts it) and the channel
        that "listen" monitors. Type -1 (none chosen) asks the user when "chooseOnCreate" is on
        (Ctrl inverts it) and acts on the answer in its callback; other types are clamped to
        0..10. Every change is one undo step with a history. [message thread] */
    EQSceneBand* addBand (double frequencyValue, double gainValue, core::TarqHistory* history, int type);

    /** The frequency at a graph position x (0 .. 1): k^x / k x the top frequency, with k the
        frequency ratio. */
    double getDisplayFrequency (double x) const;

    /** The frequency at x and the normalised gain (0.5 - y) x 2 at y. */
    std::pair<double, double> getDisplayFrequencyAndGain (double x, double y) const;

    /** The graph position of a gain in dB: 0.5 - gain / (2 x scale), 0.5 when "scale" is 0. */
    double gainToY (double gainDb) const;

    /** The normalised gain at a graph position: (0.5 - y) x 2. */
    double yToGain (double y) const;

    //==============================================================================
    /** What bands ask of their scene. */
    double getScaleDb() const noexcept                      { return scale.getValue(); }
    double getScaleQ() const noexcept                       { return scaleQ.getValue(); }
    double getMinFrequency() const noexcept                 { return minFrequency; }
    double getMaxFrequency() const noexcept                 { return maxFrequency; }
    bool isPowered() const noexcept                         { return bypass.getValue() != 0.0; }
    bool isCurveBypassed() const noexcept                   { return bypassEq->getValue() != 0.0; }
    bool holdsBand (const EQSceneBand* band) const;
    bool isActiveBand (const EQSceneBand* band) const;

    /** Powered, curve bypass off and a gain range other than 0. [audio thread] */
    bool isAudibleForBands() const noexcept;

    /** A band's response, membership or phase changed: the groups and their gains follow. */
    void bandResponseChanged (EQSceneBand& band);

    /** A band's latency may have changed: the scene's change message tells the owner. */
    void bandLatencyChanged();

    /** A band of the list changed its mute or solo state. */
    void bandMuteSoloChanged (EQSceneBand& band);

    /** Takes a band out of the active list (it is leaving or being deleted). */
    void forgetBand (EQSceneBand* band);

    //==============================================================================
    ChannelSwitches& getProcSwitches() noexcept             { return procSwitches; }
    ChannelSwitches& getViewSwitches() noexcept             { return viewSwitches; }
    ChannelSwitches& getListenSwitches() noexcept           { return listenSwitches; }
    const ChannelSwitches& getProcSwitches() const noexcept { return procSwitches; }

    core::OnOffParameter& getBypassParameter() noexcept     { return bypass; }
    core::SimpleParameter& getGainingParameter() noexcept   { return gaining; }
    core::DBParameter& getGainParameter() noexcept          { return gain; }
    core::DBParameter& getScaleParameter() noexcept         { return scale; }
    core::SimpleParameter& getScaleQParameter() noexcept    { return scaleQ; }
    core::PercentageParameter& getDriveParameter() noexcept { return *drive; }
    core::OnOffParameter& getSaturationParameter() noexcept { return *saturation; }
    core::OnOffParameter& getBypassEqParameter() noexcept   { return *bypassEq; }

    fx::Saturation& getInputSaturator() noexcept            { return *inputSaturator; }
    fx::Saturation& getOutputSaturator() noexcept           { return *outputSaturator; }
    EQSceneBand& getSceneBand() noexcept                    { return *sceneBand; }

    /** The band channel an audition follows (-1 for none): the editors set it while a band is
        auditioned with "monitorFollowChannel" on. */
    void setListenChannelOverride (int channel) noexcept    { listenChannelOverride.store (channel); }
    int getListenChannelOverride() const noexcept           { return listenChannelOverride.load(); }
    EQSceneBand::Factory& getBandFactory() noexcept         { return bandFactory; }

    /** "drive", "saturation", "bypassEq", "bypass", "scale" and the two saturation types. */
    const juce::Array<core::Parameter*>& getMainParameters() const noexcept { return mainParameters; }

    /** The active bands in processing order: a read-only view. [message thread] */
    juce::Array<EQSceneBand*> getActiveBands() const;

    /** Blocks that became silence because an edit held the scene's lock. [any thread] */
    int getSkippedBlockCount() const noexcept               { return skippedBlocks.load(); }
    double getSampleRate() const noexcept                   { return sampleRate; }

    //==============================================================================
    /** The parameters of every band, in list order and each band's order. */
    int getNumParameters() const override;
    core::Parameter* getParameter (int index) const override;

    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

    /** "scale" or "scaleQ" changed: every band's coefficients follow. */
    void recalculate (core::Parameter* parameter) override;

    double getTopFrequency() const override                 { return maxFrequency; }
    double getGainRange() const override                    { return getScaleDb(); }
    /** The owner's analyser axis ratio (2205 without an owner). */
    double getFrequencyRatio() const override;

    //==============================================================================
    /** A band that the scene's factory accepts is made by it, any other element makes a plain
        band; either is attached to the scene. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Only elements of bands are read as items. */
    bool isItemElement (const juce::XmlElement& child) const override;

    void itemInserted (EQSceneBand* band) override;
    void itemRemoved (EQSceneBand* band) override;
    void itemStateChanged (routing::AudioItem* item, bool removed) override;
    void audibleItemsChanged (const juce::Array<routing::MuteSoloItem*>& audibleItems) override;

    /** Bands dropped on the scene join its list. */
    bool isInterestedInDrag (const routing::DraggedObjects& payload) override;
    void itemDropped (int x, int y, routing::DraggedObjects& payload) override;

    /** Hands the scene's modulation context to every band. */
    void infoChanged() override;

    juce::String getIconName() const override               { return "eq"; }

    /** Makes the row of a scene; the editors install it (the model holds no views). */
    using RowMaker = std::function<std::unique_ptr<juce::Component> (EQScene& scene)>;
    static void setSceneRowMaker (RowMaker maker);

    /** The installed scene row, else the audio item's. The caller owns it. */
    std::unique_ptr<juce::Component> createComponent() override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** A saturator whose element tag has a prefix of its own. */
    class Saturator : public fx::Saturation
    {
    public:
        explicit Saturator (const juce::String& prefix) : tagPrefix (prefix) {}
        juce::String getXmlTagPrefix() const override       { return tagPrefix; }
        /** Whether the audio thread may leave it out: muted, or mixing nothing in without an
            oversampler of its own (then the output is the input exactly). [audio thread] */
        bool isSkipped() noexcept
        {
            return mutedForAudio.load (std::memory_order_relaxed)
                || (getMixParameter().getAudioValue() == 0.0f && ! oversamples.load (std::memory_order_relaxed));
        }

        /** Mirrors the flags the audio thread reads. [message thread] */
        void refreshAudioFlags()
        {
            mutedForAudio.store (isMuted());
            oversamples.store (getActiveOversampler().getFactor() > 1);
        }

        juce::String tagPrefix;
        std::atomic<bool> mutedForAudio { false };
        std::atomic<bool> oversamples { false };
    };

    /** Relays change messages of the switches, the saturators and the scene band. */
    struct PartListener : public juce::ChangeListener
    {
        explicit PartListener (EQScene& s) : scene (s) {}
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;
        EQScene& scene;
    };

    void processPass (routing::SSE2Buffer& block) noexcept;
    void processBands (routing::SSE2Buffer& block) noexcept;
    void updateEnabledFlags (core::Parameter* changed);
    void refreshBandCoefficients();
    void publishActiveBands (juce::Array<EQSceneBand*>& fresh);

    EQSceneBand::Factory bandFactory;
    core::OnOffParameter bypass { "bypass", true };
    core::SimpleParameter gaining { "gaining", 0.0, 1.0, 0.0 };
    core::DBParameter gain { "gain", -60.0, 60.0, 0.0 };
    core::DBParameter scale { "scale", 0.0, 48.0, 15.0 };
    core::SimpleParameter scaleQ { "scaleQ", -1.0, 1.0, 0.0 };
    ChannelSwitches procSwitches { "proc", true, false };
    ChannelSwitches viewSwitches { "view", true, false };
    ChannelSwitches listenSwitches { "listen", false, true };
    PartListener partListener { *this };
    std::unique_ptr<core::PercentageParameter> drive;
    std::unique_ptr<core::OnOffParameter> saturation;
    std::unique_ptr<Saturator> inputSaturator, outputSaturator;
    std::unique_ptr<core::OnOffParameter> bypassEq;
    juce::Array<core::Parameter*> mainParameters;
    std::unique_ptr<EQSceneBand> sceneBand;
    std::atomic<int> listenChannelOverride { -1 };

    std::atomic<bool> fusesPlainBands { true };
    juce::Array<EQSceneBand*> activeBands;      // swapped under the scene's lock; read by the audio thread under it
    double minFrequency = 10.0;
    double maxFrequency = 22000.0;
    double sampleRate = 0.0;
    int maxBlockFrames = 0;
    int linearPhaseOrder = 13;
    int oversamplingExponent = 0;
    bool computeOnCallingThread = false;
    routing::SSE2Buffer passBuffer;             // one pass of a block longer than prepared
    const routing::SSE2Buffer* secondInput = nullptr;
    std::atomic<int> skippedBlocks { 0 };
    EditFade editFade;                          // audio thread
    std::atomic<double> audioScaleDb { 15.0 };
    juce::WeakReference<EQScenes> owner;  // "scale" for the audio thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (EQScene)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScene)
};

} // namespace tarq::eq
