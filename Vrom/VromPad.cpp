// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPad.h"
#include "VromPadGUI.h"

#include "Tarqlib/core/ItemRetirement.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/editors/VromPadEditor.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/frame/PresetListBase.h"
#include "Tarqlib/frame/Product.h"
#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/routing/Sends.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerConfig.h"
#include "Tarqlib/sampler/dsp/PadVoice.h"

#include <cmath>

namespace vrom
{

using namespace tarq;

namespace
{
    // False for a null list too, since a dynamic_cast of null gives null; listChanged therefore
    // tests for null separately.
    bool isTrash (const core::List* list)
    {
        return dynamic_cast<const core::TrashList*> (list) != nullptr;
    }

    // Squares the value but keeps its sign: 0.5 gives 0.25 and -0.5 gives -0.25. A value that is
    // not finite counts as no delay, so it cannot spoil the sums in getMostNegativePredelay.
    double squareLawSeconds (double predelay)
    {
        return std::isfinite (predelay) ? predelay * std::abs (predelay) : 0.0;
    }

    /** The first dragged library item of the type, or null. */
    routing::TaggedItemBase* findLibraryItem (const routing::DraggedObjects& payload, const juce::String& type)
    {
        for (auto* item : payload.getDraggedObjectsOfType<routing::TaggedItemBase>())
            if (item->getLibraryTypeName().equalsIgnoreCase (type))
                return item;

        return nullptr;
    }
}

// Keeps the instrument twice: as a weak reference for work that may outlive it, such as menu
// answers, and as a plain reference for the audio side and the frame's lock. The instrument must
// therefore outlive the pad's voices and its destructor.
VromPad::VromPad (sampler::SamplerInstrument& instrumentToUse)
    : Pad (&instrumentToUse.getHub()),
      instrument (&instrumentToUse),
      instrumentForAudio (instrumentToUse)
{
    voiceGroup = std::make_unique<routing::AudioItemClientTyped<sampler::VoiceGroup>> (&instrumentToUse.getVoiceGroups(), this);
    setups = std::make_unique<sampler::SoundSetups> (instrumentToUse);

    auto& busList = instrumentToUse.getBusList();
    bus = std::make_unique<routing::Bus> (busList);
    bus->getSends().setBusList (&busList, nullptr);
    bus->getSends().setSourceKind ("pad");

    // The pad's volume and pan are the parameters of its bus's amp, passed by pointer. The bus
    // must be made before the play parameters and deleted after them.
    playParameters = std::make_unique<sampler::PlayParameters> (&bus->getAmp().getVolumeParameter(),
                                                                &bus->getAmp().getPanParameter());
    playParameters->getVolume().setDisplayText ("Volume");
    playParameters->getPan().setDisplayText ("Pan");
    playParameters->getPitch().setDisplayText ("Pitch");
    playParameters->getPredelay().setDisplayText ("Predelay");
    playParameters->getPredelay().setIconName ("clock");
    // A changed predelay arrives in parameterChanged, which has the instrument work out its
    // latencies again.
    playParameters->getPredelay().addListener (this);

    bus->assign (instrumentToUse.getModulationInfo());
    bus->setName ("padFX");

    presets.addListener (this);
    // Makes this pad the one that createPreset and presetChanged serve. The destructor takes it
    // back before the members go.
    presets.setPresetSource (this);

    voiceGroup->addListener (this);
    // The layer list and its change transporter are both listened to, and changeListenerCallback
    // treats them alike.
    setups->getChangeTransporter().addChangeListener (this);
    setups->addChangeListener (this);
    watchStrips();

    // Comes after addListener, so that a group chosen here can reach clientItemChanged, which
    // publishes it to the audio side.
    voiceGroup->selectDefaultItem();

    auto* frame = instrumentToUse.getFrame();
    contextStack = std::make_unique<gui::ContextEditorManagerScene> (frame != nullptr ? &frame->getContextEditorManager() : nullptr);
}

VromPad::~VromPad()
{
    // Out of the grid first, then everything that voices and the block use goes under the
    // frame's lock.
    leaveGrid();

    playParameters->getPredelay().removeListener (this);
    presets.removeListener (this);
    presets.setPresetSource (nullptr);
    voiceGroup->removeListener (this);
    setups->getChangeTransporter().removeChangeListener (this);
    setups->removeChangeListener (this);
    // Stops listening to the current group, if it still exists, and watches none from here on.
    watchGroup (nullptr);

    unwatchStrips();

    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    // From here on no note finds the group. The voices end next, while the layers, parameters and
    // bus they use still exist; only then are those deleted, the play parameters before the bus
    // whose amp they point to.
    groupForAudio.store (nullptr);
    finishAllVoices();
    setups.reset();
    playParameters.reset();
    bus.reset();
    voiceGroup.reset();
    // Weak references to this pad give null from now on, among them the ones a drop menu holds
    // until it is answered.
    masterReference.clear();
}

juce::CriticalSection& VromPad::getFrameLock() const
{
    return instrumentForAudio.getFrameLock();
}

//==============================================================================
void VromPad::play (int, int channel) noexcept
{
    // With selection channel 10, a note on channel 10 selects the pad silently and a note on
    // channel 3 plays it. With channel 0 and MIDI select on, a note on any channel does both.
    const int selectChannel = (int) instrumentForAudio.getMidiChannelParameter().getAudioValue();

    if ((instrumentForAudio.getMidiSelect() && selectChannel == 0) || selectChannel == channel)
    {
        // Selecting is left to deliverPendingChanges; here just a flag is set. It is stored before
        // the request, so that the delivery that follows finds it.
        selectionWanted.store (true, std::memory_order_release);
        tarq::core::PendingWork::request();

        // A note on the selection channel selects and does not play.
        if (selectChannel != 0)
            return;
    }

    // A negative key means that the pad has none, and there is nothing to play.
    const int key = getKey();

    if (key < 0)
        return;

    // The note-off ends the last note that started something: a note-on that found no voice
    // leaves the key to the note it did not replace.
    const auto trigger = instrumentForAudio.nextTrigger();

    // A group chosen for the pad itself overrides the groups of its layers: it gets one note for
    // the whole pad, with the pad as the sound to play.
    if (auto* group = groupForAudio.load (std::memory_order_acquire))
    {
        if (group->noteOn (key, *playParameters, *this, trigger) != nullptr)
            lastTrigger = trigger;

        return;
    }

    auto& groups = instrumentForAudio.getVoiceGroups();
    // Without a group of its own, the pad starts its active layers one by one. Both lists have to
    // stay locked while their items are used in the loop below.
    const routing::TypedAudioItemList<sampler::SoundSetup>::ScopedActiveItems audibleSetups (*setups);
    const routing::TypedAudioItemList<sampler::VoiceGroup>::ScopedActiveItems audibleGroups (groups);

    // The locks are tried and not waited for. If either is taken, the note is dropped and counted
    // as busy.
    if (! audibleSetups.isLocked() || ! audibleGroups.isLocked())
    {
        sampler::dsp::busyNotes::count();
        return;
    }

    for (int i = audibleSetups->size(); --i >= 0;)
    {
        auto* setup = audibleSetups->getUnchecked (i);

        // A layer without a group, or with one that is not active now, stays silent. The layers
        // share one trigger, so if two of three layers find a voice, the trigger is kept and a
        // single note-off ends both.
        if (auto* group = setup->getVoiceGroup(); group != nullptr && audibleGroups->contains (group))
            if (group->noteOn (key, *playParameters, *setup, trigger) != nullptr)
                lastTrigger = trigger;
    }
}

// Ends the note that lastTrigger names, by the same route as play: through the pad's own group if
// it has one, else through the group of each layer.
void VromPad::stop() noexcept
{
    const int key = getKey();

    if (key < 0)
        return;

    if (auto* group = groupForAudio.load (std::memory_order_acquire))
    {
        group->noteOff (key, lastTrigger);
        return;
    }

    // Muted layers too: their voices were started before.
    const core::ScopedRankedTryLock sl (setups->getLock(), setups->getLockRank());

    if (! sl.isLocked())
    {
        sampler::dsp::busyNotes::count();
        return;
    }

    const auto& all = setups->getTypedItems();

    for (int i = all.size(); --i >= 0;)
        if (auto* group = all.getUnchecked (i)->getVoiceGroup())
            group->noteOff (key, lastTrigger);
}

// Tells whether a block may render this pad, without waiting for a lock: a layer list that is busy
// counts as not free. With notes, the voice pools of the pad and its layers must be free too.
bool VromPad::isFree (bool withNotes) const noexcept
{
    // Cleared first, so that an early return leaves no stale list for prepareBuses to take as
    // checked.
    layersListed = false;

    if (withNotes && ! isPoolFree())
        return false;

    const core::ScopedRankedTryLock sl (setups->getLock(), setups->getLockRank());

    if (! sl.isLocked())
        return false;

    if (withNotes)
        for (auto* setup : setups->getTypedItems())
            if (! setup->isPoolFree())
                return false;

    // The block that follows (it plays only when every pad is free) uses these layers instead
    // of looking at the list again; layers are deleted only under the frame's lock, which the
    // block holds from here on.
    listBlockLayers();
    // Set last, once the list is complete. prepareBuses uses this mark up once, so a list serves a
    // single block.
    layersListed = true;
    return true;
}

// The caller holds the layer list's lock. The layers go into an array of fixed size, so nothing is
// allocated, and the size test keeps the writes inside it.
void VromPad::listBlockLayers() const noexcept
{
    numBlockLayers = 0;

    for (auto* setup : setups->getTypedItems())
        if (numBlockLayers < (int) blockLayers.size())
            blockLayers[(size_t) numBlockLayers++] = setup;
}

// Removes the layers and the bus's items as undoable steps when a history is given. The key, the
// name, the play parameters and the voice group stay. It may be called with the frame's lock held,
// as a juce::CriticalSection can be entered again by its own thread.
void VromPad::clear (core::TarqHistory* history)
{
    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    setups->removeItems (history);
    bus->removeItems (history);
}

//==============================================================================
void VromPad::prepareBuses (int numSamples) noexcept
{
    // Emptied before the list's lock is tried, because renderBuses processes the pad's bus even
    // when no layers could be listed.
    bus->getInput().reset (numSamples);

    // The layers of this block, listed by its check that the pad is free, else taken under the
    // list's lock now: their strips render after it is let go, as strips take locks that rank
    // before the list's. A layer that leaves the list meanwhile is still there: layers are
    // deleted only under the frame's lock, which the block holds.
    if (! std::exchange (layersListed, false))
    {
        // With the lock taken the count stays at zero, so this block renders no layer strips and
        // renderBuses has none to close.
        numBlockLayers = 0;
        const core::ScopedRankedTryLock sl (setups->getLock(), setups->getLockRank());

        if (! sl.isLocked())
            return;

        listBlockLayers();
    }

    // A layer whose strip would pass its voices on unchanged has them written straight into
    // the pad's bus; its own strip then receives nothing and skips itself.
    for (int i = 0; i < numBlockLayers; ++i)
    {
        auto* layer = blockLayers[(size_t) i];
        auto& layerBus = layer->getLayerBus();
        layerBus.getInput().reset (numSamples);
        layer->setVoiceReceiver (layerBus.passesBlocksUnchanged() ? &bus->getInput() : nullptr);
        // Open from here until renderBuses has processed the strip, so the two calls belong
        // together, with the voices rendered in between.
        layer->setLayerBusOpen (true);
    }
}

// Renders the layer strips into the pad's bus first and the bus itself last, since its input is
// complete only then. Needs the layers that prepareBuses listed for the same block.
void VromPad::renderBuses (int numSamples, routing::SSE2TransportBuffer& unrouted) noexcept
{
    for (int i = numBlockLayers; --i >= 0;)
    {
        blockLayers[(size_t) i]->getLayerBus().processBlock (numSamples, &bus->getInput(), nullptr);
        blockLayers[(size_t) i]->setLayerBusOpen (false);
        // The receiver may point into the pad's bus and holds for one block; prepareBuses chooses
        // it anew for the next.
        blockLayers[(size_t) i]->setVoiceReceiver (nullptr);
    }

    numBlockLayers = 0;
    bus->processBlock (numSamples, &unrouted, nullptr);
}

// The earliest start of any layer relative to its note, in seconds and at most 0. With a pad
// predelay of -0.2 (-0.04 s) and layers at 0.1 (0.01 s) and -0.3 (-0.09 s) the result is -0.13 s.
// A pad at 0.5 adds 0.25 s to the same layers, which gives 0.16 s and so 0.
double VromPad::getMostNegativePredelay() const
{
    const double own = squareLawSeconds (playParameters->getPredelay().getValue());
    double earliestLayer = 0.0;
    bool anyLayer = false;

    for (auto* setup : setups->getTypedItems())
    {
        const double layer = squareLawSeconds (setup->getPredelayParameter().getValue());
        // The first layer replaces the starting 0 instead of being compared with it. Otherwise a
        // single layer at 0.25 s under a pad at -0.25 s would count as 0 and give -0.25 s,
        // although its sound starts on time.
        earliestLayer = anyLayer ? std::min (earliestLayer, layer) : layer;
        anyLayer = true;
    }

    return std::min (0.0, own + earliestLayer);
}

int VromPad::getStripLatency() const
{
    return bus->getChainLatencySamples();
}

int VromPad::getLayerLatency() const
{
    return setups->getMaxLayerLatency();
}

void VromPad::setLatencyCompensation (int a, int b)
{
    setups->setLatencyCompensation (a, b);
}

void VromPad::deliverPendingChanges()
{
    // Taking the flag also clears it, so several notes before a delivery lead to one selection,
    // and a note that comes later sets it again. A pad that is already selected is left alone,
    // which keeps a selection of several pads.
    if (selectionWanted.exchange (false, std::memory_order_acq_rel))
        if (auto* grid = getGrid(); grid != nullptr && ! grid->getSelection().isSelected (this))
            grid->getSelection().selectOnly (this);

    Pad::deliverPendingChanges();
}

//==============================================================================
void VromPad::prepareToPlay (double sampleRate, int blockSize)
{
    setups->prepareToPlay (sampleRate, blockSize);
    bus->prepareToPlay (sampleRate, blockSize);
    // Comes last, as the new pad voices are built on the layers' pools, which have been prepared
    // by now.
    renewVoices();
}

void VromPad::releaseResources()
{
    setups->releaseResources();
    bus->releaseResources();
}

void VromPad::listChanged (core::List* newList)
{
    Pad::listChanged (newList);
    // The sends count as registered while the pad is in a real list. Without a list, or in the
    // trash as after a removal that can be undone, they do not.
    bus->getSends().setRegistered (newList != nullptr && ! isTrash (newList));
}

void VromPad::parameterChanged (core::Parameter* parameter, core::TarqHistory* history)
{
    // The pad's predelay changes when its layers start, so the instrument is told; the base class
    // does not get this message.
    if (parameter == &playParameters->getPredelay())
    {
        if (auto* owner = instrument.get())
            owner->layerLatencyChanged();

        return;
    }

    Pad::parameterChanged (parameter, history);
}

void VromPad::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The null test matters because watchedGroup is null while no group is chosen or after the
    // group was deleted.
    if (source != nullptr && source == watchedGroup.get())
    {
        // A raised voice count: the pools grow (aside, as every fill does) so that the new
        // limit's notes find voices.
        if (getNumVoices() < getWantedVoiceCount())
        {
            ensureVoiceCount();
            setups->setLayerVoiceFloor (getWantedVoiceCount());
        }

        return;
    }

    if (source == &setups->getChangeTransporter() || source == setups.get())
    {
        // The voices depend on the layers: the next notes get fresh ones.
        renewVoices();
        watchStrips();
        refreshSenders();

        // Keeps a layer selected as long as there is one, for instance after the selected layer
        // was removed.
        if (setups->getSelection().getNumSelected() == 0 && setups->getNumItems() > 0)
            setups->getSelection().selectOnly (setups->getItem (0));
    }

    // Messages of the pad's strip and the layers' strips come straight here, as a change in a
    // strip may alter its latency.
    if (auto* owner = instrument.get())
        owner->layerLatencyChanged();
}

void VromPad::clientItemChanged (routing::AudioItemClient* client, routing::AudioItem*)
{
    if (client != voiceGroup.get())
        return;

    {
        // The group is exchanged under the frame's lock, so a block that holds this lock works
        // with one group from start to end.
        const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
        groupForAudio.store (voiceGroup->getTypedItem(), std::memory_order_release);
    }

    watchGroup (voiceGroup->getTypedItem());
    // How many voices the pad wants depends on its group, so a new choice needs new pools.
    renewVoices();
}

// Moves the change listener from the old group to the new one. The old one is held weakly and may
// have been deleted; a null group leaves nothing watched.
void VromPad::watchGroup (sampler::VoiceGroup* group)
{
    if (auto* old = watchedGroup.get())
        old->removeChangeListener (this);

    watchedGroup = group;

    if (group != nullptr)
        group->addChangeListener (this);
}

// Replaces the pad's voices, then asks the layers for matching pools. Called when the layers or
// the group change and when playback is prepared.
void VromPad::renewVoices()
{
    // Under the frame's lock: renewed under the pool's lock alone, a note-off of a block that
    // runs meanwhile could still reach a pad voice that the renewal deletes.
    {
        const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
        renewAllVoices();
    }

    // Every pad voice plays a voice of each layer, whatever group the layer names (none too).
    setups->setLayerVoiceFloor (getWantedVoiceCount());
}

void VromPad::watchStrips()
{
    // A layer that went took its strip and the strip's listeners with it.
    unwatchStrips();
    bus->addChangeListener (this);

    for (auto* setup : setups->getTypedItems())
    {
        // The layer is remembered weakly, so that unwatchStrips can skip one that has been deleted
        // meanwhile.
        watchedLayers.add (setup);
        setup->getLayerBus().addChangeListener (this);
    }
}

// Removes this listener from the layers watched last time and not from the present list, because a
// layer may have left the list and still exist.
void VromPad::unwatchStrips()
{
    bus->removeChangeListener (this);

    for (auto& layer : watchedLayers)
        if (auto* setup = layer.get())
            setup->getLayerBus().removeChangeListener (this);

    watchedLayers.clearQuick();
}

std::unique_ptr<juce::Component> VromPad::createView()
{
    return std::make_unique<VromPadGUI> (*this);
}

std::unique_ptr<juce::Component> VromPad::createContextEditor()
{
    return std::make_unique<editors::VromPadEditor> (editors::VromPadEditor::Parts {
        *this, *setups, *bus, *voiceGroup, presets, contextStack.get() });
}

// Passes the pad's selection on to the sends of its bus and of its layers' strips, with the name
// to show for each. A pad outside a grid counts as not selected.
void VromPad::refreshSenders()
{
    auto* grid = getGrid();
    const bool selected = grid != nullptr && grid->getSelection().isSelected (this);
    bus->getSends().setSelected (selected, getName());

    for (auto* setup : setups->getTypedItems())
        setup->getLayerBus().getSends().setSelected (selected, setup->getName());
}

//==============================================================================
std::unique_ptr<sampler::dsp::Voice> VromPad::createVoice()
{
    return std::make_unique<sampler::dsp::PadVoice> (setups->getLayerPools());
}

// The number of pad voices that the group's limit calls for, with a fixed number of pool voices
// for each voice of the limit. Zero without a group.
int VromPad::getWantedVoiceCount() const
{
    auto* group = voiceGroup != nullptr ? voiceGroup->getTypedItem() : nullptr;
    return group != nullptr ? group->getStoredVoiceCount() * sampler::config::poolVoicesPerLimitVoice : 0;
}

//==============================================================================
std::unique_ptr<frame::Preset> VromPad::createPreset (frame::PresetListBase*, int)
{
    auto element = createXml();
    // Writes with mode 1, the form for a preset, where the instrument's own state uses 0.
    writeXmlAttributes (*element, 1);
    return std::make_unique<frame::Preset> (*element);
}

void VromPad::presetChanged (frame::PresetListBase*, const juce::XmlElement& element, core::TarqHistory* history, int restoreMode)
{
    readXmlAttributes (element, restoreMode, history);
}

// Replaces the layers, bus items, target bus and play parameters with copies of the source's. The
// key, the name and the voice group of this pad stay. A null history copies without undo.
void VromPad::copyFrom (VromPad& source, core::TarqHistory* history)
{
    // Onto itself a copy would clear what it copies: nothing happens.
    if (&source == this)
        return;

    if (history != nullptr)
        history->beginNewTransaction ("copy pad");

    // Held over the clearing and the copying, so that no block meets the pad between the two.
    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    clear (history);
    setups->copyItemsFrom (*source.setups, history);
    bus->copyItemsFrom (*source.bus, history);
    bus->setTargetBus (source.bus->getTargetBus(), history);
    playParameters->copyFrom (*source.playParameters, history);
}

// Exchanges the layers, bus items, target buses, voice groups and play parameters of two pads as
// one undo step. Keys and names stay where they are, so the sounds change places on the keyboard.
void VromPad::flipWith (VromPad& other, core::TarqHistory* history)
{
    if (&other == this)
        return;

    if (history != nullptr)
        history->beginNewTransaction ("flip pads");

    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    setups->swapItemsWith (*other.setups, history);
    bus->swapItemsWith (*other.bus, history);

    // Both targets are read before either is set. If this pad goes to bus A and the other to bus
    // B, this one is first set to none, then the other gets A and this one B.
    auto* ownTarget = bus->getTargetBus();
    auto* otherTarget = other.bus->getTargetBus();
    bus->setTargetBus (nullptr, history);
    other.bus->setTargetBus (ownTarget, history);
    bus->setTargetBus (otherTarget, history);

    auto* ownGroup = voiceGroup->getItem();
    voiceGroup->setItem (other.voiceGroup->getItem(), history);
    other.voiceGroup->setItem (ownGroup, history);

    sampler::PlayParameters::swap (*playParameters, *other.playParameters, history);
}

void VromPad::addSounds (const juce::StringArray& files, core::TarqHistory* history, bool chooseTemplate)
{
    auto* owner = instrument.get();

    // Returns before a transaction begins, so an empty drop leaves no empty undo step.
    if (owner == nullptr || files.isEmpty())
        return;

    if (history != nullptr)
        history->beginNewTransaction ("add sounds");

    // The sounds are made in the instrument's sound list first; the layers are then made from them
    // within the same transaction.
    const auto sounds = sampler::SoundSetups::createSoundsForFiles (files, owner->getSoundList(), history);
    setups->addSoundsAsLayers (sounds, history, chooseTemplate);

    if (auto* grid = getGrid())
        grid->getSelection().selectOnly (this);
}

/** The dragged files (from the system, or the existing files of library rows) that a
    registered audio format takes, in the drag's order. */
static juce::StringArray audioFilesOf (const routing::DraggedObjects& payload)
{
    // A drag of another kind has no files and gives an empty list.
    auto* drag = dynamic_cast<const gui::GrandvoTreeItemDragAndDropComponent*> (&payload);

    if (drag == nullptr)
        return {};

    return sampler::AudioFormatManagerEx::getInstance()->filterAudioFiles (drag->getDraggedFiles());
}

// Accepts what itemDropped can handle: other pads, library layers, kits and pad presets, audio
// files, and whatever the bus, the layers or the base class take.
bool VromPad::isInterestedInDrag (const routing::DraggedObjects& payload)
{
    if (! payload.getDraggedObjectsOfType<VromPad>().isEmpty())
        return true;

    for (auto* type : { "SoundSetup", "Vrom", "VromPad" })
        if (findLibraryItem (payload, type) != nullptr)
            return true;

    if (! audioFilesOf (payload).isEmpty())
        return true;

    return bus->isInterestedInDrag (payload) || setups->isInterestedInDrag (payload)
        || Pad::isInterestedInDrag (payload);
}

// The cases stand in a lambda so that a return ends just the choice of case: the audio files at
// the end are added whichever case applied. The order of the cases decides when a payload fits
// several.
void VromPad::itemDropped (int x, int y, routing::DraggedObjects& payload)
{
    // The files are read first: a drop below may clear the payload.
    const auto files = audioFilesOf (payload);

    // The first of the cases that applies; the files then become new layers.
    [&]
    {
        auto* history = payload.getDragHistory();

        if (auto* layer = findLibraryItem (payload, "SoundSetup"))
        {
            // The item is loaded before its file path is used, here and in the two cases below.
            layer->loadItem();
            frame::Preset preset (layer->getFilePath());

            if (preset.getReadResult().failed())
            {
                gui::UserChoices::getCurrent().showMessage (gui::MessageKind::error, "add layer",
                                                             preset.getReadResult().getErrorMessage()
                                                                 + "\nThe pad keeps its layers.");
            }
            else if (! preset.getTagName().equalsIgnoreCase ("tmp"))
            {
                const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
                setups->addItemFromXml (history, &preset, 0);
            }

            if (auto* grid = getGrid())
                grid->getSelection().addToSelection (this);

            return;
        }

        if (auto* kit = findLibraryItem (payload, "Vrom"))
        {
            kit->loadItem();
            auto* owner = instrument.get();
            auto* frame = owner != nullptr ? owner->getFrame() : nullptr;
            auto* product = frame != nullptr ? frame->getProduct() : nullptr;

            // Any missing link from the instrument to the preset list, or a file that gives no
            // preset, leaves the instrument as it is.
            if (auto* list = product != nullptr ? product->getPresetList() : nullptr)
                if (auto preset = list->readPresetFile (juce::File (kit->getFilePath())))
                {
                    if (history != nullptr)
                        history->beginNewTransaction ("change preset");

                    list->setCurrentPreset (std::move (preset), history, 1);
                }

            return;
        }

        if (auto* padPreset = findLibraryItem (payload, "VromPad"))
        {
            padPreset->loadItem();

            if (auto preset = presets.readPresetFile (juce::File (padPreset->getFilePath())))
            {
                // The pad keeps its own key.
                preset->removeAttribute ("key");
                // Read before the preset is moved away on the next line.
                const auto name = preset->getName();
                presets.setCurrentPreset (std::move (preset), history, 1);

                if (auto* grid = getGrid())
                    grid->getSelection().selectOnly (this);

                if (name.isNotEmpty())
                    setName (name);
            }

            return;
        }

        if (bus->isInterestedInDrag (payload))
        {
            bus->itemDropped (x, y, payload);
            return;
        }

        if (setups->isInterestedInDrag (payload))
        {
            setups->itemDropped (x, y, payload);
            return;
        }

        // Of several dragged pads the first one is used.
        const auto pads = payload.getDraggedObjectsOfType<VromPad>();

        if (auto* source = pads.isEmpty() ? nullptr : pads.getFirst())
        {
            // A menu is answered later, when either pad or the history may be gone, so the action
            // holds them weakly. It does nothing without both pads, and runs without undo if just
            // the history has gone.
            juce::WeakReference<VromPad> self (this), from (source);
            juce::WeakReference<core::TarqHistory> weakHistory (history);

            auto act = [self, from, weakHistory] (bool copy)
            {
                auto* target = self.get();
                auto* origin = from.get();

                if (target == nullptr || origin == nullptr)
                    return;

                if (copy)
                    target->copyFrom (*origin, weakHistory.get());
                else
                    target->flipWith (*origin, weakHistory.get());

                if (auto* grid = target->getGrid())
                    grid->getSelection().selectOnly (target);
            };

            // A drag with the right button asks what to do. Choice 2 copies and choice 1 flips;
            // closing the menu merely selects this pad.
            if (payload.getDragStartModifiers().isRightButtonDown())
            {
                juce::PopupMenu menu;
                menu.addItem (1, "flip");
                menu.addItem (2, "copy (replace)");

                gui::UserChoices::getCurrent().showMenu (menu, [act, self] (int choice)
                {
                    if (choice == 1 || choice == 2)
                        act (choice == 2);
                    else if (auto* target = self.get())
                        if (auto* grid = target->getGrid())
                            grid->getSelection().selectOnly (target);
                });
                return;
            }

            // Reads the key as it is at the drop, not as it was when the drag began: with Alt down
            // the dragged pad is copied here, otherwise the two pads are flipped.
            act (gui::LiveModifierKeys::get().isAltDown());
            return;
        }

        Pad::itemDropped (x, y, payload);
    }();

    // A drag with the right button also asks for a template for the new layers.
    if (! files.isEmpty())
        addSounds (files, payload.getDragHistory(), payload.getDragStartModifiers().isRightButtonDown());
}

//==============================================================================
void VromPad::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    Pad::writeXmlAttributes (element, restoreMode);
    setups->addToXml (element, restoreMode);
    playParameters->addXml (element, restoreMode);
    bus->addToXml (element, restoreMode);
    // The group is written in full whatever the mode; readXmlAttributes decides whether to use it.
    voiceGroup->addToXml (element, 0);
}

void VromPad::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The block never meets a half-read pad: it is read under the frame's lock, muted. What it
    // held before is deleted after the lock.
    const core::ScopedItemRetirement replaced;
    const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
    const bool wasMuted = isMuted();
    setMuted (true);

    Pad::readXmlAttributes (element, restoreMode, history);
    bus->restoreFromXml (element, restoreMode, history);
    setups->restoreFromXml (element, restoreMode, history);
    playParameters->restoreXml (element, restoreMode, history);

    // Mode 1, which createPreset writes with and a dropped pad preset is set with, leaves the
    // pad's voice group as it is.
    if (restoreMode == 0 || restoreMode == 2)
        voiceGroup->restoreFromXml (element, restoreMode, history);

    setMuted (wasMuted);
}

} // namespace vrom
