// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/dsp/DryWetMixer.h"
#include "Tarqlib/fx/dsp/PerSampleValues.h"

#include "Tarqlib/core/ChangeTransporter.h"
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/modulation/ModulationConnectionSource.h"
#include "Tarqlib/modulation/ModulationInfo.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/MultiClientAudioSampleBuffer.h"
#include "Tarqlib/routing/MultiOverSampler.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

#include <atomic>
#include <memory>
#include <vector>

namespace tarq::fx
{

class MultiFXChain;
class MultiFXChainElementFactory;

/** The base of every effect and of every element that stands in an effect chain. It owns what
    all effects share and runs the one render path around the subclass's process() step:

        parameter fill -> upsample -> dry copy -> process -> dry/wet mix -> downsample

    A subclass adds its parameters with addParameter() in its constructor, keeps its
    signal-processing state in the state pairs it asks for, reads each parameter per frame with
    getPerSampleValues() (or once per block through its audio value), and implements process().

    Per-sample values: before every pass each parameter's value buffer receives one value per
    input frame, filled by ModulationFill from the parameter's audio value and its per-sample
    connections (muted sources and sources without values for the block are left out). With
    oversampling the block that process() sees holds factor frames per value; PerSampleValues
    spreads the values over them and never reads past the last one.

    Dry and wet: the dry copy is the element's input at its own (outer) rate, taken before the
    oversampler, delayed by the element's latency and mixed after the downsampling as
    wet x processed + dry x delayed input; both levels ramp across each pass from the last one.
    So the dry path is neither filtered by the oversampler nor shifted against the wet path, and
    a dry level of 1 with wet 0 (the element bypassed through its levels) keeps the signal where
    the wet path would have put it. Every render entry mixes them, the off-line one included.

    A NaN or an infinity that comes out of a pass (from the input, or from the effect's own
    arithmetic) silences that pass and resets the state pairs, the oversampler's filters and the
    dry delay, so it cannot poison the blocks after it; getNonFiniteBlockCount() counts it.

    Threading: the render entries (processStereoBlock, processBuffer) run on the audio thread.
    They only try the realtime, then the offline oversampler's lock; when an edit holds either,
    the block passes unprocessed and getSkippedBlockCount() counts it. Preparation, the
    oversamplers' settings and everything that resizes buffers run on the message thread under
    both locks (the element passes its blocks through meanwhile), so a pass never sees
    half-changed buffers. Once prepared, no render entry allocates: blocks longer than prepared
    are rendered in passes of the prepared length. renderFloat() is for the off-line renderer's
    thread, which may wait for the locks.
*/
class MultiFXChainElement : public routing::AudioItem,
                            public modulation::ModulationInfo,
                            public routing::MultiOverSampler::Listener,
                            public modulation::ModulationConnectionSource,
                            private core::ChangeTransporter::Listener
{
    TARQ_XMLABLE (MultiFXChainElement)

public:
    /** One pair of doubles of an effect's state, 16-byte aligned. */
    using StatePair = routing::SSE2Frame;

    /** Something that a subclass stores in the element's XML besides its parameters. */
    class PersistablePart
    {
    public:
        virtual ~PersistablePart() = default;
        virtual void writeToXml (juce::XmlElement& element, int restoreMode) = 0;
        virtual void readFromXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) = 0;
    };

    /** A named group of parameters, as editors lay them out. */
    struct ParameterGroup
    {
        juce::String name;
        juce::Array<core::Parameter*> parameters;
    };

    /** Channel counts 2 and 2, dry 0, wet 1, mono off, bound to the realtime oversampler, in no
        chain. The state-pair count is what the subclass's process() needs. */
    explicit MultiFXChainElement (int statePairCount);
    ~MultiFXChainElement() override;

    //==============================================================================
    /** Mutes the element when it sits in a per-voice chain and its type cannot run per voice;
        stores the rate; sizes the parameter buffers, state and work buffers for blocks of
        blockSize (the default length when 0); tells the parameters whether they are per voice;
        prepares the oversamplers. [message thread], under the element's render locks */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Nothing here: the chain frees the element's records (releaseParameterState()). */
    void releaseResources() override {}

    /** Base-rate frames by which the element delays its signal: the active oversampler's
        latency (that of an impulse through it, whole frames), plus getDryDelaySamples() at the
        base rate, rounded. The dry path is delayed by as much. Elements that delay otherwise
        (nested chains) add their part and call dryDelayChanged() when it changes. */
    virtual int getLatencySamples() const;

    /** getParameters(), cut to its first five. */
    virtual juce::Array<core::Parameter*> getMainParameters() const;

    /** Renderers and pair buffers for max (inputs, outputs) pairs (doubled when not stereo), then
        gives both oversamplers the rate under their locks. [message thread] */
    virtual void prepareOversamplers();

    /** Sets every state pair to zero; effects with other start values override it. */
    virtual void resetState (StatePair* statePairs) noexcept;

    /** An even input count, mono off and an output count other than 1. */
    virtual bool isStereo() const;

    /** An even output count. */
    virtual bool outputIsStereo() const;

    /** Stores the counts; channelCountsChanged() when either differs. [message thread] */
    void setChannelCounts (int numInputs, int numOutputs);

    /** Told after the channel counts changed; empty. */
    virtual void channelCountsChanged() {}

    /** The chains nested inside this element (sub-chains, split chains); none here. */
    virtual juce::Array<MultiFXChain*> getChildChains() const   { return {}; }

    /** Frames of the processed rate by which the effect's process() delays its signal (a
        look-ahead); 0 here. It counts in getLatencySamples(); effects whose number changes call
        dryDelayChanged(). */
    virtual int getDryDelaySamples() const                      { return 0; }

    virtual int getInputChannelCount() const                    { return numInputChannels; }
    virtual int getOutputChannelCount() const                   { return numOutputChannels; }

    /** Written first into the element's XML; empty here. */
    virtual void writeExtraXml (juce::XmlElement& /*element*/, int /*restoreMode*/) {}

    //==============================================================================
    /** The realtime entry: the whole render path on a block of interleaved stereo frames at the
        input rate, in place. [audio thread] */
    virtual void processStereoBlock (routing::SSE2Buffer& block) noexcept;

    /** The most elements that run in one pass (see processStereoBlockWithFollowing()). */
    static constexpr int maxRunLength = 8;

    /** processStereoBlock(), and where the elements that follow this one in its chain can run
        with it in one pass (canLeadRunWith()), up to maxRunLength of them together: each at its
        own rate with wet 1, dry 0 and no dry delay, each one's render locks tried and its
        values filled as for its own pass. Answers how many of the following elements it
        processed; the chain goes on after them.

        The audio thread then holds the render locks of neighbouring elements at once, which
        no other thread does: it only tries them, and a thread that never waits cannot close a
        wait cycle, so each neighbour's locks are taken in a nesting of their own.
        [audio thread] */
    int processStereoBlockWithFollowing (routing::SSE2Buffer& block, MultiFXChainElement* const* following,
                                         int numFollowing) noexcept;

    /** The off-line entry on channels 0 and 1: parameter fill, then renderFloatWithBuffers().
        [off-line render thread] */
    virtual void renderFloat (routing::MultiClientAudioSampleBuffer<float>& buffer) noexcept;

    /** Oversampling and process() on channels 0 and 1 with the given state, dry and wet mixed as
        in the real-time path. Waits for the locks. [off-line render thread] */
    virtual void renderFloatWithBuffers (routing::MultiClientAudioSampleBuffer<float>& buffer,
                                         StatePair* statePairs) noexcept;

    /** The effect's step on the block at the processed rate, in place; empty here. */
    virtual void process (routing::SSE2Buffer& /*block*/, StatePair* /*statePairs*/) noexcept {}

    /** The render path on a framework float buffer: channels read pair by pair (mono: one
        channel per pair), process() on the first pair, written back pair by pair. [audio thread] */
    virtual void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    /** Reads the input channels of [start, start + numSamples) into the base-rate pair buffers
        and upsamples them; then the dry copy of the first pair. [audio thread, locks held] */
    virtual void readInputChannels (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** Mixes dry and wet on the first pair, downsamples every pair and writes the output
        channels of [start, start + numSamples). [audio thread, locks held] */
    virtual void writeOutputChannels (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    //==============================================================================
    /** Every parameter of the parameter list, in list order. */
    virtual juce::Array<core::Parameter*> getParameters() const;

    /** The display-only meters of the effect; none here. */
    virtual juce::Array<core::Parameter*> getMeters() const    { return {}; }

    /** One group with an empty name holding getParameters(). */
    virtual std::vector<ParameterGroup> getParameterGroups() const;

    /** The editor shown inside the element's context editor, or null. */
    virtual std::unique_ptr<juce::Component> createInlineEditor()   { return {}; }

    /** Makes a view of an element; the editors install one for each kind of view. */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (MultiFXChainElement&)>;

    /** The compact editor (a strip of the main parameters), from the installed maker; null
        without one. The caller owns it. */
    std::unique_ptr<juce::Component> createEditor() override;

    /** The full editor of the context area, from the installed maker (which shows the inline
        editor when there is one); else the audio item's. */
    std::unique_ptr<juce::Component> createContextEditor() override;

    /** The row of the element in chain views, from the installed maker; else the audio item's. */
    std::unique_ptr<juce::Component> createComponent() override;

    /** Install the makers (the editors do; tests may). [message thread] */
    static void setEditorMaker (ViewMaker maker);
    static void setContextEditorMaker (ViewMaker maker);
    static void setRowMaker (ViewMaker maker);

    /** The settings rows of the element: its own (addOwnProperties()), then those of the
        realtime and the offline oversampler (rate and mode). [message thread] */
    void addToPropertyPanel (juce::PropertyPanel& panel);

    /** The element's own settings rows; none here. */
    virtual void addOwnProperties (juce::Array<juce::PropertyComponent*>& /*rows*/) {}

    //==============================================================================
    /** Binds the renderers to the offline oversampler (when its sync is off) or the realtime
        one, and moves the listener registration along. Under both locks. [message thread] */
    void setOfflineMode (bool shouldBeOffline);
    bool isOffline() const noexcept                     { return offline; }

    /** The offline oversampler while offline with its sync off, else the realtime one. */
    routing::MultiOverSampler& getActiveOversampler();
    const routing::MultiOverSampler& getActiveOversampler() const;

    routing::MultiOverSampler& getRealtimeOversampler() noexcept    { return realtimeOversampler; }
    routing::MultiOverSampler& getOfflineOversampler() noexcept     { return offlineOversampler; }

    /** The active oversampler's factor times the stored rate. */
    double getOversampledRate() const;
    double getSampleRate() const noexcept               { return sampleRate; }

    /** The editor toggle ("gear" button): inverting it sends a change message. */
    void toggleEditorFlag();
    bool getEditorFlag() const noexcept                 { return editorFlag; }

    /** The chain that holds the element (weak). */
    void setChain (MultiFXChain* newChain);
    MultiFXChain* getChain() const;

    /** The element's factory when a MultiFXChainElementFactory made it, else null. */
    MultiFXChainElementFactory* getElementFactory() const;

    /** The name that "typename" stores: the factory's type name; empty without a factory. */
    juce::String getElementTypeName() const;

    /** Lets the change transporter relay every parameter change as a change of the element. */
    void listenToParameters();

    /** The element type's presets (type = the factory's type name, folder "<type>/presets"),
        made on first use; null for an element without a factory. */
    frame::PresetList<frame::Preset>* getPresetList();

    /** The factory's icon, or "star" without a factory. */
    juce::String getIconName() const override;

    //==============================================================================
    core::ParameterList& getParameterList() noexcept            { return parameterList; }
    const juce::Array<core::Parameter*>& getModulatableParameters() const noexcept  { return modulatableParameters; }

    core::PercentageParameter& getDryParameter() noexcept       { return dryParameter; }
    core::PercentageParameter& getWetParameter() noexcept       { return wetParameter; }
    core::OnOffParameter& getMonoParameter() noexcept           { return monoParameter; }

    int getStatePairCount() const noexcept                      { return statePairCount; }
    const StatePair* getStatePairs() const noexcept             { return statePairs.data(); }

    /** The per-parameter base records and the state pairs, emptied so that the next
        prepareToPlay() builds them again. [message thread], under the render locks */
    void releaseParameterState();

    /** The number of parameter base records (one per parameter once prepared). */
    int getNumParameterRecords() const noexcept                 { return (int) records.size(); }

    /** Blocks that passed unprocessed because an edit held a render lock or the element was not
        prepared. [any thread] */
    int getSkippedBlockCount() const noexcept                   { return skippedBlocks.load(); }

    /** Passes silenced because a NaN or an infinity came out of them. [any thread] */
    int getNonFiniteBlockCount() const noexcept                 { return nonFiniteBlocks.load(); }

    /** The frames (outer rate) by which the dry path is delayed now: getLatencySamples() as last
        worked out on the message thread. [any thread] */
    int getDryPathDelay() const noexcept                        { return dryDelayFrames.load(); }

    /** The frames per pass that the element was prepared for; 0 before prepareToPlay(). */
    int getMaxBlockFrames() const noexcept                      { return maxBlockFrames; }

    //==============================================================================
    /** Points the chain reference at the new list when it is a chain. */
    void listChanged (core::List* newList) override;

    /** The item's own behaviour, then every modulatable parameter drops its connections
        (undoably with a history). */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** What an audio item accepts, else what the owning chain accepts unless the dragged object
        is this element. */
    bool isInterestedInDrag (const routing::DraggedObjects& payload) override;
    void itemDropped (int x, int y, routing::DraggedObjects& payload) override;

    /** Hands the element's modulation context to every modulatable parameter. */
    void infoChanged() override;

    /** The connections of every parameter. */
    juce::Array<modulation::ModulationConnection*> getModulationConnections() override;

    /** The sources that feed the element's parameters, each once. */
    juce::Array<modulation::ModulationSource*> collectModulationSources();

    /** Reserves the work buffers for the new factor, then processingRateChanged(). */
    void oversamplingChanged (double oversampledRate) override;

    /** Told the rate at which process() now runs; empty here. [message thread, render locks held] */
    virtual void processingRateChanged (double /*oversampledRate*/) {}

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Adds one of the effect's parameters to the parameter list (under the key, its name when
        the key is empty; owned by the element) and to the modulatable parameters. [constructor] */
    template <class ParameterType>
    ParameterType& addParameter (std::unique_ptr<ParameterType> parameter, const juce::String& key = {})
    {
        auto& added = *parameter;
        ownedParameters.add (parameter.release());
        addListedParameter (added, key);
        return added;
    }

    /** Lists a parameter that a part of the effect owns (a coefficient set, an embedded
        kernel), as addParameter() does but without taking it over. The parameter must live
        until the element's base is destroyed: owners that are bases or members of the
        subclass come before the element base. [constructor] */
    void addParameter (core::Parameter& parameter, const juce::String& key = {})   { addListedParameter (parameter, key); }

    /** Registers a part that writes into and reads from the element's XML (not owned). */
    void addPersistablePart (PersistablePart& part)             { persistableParts.add (&part); }

    /** The parameter's values for the pass that process() is running. [audio thread] */
    PerSampleValues getPerSampleValues (const core::Parameter& parameter) const noexcept;

    /** The element's own state pairs, for a subclass that must change them outside process()
        (under the render locks); null until they are allocated. */
    StatePair* getOwnStatePairs() noexcept
    {
        return (int) statePairs.size() >= statePairCount && statePairCount > 0 ? statePairs.data() : nullptr;
    }

    /** The oversampling factor of the running pass. [audio thread] */
    int getProcessFactor() const noexcept                       { return processFactor; }

    /** Counts a pass that process() left silent because an edit held what it needs (an effect's
        own lock that it only tries). [audio thread] */
    void countSkippedBlock() noexcept                           { ++skippedBlocks; }

    /** The second input pair of the running pass at the processed rate (an external side-chain
        reaching processBuffer() as channels 2 and 3), or null: the stereo-block path and
        buffers with one pair have none. Only valid inside process(). [audio thread] */
    const routing::SSE2Buffer* getSideChainPair() const noexcept    { return sideChainPair; }

    /** The effect reads this listed parameter once per block (its plain or audio value), never
        its per-sample values: the render path then skips its value fill. [constructor] */
    void setReadOncePerBlock (const core::Parameter& parameter);

    /** setReadOncePerBlock() for every parameter listed so far. [constructor] */
    void readEveryParameterOncePerBlock();

    /** For effects whose inputs 3 and 4 are an external side-chain: the input count, halved
        while the signal is mono and halved again while there are no more inputs than outputs. */
    int getSideChainInputCount() const;

    /** Shows the side-chain switch as display-only while the element has as many inputs as
        outputs (it then has no side-chain to use); sends its change message when that changes. */
    void updateSideChainSwitch (core::Parameter& sideChainSwitch);

    /** Works the dry path's delay out again from getLatencySamples() and grows its line when
        needed; call it when the latency changes other than through the oversampler.
        [message thread] */
    void dryDelayChanged();

private:
    struct ParameterRecord
    {
        float base = 0.0f;
        float baseCopy = 0.0f;
        int counter = 0;
    };

    /** Both render locks, realtime first, tried without waiting. [audio thread] */
    class ScopedRenderTryLock
    {
    public:
        explicit ScopedRenderTryLock (MultiFXChainElement& e) noexcept
            : realtime (e.realtimeOversampler.getLock(), core::LockRank::elementRealtime),
              offline (e.offlineOversampler.getLock(), core::LockRank::elementOffline) {}

        bool isLocked() const noexcept      { return realtime.isLocked() && offline.isLocked(); }

    private:
        const core::ScopedRankedTryLock realtime, offline;
    };

protected:
    /** Whether next may run in one pass led by this element; none may by default.
        [audio thread] */
    virtual bool canLeadRunWith (const MultiFXChainElement& /*next*/) const noexcept   { return false; }

    /** The block through the elements of a run (this one first, each one that canLeadRunWith()
        accepted after it) in one pass, as each one's process() in turn would, with every
        element's render locks held and its values filled. [audio thread] */
    virtual void processRun (routing::SSE2Buffer& /*block*/, MultiFXChainElement* const* /*run*/, int /*count*/) noexcept {}

    /** The state pairs that process() is given on the realtime path. [audio thread] */
    StatePair* getRealtimeStatePairs() noexcept                 { return statePairs.data(); }

    /** Both render locks, realtime first, waited for: what changes the element's render state
        holds. [message thread, the off-line renderer] */
    class ScopedRenderLock
    {
    public:
        explicit ScopedRenderLock (MultiFXChainElement& e) noexcept
            : realtime (e.realtimeOversampler.getLock(), core::LockRank::elementRealtime),
              offline (e.offlineOversampler.getLock(), core::LockRank::elementOffline) {}

    private:
        const core::ScopedRankedLock realtime, offline;
    };

private:

    void addListedParameter (core::Parameter& parameter, const juce::String& key);
    void transportedChange (core::ChangeTransporter*) override;

    void allocateParameterBuffers();
    void resetParameterState();
    void reserveWorkBuffers();

    /** Fills n values of every parameter, reading the connections' values from sourceOffset;
        false when a parameter has no room for them (the pass is then skipped). */
    bool fillParameterValues (int numFrames, int sourceOffset) noexcept;

    /** One pass of at most maxBlockFrames frames, in place. */
    void renderPass (routing::SSE2Buffer& io, int sourceOffset) noexcept;
    void processBufferPass (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    /** The off-line passes of at most the prepared block length; fillValues fills the parameter
        values of each pass first (renderFloat), else they are the caller's (renderFloatWithBuffers). */
    void renderFloatPasses (routing::MultiClientAudioSampleBuffer<float>& buffer, StatePair* pairs,
                            bool fillValues) noexcept;
    void renderFloatPass (routing::MultiClientAudioSampleBuffer<float>& buffer, int startSample, int numSamples,
                          StatePair* pairs) noexcept;

    /** Silences the block and resets every state when the block holds a non-finite number. */
    void recoverFromNonFinite (routing::SSE2Buffer& block) noexcept;
    void resetAfterNonFinite() noexcept;

    /** Whether this element can join a run for a block of numFrames, with its render locks held;
        fills its values when it can. */
    bool canJoinRun (int numFrames) noexcept;

    /** Tries candidate's locks and adds it to the run, then the next element likewise, and
        processes the run from the deepest element that joined; answers the run's length, or 0
        when fewer than two joined (then nothing was processed). */
    int joinRun (routing::SSE2Buffer& block, MultiFXChainElement** run, int count, MultiFXChainElement& candidate,
                 MultiFXChainElement* const* following, int numFollowing) noexcept;

    double getDryLevel() const noexcept                 { return (double) dryParameter.getAudioValue(); }
    double getWetLevel() const noexcept                 { return (double) wetParameter.getAudioValue(); }
    routing::MultiOverSampler::Renderer& getFirstRenderer() noexcept  { return *renderers.getUnchecked (0); }
    bool isInPerVoiceChain() const;

    core::ChangeTransporter changeTransporter;
    core::OnOffParameter monoParameter { "mono", false };
    core::ParameterList parameterList;     // lists, never deletes: see ownedParameters
    juce::OwnedArray<core::Parameter> ownedParameters;
    juce::Array<core::Parameter*> modulatableParameters;
    juce::Array<PersistablePart*> persistableParts;
    juce::OwnedArray<routing::MultiOverSampler::Renderer> renderers;
    std::vector<StatePair> statePairs;
    std::vector<ParameterRecord> records;
    juce::OwnedArray<routing::SSE2Buffer> oversampledPairBuffers;
    std::unique_ptr<frame::PresetList<frame::Preset>> presetList;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    routing::MultiOverSampler realtimeOversampler;
    routing::MultiOverSampler offlineOversampler { "offline" };
    core::PercentageParameter dryParameter { "dry", 0.0, 0.0, 1.0 };
    core::PercentageParameter wetParameter { "wet", 1.0, 0.0, 1.0 };
    DryWetMixer dryWet;
    juce::OwnedArray<routing::SSE2Buffer> baseRatePairBuffers;
    routing::SSE2Buffer workingBuffer;      // the block at the processed rate
    routing::SSE2Buffer conversionBuffer;   // float channels of the off-line path
    routing::SSE2Buffer chunkBuffer;        // one pass of a block longer than prepared
    const int statePairCount;
    juce::WeakReference<MultiFXChain> chain;
    bool offline = false;
    bool editorFlag = false;
    double sampleRate = 0.0;
    int maxBlockFrames = 0;                 // frames per pass; written under the render locks
    int processFactor = 1;                  // the running pass's factor [audio thread]
    int pairsRead = 0;                      // pairs that processBuffer()'s pass read [audio thread]
    const routing::SSE2Buffer* sideChainPair = nullptr;     // set around process() [audio thread]
    std::vector<char> readOncePerBlock;     // by list index; set in the constructor, read by the fill
    std::atomic<int> skippedBlocks { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<int> dryDelayFrames { 0 };  // written on the message thread, read by the passes

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFXChainElement)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChainElement)
};

} // namespace tarq::fx
