// SPDX-License-Identifier: GPL-3.0-or-later
#include "ManagedFile.h"

namespace tarq::library
{

ManagedFile::~ManagedFile()
{
    masterReference.clear();
}

void ManagedFile::setFile (const juce::File& newFile)
{
    if (newFile == file)
        return;

    file = newFile;
    sendChangeMessage();
}

} // namespace tarq::library
