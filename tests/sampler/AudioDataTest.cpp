// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/sampler/AudioDataClient.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioDataReader.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/AudioPart.h"

#include "support/TestHelpers.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

using namespace tarq::sampler;
using namespace tarq::test;

namespace
{
    // An empty subclass gives these tests a suite name of their own while they keep the set-up and
    // helpers of the fixture.
    class AudioData : public SampleFileTest {};

    /** Records what a client tells its listeners. */
    struct DataListener : public AudioDataClientListener
    {
        // Records the part in order of arrival. Unbinding a client is recorded as nullptr, so the
        // length of the array is the number of changes and not of parts.
        void audioDataChanged (AudioDataPart* part) override    { changes.add (part); }
        void audioDataAboutToChange() override                  { ++aboutToChange; }
        juce::Array<AudioDataPart*> changes;
        int aboutToChange = 0;
    };

    // Notes the frame count and the progress at the same moment, so equal indices in both arrays
    // belong to the same chunk.
    struct ChunkRecorder : public AudioDataPart::LoadListener
    {
        void chunkLoaded (AudioDataPart& part, int framesLoaded) override
        {
            frames.add (framesLoaded);
            progress.add (part.getProgress());
        }
        juce::Array<int> frames;
        juce::Array<double> progress;
    };

    AudioDataPart* partOf (const AudioDataClient& client)  { return client.getAudioData(); }
}

TEST_F (AudioData, DecodedFramesEqualTheSourceInEveryFormat)
{
    struct Case { SampleFormat format; int channels; int bits; double rate; float tolerance; };
    // One step of a 16-bit or 24-bit sample on a scale of -1 to 1. Rounding may cost up to such a
    // step, while the 32-bit cases have tolerance 0 and must come back unchanged.
    const float lsb16 = 1.0f / 32768.0f, lsb24 = 1.0f / 8388608.0f;

    const Case cases[] = {
        { SampleFormat::wav,  1, 16, 44100.0, lsb16 },  { SampleFormat::wav,  2, 24, 48000.0, lsb24 },
        { SampleFormat::wav,  2, 32, 44100.0, 0.0f },   { SampleFormat::wav,  1, 32, 48000.0, 0.0f },
        { SampleFormat::aiff, 1, 16, 48000.0, lsb16 },  { SampleFormat::aiff, 2, 24, 44100.0, lsb24 },
        { SampleFormat::flac, 1, 16, 44100.0, lsb16 },  { SampleFormat::flac, 2, 24, 48000.0, lsb24 },
        { SampleFormat::flac, 2, 16, 48000.0, lsb16 },  { SampleFormat::wav,  2, 16, 48000.0, lsb16 },
    };

    int n = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (getExtension (c.format)) + " " + juce::String (c.channels) + " ch "
                      + juce::String (c.bits) + " bit " + juce::String (c.rate));
        // Each case has another length, from 3000 to 3063 frames, none of them a multiple of the
        // 512-frame chunk, so the last chunk is a partial one in each case. This line must come
        // before n is raised two lines below.
        const int frames = 3000 + 7 * n;
        const auto source = makeSines (c.channels, frames, c.rate);
        const auto file = fileNamed ("s" + juce::String (n++) + getExtension (c.format));
        writeSampleFile (file, c.format, source, c.rate, c.bits);

        AudioDataClient client;
        // With true, setFile waits for the load, so the part can be read right after it.
        client.setFile (file, true);
        auto* part = partOf (client);
        ASSERT_NE (part, nullptr) << shownMessages().joinIntoString ("\n");

        EXPECT_EQ (part->getNumChannels(), c.channels);
        EXPECT_EQ (part->getLengthInFrames(), frames);
        EXPECT_EQ (part->getSampleRate(), c.rate);
        EXPECT_EQ (part->getProgress(), 1.0);
        EXPECT_EQ (client.getDataLength(), frames);

        auto data = part->getBuffer();
        float worst = 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < frames; ++i)
                worst = std::max (worst, std::abs (data->getReadPointer (ch)[i] - source.getSample (ch, i)));

        // The extra 1% allows for float rounding in the comparison itself. A tolerance of 0 stays
        // 0.
        EXPECT_LE (worst, c.tolerance * 1.01f);
    }
}

TEST_F (AudioData, OggVorbisDecodesCloseToTheSource)
{
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE (channels);
        const auto source = makeSines (channels, 44100, 44100.0);
        const auto file = fileNamed ("tone" + juce::String (channels) + ".ogg");
        writeSampleFile (file, SampleFormat::ogg, source, 44100.0, 16);

        AudioDataClient client;
        client.setFile (file, true);
        ASSERT_NE (partOf (client), nullptr);
        auto data = partOf (client)->getBuffer();
        ASSERT_EQ (data->getNumChannels(), channels);
        EXPECT_EQ (data->getLengthInFrames(), 44100);

        // Lossy: the error stays 30 dB below the signal (the edges aside).
        for (int ch = 0; ch < channels; ++ch)
        {
            double signal = 0, error = 0;
            // Leaves out 2048 frames at each end, where a lossy codec has no neighbouring signal
            // to work with and its error is larger.
            for (int i = 2048; i < 44100 - 2048; ++i)
            {
                const double s = source.getSample (ch, i), d = data->getReadPointer (ch)[i];
                signal += s * s;
                error += (d - s) * (d - s);
            }
            // Compares sums of squares, so -30 dB means an error power below one thousandth of the
            // signal's.
            EXPECT_LT (10.0 * std::log10 (error / signal), -30.0);
        }
    }
}

TEST_F (AudioData, LoadsInChunksOf512WithSilentGuardFrames)
{
    const auto file = writeSines ("thousand", SampleFormat::wav, 2, 1000);
    AudioDataPart part (file);
    ChunkRecorder chunks;
    // The listener is added before reload, which reports its chunks while it runs. Creating the
    // part loads nothing: its progress is 0 and it has no buffer.
    part.addLoadListener (&chunks);

    EXPECT_EQ (part.getProgress(), 0.0);
    EXPECT_EQ (part.getBuffer(), nullptr);
    part.reload();

    // The counts are running totals: a full chunk of 512 and then the remaining 488 make 1000.
    EXPECT_EQ (chunks.frames, juce::Array<int> ({ 512, 1000 }));
    EXPECT_DOUBLE_EQ (chunks.progress[0], 0.512);
    EXPECT_EQ (chunks.progress[1], 1.0);
    EXPECT_EQ (part.getFramesLoaded(), 1000);
    EXPECT_FALSE (part.hasFailed());

    auto data = part.getBuffer();
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (part.getLength(), 1000.0);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float* x = data->getReadPointer (ch);
        // The pointer addresses the first real frame, so the guard frames are reached with
        // negative indices before it and from index 1000 after the end. Code that reads a little
        // past either edge finds silence there.
        for (int g = 1; g <= PaddedSampleBuffer::guardFrames; ++g)
        {
            EXPECT_EQ (x[-g], 0.0f);
            EXPECT_EQ (x[1000 + g - 1], 0.0f);
        }
        // The last real frame is not zero, which shows that the silence begins after it and has
        // not replaced it.
        EXPECT_NE (x[999], 0.0f);
    }
}

TEST_F (AudioData, ClientsOfOneFileShareOnePart)
{
    const auto file = writeSines ("shared", SampleFormat::flac, 2, 2000);
    AudioDataClient a, b;
    a.setFile (file, true);
    b.setFile (file, true);

    ASSERT_NE (partOf (a), nullptr);
    EXPECT_EQ (partOf (a), partOf (b));
    EXPECT_EQ (partOf (a)->getNumClients(), 2);
    // The second client was given the part already held by the resource manager, so the file is
    // loaded once and both clients read the same memory.
    EXPECT_EQ (tarq::core::ResourceManager::getInstance()->getResources().size(), 1);
    EXPECT_EQ (a.getLeftChannel(), b.getLeftChannel());
    EXPECT_EQ (a.getFile(), file);
    EXPECT_EQ (a.getMd5(), juce::MD5 (file).toHexString());
    // A hash worked out from the file does not count as known; one restored from XML does, as the
    // round trip below shows.
    EXPECT_FALSE (a.isMd5Known());
}

TEST_F (AudioData, ChannelPointersFollowTheChannelCount)
{
    for (int channels : { 1, 2, 3 })
    {
        SCOPED_TRACE (channels);
        AudioDataClient client;
        client.setFile (writeSines ("c" + juce::String (channels), SampleFormat::wav, channels, 100), true);
        ASSERT_NE (client.getLeftChannel(), nullptr);

        // A right channel of its own exists for two channels only. A mono file and one with three
        // channels give the same pointer for both sides, so a caller can read left and right
        // without asking for the count.
        if (channels == 2)
            EXPECT_EQ (client.getRightChannel(), partOf (client)->getBuffer()->getReadPointer (1));
        else
            EXPECT_EQ (client.getRightChannel(), client.getLeftChannel());
    }
}

TEST_F (AudioData, NamingTheSamePathAgainDoesNothingAndAnEmptyPathUnbinds)
{
    const auto file = writeSines ("again", SampleFormat::wav, 1, 100);
    AudioDataClient client;
    DataListener listener;
    client.addListener (&listener);
    client.setFile (file, true);
    ASSERT_EQ (listener.changes.size(), 1);

    file.replaceWithText ("changed on disk");       // a second MD5 would differ
    const auto md5 = client.getMd5();
    // The path is the same, so setFile leaves the binding, the hash and the listeners alone even
    // though the content on disk has changed. A part's reload is what picks up new content.
    client.setFile (file, true);
    EXPECT_EQ (client.getMd5(), md5);
    EXPECT_EQ (listener.changes.size(), 1);

    client.setFile ({}, true);
    EXPECT_EQ (partOf (client), nullptr);
    EXPECT_EQ (client.getLeftChannel(), nullptr);
    // Unbinding is a change too, and listeners get nullptr for it.
    EXPECT_EQ (listener.changes.getLast(), nullptr);
    EXPECT_EQ (tarq::core::ResourceManager::getInstance()->getResources().size(), 1);     // kept for later requests
}

TEST_F (AudioData, APartOfAnotherPathIsTakenOnlyWithTheSameUid)
{
    AudioDataClient owner;
    owner.setFile (writeSines ("first", SampleFormat::wav, 1, 100), true);
    auto* part = partOf (owner);
    ASSERT_NE (part, nullptr);

    AudioDataClient stranger;
    stranger.setFile (fileNamed ("other.wav"), false);
    // Neither the path nor the uid matches, so the client refuses the part although it is loaded
    // and ready.
    EXPECT_FALSE (stranger.tryResource (part));

    // Restored from an element with a uid and no path: the uid stays, the path stays empty.
    juce::XmlElement stored ("audiodataclient");
    stored.setAttribute ("uid", part->getUid().toString());
    AudioDataClient byUid;
    byUid.restoreClientXml (stored);
    EXPECT_EQ (byUid.getUid(), part->getUid());
    EXPECT_EQ (byUid.getPath(), juce::File());
    // The path is empty here, so the equal uid alone makes the part acceptable.
    EXPECT_TRUE (byUid.tryResource (part));

    // A "uid" beside a "path" is not read.
    stored.setAttribute ("path", fileNamed ("elsewhere.wav").getFullPathName());
    AudioDataClient both;
    both.restoreClientXml (stored);
    EXPECT_TRUE (both.getUid().isNull());
}

TEST_F (AudioData, ClientAndAudioLoopXmlRoundTrip)
{
    const auto file = writeSines ("stored", SampleFormat::aiff, 2, 500);
    AudioPart original;
    original.setFile (file, true);

    const auto element = original.createAudioLoopXml();
    ASSERT_EQ (element->getTagName(), "audioloop");
    EXPECT_EQ (element->getNumAttributes(), 0);
    auto* client = element->getChildByName ("audiodataclient");
    ASSERT_NE (client, nullptr);
    // The attribute order is part of the check. A client with a file is identified by path and
    // hash, which is why no uid is written beside them.
    EXPECT_EQ (attributeNames (*client), juce::StringArray ({ "path", "md5" }));     // setFile clears the uid
    EXPECT_EQ (client->getStringAttribute ("path"), file.getFullPathName());
    EXPECT_EQ (client->getStringAttribute ("md5"), juce::MD5 (file).toHexString());

    AudioPart restored;
    restored.restoreAudioLoopXml (*element);
    EXPECT_EQ (restored.getPath(), file);
    EXPECT_EQ (restored.getMd5(), original.getMd5());
    EXPECT_TRUE (restored.isMd5Known());
    // Restoring sets the path and the hash but binds nothing, so the length stays 0 until
    // prepareToPlay asks for the file.
    EXPECT_EQ (restored.getAudioData(), nullptr);       // restoring requests nothing
    EXPECT_EQ (restored.getTotalLength(), 0);

    restored.prepareToPlay (256, 22050.0);              // requests and waits
    // The original still holds the file, so the restored client gets that same part and not a
    // second copy.
    EXPECT_EQ (restored.getAudioData(), original.getAudioData());
    EXPECT_EQ (restored.getTotalLength(), 500);
    // The file's rate of 44100 against the 22050 of the device gives a ratio of 2, one octave or
    // 12 semitones.
    EXPECT_DOUBLE_EQ (restored.getPlaybackRatio(), 2.0);
    EXPECT_DOUBLE_EQ (restored.getPlaybackSemitones(), 12.0);
    // With false the comparison also minds the order of attributes, so storing a restored part
    // must repeat the element exactly.
    EXPECT_TRUE (restored.createAudioLoopXml()->isEquivalentTo (element.get(), false));

    // A fresh client writes its random uid; the generic form holds "type" and "id" only.
    AudioDataClient fresh;
    EXPECT_TRUE (fresh.createClientXml()->hasAttribute ("uid"));
    juce::XmlElement parent ("parent");
    fresh.addToXml (parent, 0);
    ASSERT_NE (parent.getChildByName ("audiodataclient"), nullptr);
    EXPECT_EQ (attributeNames (*parent.getChildByName ("audiodataclient")), juce::StringArray ({ "type", "id" }));

    // Releasing lets go of the part and the length falls back to 0; prepareToPlay has to run again
    // before the data can be used.
    restored.releaseResources();
    EXPECT_EQ (restored.getAudioData(), nullptr);
    EXPECT_EQ (restored.getTotalLength(), 0);
}

TEST_F (AudioData, AReloadKeepsTheOldFramesAliveForThoseStillReadingThem)
{
    const auto file = writeSines ("reload", SampleFormat::wav, 2, 1000);
    AudioDataClient client;
    DataListener listener;
    client.addListener (&listener);
    client.setFile (file, true);
    auto* part = partOf (client);
    ASSERT_NE (part, nullptr);

    // A reader holds the channels, as a voice's play window does.
    const auto held = client.getChannels();
    // A copy of one sample from before the reload, to compare with the held memory afterwards.
    const float before = held.left[100];

    // Both the length and the content change, so old frames and new ones cannot be mistaken for
    // each other.
    writeSampleFile (file, SampleFormat::wav, makeRamp (2, 2000), 44100.0, 16);
    part->reload();

    // The old frames are still there (freed memory would trip the address sanitizer) ...
    EXPECT_EQ (held.left[100], before);
    EXPECT_EQ (held.lengthInFrames, 1000);

    // ... and the client has moved to the new ones, telling its listeners.
    const auto now = client.getChannels();
    // The held channels keep the old memory in use, so the new frames must lie at another address.
    EXPECT_NE (now.left, held.left);
    EXPECT_EQ (now.lengthInFrames, 2000);
    // Frame 1000 is the middle of the 2000-frame ramp, where it passes through zero.
    EXPECT_NEAR (now.left[1000], 0.0f, 1.0e-4f);
    // The same part appears twice: once for the first load and once for the reload, which replaces
    // the frames inside the part but not the part itself.
    EXPECT_EQ (listener.changes, juce::Array<AudioDataPart*> ({ part, part }));
    EXPECT_EQ (part->getLength(), 2000.0);
}

TEST_F (AudioData, AFailedLoadEndsAtOnceAndTellsTheUserWhichFileAndWhy)
{
    const auto broken = fileNamed ("broken.wav");
    // The text starts like a WAV file but has no chunks, so the failure comes from reading the
    // file and not from a missing one.
    broken.replaceWithText ("RIFF but nothing more");

    AudioPart client;
    client.setFile (broken, false);
    // setFile did not wait this time, so the wait happens here. A failed load also has to bring
    // its progress to 1, or this call would have nothing to end on.
    client.prepareToPlay (512, 44100.0);     // waits for the load: must not hang

    EXPECT_EQ (client.getAudioData(), nullptr);
    // A part that failed does not stay in the resource manager, where a later request for the file
    // would find it.
    EXPECT_TRUE (tarq::core::ResourceManager::getInstance()->getResources().isEmpty());

    const auto messages = shownMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("'broken.wav'")) << messages[0];
    EXPECT_TRUE (messages[0].contains ("not a readable WAV file")) << messages[0];

    // A direct load of a file that vanished also ends, with progress 1 and the failure flag.
    AudioDataPart gone (fileNamed ("vanished.wav"));
    gone.reload();
    // Progress 1 means that loading has ended, not that it worked; hasFailed tells the two apart.
    EXPECT_EQ (gone.getProgress(), 1.0);
    EXPECT_TRUE (gone.hasFailed());
    EXPECT_TRUE (gone.getLoadProblem().contains ("does not exist"));
}

TEST_F (AudioData, AFileThatFailsWhileAnotherIsLoadedKeepsThePreviousSample)
{
    AudioDataClient client;
    client.setFile (writeSines ("good", SampleFormat::wav, 1, 100), true);
    auto* good = partOf (client);

    const auto bad = fileNamed ("bad.flac");
    bad.replaceWithText ("no flac here");
    client.setFile (bad, true);

    // Unlike a client that had nothing before, this one goes on with the part it holds, and the
    // message says so.
    EXPECT_EQ (partOf (client), good);
    const auto messages = shownMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("bad.flac") && messages[0].contains ("previous sample")) << messages[0];
}

TEST_F (AudioData, ReportsFromOneLoadArriveAsOneMessage)
{
    // The array owns the clients and keeps all three alive until the messages are read.
    juce::OwnedArray<AudioDataClient> clients;

    for (int i = 0; i < 3; ++i)
    {
        const auto bad = fileNamed ("bad" + juce::String (i) + ".wav");
        bad.replaceWithText ("x");
        clients.add (new AudioDataClient())->setFile (bad, true);
    }

    const auto messages = shownMessages();
    // Three separate failures are gathered into one message with a line for each file, so the user
    // is not shown a row of dialogs.
    ASSERT_EQ (messages.size(), 1);
    EXPECT_EQ (juce::StringArray::fromLines (messages[0]).size(), 3);
}

TEST_F (AudioData, AMissingFileWaitsForARelocationFromTheLibrary)
{
    auto& missing = *tarq::library::VansedFileList::getInstance();
    // The list is shared by the whole program, so it is emptied before and after the test to keep
    // entries of other tests out of the counts.
    missing.clear();

    AudioDataClient client;
    const auto lost = fileNamed ("lost.wav");
    client.setFile (lost, true);
    EXPECT_EQ (partOf (client), nullptr);

    // Asking for a file that does not exist leaves the client unbound and adds one entry for it to
    // the list.
    const auto entries = missing.getEntriesFor (client);
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (entries[0]->getMissingFile(), lost);

    // A candidate that no format reads is refused; a sample is taken and bound.
    const auto notes = fileNamed ("notes.txt");
    notes.replaceWithText ("hello");
    EXPECT_FALSE (entries[0]->acceptsFile (notes));

    // The found file is proposed, and the client takes it once the list is confirmed.
    const auto found = writeSines ("found", SampleFormat::ogg, 2, 3000);
    EXPECT_TRUE (entries[0]->acceptsFile (found));
    entries[0]->setFile (found);
    EXPECT_EQ (partOf (client), nullptr);
    // Confirming is the step that hands the proposed file to the client. It loads within this
    // call, so the part can be checked on the next line.
    EXPECT_EQ (missing.confirm().relocated, 1);
    ASSERT_NE (partOf (client), nullptr);
    EXPECT_EQ (client.getFile(), found);

    missing.clear();
}

TEST_F (AudioData, ARelocatedFileIsAcceptedByItsStoredMd5WhateverItsName)
{
    const auto original = writeSines ("orig", SampleFormat::wav, 1, 100);
    juce::XmlElement stored ("audiodataclient");
    // No file lies at this path, so the client has its stored hash to recognise the sample by.
    stored.setAttribute ("path", fileNamed ("moved/orig.wav").getFullPathName());
    stored.setAttribute ("md5", juce::MD5 (original).toHexString());

    AudioDataClient client;
    client.restoreClientXml (stored);

    // The same bytes under a name no format knows are still the sample.
    const auto renamed = fileNamed ("orig.sample");
    ASSERT_TRUE (original.copyFileTo (renamed));
    // The equal hash is enough, even with an extension that would not pass as a sample by itself.
    EXPECT_TRUE (client.acceptsFile (renamed));
    EXPECT_FALSE (client.acceptsFile (fileNamed ("absent.wav")));
    // The stored path names a missing file, so the shared list is left empty for the tests that
    // follow.
    tarq::library::VansedFileList::getInstance()->clear();
}

TEST_F (AudioData, AReaderCopiesFramesAndPadsWithSilencePastTheEnd)
{
    const auto source = makeSines (2, 100, 44100.0);
    const auto file = fileNamed ("short.wav");
    // Written with 32 bits so that the frames can be compared for exact equality below.
    writeSampleFile (file, SampleFormat::wav, source, 44100.0, 32);
    AudioDataPart part (file);
    part.reload();

    AudioDataReader reader (part);
    EXPECT_EQ (reader.getTotalLength(), 100);
    // Starting at 90 of 100 frames, a block of 32 takes 10 frames from the sample and 22 of
    // silence.
    reader.setNextReadPosition (90);

    juce::AudioBuffer<float> out (2, 32);
    out.clear();
    reader.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, 32));

    // The position moves on by the whole block, 90 + 32 = 122, and does not stop at the end of the
    // data.
    EXPECT_EQ (reader.getNextReadPosition(), 122);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), i < 10 ? source.getSample (0, 90 + i) : 0.0f);
        EXPECT_EQ (out.getSample (1, i), i < 10 ? source.getSample (1, 90 + i) : 0.0f);
    }
}

TEST_F (AudioData, WaveDataHoldsTheFramesAsAWavFile)
{
    const auto source = makeSines (2, 3000, 48000.0);
    const auto file = fileNamed ("embedded.wav");
    writeSampleFile (file, SampleFormat::wav, source, 48000.0, 24);
    AudioDataPart part (file);
    part.reload();

    const auto element = part.createWaveDataXml();
    EXPECT_EQ (element->getTagName(), "wavedata");
    EXPECT_EQ (element->getStringAttribute ("uid"), part.getUid().toString());
    EXPECT_EQ (element->getStringAttribute ("name"), file.getFullPathName());

    juce::MemoryBlock bytes;
    // This is the text form of JUCE's MemoryBlock, which starts with the byte count and differs
    // from common base64, so it has to be decoded by the same class.
    ASSERT_TRUE (bytes.fromBase64Encoding (element->getAllSubText()));
    juce::WavAudioFormat wav;
    // The stream reads from bytes without copying them. The block is declared before the reader,
    // so it is still there when the reader is destroyed.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (bytes, false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 3000);

    juce::AudioBuffer<float> decoded (2, 3000);
    reader->read (&decoded, 0, 3000, 0, true, true);
    // Looks at every 37th frame, which spreads the check over the whole length. The tolerance of
    // 1.0e-6 is about eight steps of 24 bits.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; i += 37)
            EXPECT_NEAR (decoded.getSample (ch, i), source.getSample (ch, i), 1.0e-6f);

    // A part without data writes the element without frames.
    AudioDataPart empty (fileNamed ("none.wav"));
    // The element is still made when nothing was loaded, but it holds neither child elements nor
    // text.
    EXPECT_EQ (empty.createWaveDataXml()->getNumChildElements(), 0);
    EXPECT_TRUE (empty.createWaveDataXml()->getAllSubText().isEmpty());
}

TEST_F (AudioData, ZeroCrossingsAreFoundNearestFirstWithTiesGoingBackwards)
{
    // Frames 0..99: +, then a crossing into - at 40, back to + at 70; nowhere else.
    juce::AudioBuffer<float> frames (2, 100);
    for (int i = 0; i < 100; ++i)
    {
        // The second channel has the same sign at half the level, so both channels cross at the
        // same frames.
        const float v = (i >= 40 && i < 70) ? -0.5f : 0.5f;
        frames.setSample (0, i, v);
        frames.setSample (1, i, v * 0.5f);
    }

    const auto file = fileNamed ("crossings.wav");
    writeSampleFile (file, SampleFormat::wav, frames, 44100.0, 32);
    AudioDataPart part (file);
    part.reload();

    // A crossing is the first frame with the new sign: frame 39 is still positive and 40 is the
    // first negative one.
    EXPECT_TRUE (part.isZeroCrossing (40));
    EXPECT_TRUE (part.isZeroCrossing (70));
    EXPECT_FALSE (part.isZeroCrossing (50));

    struct Case { int start, expected; };
    // From 50 the crossing at 40 is 10 away and the one at 70 is 20 away, so 40 wins; from 60 it
    // is the other way round. 55 lies 15 from both, and the tie goes to the earlier frame. 10 and
    // 95 have a crossing on one side only.
    for (auto c : { Case { 50, 40 }, Case { 60, 70 }, Case { 55, 40 }, Case { 41, 40 }, Case { 71, 70 },
                    Case { 10, 40 }, Case { 95, 70 } })
    {
        SCOPED_TRACE (c.start);
        EXPECT_EQ (part.findZeroCrossing (c.start), c.expected);
    }

    // The frame's predecessor wins over the frame itself.
    EXPECT_EQ (part.findZeroCrossing (41), 40);
    // The fraction is dropped before the search: 55 is a tie and gives 40. Rounding up to 56 would
    // give 70, which is then 14 away against 16.
    EXPECT_EQ (part.adjustPosition (55.7), 40.0);

    // No crossing anywhere: -1, and snapping keeps the position.
    juce::AudioBuffer<float> positive (1, 100);
    // The values rise from 0.25 to about 0.35 and do not change sign.
    for (int i = 0; i < 100; ++i)
        positive.setSample (0, i, 0.25f + 0.001f * i);
    const auto flat = fileNamed ("positive.wav");
    writeSampleFile (flat, SampleFormat::wav, positive, 44100.0, 32);
    AudioDataPart none (flat);
    none.reload();
    EXPECT_EQ (none.findZeroCrossing (50), -1);
    // The position comes back with its fraction, so a failed search does not even round it.
    EXPECT_EQ (none.adjustPosition (50.25), 50.25);
}

TEST_F (AudioData, LockingKeepsAnUnusedPartThroughAPurgeUntilItsFileIsGone)
{
    const auto file = writeSines ("lockme", SampleFormat::wav, 1, 100);
    AudioDataClient client;
    client.setFile (file, true);
    auto* part = partOf (client);
    ASSERT_NE (part, nullptr);
    EXPECT_TRUE (part->isLockable());

    // The lock is set while the client still uses the part. After the client lets go, the lock
    // alone keeps the part through the purge.
    part->setLocked (true);
    client.setFile ({}, false);
    auto manager = tarq::core::ResourceManager::getInstance();
    manager->purge();
    ASSERT_EQ (manager->getResources().size(), 1);

    // With its file gone the part cannot be unlocked any more.
    file.deleteFile();
    // The request to unlock has no effect now. The frames in memory could not be loaded again from
    // this path, so the part stays through the next purge as well.
    part->setLocked (false);
    EXPECT_TRUE (part->isLocked());
    manager->purge();
    EXPECT_EQ (manager->getResources().size(), 1);
}

TEST_F (AudioData, AFileThatEndsEarlyLoadsWhatItHoldsAndSaysSo)
{
    const auto file = fileNamed ("cut.wav");
    // The header announces 100000 bytes, 50000 frames of 16 bits, while 2000 bytes follow, which
    // are 1000 frames.
    const auto block = makeWavBytes (1, 44100, 16, 100000, 2000);     // 1000 of 50000 frames
    file.replaceWithData (block.getData(), block.getSize());

    AudioDataClient client;
    client.setFile (file, true);
    ASSERT_NE (client.getAudioData(), nullptr);
    // The length must follow what the file holds and not what its header announces; a small
    // surplus over 1000 is allowed.
    EXPECT_GE (client.getDataLength(), 1000.0);
    EXPECT_LE (client.getDataLength(), 1022.0);
    // Frame 500 should hold 1000 * sin (5), about -959 of 32768 or -0.029, which shows that the
    // frames before the break were decoded properly.
    EXPECT_NEAR (client.getLeftChannel()[500], 1000.0f * std::sin (5.0f) / 32768.0f, 1.0e-4f);

    const auto messages = shownMessages();
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("'cut.wav' was loaded, but the file ends early")) << messages[0];
}
