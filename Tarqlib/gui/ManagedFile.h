// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::gui
{

/** A file path that an object keeps (an analyser's background image); a change of the path
    sends a change message. [message thread] */
class ManagedFile : public juce::ChangeBroadcaster
{
public:
    ManagedFile() = default;

    const juce::String& getPath() const noexcept        { return path; }
    juce::File getFile() const;

    void setPath (const juce::String& newPath);

private:
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ManagedFile)
};

} // namespace tarq::gui
