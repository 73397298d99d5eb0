// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/SoundSourceProvider.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/TunParameter.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace tarq::sampler
{

class SoundList;

/** What a layer plays: one sample sound of the instrument's sound list, with the start point
    ("sampleStart", a fraction of the way to the loop's end), tuning ("tun"), level ("vol") and
    pan ("pan") that its voices add to the sound's own. Each voice gets its own
    SamplerSoundSource. While "locked" is on, loading a layer preset keeps the layer's sound.

    Stored form: "vol", "pan", "sampleStart" and "tun" (each a "parameter" element), then the
    sound client; "locked" is not stored.

    Threading: [message thread]; sources copy the current sound under the provider's lock at a
    voice start, which they only try. The sources of one provider render one after another (on
    the audio thread) and share the provider's scratch buffers, so that many voices stay in the
    processor's caches.
*/
class SamplerSoundSourceProvider : public SoundSourceProvider,
                                   public virtual core::XmlAble,
                                   public core::UISource,
                                   public core::ParameterSource,
                                   private routing::AudioItemClientListener
{
    TARQ_XMLABLE (SamplerSoundSourceProvider)

public:
    /** Refers into the sound list (may be null until the layer has one). */
    explicit SamplerSoundSourceProvider (SoundList* sounds);
    ~SamplerSoundSourceProvider() override;

    //==============================================================================
    std::unique_ptr<dsp::SoundSource> newSoundSource() override;

    /** Sizes the parameters' values and the sources' scratch for blocks of up to maxBlockFrames
        (longer blocks render in pieces) and tells the parameters' modulation the rate: "pan",
        "vol", "tun", "sampleStart". [message thread, audio stopped] */
    void prepare (double sampleRate, int maxBlockFrames) override;

    /** The parameters' connections, and the sound's own too when this provider is its only user. */
    void removeAllModulations (core::TarqHistory* history) override;

    /** Shows the provider's sound as its list's current item. */
    void resolveReferences() override;

    /** Makes the view of a provider (the editors install it). */
    using ViewMaker = std::function<std::unique_ptr<juce::Component> (SamplerSoundSourceProvider&)>;

    /** The sample-source strip, from the installed maker; null without one. */
    std::unique_ptr<juce::Component> createUIComponent() override;

    /** Installs the maker of the providers' views. [message thread] */
    static void setViewMaker (ViewMaker maker);

    /** "vol", "pan", "tun", "sampleStart"; never "locked". */
    int getNumParameters() const override                           { return 4; }
    core::Parameter* getParameter (int index) const override;
    juce::Array<core::Parameter*> getProviderParameters() const override;

    //==============================================================================
    /** Points the provider at a sound (undoably with a history). */
    void setSound (TobbelSound* sound, core::TarqHistory* history);
    TobbelSound* getSound() const                                   { return soundClient.getTypedItem(); }

    /** Copies the current sound's reference for a starting voice, unless an edit holds the
        provider's lock (then false). [audio thread] */
    bool copySoundReference (juce::WeakReference<TobbelSound>& destination) const noexcept;

    routing::AudioItemClientTyped<TobbelSound>& getSoundClient() noexcept  { return soundClient; }

    /** The per-block values that the provider's sources compute, shared by all of them: sized
        by prepare(), used by one source at a time. [audio thread] */
    struct Scratch
    {
        int capacity = 0;
        std::vector<double> tune, pan, volume, positions;
        std::vector<float> ratios;
        std::vector<std::uint8_t> directions;
    };

    Scratch& getScratch() noexcept                                  { return scratch; }

    core::SimpleParameter& getSampleStartParameter() const noexcept { return sampleStart; }
    core::TunParameter& getTuneParameter() const noexcept           { return tune; }
    core::DBParameter& getVolumeParameter() const noexcept          { return volume; }
    core::PanParameter& getPanParameter() const noexcept            { return pan; }
    core::OnOffParameter& getLockedParameter() const noexcept       { return locked; }

    //==============================================================================
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    void clientItemChanged (routing::AudioItemClient* client, routing::AudioItem* newItem) override;

    routing::AudioItemClientTyped<TobbelSound> soundClient;
    mutable core::SimpleParameter sampleStart { "sampleStart", 0.0, 1.0, 0.0 };
    mutable core::TunParameter tune;
    mutable core::DBParameter volume { "vol", -128.0, 128.0, 0.0 };
    mutable core::PanParameter pan { "pan" };
    mutable core::OnOffParameter locked { "locked", false };

    Scratch scratch;
    mutable juce::CriticalSection soundLock;
    juce::WeakReference<TobbelSound> currentSound;      // written under soundLock [message thread]

    JUCE_DECLARE_WEAK_REFERENCEABLE (SamplerSoundSourceProvider)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSoundSourceProvider)
};

} // namespace tarq::sampler
