// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::library
{

/** A file that belongs to a model object (the picture of an analyser, a library entry's file):
    views watch it and follow when it changes. A change of file sends a change message.
    [message thread] */
class ManagedFile : public juce::ChangeBroadcaster
{
public:
    ManagedFile() = default;
    explicit ManagedFile (const juce::File& initialFile) : file (initialFile) {}
    ~ManagedFile() override;

    const juce::File& getFile() const noexcept      { return file; }

    /** Takes the file; a different one sends a change message. */
    void setFile (const juce::File& newFile);

private:
    juce::File file;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ManagedFile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedFile)
};

} // namespace tarq::library
