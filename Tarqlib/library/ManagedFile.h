// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReciever.h"

#include <juce_events/juce_events.h>

namespace tarq::library
{

/** A file that belongs to a model object (the picture of an analyser, a library entry's file):
    views watch it and follow when it changes, and the list of missing files can replace it.
    Every setFile() sends a change message, so a file set again is read again. [message thread] */
class ManagedFile : public juce::ChangeBroadcaster,
                    public FileReciever
{
public:
    ManagedFile() = default;
    explicit ManagedFile (const juce::File& initialFile) : file (initialFile) {}
    ~ManagedFile() override;

    juce::File getFile() const override                 { return file; }

    /** Takes the file and sends a change message. */
    void setFile (const juce::File& newFile) override;

private:
    juce::File file;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ManagedFile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedFile)
};

} // namespace tarq::library
