// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerInstrument.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/fx/ElementTypes.h"

#include <cmath>

namespace tarq::sampler
{

// Joins the pad grid, the buses and the ports into one routing node and answers what the pads'
// sound setups ask of their host. Voice groups and sounds live in the shared resources and are
// reached through getVoiceGroups() and getSoundList(). Changes of the grid, its selection and the
// buses all arrive in changeListenerCallback() and go on to instrumentChanged(). The grid is built
// last and deleted before the members it refers to, under the frame's lock.
void InstrumentLists::prepareToPlay (double sampleRate, int blockSize)
{
    voiceGroups.prepareToPlay (sampleRate, blockSize);
    sounds.prepareToPlay (sampleRate, blockSize);
}

//==============================================================================
SamplerInstrument::SamplerInstrument (modulation::SamplerResources& resourcesToUse, frame::TarqFrame* frameToUse,
                                      PadGridMaker makeGrid)
    : resources (resourcesToUse), frame (frameToUse)
{
    // getVoiceGroups() and getSoundList() cast this pointer without a check, so the lists must be
    // set before an instrument is made, and they must be InstrumentLists.
    jassert (resources.getSamplerLists() != nullptr);

    // The effects that chains can hold, once per process.
    fx::registerElementTypes();

    busList.addChangeListener (this);
    addInputMidiPort (midiInput);
    addOutputAudioPort (audioOutput);
    busList.setModulationInfo (resources.getInfo());

    // Last: the pads refer to everything above.
    padGrid = makeGrid ? makeGrid (*this) : std::make_unique<PadGrid> (&resources.getHub());
    // Both registrations are undone in deletePadGrid(), so a listener added here needs its
    // counterpart there.
    padGrid->getSelection().addChangeListener (this);
    padGrid->addChangeListener (this);
}

SamplerInstrument::~SamplerInstrument()
{
    leaveRenderOrder();
    // Does nothing if a derived node has already deleted the grid in its own destructor.
    deletePadGrid();
    busList.removeChangeListener (this);
    masterReference.clear();
}

void SamplerInstrument::deletePadGrid()
{
    if (padGrid == nullptr)
        return;

    padGrid->getSelection().removeChangeListener (this);
    padGrid->removeChangeListener (this);

    // The block reaches pads through the grid: they go under the frame's lock.
    std::unique_ptr<PadGrid> going;

    {
        const core::ScopedRankedLock sl (getFrameLock(), core::LockRank::frame);
        // The member is null before the pads are destroyed, so nothing that runs during their
        // destruction may call getPadGrid(). The reset stays inside this scope so that the pads
        // are deleted while the lock is held.
        going = std::move (padGrid);
        going.reset();
    }
}

//==============================================================================
void SamplerInstrument::prepareToPlay (double newSampleRate, int blockSize)
{
    // The rate is stored first, so a setup that calls getSampleRate() during the preparation below
    // gets the new one.
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
    padGrid->prepareToPlay (newSampleRate, blockSize);
    busList.prepareToPlay (newSampleRate, blockSize);
}

void SamplerInstrument::releaseResources()
{
    padGrid->releaseResources();
    busList.releaseResources();
}

void SamplerInstrument::reserveBlockSize (int maxNumSamples)
{
    AudioNode::reserveBlockSize (maxNumSamples);
}

//==============================================================================
int SamplerInstrument::updateLatency()
{
    // The pad's predelay and its layer's add (x |x| seconds each), so the look-ahead follows
    // the most negative sum of the two.
    double mostNegativeSeconds = 0.0;

    // Starting from 0 means that pads with a positive sum do not count. A pad at -0.5 with a layer
    // at -0.25 gives -0.25 s - 0.0625 s = -0.3125 s, which is 15000 samples at 48 kHz.
    for (auto* pad : padGrid->getTypedItems())
        mostNegativeSeconds = std::min (mostNegativeSeconds, pad->getMostNegativePredelay());

    const auto samples = -mostNegativeSeconds * getSampleRate();
    // The finite test comes before the conversion, as a NaN would pass through clamp and has no
    // defined int value. The upper bound keeps the result within an int.
    const int result = std::isfinite (samples) ? (int) std::clamp (samples, 0.0, 1.0e8) : 0;
    // This changes getLatency() only. Voices read getInstrumentLatency(), which follows
    // setInstrumentLatency().
    latency.store (result, std::memory_order_relaxed);
    return result;
}

void SamplerInstrument::layerLatencyChanged()
{
    updateLatency();
}

void SamplerInstrument::setBussesVisible (bool shouldBeVisible)
{
    bussesVisible = shouldBeVisible;
    sendChangeMessage();
}

void SamplerInstrument::setMidiSelect (bool shouldSelect)
{
    // The exchange stores the flag and returns the old one in a single step, so a message goes out
    // only on a real change.
    if (midiSelect.exchange (shouldSelect) != shouldSelect)
        sendChangeMessage();
}

bool SamplerInstrument::isAnyVoiceGroupActive() const noexcept
{
    // The getter is not const, hence the cast; the groups are only locked and read here.
    auto& groups = const_cast<SamplerInstrument*> (this)->getVoiceGroups();
    // Trying the lock instead of waiting lets any thread ask without being held up by an edit.
    const core::ScopedRankedTryLock sl (groups.getLock(), groups.getLockRank());

    // While an edit holds the list, its groups may still sound: the answer errs on that side.
    if (! sl.isLocked())
        return true;

    for (auto* group : groups.getTypedItems())
        if (group->getNumActiveVoices() > 0)
            return true;

    return false;
}

//==============================================================================
frame::TarqFrame* SamplerInstrument::getFrame() const
{
    return frame.get();
}

VoiceGroups& SamplerInstrument::getVoiceGroups()
{
    return static_cast<InstrumentLists*> (resources.getSamplerLists())->voiceGroups;
}

SoundList& SamplerInstrument::getSoundList()
{
    return static_cast<InstrumentLists*> (resources.getSamplerLists())->sounds;
}

juce::CriticalSection& SamplerInstrument::getFrameLock()
{
    // The frame is held weakly, so the answer changes to the fallback lock once the frame is gone.
    // Callers should ask for the lock at each use and not keep the reference.
    if (auto* f = frame.get())
        return f->getLock();

    return fallbackLock;
}

void SamplerInstrument::restoreLayerSources (const juce::XmlElement& controller, core::TarqHistory* history)
{
    // The stored sources are added to the shared resources one by one, with the history passed
    // along; a missing list adds nothing.
    if (auto* list = core::findChildIgnoringCase (controller, "envelopelist"))
        for (auto* child : list->getChildIterator())
            resources.getEnvelopes().addItemFromXml (history, child, 0);

    if (auto* list = core::findChildIgnoringCase (controller, "lfolist"))
        for (auto* child : list->getChildIterator())
            resources.getLFOs().addItemFromXml (history, child, 0);
}

void SamplerInstrument::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    instrumentChanged (source);
}

void SamplerInstrument::instrumentChanged (juce::ChangeBroadcaster*)
{
}

//==============================================================================
void SamplerInstrument::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    busList.addToXml (element, restoreMode);
    midiChannel.addParameterXml (element, restoreMode);
    padGrid->addToXml (element, restoreMode);
    element.setAttribute ("padmode", padMode);
    RoutingNode::writeXmlAttributes (element, restoreMode);
}

void SamplerInstrument::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The buses are read before the pads, so the bus list is already filled when the pads' setups,
    // which reach it through getBusList(), are restored.
    busList.restoreFromXml (element, restoreMode, history);
    padGrid->restoreFromXml (element, restoreMode, history);
    midiChannel.restoreParameterXml (element, restoreMode, history);
    // An element without "padmode" gives 0, not the 1 that a new instrument starts with.
    padMode = core::readIntAttribute (element, "padmode", 0, 255).value_or (0);
    RoutingNode::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::sampler
