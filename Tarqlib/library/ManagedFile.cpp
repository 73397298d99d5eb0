// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManagedFile.h"

namespace tarq::library
{

// Ends weak references on destruction and sends a change message for each file set.
ManagedFile::~ManagedFile()
{
    masterReference.clear();
}

void ManagedFile::setFile (const juce::File& newFile)
{
    file = newFile;
    sendChangeMessage();
}

} // namespace tarq::library
