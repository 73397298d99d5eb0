// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include <cmath>
#include <thread>

namespace juce
{
    // JUCE's own pump of the message queue (runDispatchLoopUntil needs modal loops, which are off).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace tarq::test
{

// Drains the queue at least twice, even for a span of 0. A span of 20 ms stops draining after 1020
// ms at the latest between messages, one of 5000 ms after 10000 ms; a single long callback is not
// cut short.
void pumpMessages (int milliseconds)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // A queue that never empties (views that keep repainting) still lets the caller go on: the
    // draining stops some time after the span.
    const auto last = end + (juce::uint32) std::max (1000, milliseconds);
    const auto drain = [last]
    {
        // The argument true makes the call return on an empty queue instead of waiting for a
        // message, which is what ends the drain.
        while (juce::Time::getMillisecondCounter() < last && juce::dispatchNextMessageOnSystemQueue (true)) {}
    };

    do
    {
        drain();
        // Gives other threads a chance to post, and keeps the wait from spinning.
        juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);

    // Takes what arrived during the last sleep.
    drain();
}

void deliverQueuedMessages()
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // Messages are delivered in the order they were posted: once a marker posted now has been
    // delivered, so has everything before it.
    auto delivered = std::make_shared<std::atomic<bool>> (false);
    // The flag is shared with the message, because the wait below can time out and the message may
    // then be delivered after this function has returned.
    juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
    pumpMessagesUntil ([&] { return delivered->load(); });
}

// The condition is checked before any pumping, so one that already holds delivers no messages. The
// time limit is looked at only between pumps, and on a queue that never empties one pump can take
// about a second.
bool pumpMessagesUntil (std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        pumpMessages (5);
    }

    return true;
}

bool isLockHeld (juce::CriticalSection& lock)
{
    bool held = false;
    // A critical section can be entered again by the thread that holds it, so trying from the
    // calling thread would succeed and hide its own hold. The join makes the result ready to read.
    std::thread other ([&lock, &held]
    {
        held = ! lock.tryEnter();

        if (! held)
            lock.exit();
    });
    other.join();
    return held;
}

int findPeak (const juce::AudioBuffer<float>& buffer, int channel)
{
    int peak = 0;

    // Only a strictly larger magnitude replaces the peak: 0.2, -0.9, 0.9 gives index 1. An empty
    // buffer gives 0 as well.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, peak)))
            peak = i;

    return peak;
}

float largestStep (const std::vector<float>& samples)
{
    float largest = 0.0f;

    // Starts at the second sample, so fewer than two samples give 0. For 0, 0.1, -0.4 the answer
    // is 0.5.
    for (size_t i = 1; i < samples.size(); ++i)
        largest = std::max (largest, std::abs (samples[i] - samples[i - 1]));

    return largest;
}

juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

void replayFuzzInputs (const juce::File& folder, const std::function<void (const std::uint8_t* data, std::size_t size)>& run)
{
    const auto inputs = folder.findChildFiles (juce::File::findFiles, false, "*");
    // A failed assertion returns from this function only: the calling test goes on, and the inputs
    // after an unreadable file are not run.
    ASSERT_FALSE (inputs.isEmpty()) << folder.getFullPathName();

    for (auto& input : inputs)
    {
        SCOPED_TRACE (input.getFileName());
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes));
        run (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    }
}

juce::File getTestUserFolder()
{
    // Read from the environment at each call; the test main sets the variable before the tests
    // run.
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TARQ_USER_DIR", {}));
}

juce::File getTestFactoryFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("TARQ_FACTORY_DIR", {}));
}

} // namespace tarq::test
