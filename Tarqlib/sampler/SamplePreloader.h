// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace tarq::sampler
{

class AudioDataClient;

/** Reads and decodes every sample file that a stored document names ("path" of each
    "audiodataclient" below it) into the process's shared audio data, before the document is
    applied: the sounds that reading the document makes then find their data decoded and bind to
    it without opening a file, so the part of a load that excludes the audio thread reads none.
    The data stays in use while the preloader lives (a purge meanwhile keeps it).

    Files that are missing are left to the document's own reading (which names them to the user);
    a file that fails to decode is not reported here either: the sound that names it reports it.

    Threading: [message thread, or a thread that loads], with no lock held that the audio thread
    takes: it reads files and may take as long as they take. */
class SamplePreloader
{
public:
    /** Loads the files the element names, each once. */
    explicit SamplePreloader (const juce::XmlElement& document);
    ~SamplePreloader();

    /** The files whose data is decoded and held. */
    int getNumLoaded() const noexcept                   { return numLoaded; }

    /** The absolute sample paths the element names, each once, in document order. */
    static juce::StringArray findSamplePaths (const juce::XmlElement& document);

private:
    std::vector<std::unique_ptr<AudioDataClient>> clients;
    int numLoaded = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePreloader)
};

} // namespace tarq::sampler
