// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManagedFile.h"

namespace tarq::gui
{

juce::File ManagedFile::getFile() const
{
    // An empty or relative path gives an empty File, because juce::File's constructor expects an
    // absolute path.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

void ManagedFile::setPath (const juce::String& newPath)
{
    if (newPath == path)
        return;

    path = newPath;
    sendChangeMessage();
}

} // namespace tarq::gui
