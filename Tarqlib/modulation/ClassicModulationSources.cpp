// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassicModulationSources.h"

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/TarqFrame.h"

namespace tarq::modulation
{

// Owns an instrument's modulation source lists and drives them in a fixed order for preparation,
// rendering, note events and storage. The constructor gathers the lists and their factories in one
// ModulationInfo, from which the envelope list's own info is filled. For each piece the MIDI
// sources are stepped before the LFOs and envelopes, and showWholeBlock() follows the last piece.
// SamplerResources adds optional voice groups and sounds, which are prepared after the sources but
// restored before them.
ClassicModulationSources::ClassicModulationSources (frame::TarqFrame* frameToUse, std::unique_ptr<ModulationList> connectionsToUse)
    : frame (frameToUse),
      connections (connectionsToUse != nullptr ? std::move (connectionsToUse) : std::make_unique<ModulationList>()),
      hostSources (std::make_unique<HostModulationSources> (frameToUse)),
      hub (std::make_unique<MidiRemoteHub>()),
      lfos (std::make_unique<LFOList>()),
      envelopes (std::make_unique<EnvelopeList>()),
      followers (std::make_unique<EnvelopeFollowerModulationSourceList>())
{
    info.setConnectionList (connections.get());
    info.addSourceList (hostSources.get());
    info.addSourceList (hub.get());
    info.addSourceList (lfos.get());
    info.addSourceList (envelopes.get());
    info.addSourceList (followers.get());
    info.addSourceFactory (&lfos->getFactory());
    info.addSourceFactory (&envelopes->getFactory());
    info.addSourceFactory (&hub->getControllerFactory());
    info.addSourceFactory (followers.get());
    // Runs last, so that info is complete when the envelopes' own info takes from it.
    envelopes->getInfo().addFrom (info);
}

ClassicModulationSources::~ClassicModulationSources()
{
    // Connections first, while every source and target they reach is whole.
    connections.reset();
    // The explicit resets set the order. Left to the member destructors, info would go first and
    // the connections only after all the source lists, since they are declared before them.
    followers.reset();
    envelopes.reset();
    lfos.reset();
    hub.reset();
    hostSources.reset();
}

frame::TarqFrame* ClassicModulationSources::getFrame() const
{
    return frame.get();
}

void ClassicModulationSources::prepareToPlay (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    hostSources->prepareToPlay (newSampleRate, blockSize);
    connections->prepareToPlay (newSampleRate, blockSize);
    envelopes->prepareToPlay (newSampleRate, blockSize);
    lfos->prepareToPlay (newSampleRate, blockSize);
    followers->prepareToPlay (newSampleRate, blockSize);
    hub->getClassicSources().prepareToPlay (newSampleRate, blockSize);
}

void ClassicModulationSources::renderModulationSources (int numSamples, const PlayPosition& position, int pieceStart) noexcept
{
    lfos->prepareSourceBuffers (numSamples, pieceStart);
    envelopes->prepareSourceBuffers (numSamples, pieceStart);
    // Stepped ahead of the LFOs and envelopes, so this piece's MIDI values are ready when those
    // render.
    hub->renderSources (numSamples, pieceStart);
    lfos->renderLFOs (numSamples, position);
    envelopes->renderEnvelopes (numSamples);
}

void ClassicModulationSources::showWholeBlock (int numSamples) noexcept
{
    lfos->showWholeBlock (numSamples);
    envelopes->showWholeBlock (numSamples);
    hub->getClassicSources().showWholeBlock (numSamples);
}

void ClassicModulationSources::handleMidiEvent (const juce::MidiMessage& message) noexcept
{
    // The hub goes first, so the sources already hold the new note's values when the envelopes
    // restart.
    hub->applyMidiEvent (message);

    // The two flags agree on a note-on with velocity 0: isNoteOn (false) rejects it and isNoteOff
    // (true) accepts it, so it releases the envelopes.
    if (message.isNoteOn (false))
        envelopes->noteOn();
    else if (message.isNoteOff (true))
        envelopes->noteOff();
}

int ClassicModulationSources::getNumSources() const
{
    return lfos->getNumSources() + envelopes->getNumSources();
}

ModulationSource* ClassicModulationSources::getSource (int index) const
{
    if (index < 0)
        return nullptr;

    if (index < lfos->getNumSources())
        return lfos->getSource (index);

    // With 3 LFOs, index 4 becomes envelope 1. An index past the end is passed on to the envelope
    // list to answer.
    return envelopes->getSource (index - lfos->getNumSources());
}

void ClassicModulationSources::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    followers->addToXml (element, restoreMode);
    envelopes->addToXml (element, restoreMode);
    lfos->addToXml (element, restoreMode);
    hub->getClassicSources().addToXml (element, restoreMode);
}

void ClassicModulationSources::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The sources are restored before the retry below, because a waiting connection can resolve
    // only once its source exists. The order differs from that of writeXmlAttributes().
    hub->getClassicSources().restoreFromXml (element, restoreMode, history);
    envelopes->restoreFromXml (element, restoreMode, history);
    lfos->restoreFromXml (element, restoreMode, history);
    followers->restoreFromXml (element, restoreMode, history);
    resolveWaitingConnections (restoreMode, history);
}

void ClassicModulationSources::resolveWaitingConnections (int restoreMode, core::TarqHistory* history)
{
    connections->retryWaitingTargets (restoreMode, history);
    // If A waits for something that B's connection brings and A is tried first, the first pass
    // resolves B and this one resolves A.
    connections->retryWaitingTargets (restoreMode, history);
}

//==============================================================================
SamplerResources::SamplerResources (frame::TarqFrame* frameToUse, std::function<std::unique_ptr<SamplerLists>()> makeLists)
    : ClassicModulationSources (frameToUse, std::make_unique<TobbelSoundModulationList>())
{
    // Calling an empty std::function would throw std::bad_function_call, so without a maker
    // "lists" stays null, and the other methods check for that.
    if (makeLists)
        lists = makeLists();
}

SamplerResources::~SamplerResources()
{
    // The base destructor runs after this body, so the voice groups and sounds go while the
    // connections and sources still exist.
    lists.reset();
}

void SamplerResources::prepareToPlay (double newSampleRate, int blockSize)
{
    ClassicModulationSources::prepareToPlay (newSampleRate, blockSize);

    if (lists != nullptr)
        lists->prepareToPlay (newSampleRate, blockSize);
}

void SamplerResources::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    ClassicModulationSources::writeXmlAttributes (element, restoreMode);

    if (lists != nullptr)
    {
        if (auto* voiceGroups = lists->getVoiceGroups())
            voiceGroups->addToXml (element, restoreMode);

        if (auto* sounds = lists->getSoundList())
            sounds->addToXml (element, restoreMode);
    }
}

void SamplerResources::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    if (lists != nullptr)
    {
        if (auto* sounds = lists->getSoundList())
            sounds->restoreFromXml (element, restoreMode, history);

        if (auto* voiceGroups = lists->getVoiceGroups())
            voiceGroups->restoreFromXml (element, restoreMode, history);
    }

    // Has to come last, because the base class ends by retrying waiting connections. Those
    // belonging to the sounds and voice groups must have been read by then to be included in that
    // retry.
    ClassicModulationSources::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::modulation
