// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::library
{

/** A holder of a file path that can be pointed at a relocated file (a sample, a library item, the
    tag database, a picture whose file went missing). Holders are weak-referenceable: the list of
    missing files keeps them weakly and skips the ones that have gone. [message thread] */
class FileReciever
{
public:
    virtual ~FileReciever()                                 { masterReference.clear(); }

    /** Whether the holder would take this file as its missing one; the search for missing files
        tests candidates with it. Any file by default. */
    virtual bool acceptsFile (const juce::File&)            { return true; }

    /** Hands the holder its (relocated) file; nothing by default. */
    virtual void setFile (const juce::File&)                {}

    /** The holder's file as it reports it; none by default. */
    virtual juce::File getFile() const                      { return {}; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FileReciever)
};

} // namespace tarq::library
