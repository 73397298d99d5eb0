// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFileProblems.h"

#include "Tarqlib/gui/UserChoices.h"

namespace tarq::sampler
{

// Each report becomes a finished sentence on the caller's thread, waits in one shared list, and
// leaves it by a swap: into a warning, or to a caller that takes the lines instead.
JUCE_IMPLEMENT_SINGLETON (AudioFileProblems)

AudioFileProblems::~AudioFileProblems()
{
    cancelPendingUpdate();
    clearSingletonInstance();
}

void AudioFileProblems::report (const juce::File& file, const juce::String& reason, const juce::String& consequence,
                                bool fileStillLoaded)
{
    // The root folder "/" has an empty file name, so its full path stands in.
    const auto name = file.getFileName().isNotEmpty() ? file.getFileName() : file.getFullPathName();
    juce::String line;

    if (fileStillLoaded)
        line << "'" << name << "' was loaded, but " << reason << ".";
    else
        line << "Could not read '" << name << "': " << reason << ".";

    if (consequence.isNotEmpty())
        line << " " << consequence;

    auto* instance = getInstance();

    {
        const juce::ScopedLock sl (instance->lock);
        instance->pending.add (line);
    }

    // Triggers before the callback runs merge into one; adding the line first ensures that
    // callback finds it.
    instance->triggerAsyncUpdate();
}

void AudioFileProblems::showPendingReports()
{
    if (auto* instance = getInstanceWithoutCreating())
        instance->handleUpdateNowIfNeeded();
}

juce::StringArray AudioFileProblems::takePendingReports()
{
    juce::StringArray lines;

    if (auto* instance = getInstanceWithoutCreating())
    {
        const juce::ScopedLock sl (instance->lock);
        lines.swapWith (instance->pending);
        // Cancelled under the lock: afterwards, this could cancel the trigger of a report added in
        // between, leaving its line waiting.
        instance->cancelPendingUpdate();
    }

    return lines;
}

void AudioFileProblems::handleAsyncUpdate()
{
    juce::StringArray lines;

    {
        const juce::ScopedLock sl (lock);
        lines.swapWith (pending);
    }

    // Empty when takePendingReports() ran between a report's add and its trigger. The lock is
    // already released, so reporting threads never wait for the message.
    if (! lines.isEmpty())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "Sample files",
                                                    lines.joinIntoString ("\n"));
}

} // namespace tarq::sampler
