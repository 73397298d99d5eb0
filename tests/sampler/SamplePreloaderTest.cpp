// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/sampler/AudioDataClient.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/SamplePreloader.h"

namespace tarq::test
{

namespace
{
    /** A kit-like document: two sounds on one file, one on another, a relative path, a file that
        is not there. */
    std::unique_ptr<juce::XmlElement> makeDocument (const juce::StringArray& paths)
    {
        auto document = std::make_unique<juce::XmlElement> ("preset");

        for (const auto& path : paths)
        {
            auto* loop = document->createNewChildElement ("sound")->createNewChildElement ("audioloop");
            loop->createNewChildElement ("audiodataclient")->setAttribute ("path", path);
        }

        return document;
    }

    using SamplePreloaderTest = SampleFileTest;
}

TEST_F (SamplePreloaderTest, EveryFileIsDecodedOnceAndAReaderOfTheDocumentBindsToItWithoutLoadingAgain)
{
    const auto kick = writeSines ("kick.wav", SampleFormat::wav, 2, 4410);
    const auto snare = writeSines ("snare.wav", SampleFormat::wav, 1, 2205);
    const auto missing = fileNamed ("gone.wav");
    auto document = makeDocument ({ kick.getFullPathName(), snare.getFullPathName(), kick.getFullPathName(),
                                    "relative/kick.wav", missing.getFullPathName() });

    EXPECT_EQ (sampler::SamplePreloader::findSamplePaths (*document),
               juce::StringArray (kick.getFullPathName(), snare.getFullPathName(), missing.getFullPathName()));

    auto& manager = *core::ResourceManager::getInstance();
    const auto before = manager.getResources().size();
    juce::Array<core::Resource*> loaded;

    {
        const sampler::SamplePreloader preloader (*document);
        EXPECT_EQ (preloader.getNumLoaded(), 2);
        loaded = manager.getResources();
        EXPECT_EQ (loaded.size(), before + 2);

        // What reading the document does: name the stored path, then ask for the data.
        for (const auto& file : { kick, snare })
        {
            SCOPED_TRACE (file.getFileName());
            sampler::AudioDataClient client;
            juce::XmlElement reference ("audiodataclient");
            reference.setAttribute ("path", file.getFullPathName());
            client.restoreClientXml (reference);
            client.requestResource (true);

            ASSERT_NE (client.getAudioData(), nullptr);
            EXPECT_TRUE (loaded.contains (client.getAudioData()));
            EXPECT_EQ (client.getAudioData()->getFile(), file);
            EXPECT_EQ (manager.getResources().size(), loaded.size());
        }
    }

    // A missing file is left to the document's own reading, which tells the user.
    EXPECT_TRUE (shownMessages().isEmpty());
}

} // namespace tarq::test
