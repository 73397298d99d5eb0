// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::sampler
{

/** Tells the user which sample files could not be loaded, or loaded with a flaw, and why.

    Reports from any thread but the audio thread are collected and shown together, in one message
    through the user-choice service, on the message thread: a preset with many missing samples
    gives one message, not one per sample.

    Threading: report() [any thread but the audio thread]; the message is shown on the message
    thread.
*/
class AudioFileProblems : private juce::AsyncUpdater,
                          private juce::DeletedAtShutdown
{
public:
    ~AudioFileProblems() override;

    /** Adds a line "Could not read 'name': reason. consequence" (or "'name' was loaded with a
        flaw: ..." for a flawed file that still loaded) to the next message. */
    static void report (const juce::File& file, const juce::String& reason, const juce::String& consequence,
                        bool fileStillLoaded = false);

    /** Shows what was reported so far at once, instead of waiting for the message queue.
        [message thread] */
    static void showPendingReports();

    /** Takes the lines reported but not shown yet, so that they are never shown (for programs
        that run the loader without a user, such as the fuzzer). [any thread] */
    static juce::StringArray takePendingReports();

    JUCE_DECLARE_SINGLETON (AudioFileProblems, false)

private:
    AudioFileProblems() = default;

    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    juce::StringArray pending;      // guarded by lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileProblems)
};

} // namespace tarq::sampler
