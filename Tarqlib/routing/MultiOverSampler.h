// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dsp/OverSamplingEngine.h"
#include "dsp/OverSamplingSettings.h"
#include "RoutingConfig.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tarq::routing
{

/** The oversampling settings of one owner (an effect, the instrument): the ratio, the filter
    family, the minimum oversampled rate and whether to follow another oversampler. It works
    out the effective factor, persists itself and tells its listeners (renderers and owners) the
    oversampled rate whenever it changes.

    The settings are parameters ("ratio", "type", "minRate", "sync") that editors show and
    owners persist; the oversampler listens to the first three and recomputes on every change
    of them. A change of "sync" recomputes nothing: owners re-bind their renderers when they
    switch between their oversamplers.

    Threading: settings change on the message thread; update(), setSampleRate() and the
    listener calls run under the oversampler's (re-entrant) lock, which the audio thread tries
    while it renders through the renderers, so filters are never rebuilt mid-block. A follower
    takes its sync source's lock before its own (the source ranks first: an element's realtime
    oversampler before its offline one), so both directions keep the same order. Reading the
    computed settings (getSettings(), getFactor(), getLatencySamples() ...) takes no lock, so
    latency queries never wait for a block that renders. [any thread]
*/
class MultiOverSampler : public core::XmlAble,
                         public core::SimpleNamableObject,
                         private core::ParameterListener
{
    TARQ_XMLABLE (MultiOverSampler)

public:
    /** Told the oversampled rate (factor times host rate) after every recomputation. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** [message thread, under the oversampler's lock] */
        virtual void oversamplingChanged (double oversampledRate) = 0;
    };

    class Renderer;

    static constexpr double lowestMinRateHz = 20000.0;
    static constexpr double highestMinRateHz = 1000000.0;

    /** Ratio 0 (x1), linear phase, minimum rate 20 kHz, sync on, rate unknown; named
        "Oversampler". Owners with two oversamplers give the second a tag prefix ("offline"). */
    explicit MultiOverSampler (const juce::String& tagPrefix = {});
    ~MultiOverSampler() override;

    //==============================================================================
    /** The exponent of the requested factor, 0 (x1) to 6 (x64): the "ratio" value rounded. */
    int getRatio() const noexcept;

    /** Sets "ratio" (clamped to 0..6) without an undo step. */
    void setRatio (int newRatio);

    /** OverSamplingSettings::polyphase or OverSamplingSettings::linearPhase: the "type" value
        rounded. */
    int getMode() const noexcept;

    /** Sets "type" without an undo step: 0 and below polyphase, anything else linear phase. */
    void setMode (int newMode);

    /** The lowest oversampled rate wanted, 20 kHz to 1 MHz ("minRate"). */
    double getMinRate() const noexcept              { return minRate.getValue(); }

    /** Sets "minRate" (clamped; a value that is not finite gives 20 kHz) without an undo step. */
    void setMinRate (double newMinRateHz);

    /** Follow the sync source when there is one ("sync"). */
    bool getSync() const noexcept                   { return sync.getValue() >= 0.5; }
    void setSync (bool shouldSync)                  { sync.setValue (shouldSync ? 1.0 : 0.0, nullptr); }

    /** The parameters, for editors: "ratio" (options "x1" to "x64"), "type" ("polyphase",
        "linearphase"), "minRate" in Hz and the on/off "sync". */
    core::SimpleParameter& getRatioParameter() noexcept     { return ratio; }
    core::SimpleParameter& getTypeParameter() noexcept      { return type; }
    core::SimpleParameter& getMinRateParameter() noexcept   { return minRate; }
    core::OnOffParameter& getSyncParameter() noexcept       { return sync; }

    //==============================================================================
    /** Stores the host rate, recomputes the factor (a minimum rate depends on it) and tells the
        listeners. Owners call it when they are prepared. */
    void setSampleRate (double newSampleRate);

    /** Recomputes factor and stages from the settings and the host rate, then sendRateChange(). */
    void update();

    /** Tells every listener, in the order they were added, the effective oversampled rate: that
        of the sync source while synced, else this one's. */
    void sendRateChange();

    /** The oversampler to follow (or null); setting one makes the sync parameter's display
        text "same as: " and the source's name. */
    void setSyncSource (MultiOverSampler* source);
    MultiOverSampler* getSyncSource() const noexcept    { return syncSource.get(); }

    /** Whether a sync source exists and sync is on. */
    bool isSynced() const noexcept                      { return getSync() && syncSource != nullptr; }

    /** The sync parameter's display text, or its name while it has none. */
    juce::String getSyncDisplayText() const;

    //==============================================================================
    /** This oversampler's own computed settings, as the last recomputation left them: a whole
        set, read without the lock. [any thread] */
    OverSamplingSettings getSettings() const noexcept;

    int getFactor() const;
    int getStages() const;
    double getSampleRate() const;

    /** Base-rate frames of delay to report: the round trip's delay in whole frames while
        oversampling is on (OverSamplingSettings::getLatencySamples()), else 0. */
    int getLatencySamples() const;

    /** The lock that renderers' callers hold while rendering. */
    juce::CriticalSection& getLock() noexcept           { return lock; }

    /** The rank of the lock (elementRealtime unless the owner says otherwise). */
    core::LockRank getLockRank() const noexcept         { return lockRank; }
    void setLockRank (core::LockRank rank) noexcept     { lockRank = rank; }

    /** Adds a listener unless it is there already. */
    void addListener (Listener* listener);

    /** Removes every occurrence of the listener. */
    void removeListener (Listener* listener);

    //==============================================================================
    /** Reads the sync parameter from its "parameter" child (through the history when one is
        given), then "ratio" (1 when missing), "mode" (linear phase) and "minRate" (20 kHz)
        without undo steps. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    /** Writes the sync parameter as a "parameter" child, then "minRate", "ratio" and "mode". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

private:
    /** The sync source's lock (when there is one), then this one's. */
    class ScopedUpdateLock;

    /** The computed settings as a sequence-counted copy: written under the lock, read by
        anyone without it (a reader that meets a write reads again). */
    class PublishedSettings
    {
    public:
        void store (const OverSamplingSettings& settings) noexcept;
        OverSamplingSettings load() const noexcept;

    private:
        std::atomic<unsigned> sequence { 0 };
        std::atomic<int> mode { OverSamplingSettings::linearPhase }, stages { 0 }, factor { 1 };
        std::atomic<double> sampleRate { 0.0 };
    };

    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

    juce::CriticalSection lock;
    core::LockRank lockRank = core::LockRank::elementRealtime;
    juce::Array<Listener*> listeners;   // guarded by lock

    core::SimpleParameter ratio { "ratio", 0.0, (double) config::maxOverSamplingStages, 0.0 };
    core::SimpleParameter type { "type", 0.0, 1.0, 0.0 };
    core::SimpleParameter minRate { "minRate", lowestMinRateHz, highestMinRateHz, lowestMinRateHz };
    core::OnOffParameter sync { "sync", true };

    OverSamplingSettings computed;      // guarded by lock
    PublishedSettings published;        // written under lock, read by any thread
    juce::WeakReference<MultiOverSampler> syncSource;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiOverSampler)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOverSampler)
};

/** The filter state of one stereo signal path, bound to an oversampler whose settings it
    follows: rebuilt on every rate change of that oversampler and whenever it is bound.

    Threading: binding and rebuilding run on the message thread under the oversampler's lock;
    upsample() and downsample() run on the audio thread with the caller holding that lock. See
    OverSamplingEngine for what they allocate (nothing, once the caller's buffers are reserved).
*/
class MultiOverSampler::Renderer : public MultiOverSampler::Listener
{
public:
    /** A renderer bound to the oversampler (or to none). */
    explicit Renderer (MultiOverSampler* overSampler);
    ~Renderer() override;

    /** Binds to the oversampler, or to its sync source when it follows a live one; binding the
        current one does nothing. Takes the old oversampler's lock, then the new one's (never both). */
    void setOverSampler (MultiOverSampler* newOverSampler);
    MultiOverSampler* getOverSampler() const noexcept   { return overSampler.get(); }

    /** Rebuilds the filters from the bound oversampler's settings. */
    void oversamplingChanged (double oversampledRate) override;

    /** Base-rate frames in input to oversampled frames in output. [audio thread] */
    void upsample (SSE2Buffer& input, SSE2Buffer& output)       { engine.upsample (input, output); }

    /** Oversampled frames in input to base-rate frames in output. [audio thread] */
    void downsample (SSE2Buffer& input, SSE2Buffer& output)     { engine.downsample (input, output); }

    /** Clears the filters' state. [audio thread, with the caller holding the lock] */
    void reset() noexcept                                       { engine.reset(); }

    /** The settings the filters were built for. */
    const OverSamplingSettings& getSettings() const noexcept    { return engine.getSettings(); }
    const OverSamplingEngine& getEngine() const noexcept        { return engine; }

private:
    void rebuild();

    OverSamplingEngine engine;
    juce::WeakReference<MultiOverSampler> overSampler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Renderer)
};

} // namespace tarq::routing
