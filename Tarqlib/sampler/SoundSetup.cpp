// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSetup.h"

#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/dsp/LayerVoice.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationList.h"
#include "Tarqlib/modulation/ModulationSource.h"
#include "Tarqlib/modulation/ModulationSourceList.h"
#include "Tarqlib/routing/Sends.h"

namespace tarq::sampler
{

namespace
{
    /** A parameter of the older layout, stored in an element named after it: the element holds
        the value itself, or the parameter's element. */
    void restoreOlderParameter (core::Parameter& parameter, const juce::XmlElement& stored, int restoreMode,
                                core::TarqHistory* history)
    {
        // Three stored shapes are handled: the value on this element, a child that the parameter
        // finds itself, or a first child that carries the value under some other name.
        const juce::XmlElement* holder = &stored;

        if (! stored.hasAttribute ("value"))
        {
            if (parameter.findParameterXml (stored, {}) != nullptr)
            {
                parameter.restoreParameterXml (stored, restoreMode, history);
                return;
            }

            // Null for an element without children, which the next check catches.
            holder = stored.getFirstChildElement();
        }

        // Without a stored value the parameter keeps the one it has.
        if (holder == nullptr || ! holder->hasAttribute ("value"))
            return;

        // Read as the parameter's own element, under its own name.
        juce::XmlElement element (*holder);
        // The changes go to a copy, as the stored tree is const and may be read again.
        element.setTagName ("parameter");
        element.setAttribute ("name", parameter.getName());
        parameter.restoreParameterXml (element, restoreMode, history);
    }

    void addSourcesOf (core::Parameter& parameter, juce::Array<modulation::ModulationSource*>& sources)
    {
        // A source that drives several parameters is entered once, and a connection without a
        // source is passed over.
        for (auto* connection : parameter.getConnections())
            if (auto* source = connection->getSource())
                sources.addIfNotAlreadyThere (source);
    }
}

SoundSetup::SoundSetup (SoundSetupHost& owner)
    : host (owner),
      presetList (std::make_unique<frame::PresetList<frame::Preset>> ("SoundSetup", "soundsetup", "Vrom")),
      voiceGroup (&owner.getVoiceGroups(), this),
      provider (std::make_unique<SamplerSoundSourceProvider> (&owner.getSoundList())),
      layerBus (std::make_unique<routing::Bus> (owner.getBusList()))
{
    // The port is only made here. It enters the node in listChanged, once the layer is in a real
    // list, and without a node there is none, hence the null checks on it elsewhere.
    if (auto* node = owner.getSamplerNode())
        outputPort = std::make_unique<routing::AudioPort> (node->getOutputPorts(), routing::NodePort::output);

    voiceChain.setName ("voiceFX");
    layerBus->setName ("layerFX");
    layerBus->getSends().setSourceKind ("layer");
    predelay.setIconName ("clock");

    const auto& info = owner.getModulationInfo();
    predelay.assign (info);
    voiceChain.assign (info);
    layerBus->assign (info);

    for (auto* parameter : provider->getProviderParameters())
        parameter->assign (info);

    // The cast picks the base through which this object listens; the destructor must remove it
    // through the same one.
    presetList->addListener (static_cast<routing::AudioItem*> (this));
    presetList->setPresetSource (this);

    // A link without a group takes the list's first.
    voiceGroup.selectDefaultItem();
    // Called by hand, because the default group was chosen before this object began listening to
    // the group client.
    watchGroup (getVoiceGroup());

    provider->addChangeListener (this);
    voiceChain.addChangeListener (this);
    voiceGroup.addListener (this);
    predelay.addListener (this);
    // The starting point for the comparison in changeListenerCallback; from here on only a
    // different version counts as a structural change.
    chainStructure = voiceChain.getStructureVersion();

    if (auto* connections = info.getConnectionList())
    {
        watchedConnections = connections;
        connections->addChangeListener (this);
    }

    for (auto* sourceList : info.getSourceLists())
    {
        watchedSourceLists.add (sourceList);
        sourceList->addChangeListener (this);
    }
}

SoundSetup::~SoundSetup()
{
    // Voices use the members that go now: they end first, between two blocks. A layer that has
    // left its list with every voice back in its pool is out of the block's reach already (a
    // replaced kit's layers, deleted after the exchange): it goes without keeping the block away.
    if (getList() == nullptr && getNumFreeVoices() == getNumVoices())
    {
        finishAllVoices();
    }
    else
    {
        // Taking the frame's lock keeps the block from rendering with these voices while they are
        // finished.
        const core::ScopedRankedLock sl (host.getFrameLock(), core::LockRank::frame);
        finishAllVoices();
    }

    // From here the setup unsubscribes from everything it watches. The group, the connection list
    // and the source lists may be gone already, so each is checked for null first.
    watchGroup (nullptr);

    if (auto* connections = watchedConnections.get())
        connections->removeChangeListener (this);

    for (auto& sourceList : watchedSourceLists)
        if (auto* l = sourceList.get())
            l->removeChangeListener (this);

    predelay.removeListener (this);
    voiceGroup.removeListener (this);
    voiceChain.removeChangeListener (this);
    provider->removeChangeListener (this);
    presetList->removeListener (static_cast<routing::AudioItem*> (this));

    // The flag is false after detachForLaterDeletion or a move to the trash, so the port isn't
    // taken out of the node twice.
    if (outputPort != nullptr && portInNode)
        if (auto* node = host.getSamplerNode())
            node->forgetPort (*outputPort);

    // Weak references to this layer turn null here, before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
std::unique_ptr<dsp::Voice> SoundSetup::createVoice()
{
    return std::make_unique<dsp::LayerVoice> (*this);
}

int SoundSetup::getWantedVoiceCount() const
{
    // The larger of the two counts wins: with a limit of 8 and a stored count of 16 the pool gets
    // 16 times the factor. Without a group no voices are wanted.
    if (auto* group = getVoiceGroup())
        return config::poolVoicesPerLimitVoice * juce::jmax (group->getVoiceLimit(), group->getStoredVoiceCount());

    return 0;
}

void SoundSetup::prepareToPlay (double sampleRate, int blockSize)
{
    voiceChain.prepareToPlay (sampleRate, blockSize);
    layerBus->prepareToPlay (sampleRate, blockSize);
    provider->prepare (sampleRate, blockSize);
    // Comes last, so that the new voices are made from a chain, a bus and a provider that already
    // know the rate and block size. Sounding voices are not asked to stop.
    renewVoices (false);
}

void SoundSetup::releaseResources()
{
    layerBus->releaseResources();
}

void SoundSetup::newItemCreated()
{
    // A layer that already has a sound, such as one just read from XML, keeps it.
    if (provider->getSound() == nullptr)
        provider->getSoundClient().selectDefaultItem();
}

void SoundSetup::listChanged (core::List* newList)
{
    routing::AudioItem::listChanged (newList);

    // The trash counts as no list: a trashed layer gives up its port and its sends but still
    // exists and can come back.
    const bool inRealList = newList != nullptr && dynamic_cast<core::TrashList*> (newList) == nullptr;

    // Comparing with the flag makes this act on a change only. A move from one real list to
    // another leaves the port where it is, so it is never added twice.
    if (auto* node = host.getSamplerNode(); node != nullptr && outputPort != nullptr && inRealList != portInNode)
    {
        if (inRealList)
            node->addOutputAudioPort (*outputPort);
        else
            node->forgetPort (*outputPort);

        portInNode = inRealList;
    }

    layerBus->getSends().setRegistered (inRealList);

    // A layer back from the trash makes its voices again.
    if (inRealList)
        ensureVoiceCount();

    host.setupsChanged();
}

bool SoundSetup::detachForLaterDeletion()
{
    detachClients();

    {
        const core::ScopedRankedLock sl (host.getFrameLock(), core::LockRank::frame);
        // The lock is held just for the voices; the port and the sends are dealt with after it is
        // released.
        finishLentVoices();
    }

    if (auto* node = host.getSamplerNode(); node != nullptr && outputPort != nullptr && portInNode)
        node->forgetPort (*outputPort);

    // Tells the destructor that the port has left the node.
    portInNode = false;
    layerBus->getSends().setRegistered (false);
    layerBus->detachForLaterDeletion();
    return true;
}

void SoundSetup::aboutToBeTrashed (core::TarqHistory* history)
{
    routing::AudioItem::aboutToBeTrashed (history);

    // Held to the end of the method, so the block can't run between the release of the voices and
    // the removal of the modulations and effects they use.
    const core::ScopedRankedLock sl (host.getFrameLock(), core::LockRank::frame);
    // Before anything is taken away, so that no voice still plays with a connection or an element
    // that is leaving.
    releaseAllVoices();
    provider->removeAllModulations (history);

    // The casts give both pointers one type, which the braced list needs for the loop.
    for (auto* chain : { static_cast<fx::MultiFXChain*> (&voiceChain), static_cast<fx::MultiFXChain*> (layerBus.get()) })
    {
        // A copy of the list, because each move below takes an element out of the chain itself.
        const auto elements = chain->getTypedItems();

        for (int i = elements.size(); --i >= 0;)
            elements.getUnchecked (i)->moveToList (nullptr, -1, history);
    }
}

namespace
{
    SoundSetup::ViewMaker& layerRowMaker()
    {
        // Created on first use, so a maker can be installed during static initialisation
        // regardless of the order in which files are initialised.
        static SoundSetup::ViewMaker maker;
        return maker;
    }
}

void SoundSetup::setRowMaker (ViewMaker maker)
{
    layerRowMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> SoundSetup::createComponent()
{
    if (auto& maker = layerRowMaker())
        return maker (*this);

    // Without an installed maker the base class supplies the component.
    return routing::AudioItem::createComponent();
}

void SoundSetup::setName (const juce::String& newName, bool force)
{
    routing::AudioItem::setName (newName, force);

    // The port carries the layer's name, so both have to change together.
    if (outputPort != nullptr)
        outputPort->setName (newName);
}

//==============================================================================
bool SoundSetup::isInterestedInFiles (const juce::StringArray& files) const
{
    // The path is checked before a File is made from it, since JUCE asserts when a File is built
    // from a relative path. Two or more files are refused as a whole.
    return files.size() == 1 && juce::File::isAbsolutePath (files[0])
        && AudioFormatManagerEx::getInstance()->canHandleFile (juce::File (files[0]));
}

bool SoundSetup::dropFiles (const juce::StringArray& files, core::TarqHistory* history)
{
    if (! isInterestedInFiles (files))
        return false;

    // One transaction holds both the new list entry and the switch to it, so a single undo takes
    // back the whole drop.
    if (history != nullptr)
        history->beginNewTransaction ("change sound");

    auto sound = std::make_unique<TobbelSound> (juce::File (files[0]));
    auto* raw = sound.release();
    // The raw pointer was released for this call, which hands the sound to the list; only then is
    // the provider pointed at it.
    raw->moveToList (&host.getSoundList(), -1, history);
    provider->setSound (raw, history);
    return true;
}

void SoundSetup::presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                                core::TarqHistory* history, int restoreMode)
{
    // The base class deals with the presets of other lists.
    if (list != presetList.get())
    {
        routing::AudioItem::presetChanged (list, element, history, restoreMode);
        return;
    }

    // Held through the whole read, so no block is rendered from a half-restored layer.
    const core::ScopedRankedLock sl (host.getFrameLock(), core::LockRank::frame);
    const bool wasMuted = isMuted();

    if (! wasMuted)
        setMuted (true);

    // The layer stays muted through the whole read, its own attributes included; the flag it
    // had comes back afterwards whatever the preset holds.
    juce::XmlElement muted (element);
    muted.setAttribute ("muted", true);
    readXmlAttributes (muted, restoreMode, history);

    // For a layer that was audible, the copy's attribute has left it muted and this turns it on
    // again. One that was muted before is still muted and needs no call.
    if (isMuted() != wasMuted)
        setMuted (wasMuted);
}

//==============================================================================
juce::Array<modulation::ModulationSource*> SoundSetup::getModulationSources()
{
    juce::Array<modulation::ModulationSource*> sources;

    for (auto* parameter : provider->getProviderParameters())
        addSourcesOf (*parameter, sources);

    addSourcesOf (predelay, sources);

    // The chain reports its own sources; one that also drives the volume or the predelay is
    // already in the array and isn't added again.
    for (auto* source : voiceChain.collectModulationSources())
        sources.addIfNotAlreadyThere (source);

    return sources;
}

//==============================================================================
void SoundSetup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &voiceChain)
    {
        // A parameter change reaches the next voices by itself; an element added or removed
        // makes the voices' copied elements stale: the sounding voices fade, new ones are made.
        const int structure = voiceChain.getStructureVersion();

        if (structure == chainStructure)
            return;

        // Stored before the voices are renewed, so another message with the same version returns
        // above and doesn't cut the new voices off.
        chainStructure = structure;
        renewVoices (true);
    }
    else if (source == provider.get())
    {
        renewVoices (false);
        // The provider reports a change of sound this way, so the sound list's current item
        // follows.
        provider->resolveReferences();
    }
    else if (source == watchedGroup.get())
    {
        // A group's change matters here only for the number of voices. The existing ones stay, and
        // the layer's own listeners are not told.
        ensureVoiceCount();
        return;
    }
    else if (source == watchedConnections.get())
    {
        // Connections matter to voices only while the setup keeps some.
        if (getVoiceGroup() == nullptr && getVoiceFloor() == 0)
            return;

        renewVoices (false);
    }
    else
    {
        // Both sides are compared as ChangeBroadcaster pointers, since a list's address may differ
        // from that of its base part. A list that has gone gives null and matches no source.
        const bool sourceList = std::any_of (watchedSourceLists.begin(), watchedSourceLists.end(),
                                             [source] (const auto& l) { return static_cast<juce::ChangeBroadcaster*> (l.get()) == source; });

        if (! sourceList)
            return;

        renewVoices (false);
    }

    // Reached after a structural change of the chain and after changes of the provider, the
    // connections or a source list.
    sendChangeMessage();
}

void SoundSetup::clientItemChanged (routing::AudioItemClient*, routing::AudioItem* newItem)
{
    // Null when the client has no group: the old one is then no longer watched, and
    // getWantedVoiceCount returns 0.
    watchGroup (dynamic_cast<VoiceGroup*> (newItem));
    renewVoices (false);
}

void SoundSetup::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    // The predelay is the parameter this object listens to, and its value is part of the layer's
    // latency.
    host.layerLatencyChanged();
}

void SoundSetup::watchGroup (VoiceGroup* group)
{
    // The old group is dropped before the new one is added, so this object never listens to two.
    // Passing null only stops the watching, as the destructor does.
    if (auto* old = watchedGroup.get())
        old->removeChangeListener (this);

    watchedGroup = group;

    if (group != nullptr)
        group->addChangeListener (this);
}

void SoundSetup::renewVoices (bool stopSounding)
{
    // Not under the frame's lock: the pool exchanges its voices under its own, and the block
    // plays on (a note that meets the exchange waits for the next block).
    renewAllVoices (stopSounding);
}

//==============================================================================
void SoundSetup::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    predelay.addToXml (element, restoreMode);
    routing::AudioItem::writeXmlAttributes (element, restoreMode);
    voiceChain.addToXml (element, restoreMode);
    provider->writeXmlAttributes (element, restoreMode);
    // Written with mode 0 whatever the caller's mode is; readXmlAttributes decides which modes
    // take the group back.
    voiceGroup.addToXml (element, 0);
    layerBus->addToXml (element, restoreMode);
}

void SoundSetup::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    routing::AudioItem::readXmlAttributes (element, restoreMode, history);
    // Runs for both layouts. For the older one, the values found further down then replace what
    // was read here.
    provider->readXmlAttributes (element, restoreMode, history);

    if (auto* older = core::findChildIgnoringCase (element, "tobbelsoundcontrollerclient"))
    {
        if (auto* controller = core::findChildIgnoringCase (*older, "tobbelsoundcontroller"))
        {
            // The sources are handed over before the parameters and the voice chain of the same
            // controller are read.
            host.restoreLayerSources (*controller, history);

            if (auto* stored = core::findChildIgnoringCase (*controller, "predelayparameter"))
                restoreOlderParameter (predelay, *stored, restoreMode, history);

            const std::pair<const char*, core::Parameter*> providerParameters[] = {
                { "samplestartparameter", &provider->getSampleStartParameter() },
                { "volparameter", &provider->getVolumeParameter() },
                { "panparameter", &provider->getPanParameter() },
                { "tunparameter", &provider->getTuneParameter() },
            };

            // Tags are matched without regard to case, and a parameter whose tag is absent keeps
            // its value.
            for (auto& [tag, parameter] : providerParameters)
                if (auto* stored = core::findChildIgnoringCase (*controller, tag))
                    restoreOlderParameter (*parameter, *stored, restoreMode, history);

            voiceChain.restoreFromXml (*controller, restoreMode, history);
        }
    }
    else
    {
        // In the current layout the predelay and the voice chain are stored directly under the
        // layer's element.
        predelay.restoreParameterXml (element, restoreMode, history);
        voiceChain.restoreFromXml (element, restoreMode, history);
    }

    // In the other modes, such as the template mode 3, the layer stays in the voice group it has.
    if (restoreMode == 0 || restoreMode == 2)
        voiceGroup.restoreFromXml (element, restoreMode, history);

    layerBus->restoreFromXml (element, restoreMode, history);

    // A layer that is read before it joins a list neither changes the sound list's current item
    // nor sends a message.
    if (getList() != nullptr)
    {
        provider->resolveReferences();
        sendChangeMessage();
    }
}

routing::SSE2TransportBuffer& SoundSetup::getVoiceReceiver() noexcept
{
    // Voices play into the layer's bus unless another receiver is set. The bus exists from the
    // constructor on, so there is a buffer to return either way.
    return voiceReceiver != nullptr ? *voiceReceiver : layerBus->getInput();
}

} // namespace tarq::sampler
