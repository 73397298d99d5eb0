// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageThreadLock.h"

#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/PendingWork.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace tarq::frame
{

class HostParameterSlot;

/** Keeps the message-thread lock from the start of a processor's destruction to its very end:
    as the processor's first base it is destroyed last. The lock is only waited for so long
    (MessageThreadLock): a host that deletes the processor on a worker while its message thread
    waits for that worker gets its processor deleted without it. */
class LockedDestruction
{
protected:
    /** Takes the lock (once) when the destruction runs off the message thread. */
    void lockForDestruction()
    {
        if (lock == nullptr)
            lock = std::make_unique<MessageThreadLock>();
    }

private:
    std::unique_ptr<MessageThreadLock> lock;
};

/** The processor base that maps the framework's host-facing calls onto the system's parameters
    and its XML state.

    The host parameter list "pluginParameters" holds references to parameters that other objects
    own (the product's automation parameters); the host sees them through a fixed set of
    config::numHostParameterSlots parameter objects made at construction, slot i showing entry i.
    The state is one XML element (createStateXml / restoreStateXml) in the framework's binary
    wrapping.

    Threading: the host parameter list and the slot bindings belong to the message thread. Values
    that a host sets from its audio thread (or any thread but the message thread) go into the
    parameters' audio values at once; the model follows on the message thread soon after
    (core::PendingWork wakes it; nothing looks while nothing comes). State calls on any thread hold the state lock (getStateLock(), rank frameState), so
    two of them never overlap. Hosts that save, restore or delete the processor on a thread of
    their own do so under the message-thread lock (derived destructors call lockForDestruction()
    first), but wait for it only so long: when the message thread does not answer in time (the
    host's message thread waits for the asking thread), a save serialises under the state lock
    and the processor lock, and a restore is handed over to the message thread, which applies
    it as soon as it runs again (a save before then writes the state handed over).
*/
class AudioProcessorLight : protected LockedDestruction,
                            public juce::AudioProcessor,
                            private core::PendingWork::Client
{
public:
    explicit AudioProcessorLight (const BusesProperties& buses);

    /** Empties the host parameter list without deleting its entries: they belong to their owners. */
    ~AudioProcessorLight() override;

    //==============================================================================
    /** The parameters the host sees, by index. Changes reach the host slots through the list's
        change message, or at once with refreshHostParameters(). */
    core::ParameterList& getHostParameters() noexcept           { return hostParameters; }

    /** Binds every host slot to the entry of its index and tells the host when any binding
        changed. [message thread] */
    void refreshHostParameters();

    /** The slot that shows entry i of the host parameter list (null outside the fixed set). */
    HostParameterSlot* getHostSlot (int index) const;

    /** Hands host values that arrived on other threads to the model now. [message thread] */
    void applyPendingHostValues();

    /** Applies a state that a host thread handed over, if there is one. [message thread] */
    void applyPendingState();

    /** Whether a host thread handed over a state that is not applied yet. [any thread] */
    bool hasPendingState() const;

    /** Held by every state call while it writes or applies the state. [any thread] */
    juce::CriticalSection& getStateLock() noexcept              { return stateLock; }

    /** Whether the host may write the entry at index: true unless it is a display-only indicator. */
    virtual bool isParameterWritable (int index);

    /** isParameterWritable() of the slot's index. */
    bool isSlotWritable (const HostParameterSlot& slot);

    //==============================================================================
    /** Applies a state element; the element stays the caller's. The default does nothing. */
    virtual void restoreStateXml (const juce::XmlElement& element);

    /** A new state element owned by the caller, or null (the default). */
    virtual std::unique_ptr<juce::XmlElement> createStateXml();

    //==============================================================================
    /** The text of a host channel: "In " or "Out ", the pair's number from 1, a space, and "L" for
        an even index or "R" for an odd one ("In 2 R" for input 3). */
    static juce::String getChannelName (bool isInput, int channelIndex);

    //==============================================================================
    const juce::String getName() const override                 { return "unnamed"; }
    void prepareToPlay (double, int) override                   {}
    void releaseResources() override                            {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
    bool hasEditor() const override                             { return true; }

    int getNumPrograms() override                               { return 0; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override  {}

    /** The state element in the framework's binary wrapping; destination is replaced whole, or
        left as it was when there is no element. */
    void getStateInformation (juce::MemoryBlock& destination) override;

    /** Applies the element wrapped in the bytes. Bytes that do not unwrap to an element (garbage,
        truncated data, a length beyond the bytes, text that core::readXmlFromBinary refuses)
        change nothing and are reported through stateRefused(); no bytes at all change nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The element in the framework's binary wrapping, or null for bytes that are not such a
        wrapping or whose text is refused (cut off, not XML, hostile: core::readXmlFromBinary). */
    static std::unique_ptr<juce::XmlElement> unwrapStateElement (const void* data, int sizeInBytes);

    /** Why the last state that the host gave was refused ("could not read: the host's state
        (...)"); empty when it was applied. [any thread] */
    juce::String getLastStateProblem() const;

    void getCurrentProgramStateInformation (juce::MemoryBlock& destination) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    bool canApplyBusCountChange (bool, bool, BusProperties&) override { return false; }

    // The framework's older channel queries, for callers that still ask them; the wrappers of
    // this framework version name channels from the bus layouts.
    const juce::String getInputChannelName (int channelIndex) const override    { return getChannelName (true, channelIndex); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return getChannelName (false, channelIndex); }
    bool isInputChannelStereoPair (int) const override                          { return true; }
    bool isOutputChannelStereoPair (int) const override                         { return true; }

    using juce::AudioProcessor::processBlock;

protected:
    /** Called on the message thread whenever work that other threads left is delivered, after
        the pending values and states were applied; empty here. */
    virtual void messageThreadTick() {}

    /** The lock that guards what the audio block reads; the state falls back on it when the
        message thread does not answer. The default is a lock of the base's own. */
    virtual juce::CriticalSection& getProcessingLock() noexcept { return stateLock; }

    /** Tells of a state that was refused, the current one being kept: the default writes the
        problem to the log at once and keeps it for the user, to whom it is shown through the
        user-choice service, titled with the processor's name, once the processor's editor is open
        (a message box that no editor opened could outlive the processor). A state applied
        meanwhile forgets it. [any thread] */
    virtual void stateRefused (const juce::String& problem);

private:
    void deliverPendingWork() override;

    /** Shows the kept notice of a refused state when the editor is open; while the notice waits
        for an editor, noticeWait looks for one a few times a second. [message thread] */
    void showStateNoticeWithEditor();

    /** Runs only while a refused state's notice waits for an editor to be shown in. */
    struct NoticeWait : public juce::Timer
    {
        explicit NoticeWait (AudioProcessorLight& o) : owner (o) {}
        void timerCallback() override   { owner.showStateNoticeWithEditor(); }
        AudioProcessorLight& owner;
    };

    /** Rebinds the slots when the host parameter list changes. */
    struct ListWatcher : public juce::ChangeListener
    {
        explicit ListWatcher (AudioProcessorLight& o) : owner (o) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { owner.refreshHostParameters(); }
        AudioProcessorLight& owner;
    };

    core::ParameterList hostParameters;
    juce::Array<HostParameterSlot*> slots;      // owned by the processor base, fixed from construction
    ListWatcher listWatcher { *this };

    juce::CriticalSection stateLock;
    std::unique_ptr<juce::XmlElement> pendingState;     // guarded by stateLock
    juce::String lastStateProblem;                      // guarded by stateLock
    juce::String stateNotice;                           // guarded by stateLock
    std::atomic<bool> hasStateNotice { false };
    NoticeWait noticeWait { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorLight)
};

} // namespace tarq::frame
