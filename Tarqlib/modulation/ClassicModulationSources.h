// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnvelopeFollowerModulationSource.h"
#include "EnvelopeList.h"
#include "HostModulationSource.h"
#include "LFO.h"
#include "MidiRemoteHub.h"
#include "ModulationInfo.h"
#include "ModulationList.h"
#include "ModulationSourceList.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/XmlAble.h"

#include <memory>

namespace tarq::frame
{
class TarqFrame;
}

namespace tarq::modulation
{

/** The instrument's connection list: a ModulationList stored under its own name. */
class TobbelSoundModulationList : public ModulationList
{
    TARQ_XMLABLE (TobbelSoundModulationList)

public:
    TobbelSoundModulationList() = default;

    JUCE_DECLARE_NON_COPYABLE (TobbelSoundModulationList)
};

/** The fixed set of an instrument's modulation sources: the 64 host automation sources, the MIDI
    hub with its classic sources and learned controllers, the LFOs, the envelopes and the envelope
    followers, together with the instrument's connection list and the context (ModulationInfo)
    that every target inside the instrument receives. As a source list of its own it offers its
    LFOs, then its envelopes.

    Once per piece of a block the instrument calls renderModulationSources(), which steps every
    source that produces values; note events reach the sources through the hub and the envelope
    list (noteOn(), noteOff()).

    Threading: construction, XML and preparation are [message thread]; the render and note calls
    run on the audio thread, allocate nothing and only try locks.
*/
class ClassicModulationSources : public ModulationSourceList,
                                 public virtual core::XmlAble,
                                 public virtual core::SimpleNamableObject
{
    TARQ_XMLABLE (ClassicModulationSources)

public:
    /** The lists, with the host sources bound to the frame's published parameters. The info
        offers host sources, MIDI, LFOs, envelopes and followers (in that order, so the host
        sources come first in every modulation menu) and the factories of LFOs, envelopes, MIDI
        learn and followers. A null connection list makes a plain one. */
    explicit ClassicModulationSources (frame::TarqFrame* frame, std::unique_ptr<ModulationList> connections = {});
    ~ClassicModulationSources() override;

    //==============================================================================
    MidiRemoteHub& getHub() noexcept                                    { return *hub; }
    EnvelopeList& getEnvelopes() noexcept                               { return *envelopes; }
    LFOList& getLFOs() noexcept                                         { return *lfos; }
    EnvelopeFollowerModulationSourceList& getFollowers() noexcept      { return *followers; }
    HostModulationSources& getHostSources() noexcept                    { return *hostSources; }
    ModulationInfo& getInfo() noexcept                                  { return info; }
    virtual ModulationList& getModulationList() noexcept               { return *connections; }

    /** The frame, or null once it has gone. */
    frame::TarqFrame* getFrame() const;

    //==============================================================================
    /** Prepares the host sources, the connections, envelopes, LFOs, followers and MIDI sources. */
    virtual void prepareToPlay (double sampleRate, int blockSize);

    /** One piece of a block, pieceStart samples into it (position is the piece's own): sizes
        the LFOs' and envelopes' buffers, steps the MIDI sources
        ("bendUp", "bendDown", "key", "velocity", then the controllers), renders the LFOs (last
        first) at the position and the envelopes' shared outputs. [audio thread] */
    void renderModulationSources (int numSamples, const PlayPosition& position, int pieceStart = 0) noexcept;

    /** After the block's last piece: the values that the sources and their per-sample
        connections wrote piece by piece show the whole block, for the readers that render once
        per block after every piece (pad strips and buses). [audio thread] */
    void showWholeBlock (int numSamples) noexcept;

    /** A note event for the sources: a note-on with a velocity above 0 sets "key" and
        "velocity" and restarts the envelopes with monophonic connections; a note-off releases
        them; everything else goes to the hub. [audio thread] */
    void handleMidiEvent (const juce::MidiMessage& message) noexcept;

    //==============================================================================
    /** LFOs first, then envelopes. */
    int getNumSources() const override;
    ModulationSource* getSource (int index) const override;

    double getSampleRate() const noexcept                               { return sampleRate; }

    /** The followers, envelopes, LFOs and MIDI sources; the host sources and the connections are
        not stored (connections go with their targets). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** MIDI sources, envelopes, LFOs, followers; then connections that waited for their sources
        are resolved (twice, for targets that wait for one another). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Resolves the connections that still wait for their sources. */
    void resolveWaitingConnections (int restoreMode, core::TarqHistory* history);

private:
    juce::WeakReference<frame::TarqFrame> frame;
    std::unique_ptr<ModulationList> connections;
    std::unique_ptr<HostModulationSources> hostSources;
    std::unique_ptr<MidiRemoteHub> hub;
    std::unique_ptr<LFOList> lfos;
    std::unique_ptr<EnvelopeList> envelopes;
    std::unique_ptr<EnvelopeFollowerModulationSourceList> followers;
    ModulationInfo info;
    double sampleRate = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClassicModulationSources)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClassicModulationSources)
};

/** The instrument's part of its model that the sampler keeps beside the modulation sources: the
    voice groups and the sound list. The instrument provides them; the resources own, prepare
    and store them. [message thread] */
class SamplerLists
{
public:
    virtual ~SamplerLists() = default;

    /** The voice groups and sound list as stored items (null while there are none). */
    virtual core::XmlAble* getVoiceGroups() = 0;
    virtual core::XmlAble* getSoundList() = 0;

    /** Prepares both lists, voice groups first. */
    virtual void prepareToPlay (double sampleRate, int blockSize) = 0;
};

/** The sampler module's resources: the instrument's modulation sources and their connection
    list (stored as "TobbelSoundModulationList"), plus the voice groups and sound list that the
    instrument hands over. Stored as "samplerresources" with the followers, envelopes, LFOs, MIDI
    sources, voice groups and sounds, in that order. [message thread] except the render and note
    calls of ClassicModulationSources. */
class SamplerResources : public ClassicModulationSources
{
    TARQ_XMLABLE (SamplerResources)

public:
    /** The instrument's lists, made while the envelope list already holds the instrument's
        context; none when lists is empty. */
    SamplerResources (frame::TarqFrame* frame, std::function<std::unique_ptr<SamplerLists>()> makeLists = {});
    ~SamplerResources() override;

    /** The instrument's voice groups and sound list, or null. */
    SamplerLists* getSamplerLists() const noexcept                      { return lists.get(); }

    /** The modulation sources, then the voice groups and the sound list. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Sounds and voice groups first, then the sources as ClassicModulationSources reads them. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    std::unique_ptr<SamplerLists> lists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerResources)
};

} // namespace tarq::modulation
