// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/library/TagomatNode.h"
#include "Tarqlib/library/VansedFile.h"

#include "support/RealTimeCounters.h"
#include "support/StressRun.h"
#include "support/TestHelpers.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;

namespace
{
    constexpr double rate = 44100.0;

    /** A stereo 32-bit float WAV whose frames are all non-zero and differ between channels. */
    juce::File writeTone (const juce::File& file, int frames, float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, frames);

        for (int i = 0; i < frames; ++i)
        {
            // At level 0.5 the left channel stays between 0.1 and 0.5 and the right one between
            // -0.4 and -0.1. A zero in the output therefore means silence and not a zero crossing,
            // and a maximum above zero on the left means sound.
            buffer.setSample (0, i, level * (0.6f + 0.4f * std::sin ((float) i * 0.05f)));
            buffer.setSample (1, i, -level * (0.5f + 0.3f * std::cos ((float) i * 0.031f)));
        }

        // A juce file output stream appends to a file that exists, so an old one has to go before
        // the new header is written.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. Its destructor completes the header and
        // closes the file, so the WAV can be read once this function has returned.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(),
                                                                              rate, 2, 32, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
        return file;
    }

    /** The frames of a file as its reader gives them. */
    juce::AudioBuffer<float> readBack (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader owns the stream from here on, and the last argument has the stream deleted if
        // the format can't open it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        juce::AudioBuffer<float> frames (2, (int) reader->lengthInSamples);
        reader->read (&frames, 0, frames.getNumSamples(), 0, true, true);
        return frames;
    }

    class PreviewNode : public LibraryTest
    {
    protected:
        void SetUp() override
        {
            LibraryTest::SetUp();
            // The base class is set up before the node is made, and the raw connection comes last
            // because it needs the path of the node's database.
            node = std::make_unique<TagomatNode>();
            node->prepareToPlay (rate, 512);
            raw = std::make_unique<RawDatabase> (node->getDatabase().getFile());
        }

        void TearDown() override
        {
            // This runs in the reverse order of SetUp: the raw connection closes before the node
            // that owns the database goes. The missing-file list is shared by the whole process,
            // so it is emptied here to keep one test's entries out of the next.
            raw.reset();
            node.reset();
            VansedFileList::getInstance()->clear();
            LibraryTest::TearDown();
        }

        /** A stored WAV item for the file, previewed. */
        void preview (const juce::File& file, int id)
        {
            // The item below is built from an id and a kind alone, so its path has to be in the
            // table before it is previewed. Callers pass a fresh id for each file.
            raw->run ("INSERT INTO data (id,name,type,path) VALUES (?,?,'WAV file',?)",
                      { id, file.getFileNameWithoutExtension(), file.getFullPathName() });
            // The item lives only until this method returns, while the tests go on to render what
            // it started. The playback must not depend on the item staying alive.
            TaggedItem item (node.get(), id, 0.0, "WAV file");
            item.preview();
        }

        /** Waits until the newest playback is past its start delay and holds the frames ahead. */
        void waitUntilBuffered (int frames)
        {
            // The sleep covers the start delay with 20 ms to spare, so the next rendered block may
            // begin the file. The loop below then waits for the reading thread to get far enough
            // ahead.
            juce::Thread::sleep (sampler::AudioFilePlayerThread::startDelayMs + 20);
            auto* newest = node->getPlayer()->getNewestPlayback();
            ASSERT_NE (newest, nullptr);

            // After 20 seconds the wait ends without a failure of its own; a playback that is
            // short of frames shows up in the caller's checks on the samples.
            const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

            while (newest->getNumBuffered() < frames && juce::Time::getMillisecondCounter() < giveUpAt)
                juce::Thread::sleep (2);
        }

        /** One block of the node, as the routing web renders it. */
        routing::MultiClientAudioSampleBuffer<float>& render (int frames)
        {
            // The block size has to be set before rendering. The result refers to the port's own
            // channels, so a test must look at one block before it renders the next.
            node->prepareBlock (frames);
            node->renderBlock();
            return node->getOutputPort().getChannels();
        }

        std::unique_ptr<TagomatNode> node;
        std::unique_ptr<RawDatabase> raw;
    };
}

//==============================================================================
TEST_F (PreviewNode, IsANamedNodeWithOneStereoOutputAndTheFileKindsOfItsOwnPlayer)
{
    EXPECT_EQ (node->routing::AudioNode::getName(), "Tagomat");
    EXPECT_EQ (node->getTypeName(), "tagomat");
    EXPECT_EQ (node->getOutputPorts().getNumPorts(), 1);
    EXPECT_EQ (node->getInputPorts().getNumPorts(), 0);
    EXPECT_EQ (node->getOutputAudioPorts().size(), 1);
    EXPECT_EQ (node->getOutputPort().getChannels().getNumChannels(), 2);

    ASSERT_NE (node->getPlayer(), nullptr);
    EXPECT_EQ (node->getPlayer()->getSampleRate(), rate);
    EXPECT_EQ (node->getPlayer()->getBlockSize(), 512);

    const juce::StringArray kinds { "FLAC file", "WAV file", "AIFF file", "OGG supported file" };
    // This is fatal on a mismatch because the loop below uses the number of expected kinds as its
    // index range.
    ASSERT_EQ (node->getNumItemTypes(), kinds.size());

    for (int i = 0; i < kinds.size(); ++i)
    {
        EXPECT_EQ (node->getItemType (i)->descriptor->getTypeName(), kinds[i]);
        // The four kinds share one handler, the node's own player, so a file of whichever kind is
        // heard at the node's output.
        EXPECT_EQ (node->getItemType (i)->handler.get(), node->getPlayer());
    }

    // Its element is the library's, under the node's tag.
    juce::XmlElement parent ("state");
    // The node writes itself as a child of the element it is given, so its tag and parameters are
    // looked up one level below "state".
    node->addToXml (parent, 0);
    ASSERT_NE (parent.getChildElement (0), nullptr);
    EXPECT_TRUE (parent.getChildElement (0)->getTagName().equalsIgnoreCase ("tagomat"));
    EXPECT_NE (parent.getChildElement (0)->getChildByAttribute ("name", "vol"), nullptr);
}

TEST_F (PreviewNode, WithNoPreviewBothChannelsAreSilentAndCountedWritten)
{
    for (int frames : { 1, 64, 512 })
    {
        SCOPED_TRACE (frames);
        auto& port = node->getOutputPort().getChannels();

        // The channels are filled with ones first, so a render that leaves the buffer untouched
        // fails the checks for zero.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (port.getWritePointer (c), 1.0f, port.getNumSamples());

        auto& out = render (frames);
        ASSERT_EQ (out.getNumSamples(), frames);

        for (int c = 0; c < 2; ++c)
        {
            // Silence has to count as one write too: a count of 0 would tell readers of the port
            // that the channel holds nothing from this block.
            EXPECT_EQ (out.getWriteCount (c), 1);
            // A maximum and a minimum that are both 0 prove that each sample in the block is 0.
            EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out.getReadPointer (c), frames), 0.0f);
            EXPECT_EQ (juce::FloatVectorOperations::findMinimum (out.getReadPointer (c), frames), 0.0f);
        }
    }
}

TEST_F (PreviewNode, AWavPreviewComesOutAsTheFileAtTheGainOfVolAndLeavesInTheBlockItEnds)
{
    // 3000 is 46 blocks of 64 plus 56 frames, so the file ends inside a block when it starts at
    // the beginning of one.
    const int length = 3000;
    const auto file = writeTone (getScratchFolder().getChildFile ("tone.wav"), length);
    const auto expected = readBack (file);
    preview (file, 1);
    ASSERT_TRUE (node->getPlayer()->isPlaying());
    EXPECT_EQ (node->getPlayer()->getFile(), file);
    // The whole file is buffered before the first render, so a slow disk can't put gaps into the
    // samples compared below.
    waitUntilBuffered (length);

    // -6 dB is a factor of about 0.501. The test doesn't set the volume, so the next check also
    // pins the value that a new player starts with.
    const float gain = juce::Decibels::decibelsToGain (-6.0f);
    EXPECT_NEAR (node->getPlayer()->getVolume().getAudioValue(), gain, 1.0e-6f);

    std::vector<float> left, right;
    int endedInBlock = -1;

    // 100 blocks hold 6400 frames, more than twice the file, so the limit is reached only if the
    // playback fails to leave the list.
    for (int block = 0; block < 100 && endedInBlock < 0; ++block)
    {
        auto& out = render (64);
        left.insert (left.end(), out.getReadPointer (0), out.getReadPointer (0) + 64);
        right.insert (right.end(), out.getReadPointer (1), out.getReadPointer (1) + 64);

        if (node->getPlayer()->getNumPlaybacks() == 0)
            endedInBlock = block;
    }

    // The file plays from the first block after its start delay, sample for sample.
    const auto start = (size_t) std::distance (left.begin(), std::find_if (left.begin(), left.end(), [] (float v) { return v != 0.0f; }));
    // The first non-zero sample is the first frame of the file, since writeTone writes no zeros. A
    // multiple of 64 means that it fell on the start of a block.
    ASSERT_EQ (start % 64, 0u);
    // The comparison reads up to start + length in both vectors, so too short a recording has to
    // end the test here.
    ASSERT_GE (left.size(), start + (size_t) length);

    float worst = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        worst = juce::jmax (worst, std::abs (left[start + (size_t) i] - expected.getSample (0, i) * gain));
        worst = juce::jmax (worst, std::abs (right[start + (size_t) i] - expected.getSample (1, i) * gain));
    }

    EXPECT_LT (worst, 1.0e-6f);

    // The file ends 3000 frames in, inside a block of 64: the playback has left the list after
    // that block and waits for the message thread, which deletes it.
    const int lastBlock = ((int) start + length - 1) / 64;
    // With a start that is a multiple of 64 the remainder is 56. For a start at 0 the last frame
    // is number 2999, which lies in block 46.
    ASSERT_NE (((int) start + length) % 64, 0);
    // The playback may leave in the block that holds its last frame or in the one after it, but
    // not before its frames are out.
    EXPECT_GE (endedInBlock, lastBlock);
    EXPECT_LE (endedInBlock, lastBlock + 1);
    EXPECT_EQ (node->getPlayer()->getNumRetiredPlaybacks(), 1);
    // The retired playback is deleted from the message loop, so the count can drop to 0 only once
    // messages are handled.
    test::pumpMessages (120);
    EXPECT_EQ (node->getPlayer()->getNumRetiredPlaybacks(), 0);
}

TEST_F (PreviewNode, APreviewThatFadesOutInsideABlockLeavesOnlyTheOthersForTheNextBlock)
{
    // One second of sound is far more than this test renders, so the first playback can leave only
    // by fading out and not by reaching its end.
    const auto first = writeTone (getScratchFolder().getChildFile ("first.wav"), 44100, 0.25f);
    const auto second = writeTone (getScratchFolder().getChildFile ("second.wav"), 2000, 0.5f);
    preview (first, 1);
    waitUntilBuffered (4096);
    render (512);
    // Frame 10 on the left is positive whenever the tone sounds, which proves that the first
    // preview was heard before it is replaced.
    ASSERT_GT (node->getOutputPort().getChannels().getReadPointer (0)[10], 0.0f);

    // The next preview fades the first out over 441 frames, inside the next block of 512, while
    // the new one waits for its start delay.
    preview (second, 2);
    // Both are in the list right after the second preview: the fade advances with rendered blocks,
    // and none has been rendered yet.
    ASSERT_EQ (node->getPlayer()->getNumPlaybacks(), 2);
    auto& out = render (512);
    EXPECT_GT (std::abs (out.getReadPointer (0)[0]), 0.0f);
    // Frame 500 lies after the 441 frames of the fade and before the block's end at 512, so it has
    // to be silent while the second preview still waits.
    EXPECT_EQ (out.getReadPointer (0)[500], 0.0f);
    ASSERT_EQ (node->getPlayer()->getNumPlaybacks(), 1);
    // The two files differ in length, so 2000 tells that the second playback is the one that
    // stayed.
    EXPECT_EQ (node->getPlayer()->getNewestPlayback()->getFileLength(), 2000);

    // From then on only the second one sounds: its frames, at the gain.
    waitUntilBuffered (2000);
    const auto expected = readBack (second);
    const float gain = node->getPlayer()->getVolume().getAudioValue();
    auto& next = render (512);
    // No block is rendered during the wait, so this one starts with frame 0 of the second file.
    // The last frame, 511, shows that the block is filled to its end.
    EXPECT_NEAR (next.getReadPointer (0)[0], expected.getSample (0, 0) * gain, 1.0e-6f);
    EXPECT_NEAR (next.getReadPointer (1)[511], expected.getSample (1, 511) * gain, 1.0e-6f);
}

TEST_F (PreviewNode, RenderingAllocatesNothingAndABusyPlayerGivesOneSilentCountedBlock)
{
    preview (writeTone (getScratchFolder().getChildFile ("long.wav"), 44100), 1);
    // The sizes below add up to 1 + 64 + 333 + 512 + 0 + 2048 = 2958 frames, so 4096 buffered
    // frames cover them all.
    waitUntilBuffered (4096);

    long allocations = 0, waits = 0;

    // The sizes include an empty block and one four times the 512 that the node was prepared for;
    // neither may make it allocate.
    for (int frames : { 1, 64, 333, 512, 0, 2048 })
    {
        test::ScopedAllocationCounter counter;
        test::ScopedLockWaitCounter waitCounter;
        render (frames);
        allocations += counter.getCount();
        waits += waitCounter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (waits, 0);

    // While the message thread holds the player's lock the block is silent, and counted.
    const int skippedBefore = node->getPlayer()->getSkippedBlockCount();
    {
        // The lock is held for the length of this scope. The render has to find it taken and go on
        // without waiting, which the wait count below proves.
        test::LockHeldElsewhere held (node->getPlayer()->getLock());
        test::ScopedLockWaitCounter waitCounter;
        auto& out = render (64);
        EXPECT_EQ (waitCounter.getCount(), 0);
        EXPECT_EQ (out.getWriteCount (0), 1);
        // The left channel of the tone is positive throughout, so a maximum of 0 is enough to show
        // that none of it came out.
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (out.getReadPointer (0), 64), 0.0f);
    }
    EXPECT_EQ (node->getPlayer()->getSkippedBlockCount(), skippedBefore + 1);

    // The lock is free again, and the preview must go on by itself in the next block.
    auto& out = render (64);
    EXPECT_GT (juce::FloatVectorOperations::findMaximum (out.getReadPointer (0), 64), 0.0f);
}

TEST_F (PreviewNode, AMissingFileIsOfferedForRelocationAndNotPlayed)
{
    // This path is not created, so the stored row points at a file that does not exist.
    const auto gone = getScratchFolder().getChildFile ("gone.wav");
    preview (gone, 1);
    EXPECT_FALSE (node->getPlayer()->isPlaying());
    EXPECT_EQ (node->getPlayer()->getNumPlaybacks(), 0);
    // The player must not even be given the missing file, or it would show a file that it can't
    // play.
    EXPECT_NE (node->getPlayer()->getFile(), gone);
    ASSERT_EQ (VansedFileList::getInstance()->size(), 1);
    EXPECT_EQ (VansedFileList::getInstance()->getEntry (0)->getMissingFile(), gone);
    // The list entry is the whole answer to a missing file; no message box may interrupt the user.
    EXPECT_TRUE (getShownMessages().isEmpty());
}

//==============================================================================
namespace
{
    // The empty subclass gives the threaded tests a suite name of their own, so a test filter can
    // pick them or leave them out.
    class PreviewNodeThreads : public PreviewNode {};
}

TEST_F (PreviewNodeThreads, PreviewsStartedAndStoppedWhileTheNodeRendersNeverStallOrAllocate)
{
    juce::Array<juce::File> files;

    // The lengths are 2000, 5000, 8000 and 11000 frames, so playbacks run out at different moments
    // of the run.
    for (int i = 0; i < 4; ++i)
        files.add (writeTone (getScratchFolder().getChildFile ("stress" + juce::String (i) + ".wav"), 2000 + 3000 * i));

    // The rows are stored once, before the audio thread starts. The fixture's preview() would
    // insert a new row on each call, and this test previews the same four over and over.
    for (int i = 0; i < files.size(); ++i)
        raw->run ("INSERT INTO data (id,name,type,path) VALUES (?,?,'WAV file',?)",
                  { i + 1, "stress", files[i].getFullPathName() });

    std::atomic<bool> running { true };
    std::atomic<long> allocations { 0 }, waits { 0 }, blocks { 0 };

    // The thread captures the locals and the fixture by reference, so it has to be joined before
    // this test returns.
    std::thread audio ([&]
    {
        const int sizes[] = { 64, 1, 512, 333 };
        int n = 0;

        while (running.load())
        {
            {
                // Both counters start before the node's lock is taken, so the locking is part of
                // what they watch. The inner scope ends before the pause, which is not meant to be
                // counted.
                test::ScopedAllocationCounter counter;
                test::ScopedLockWaitCounter waitCounter;
                const juce::ScopedLock sl (node->getLock());
                node->prepareBlock (sizes[n++ % 4]);
                node->renderBlock();
                allocations += counter.getCount();
                waits += waitCounter.getCount();
            }

            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // The condition handed to the run is the one checked at the end: more than 50 rendered blocks.
    const test::StressRun run (1500, [&] { return blocks.load() > 50; });

    for (int i = 0; run.goesOn(); ++i)
    {
        // With four files the ids go 1, 2, 3, 4 and then back to 1, so each round replaces the
        // preview of another file.
        TaggedItem item (node.get(), 1 + i % files.size(), 0.0, "WAV file");
        item.preview();

        // Rounds 0, 3, 6 and so on stop their preview at once, perhaps still in its start delay;
        // the other previews are left for the next round to replace.
        if (i % 3 == 0)
            item.stopPreview();

        // Handling messages lets retired playbacks be deleted while the audio thread is rendering.
        test::pumpMessages (7);
    }

    // The flag has to fall before the join, which would otherwise wait for ever. The totals are
    // read after it, when no thread changes them.
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 50);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (waits.load(), 0);
}
