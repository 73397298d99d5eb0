// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tarq::test
{

/** Delivers the messages that are waiting on the message queue (asynchronous change messages,
    async updates), for up to the given time. */
void pumpMessages (int milliseconds = 20);

/** How long a test waits for something that must happen (background work ending, a message
    arriving): a bound on a hang only, never a check of speed, so it leaves a busy machine room. */
constexpr int mustHappenWithinMs = 30000;

/** Delivers messages until the condition holds or the time is up; answers the condition. */
bool pumpMessagesUntil (std::function<bool()> condition, int timeoutMs = mustHappenWithinMs);

/** Delivers the windowing system's events that have arrived and every message posted up to now,
    however busy the queue is (a capped pump can leave some behind when each turn brings more):
    nothing a window posted with itself is left for after it goes away. */
void deliverQueuedMessages();

/** Counts the change messages of a broadcaster. */
class ChangeCounter : public juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override                                               { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override         { ++count; }

    /** Pumps the queue, then answers the count so far. */
    int pumpAndCount()                                                      { pumpMessages(); return count; }

    int count = 0;

private:
    juce::ChangeBroadcaster& broadcaster;
};

/** Stands for the editor window: widgets inside it find the history and the lock above them. */
class TestEditor : public juce::Component,
                   public core::HistorySource,
                   public core::LockSource
{
public:
    TestEditor()                                    { addAndMakeVisible (widget); }
    core::TarqHistory* getHistory() override        { return &history; }
    juce::CriticalSection& getLock() override       { return lock; }

    core::TarqHistory history;
    juce::CriticalSection lock;
    juce::Component widget;
};

/** Whether some thread holds the lock: asked from a thread of its own, so that a lock the
    calling thread holds counts too. */
bool isLockHeld (juce::CriticalSection& lock);

/** The index of the sample of largest magnitude of a channel (the first of equals). */
int findPeak (const juce::AudioBuffer<float>& buffer, int channel);

/** The largest change from one sample to the next (a click shows as a large one). */
float largestStep (const std::vector<float>& samples);

/** The names of an element's attributes, in their order. */
juce::StringArray attributeNames (const juce::XmlElement& element);

/** Runs every file of a fuzz target's regressions folder through the target's entry, each under
    a trace of its name; fails when the folder holds none. */
void replayFuzzInputs (const juce::File& folder, const std::function<void (const std::uint8_t* data, std::size_t size)>& run);

/** The folders that stand for the user and the factory data folders in this test run. */
juce::File getTestUserFolder();
juce::File getTestFactoryFolder();

} // namespace tarq::test
