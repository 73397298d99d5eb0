// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplePreloader.h"

#include "AudioDataClient.h"

namespace tarq::sampler
{

namespace
{
    /** A client that only holds the data: a failure is for the document's own sound to report. */
    struct HoldingClient final : public AudioDataClient
    {
        void resourceFailed (core::Resource&) override {}
    };

    void collectPaths (const juce::XmlElement& element, juce::StringArray& paths)
    {
        if (element.getTagName().equalsIgnoreCase ("audiodataclient") && element.hasAttribute ("path"))
        {
            const auto path = element.getStringAttribute ("path");

            if (juce::File::isAbsolutePath (path))
                paths.addIfNotAlreadyThere (path);
        }

        for (auto* child : element.getChildIterator())
            collectPaths (*child, paths);
    }
}

SamplePreloader::SamplePreloader (const juce::XmlElement& document)
{
    for (const auto& path : findSamplePaths (document))
    {
        if (! juce::File (path).existsAsFile())
            continue;

        // Named as the stored form names it: no checksum is computed (that would read the file
        // a second time), and nothing is requested until asked.
        juce::XmlElement reference ("audiodataclient");
        reference.setAttribute ("path", path);

        auto client = std::make_unique<HoldingClient>();
        client->restoreClientXml (reference);
        client->requestResource (true);

        if (client->getAudioData() != nullptr)
            ++numLoaded;

        clients.push_back (std::move (client));
    }
}

SamplePreloader::~SamplePreloader() = default;

juce::StringArray SamplePreloader::findSamplePaths (const juce::XmlElement& document)
{
    juce::StringArray paths;
    collectPaths (document, paths);
    return paths;
}

} // namespace tarq::sampler
