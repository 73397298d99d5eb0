// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProcessorLight.h"

#include "FrameConfig.h"
#include "HostParameterSlot.h"

#include "Tarqlib/core/DocumentReader.h"
#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/gui/UserChoices.h"

#include <utility>

namespace tarq::frame
{

namespace
{
    /** How refusals name the bytes that the host gave. */
    const char* const hostStateName = "the host's state";
}

// Connects the host's parameters and state calls to a model that belongs to the message thread.
// Host slots are made once and rebound whenever the parameter list changes. Work that cannot be
// done on the calling thread is kept and announced with PendingWork::request();
// deliverPendingWork() then applies it on the message thread. Saving and restoring both take the
// message-thread lock before stateLock, and that order has to stay the same in both, or two
// threads could block each other.
AudioProcessorLight::AudioProcessorLight (const BusesProperties& buses)
    : juce::AudioProcessor (buses)
{
    hostParameters.setName ("pluginParameters");

    for (int i = 0; i < config::numHostParameterSlots; ++i)
    {
        // addParameter() hands the slot to the processor base, which deletes it; the slots array
        // only points to it.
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
    // Pending work and list changes are cut off before the slots are unbound, so neither can bind
    // them again.
    core::PendingWork::removeClient (this);
    hostParameters.removeChangeListener (&listWatcher);

    // The slots live until the base class is destroyed, after this body, and must not keep
    // pointers to parameters whose owners may go sooner.
    for (auto* slot : slots)
        slot->bind (nullptr);

    hostParameters.clearWithoutDeleting();
}

void AudioProcessorLight::refreshHostParameters()
{
    bool changed = false;

    for (int i = 0; i < slots.size(); ++i)
    {
        // With three entries, slots 0 to 2 are bound and the rest get null; entries beyond the
        // last slot stay invisible to the host.
        auto* parameter = i < hostParameters.getNumParameters() ? hostParameters.getParameterAt (i) : nullptr;

        if (slots[i]->getBoundParameter() != parameter)
        {
            slots[i]->bind (parameter);
            changed = true;
        }
    }

    // One notice covers all rebinding, and an unchanged list does not disturb the host.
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
    // The cast only serves the search by address. A slot that is not found gives -1 and counts as
    // writable.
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
    // Output channel 4 gives 4 / 2 + 1 = 3 and an even remainder, so "Out 3 L".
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
        // By default getProcessingLock() is stateLock itself, which a juce::CriticalSection lets
        // its holding thread enter again.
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

    std::unique_ptr<juce::XmlElement> element;
    // Unwrapped before any lock is taken, so refused bytes never wait for the message thread.
    const auto read = core::readXmlFromBinary (data, (size_t) sizeInBytes, hostStateName, element);

    if (read.failed())
    {
        {
            const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);
            lastStateProblem = read.getErrorMessage();
        }

        // Called after the block above has released stateLock, since overrides run here and the
        // default takes the lock itself.
        stateRefused (read.getErrorMessage());
        return;
    }

    const MessageThreadLock messageThread;
    const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);
    // Readable bytes clear the earlier refusal and its unshown notice, even if they are only
    // handed over below.
    lastStateProblem = {};
    stateNotice = {};
    hasStateNotice = false;

    if (messageThread.isHeld())
    {
        // Drops an older state still waiting, which would otherwise overwrite this newer one
        // later.
        pendingState.reset();
        restoreStateXml (*element);
    }
    else
    {
        // Restoring changes listeners that belong to the message thread: it does so itself.
        pendingState = std::move (element);
        // If several states are handed over before the message thread runs, only the last one is
        // applied.
        core::PendingWork::request();
    }
}

juce::String AudioProcessorLight::getLastStateProblem() const
{
    const core::ScopedRankedLock state (const_cast<juce::CriticalSection&> (stateLock), core::LockRank::frameState);
    return lastStateProblem;
}

void AudioProcessorLight::stateRefused (const juce::String& problem)
{
    // The host's log at once: a host may restore a project long before anyone opens the editor.
    juce::Logger::writeToLog (getName() + ": " + problem);

    {
        const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);
        stateNotice = problem + "\nThe current state is kept.";
        hasStateNotice = true;
    }

    core::PendingWork::request();
}

void AudioProcessorLight::showStateNoticeWithEditor()
{
    // The atomic flag spares the usual case, with no notice, from taking stateLock.
    if (! hasStateNotice)
    {
        noticeWait.stopTimer();
        return;
    }

    if (getActiveEditor() == nullptr)
    {
        // Starting a running timer would begin its 250 ms anew, so frequent deliveries could keep
        // putting the look off.
        if (! noticeWait.isTimerRunning())
            noticeWait.startTimer (250);

        return;
    }

    noticeWait.stopTimer();

    juce::String notice;

    {
        const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);
        // The text is taken out under the lock but shown after its release, so the message does
        // not hold up state calls.
        std::swap (notice, stateNotice);
        hasStateNotice = false;
    }

    // Empty when a state that arrived after the flag was read has cleared the notice.
    if (notice.isNotEmpty())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::error, getName(), notice);
}

void AudioProcessorLight::applyPendingState()
{
    const core::ScopedRankedLock state (stateLock, core::LockRank::frameState);

    // The move empties pendingState, so a state is applied once. The lock stays held while
    // restoring, so a save on another thread cannot fall between the two steps.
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
    std::unique_ptr<juce::XmlElement> element;
    // A negative size is read as 0, as the cast to size_t would turn it into a huge length.
    core::readXmlFromBinary (data, (size_t) juce::jmax (0, sizeInBytes), hostStateName, element);
    return element;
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
    // Waiting values go in before a waiting state, so the state has the last word on parameters
    // that both set. The tick comes last and sees the result.
    applyPendingHostValues();
    applyPendingState();
    showStateNoticeWithEditor();
    messageThreadTick();
}

} // namespace tarq::frame
