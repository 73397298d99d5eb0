// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProcessorLight.h"

#include "FrameConfig.h"
#include "HostParameterSlot.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/Parameter.h"

namespace tarq::frame
{

AudioProcessorLight::AudioProcessorLight (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
    hostParameters.setName ("pluginParameters");

    for (int i = 0; i < config::numHostParameterSlots; ++i)
    {
        auto* slot = new HostParameterSlot (*this, "slot" + juce::String (i + 1));
        slots.add (slot);
        addParameter (slot);
    }

    hostParameters.addChangeListener (&listWatcher);
    core::PendingWork::addClient (this);
}

AudioProcessorLight::~AudioProcessorLight()
{
    lockForDestruction();
    core::PendingWork::removeClient (this);
    hostParameters.removeChangeListener (&listWatcher);

    for (auto* slot : slots)
        slot->bind (nullptr);

    hostParameters.clearWithoutDeleting();
}

void AudioProcessorLight::refreshHostParameters()
{
    bool changed = false;

    for (int i = 0; i < slots.size(); ++i)
    {
        auto* parameter = i < hostParameters.getNumParameters() ? hostParameters.getParameterAt (i) : nullptr;

        if (slots[i]->getBoundParameter() != parameter)
        {
            slots[i]->bind (parameter);
            changed = true;
        }
    }

    if (changed)
        updateHostDisplay (ChangeDetails().withParameterInfoChanged (true));
}

HostParameterSlot* AudioProcessorLight::getHostSlot (int index) const
{
    return slots[index];
}

void AudioProcessorLight::applyPendingHostValues()
{
    for (auto* parameter : getParameters())
        if (auto* slot = dynamic_cast<HostParameterSlot*> (parameter))
            slot->applyPendingValue();
}

bool AudioProcessorLight::isParameterWritable (int index)
{
    auto* parameter = hostParameters.getParameterAt (index);
    return parameter == nullptr || ! parameter->getIndicatorFlag();
}

bool AudioProcessorLight::isSlotWritable (const HostParameterSlot& slot)
{
    const auto index = slots.indexOf (const_cast<HostParameterSlot*> (&slot));
    return index < 0 || isParameterWritable (index);
}

void AudioProcessorLight::restoreStateXml (const juce::XmlElement&)
{
}

std::unique_ptr<juce::XmlElement> AudioProcessorLight::createStateXml()
{
    return nullptr;
}

juce::String AudioProcessorLight::getChannelName (bool isInput, int channelIndex)
{
    return juce::String (isInput ? "In " : "Out ") + juce::String (channelIndex / 2 + 1)
         + ((channelIndex % 2) == 0 ? " L" : " R");
}

const juce::String AudioProcessorLight::getProgramName (int index)
{
    return "getProgramName(" + juce::String (index) + ")";
}

void AudioProcessorLight::getStateInformation (juce::MemoryBlock& destination)
{
    const MessageThreadLock messageThread;
    const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);
    std::unique_ptr<juce::XmlElement> element;

    if (pendingState != nullptr)
    {
        // Handed over but not applied yet: that is the state the host gave last.
        element = std::make_unique<juce::XmlElement> (*pendingState);
    }
    else if (messageThread.isHeld())
    {
        element = createStateXml();
    }
    else
    {
        // The message thread does not answer, so it is not changing the model; edits that hold
        // the processor lock are waited for.
        const core::ScopedRankedLock processing (getProcessingLock(), core::LockRank::frame);
        element = createStateXml();
    }

    if (element != nullptr)
    {
        destination.reset();
        copyXmlToBinary (*element, destination);
    }
}

void AudioProcessorLight::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    if (auto element = unwrapStateElement (data, sizeInBytes))
    {
        const MessageThreadLock messageThread;
        const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);

        if (messageThread.isHeld())
        {
            pendingState.reset();
            restoreStateXml (*element);
        }
        else
        {
            // Restoring changes listeners that belong to the message thread: it does so itself.
            pendingState = std::move (element);
            core::PendingWork::request();
        }
    }
}

void AudioProcessorLight::applyPendingState()
{
    const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);

    if (auto element = std::move (pendingState))
        restoreStateXml (*element);
}

bool AudioProcessorLight::hasPendingState() const
{
    const core::ScopedRankedLock state (const_cast<juce::CriticalSection&> (stateLock), core::LockRank::frameState);
    return pendingState != nullptr;
}

std::unique_ptr<juce::XmlElement> AudioProcessorLight::unwrapStateElement (const void* data, int sizeInBytes)
{
    // The framing of copyXmlToBinary(): a magic number, the text's length, the text, a zero byte.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return nullptr;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (storedLength <= 0)
        return nullptr;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data) + 8,
                                              juce::jmin (sizeInBytes - 8, storedLength)).trimEnd();
    auto element = juce::parseXML (text);

    if (element == nullptr)
        return nullptr;

    // The framework's parser accepts text that stops early and answers what it read so far; a
    // state cut off anywhere no longer ends with its root element's end.
    const auto endsComplete = text.endsWith ("</" + element->getTagName() + ">")
                           || (element->getNumChildElements() == 0 && text.endsWith ("/>"));

    return endsComplete ? std::move (element) : nullptr;
}

void AudioProcessorLight::getCurrentProgramStateInformation (juce::MemoryBlock& destination)
{
    getStateInformation (destination);
}

void AudioProcessorLight::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void AudioProcessorLight::deliverPendingWork()
{
    applyPendingHostValues();
    applyPendingState();
    messageThreadTick();
}

} // namespace tarq::frame
