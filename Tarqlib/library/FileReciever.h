// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::library
{

/** A holder of a file path that the sample library can point at a relocated file (a sample whose
    file went missing). [message thread] */
class FileReciever
{
public:
    virtual ~FileReciever()                                 { masterReference.clear(); }

    /** Whether the holder would take this file as its missing one; the library's search tests
        candidates with it. */
    virtual bool acceptsFile (const juce::File& file) = 0;

    /** Hands the holder its (relocated) file. */
    virtual void setFile (const juce::File& file) = 0;

    virtual juce::File getFile() const = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FileReciever)
};

} // namespace tarq::library
