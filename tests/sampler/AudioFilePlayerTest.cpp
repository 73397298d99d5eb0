// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/sampler/AudioFilePlayer.h"
#include "Tarqlib/sampler/SamplerConfig.h"
#include "Tarqlib/sampler/VromAudioFilePlayer.h"

#include "routing/RoutingTestHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace tarq;
using namespace tarq::sampler;
using tarq::test::SampleFileTest;
using tarq::test::SampleFormat;

namespace
{
    // Files written by writeLevel default to this rate too, so a playback without tuning moves one
    // file frame per output frame and expected lengths can be read straight from the file. Ten
    // milliseconds at this rate are the 441 frames the fade tests count with.
    constexpr double outputRate = 44100.0;
    constexpr int blockSize = 64;

    /** A stereo file whose left channel holds the value and right its negative. */
    juce::File writeLevel (SampleFileTest& test, const juce::File& file, float value, int frames, double rate = outputRate)
    {
        // Opposite signs make a swapped or summed pair of channels show up: a swap flips the sign
        // and a sum gives 0.
        juce::AudioBuffer<float> buffer (2, frames);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), value, frames);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -value, frames);
        // One step of 24-bit audio is about 1.2e-7, far below the tightest level tolerance used
        // here for a sounding file (1e-5).
        tarq::test::writeSampleFile (file, SampleFormat::wav, buffer, rate, 24);
        juce::ignoreUnused (test);
        return file;
    }

    /** Plays at unity gain ("vol" 0 dB) so that levels read as written. */
    void prepareUnity (AudioFilePlayer& player)
    {
        // A playback starts only on a prepared player, so tests call this before startPlayback.
        player.prepare (outputRate, blockSize);
        player.getVolume().setValue (0.0);
    }

    /** Waits until the newest playback is past its start delay and has read ahead. */
    void waitUntilReady (AudioFilePlayer& player, juce::AudioBuffer<float>& block)
    {
        // The start delay runs in real time, so it has to be slept through; rendering more blocks
        // would not shorten it.
        juce::Thread::sleep (AudioFilePlayerThread::startDelayMs + 20);
        auto* newest = player.getNewestPlayback();
        // The ASSERT macros return from the function they stand in, which is why this helper
        // returns void and hands its result back through the block.
        ASSERT_NE (newest, nullptr);

        const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

        // 4096 frames are 64 blocks at normal speed. The callers use files of 8000 frames or more,
        // so that many can be buffered; a much shorter file would sit here until the 20 second
        // limit.
        while (newest->getNumBuffered() < 4096 && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (2);

        // The block rendered here is left for the caller, and some tests read their starting level
        // from its last frame. It also means that one block of the file has been used up when this
        // returns.
        player.renderBlock (block);
        ASSERT_TRUE (newest->isReady());
    }

    /** The left channel of the block's last frame and of the next blocks rendered after it. */
    std::vector<float> lastFrameAndNext (AudioFilePlayer& player, juce::AudioBuffer<float>& block, int numBlocks)
    {
        // Starting with the last frame already rendered lets largestStep see a jump at the border
        // to the next block as well. It shifts the indices by one: left[n] is the nth frame
        // rendered after that border, counting from 1.
        std::vector<float> left { block.getSample (0, block.getNumSamples() - 1) };

        for (int i = 0; i < numBlocks; ++i)
        {
            player.renderBlock (block);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
        }

        return left;
    }

    using tarq::test::largestStep;

    /** Renders until no playback sounds; answers the frames rendered (or -1 after maxFrames). */
    int renderUntilSilent (AudioFilePlayer& player, juce::AudioBuffer<float>& block, int maxFrames,
                           std::vector<float>* left = nullptr)
    {
        // The test for silence comes before each render, so the answer is a whole number of blocks
        // and includes the block in which the sound ended.
        for (int rendered = 0; rendered < maxFrames; rendered += block.getNumSamples())
        {
            if (! player.isPlaying())
                return rendered;

            player.renderBlock (block);

            if (left != nullptr)
                left->insert (left->end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());

            // Keep the reader ahead of a render loop that runs far faster than real time.
            if (auto* newest = player.getNewestPlayback())
            {
                // Only the newest playback is waited for. Close to the end of the file there are
                // fewer than 2048 frames left to buffer, so the position check skips the wait: at
                // frame 6000 of 8000, 6000 + 2048 is past the end. The time limit keeps a stuck
                // reader from hanging the test run.
                const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

                while (newest->getNumBuffered() < 2048 && ! newest->isFinished()
                       && newest->getPlayPosition() + 2048 < newest->getFileLength()
                       && juce::Time::getMillisecondCounter() < giveUpAt)
                    juce::Thread::sleep (1);
            }
        }

        return -1;
    }
}

//==============================================================================
TEST_F (SampleFileTest, ThePlaybackRatioIsTheFileRateOverTheOutputRateTimesTheTuning)
{
    struct Case { double fileRate, playerRate, semitones; };
    // The cases cover each factor alone and both together. 48000 / 44100 is about 1.0884, and 12
    // semitones double it to 2.1769; 22050 / 44100 is 0.5, and -12 semitones halve it to 0.25.
    const Case cases[] = { { 44100, 44100, 0 }, { 48000, 44100, 0 }, { 44100, 48000, 0 },
                           { 48000, 44100, 12 }, { 22050, 44100, -12 }, { 96000, 44100, 7 } };

    for (auto c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " / " + juce::String (c.playerRate) + " tun " + juce::String (c.semitones));
        // Each case writes the same file name again. The player is local to the loop body, so it
        // is gone before the next case replaces the file.
        const auto file = writeLevel (*this, fileNamed ("rate.wav"), 0.25f, 2000, c.fileRate);
        AudioFilePlayer player;
        player.prepare (c.playerRate, blockSize);
        player.getTuning().setValue (c.semitones);
        player.setFile (file);
        player.startPlayback (0);

        auto* playback = player.getNewestPlayback();
        ASSERT_NE (playback, nullptr);
        // The casts follow the precision of the result: the quotient of the rates is rounded to
        // float, multiplied in double, and the product rounded to float again. EXPECT_DOUBLE_EQ
        // allows only 4 units in the last place of a double, so a plain double calculation would
        // fail for ratios such as 48000 / 44100.
        const auto expected = (double) (float) ((float) (c.fileRate / c.playerRate) * std::pow (2.0, c.semitones / 12.0));
        EXPECT_DOUBLE_EQ (playback->getRatio (player.getTuning().getPitchRatio()), expected);
    }
}

TEST_F (SampleFileTest, APlayerPlaysNothingBeforeItIsPreparedOrForAFileNoFormatReads)
{
    AudioFilePlayer player;
    // A position of -1 stands for "nothing plays", which keeps it apart from position 0 at the
    // start of a file.
    EXPECT_EQ (player.getPlayPosition(), -1);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getLengthInSamples(), 0);

    player.setFile (writeLevel (*this, fileNamed ("kick.wav"), 0.5f, 3000));
    // The length is known as soon as the file is set, even though the player is not prepared yet;
    // only starting needs the preparation.
    EXPECT_EQ (player.getLengthInSamples(), 3000);
    player.startPlayback (0);
    EXPECT_EQ (player.getNumPlaybacks(), 0);

    prepareUnity (player);
    // The name passes as a WAV file, so it is the content that has to be turned down.
    const auto text = fileNamed ("fake.wav");
    text.replaceWithText ("no audio here");
    player.setFile (text);
    player.startPlayback (0);
    EXPECT_EQ (player.getNumPlaybacks(), 0);
    // The unreadable file replaces the 3000 frames of kick.wav, so no stale length remains.
    EXPECT_EQ (player.getLengthInSamples(), 0);

    player.setFile (folder);
    EXPECT_EQ (player.getLengthInSamples(), 0);
}

TEST_F (SampleFileTest, APlaybackIsSilentForItsStartDelayThenPlaysTheFileToItsEnd)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("level.wav"), 0.5f, 8000));
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    // Rendered straight after the start, well inside the delay, so the block must be exactly zero,
    // not just quiet.
    player.renderBlock (block);
    EXPECT_EQ (block.getMagnitude (0, blockSize), 0.0f);

    waitUntilReady (player, block);
    player.renderBlock (block);
    EXPECT_NEAR (block.getSample (0, 10), 0.5f, 1.0e-5f);
    EXPECT_NEAR (block.getSample (1, 10), -0.5f, 1.0e-5f);
    EXPECT_GT (player.getPlayPosition(), 0);

    // Two blocks have sounded by now, so of 8000 frames about 8000 - 128 = 7872 remain, which is
    // 123 blocks. The silent block before the delay ran out used none of the file.
    const int rest = renderUntilSilent (player, block, 20000);
    EXPECT_GT (rest, 7000);
    EXPECT_LT (rest, 8000);

    // A playback that has ended no longer counts as playing, but it stays in the list until the
    // message thread removes it, so messages have to run before the count can drop to 0.
    tarq::test::pumpMessages (120);
    EXPECT_EQ (player.getNumPlaybacks(), 0);
    EXPECT_EQ (player.getPlayPosition(), -1);
}

TEST_F (SampleFileTest, TuningUpAnOctavePlaysTwiceAsFastAndEndsInHalfTheTime)
{
    const auto file = writeLevel (*this, fileNamed ("octave.wav"), 0.5f, 20000);
    int lengths[2] {};

    for (int octave = 0; octave < 2; ++octave)
    {
        AudioFilePlayer player;
        prepareUnity (player);
        // 0 semitones on the first pass and 12 on the second, giving ratios of 1 and 2.
        player.getTuning().setValue (12.0 * octave);
        player.setFile (file);
        player.startPlayback (0);
        juce::AudioBuffer<float> block (2, blockSize);
        waitUntilReady (player, block);
        lengths[octave] = renderUntilSilent (player, block, 40000);
    }

    // One block is already spent when counting starts. At ratio 1 the other 19936 frames take 312
    // blocks, or 19968 frames; at ratio 2 a block uses 128 file frames, so the other 19872 take
    // 156 blocks, or 9984. The two blocks of tolerance absorb rounding to whole blocks.
    EXPECT_NEAR (lengths[1], lengths[0] / 2, 2 * blockSize);
}

TEST_F (SampleFileTest, AStopFadesOutOverTenMilliseconds)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("long.wav"), 0.5f, 44100));
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);
    player.stopPlayback();

    std::vector<float> left;
    const int rendered = renderUntilSilent (player, block, 4000, &left);

    // 441 frames from 0.5 down to 0, one step of 1/441 each, then silence.
    ASSERT_GT (rendered, 0);
    // Silence is noticed only between blocks: 441 frames need 7 blocks, so 448 is the expected
    // count, within the limit of 505.
    EXPECT_LE (rendered, 441 + blockSize);
    EXPECT_NEAR (left[0], 0.5f, 1.0e-4f);
    // Half way down the line: 0.5 x (1 - 220 / 441) is about 0.2506.
    EXPECT_NEAR (left[220], 0.5f * (1.0f - 220.0f / 441.0f), 1.0e-3f);
    EXPECT_NEAR (left[440], 0.0f, 2.0e-3f);

    // The fade ends inside a block, and the remaining frames of that block have to be exactly
    // zero.
    for (size_t i = 441; i < left.size(); ++i)
        EXPECT_EQ (left[i], 0.0f);
}

TEST_F (SampleFileTest, ANewStartFadesTheOldPlaybackWhileTheNewOneWaitsItsDelay)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("first.wav"), 0.25f, 44100));
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);

    // Setting another file leaves the sounding playback on the file it was started with; the 0.25
    // read below still comes from the first one.
    player.setFile (writeLevel (*this, fileNamed ("second.wav"), 0.5f, 44100));
    player.startPlayback (0);
    EXPECT_EQ (player.getNumPlaybacks(), 2);

    // The old one fades out (441 frames) while the new one is still silent.
    std::vector<float> left;
    // Ten blocks are 640 frames, enough to see past the 441 frames of the fade. The loop must not
    // sleep, because frame 500 reads 0 only while the new playback is still in its start delay.
    for (int i = 0; i < 10; ++i)
    {
        player.renderBlock (block);
        left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }

    EXPECT_NEAR (left[0], 0.25f, 1.0e-3f);
    EXPECT_NEAR (left[500], 0.0f, 1.0e-6f);

    // The faded one is let go on the message thread; a busy machine may take a while to get there.
    for (int waited = 0; waited < 5000 && player.getNumPlaybacks() > 1; waited += 20)
        tarq::test::pumpMessages (20);

    EXPECT_EQ (player.getNumPlaybacks(), 1);

    waitUntilReady (player, block);
    player.renderBlock (block);
    // The level is 0.5 and not 0.75, so nothing of the old playback is mixed in any more.
    EXPECT_NEAR (block.getSample (0, 5), 0.5f, 1.0e-4f);
}

TEST_F (SampleFileTest, AVolumeChangeWhileAFileSoundsGlidesThereSampleBySample)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("steady.wav"), 0.5f, 44100));
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);
    ASSERT_NEAR (block.getSample (0, blockSize - 1), 0.5f, 1.0e-4f);

    // -12 dB: the level glides from 0.5 to 0.5 x 0.251 over the ramp (arriving by the end of
    // the block it ends in), with no step anywhere.
    player.getVolume().setValue (-12.0);
    const auto left = lastFrameAndNext (player, block, 30);

    // About 0.5 x 0.2512 = 0.1256.
    const float target = 0.5f * juce::Decibels::decibelsToGain (-12.0f);
    const auto rampFrames = (int) (AudioFilePlayer::volumeRampSeconds * outputRate);
    // An even ramp moves (0.5 - target) / rampFrames per frame, and half as much again is allowed.
    // A gain that changed once per block would make steps about 64 times the even one and fail
    // here.
    EXPECT_LT (largestStep (left), 1.5f * (0.5f - target) / (float) rampFrames);
    // Half way through, at least 30 % of the drop must be done, which rules out a gain that waits
    // and falls late.
    EXPECT_LT (left[(size_t) rampFrames / 2], 0.5f - 0.3f * (0.5f - target));
    // This index has to stay within the 1921 values collected, so the ramp may be at most 1856
    // frames (about 42 ms) unless more blocks are rendered above.
    EXPECT_NEAR (left[(size_t) (rampFrames + blockSize)], target, 1.0e-4f);
    EXPECT_NEAR (left.back(), target, 1.0e-4f);
}

TEST_F (SampleFileTest, AStartBeyondTheLimitFadesTheOldestPlaybackOut)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("layer.wav"), 0.05f, 44100));

    // With false as the last argument a start leaves the earlier playbacks sounding, so the layers
    // add up. The starts in the other tests, which leave it out, fade the previous playback.
    for (int i = 0; i < config::maxFilePlayerPlaybacks; ++i)
        player.startPlayback (0, 1.0f, false);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);
    const float all = 0.05f * (float) config::maxFilePlayerPlaybacks;
    ASSERT_NEAR (block.getSample (0, blockSize - 1), all, 1.0e-3f);

    // One more layer: the oldest fades out over 10 ms, while the new one waits its delay.
    player.startPlayback (0, 1.0f, false);
    const auto left = lastFrameAndNext (player, block, 12);

    // One layer fading over 441 frames moves 0.05 / 441 per frame, about 0.00011. Cutting it off
    // at once would be a step of 0.05.
    EXPECT_LT (largestStep (left), 2.0f * 0.05f / 441.0f);
    // After 220 frames the oldest layer has lost about half of its 0.05, which takes 0.025 off the
    // sum.
    EXPECT_NEAR (left[220], all - 0.025f, 2.0e-3f);
    EXPECT_NEAR (left.back(), all - 0.05f, 1.0e-3f);
}

TEST_F (SampleFileTest, AFileDeletedWhilePlayingEndsCleanly)
{
    AudioFilePlayer player;
    prepareUnity (player);
    const auto file = writeLevel (*this, fileNamed ("gone.wav"), 0.5f, 30000);
    player.setFile (file);
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);
    // If the file cannot be removed the test stops here, since the rest would only repeat an
    // ordinary playback.
    ASSERT_TRUE (file.deleteFile());

    // Any count will do as long as it is not -1: the playback has to end by itself, however much
    // of the file was still heard.
    EXPECT_GE (renderUntilSilent (player, block, 60000), 0);
    tarq::test::pumpMessages (120);
    EXPECT_EQ (player.getNumPlaybacks(), 0);
}

TEST_F (SampleFileTest, RenderingAllocatesNothingWhateverTheBlockSize)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("blocks.wav"), 0.5f, 44100));
    player.startPlayback (0);

    juce::AudioBuffer<float> block (2, blockSize);
    waitUntilReady (player, block);

    // The buffers cover a single frame, no frames, a size that is no multiple of the prepared 64,
    // one far larger than it, and a mono buffer. They are built before the counter exists, so
    // their own memory is not counted.
    juce::AudioBuffer<float> sizes[] = { juce::AudioBuffer<float> (2, 1), juce::AudioBuffer<float> (2, 0),
                                         juce::AudioBuffer<float> (2, 333), juce::AudioBuffer<float> (2, 4096),
                                         juce::AudioBuffer<float> (1, 100) };
    long allocations = 0;

    for (auto& buffer : sizes)
    {
        tarq::test::ScopedAllocationCounter counter;
        player.renderBlock (buffer);
        allocations += counter.getCount();
    }

    EXPECT_EQ (allocations, 0);
    // A skipped block would allocate nothing either, so the zero above only means something if
    // every block was really rendered.
    EXPECT_EQ (player.getSkippedBlockCount(), 0);
}

TEST_F (SampleFileTest, StartingAndStoppingWhileTheAudioThreadRendersNeverStallsIt)
{
    AudioFilePlayer player;
    prepareUnity (player);
    player.setFile (writeLevel (*this, fileNamed ("stress.wav"), 0.5f, 44100));

    // Without a working counter the zero waits below would prove nothing.
    ASSERT_TRUE (tarq::test::ScopedLockWaitCounter::isAvailable());
    std::atomic<bool> running { true };
    // Plain variables are enough, because only the audio thread writes them and the test reads
    // them after the join.
    long blocks = 0, waits = 0;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> block (2, blockSize);

        while (running.load())
        {
            const tarq::test::ScopedLockWaitCounter counter (player.getLock());
            player.renderBlock (block);
            waits += counter.getCount();
            ++blocks;
            // A device would ask for 64 frames about every 1.45 ms, so this keeps close to a real
            // pace.
            juce::Thread::sleep (1);
        }
    });

    // Forty rounds of at least 5 ms overlap with many rendered blocks. Every third round, from the
    // first on, also stops what it has just started, and finished playbacks are removed while the
    // other thread renders.
    for (int i = 0; i < 40; ++i)
    {
        player.startPlayback (i * 100, 1.0f);

        if (i % 3 == 0)
            player.stopPlayback();

        player.removeFinishedPlaybacks();
        juce::Thread::sleep (5);
    }

    running = false;
    // The thread uses the player and the counters by reference, so it has to finish before they
    // are read or go out of scope.
    audio.join();

    // The audio thread only tries the player's lock: while playbacks are opened, started and
    // deleted, it never waits for it.
    EXPECT_GT (blocks, 0);
    EXPECT_EQ (waits, 0);
}

TEST_F (SampleFileTest, ThePlayerPreviewsLibraryFilesItsFormatsRead)
{
    // All items give the same type name, the text file included, so a refusal can only come from
    // the path.
    struct FileItem : routing::TaggedItemBase
    {
        explicit FileItem (juce::String p) : path (std::move (p)) {}
        juce::String getLibraryTypeName() const override    { return "WAV file"; }
        juce::String getFilePath() const override           { return path; }
        juce::String getIconName() const override           { return "wav"; }
        juce::String path;
    };

    VromAudioFilePlayer player (nullptr);
    prepareUnity (player);
    const auto file = writeLevel (*this, fileNamed ("preview.wav"), 0.5f, 3000);
    const auto text = fileNamed ("readme.txt");
    text.replaceWithText ("words");

    FileItem wav (file.getFullPathName()), txt (text.getFullPathName()), none ({});
    EXPECT_TRUE (player.canHandle (wav));
    EXPECT_FALSE (player.canHandle (txt));
    EXPECT_FALSE (player.canHandle (none));

    player.handle (wav);
    EXPECT_EQ (player.getFile(), file);
    // A playback counts as playing from its start, even while the start delay keeps it silent.
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getProduct(), nullptr);
}

TEST (ReadAheadResampler, InterpolatesLinearlyPlaysSilenceOnUnderrunAndDrainsAtTheEnd)
{
    dsp::ReadAheadResampler resampler;
    resampler.prepare (64, 32);

    // Frame n holds n on the left and -n on the right, so every output value tells which source
    // position it came from. The numbering begins at "from" on each call of the inner function, so
    // it relies on the few frames arriving in one piece.
    auto writeRamp = [&resampler] (int from, int count)
    {
        return resampler.write (count, [from] (juce::AudioBuffer<float>& ring, int start, int n)
        {
            for (int i = 0; i < n; ++i)
            {
                ring.setSample (0, start + i, (float) (from + i));
                ring.setSample (1, start + i, (float) -(from + i));
            }
            return true;
        });
    };

    ASSERT_TRUE (writeRamp (0, 6));
    float left[32], right[32];

    // Half speed: every other output lies half way between two frames.
    EXPECT_EQ (resampler.render (left, right, 8, 0.5), 8);
    const float expected[] = { 0, 0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ (left[i], expected[i]);
        EXPECT_FLOAT_EQ (right[i], -expected[i]);
    }

    // The reader falls behind: the rest of the block is silent, counted, and nothing is skipped.
    EXPECT_EQ (resampler.render (left, right, 8, 0.5), 2);
    EXPECT_FLOAT_EQ (left[0], 4.0f);
    EXPECT_FLOAT_EQ (left[1], 4.5f);
    EXPECT_EQ (left[2], 0.0f);
    EXPECT_EQ (resampler.getUnderrunCount(), 1);
    // Running dry is not the end: without markEndOfSource more frames may still come.
    EXPECT_FALSE (resampler.isDrained());

    // At the end the last frame is played too (towards silence after it), then it drains.
    ASSERT_TRUE (writeRamp (6, 2));
    resampler.markEndOfSource();
    // Playing goes on from position 5 with frames 5, 6 and 7. Frame 7 has no successor and comes
    // out only because the end was marked.
    EXPECT_EQ (resampler.render (left, right, 8, 1.0), 3);
    EXPECT_FLOAT_EQ (left[0], 5.0f);
    EXPECT_FLOAT_EQ (left[1], 6.0f);
    EXPECT_FLOAT_EQ (left[2], 7.0f);
    EXPECT_FLOAT_EQ (right[2], -7.0f);
    EXPECT_TRUE (resampler.isDrained());
    // All 6 + 2 frames written were used, so the underrun neither lost nor repeated any.
    EXPECT_EQ (resampler.getFramesConsumed(), 8);
}
