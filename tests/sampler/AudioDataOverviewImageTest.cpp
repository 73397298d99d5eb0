// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "Tarqlib/core/ProductInfo.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::sampler;
using tarq::test::SampleFileTest;
using tarq::test::SampleFormat;

namespace
{
    /** A modification time the file never had: one fixed moment, or another if it already has
        that one (a change of the file as its cache key sees it, whatever the clock says). */
    juce::Time anotherModificationTime (const juce::File& file)
    {
        // Both moments are whole seconds, so a file system that drops fractions still returns an
        // equal time. Setting the result and calling again gives the other moment, so repeated use
        // on one file keeps changing its time.
        const juce::Time fixed (2001, 0, 2, 3, 4, 5);
        return file.getLastModificationTime() == fixed ? juce::Time (2002, 0, 2, 3, 4, 5) : fixed;
    }

    /** The peaks as the reference computes them: min and max of every 256 frames. */
    juce::AudioBuffer<float> referencePeaks (const juce::AudioBuffer<float>& frames)
    {
        // Rounds up so that a partial last block counts: 1000 frames give (1000 + 255) / 256 = 4
        // blocks, and with two values a block 8 peak frames. No frames give no blocks.
        const int blocks = (frames.getNumSamples() + 255) / 256;
        juce::AudioBuffer<float> peaks (frames.getNumChannels(), 2 * blocks);

        for (int c = 0; c < frames.getNumChannels(); ++c)
        {
            for (int b = 0; b < blocks; ++b)
            {
                // The last block may be short. For 1000 frames, block 3 starts at 768 and holds
                // 232 frames; without the limit the search would read past the end of the buffer.
                const int n = juce::jmin (256, frames.getNumSamples() - 256 * b);
                auto range = juce::FloatVectorOperations::findMinAndMax (frames.getReadPointer (c, 256 * b), n);
                // Block b keeps its minimum at the even index 2 * b and its maximum at the odd
                // index after it, the layout that the image's peak buffer is compared against.
                peaks.setSample (c, 2 * b, range.getStart());
                peaks.setSample (c, 2 * b + 1, range.getEnd());
            }
        }

        return peaks;
    }

    // Reads a file back through the format manager, so reference peaks are computed from the
    // samples as stored, rounded to the file's bit depth, and not from the sines before writing.
    // The file must be in a format the manager reads, because the reader is used directly.
    juce::AudioBuffer<float> readWhole (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (AudioFormatManagerEx::getInstance()->createReaderFor (file));
        juce::AudioBuffer<float> frames ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&frames, 0, frames.getNumSamples(), 0, true, true);
        return frames;
    }

    // Returns the largest absolute difference between samples at the same place. A difference in
    // shape is reported as a test failure, and the loops then keep to the part both buffers share.
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns one.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
        EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
        float worst = 0.0f;

        for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
            for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return worst;
    }

    // Builds an in-memory source by calling value (channel, frame) for each sample, so a test can
    // state its signal as a formula.
    PaddedSampleBuffer::Ptr makeFrames (int channels, int frames, std::function<float (int, int)> value)
    {
        auto buffer = PaddedSampleBuffer::create (channels, frames);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer->getView().setSample (c, i, value (c, i));

        return buffer;
    }

    /** A look with the overview's colours set, so drawings can be read pixel by pixel. */
    struct OverviewLook : juce::LookAndFeel_V4
    {
        // Installs itself as the default look, from which drawings without a look of their own
        // take their colours. Declare it before the image in a test, so that it is destroyed after
        // the image.
        OverviewLook()
        {
            setColour (AudioDataOverviewImage::envelopeColourId, juce::Colours::red);
            setColour (AudioDataOverviewImage::peakColourId, juce::Colours::lime);
            setColour (AudioDataOverviewImage::progressTextColourId, juce::Colours::white);
            juce::LookAndFeel::setDefaultLookAndFeel (this);
        }

        // Passing nullptr returns to JUCE's own default look; otherwise the default would still
        // point at this object after its end.
        ~OverviewLook() override       { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    };
}

//==============================================================================
TEST_F (SampleFileTest, AThousandFramesGiveFourBlocksAndEightPeakFrames)
{
    // The file holds 24-bit samples. Reading them back first lets the file source and the memory
    // source be compared with the same reference.
    const auto file = writeSines ("thousand", SampleFormat::wav, 2, 1000, 44100.0, 24);
    const auto frames = readWhole (file);

    struct Source { const char* name; bool fromFile; };

    for (auto source : { Source { "file", true }, Source { "memory", false } })
    {
        SCOPED_TRACE (source.name);
        AudioDataOverviewImage image;
        auto memory = makeFrames (2, 1000, [&] (int c, int i) { return frames.getSample (c, i); });
        // Exactly one of the two sources is given: a file with no buffer, or an empty file with a
        // buffer. Both ways must lead to the same peaks.
        image.setSource (source.fromFile ? file : juce::File(), source.fromFile ? nullptr : memory);

        // The peaks are computed on the image's own thread, so the wait has to come before
        // anything reads the finished buffer.
        ASSERT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
        EXPECT_EQ (image.getNumBlocks(), 4);
        EXPECT_EQ (image.getSourceLength(), 1000);
        ASSERT_NE (image.getPeakBuffer(), nullptr);
        EXPECT_EQ (image.getPeakBuffer()->getNumChannels(), 2);
        EXPECT_EQ (image.getPeakBuffer()->getNumSamples(), 8);
        // The write index counts peak frames, not blocks: 4 blocks of 2 make 8 once the summary is
        // complete.
        EXPECT_EQ (image.getPeakWriteIndex(), 8);
        EXPECT_LT (largestDifference (*image.getPeakBuffer(), referencePeaks (frames)), 1.0e-6f);
        EXPECT_DOUBLE_EQ (image.getProgress(), 1.0);
    }
}

TEST_F (SampleFileTest, NoPeaksWithoutASourceOrForAFileNoFormatReads)
{
    AudioDataOverviewImage image;
    // Having nothing to compute does not count as complete; an image without a source reports
    // false.
    EXPECT_FALSE (image.isComplete());
    EXPECT_EQ (image.getPeakBuffer(), nullptr);

    // The name claims a WAV file but the content is plain text. setSource finds no reader, so the
    // result can be checked at once without waiting.
    const auto text = fileNamed ("notes.wav");
    text.replaceWithText ("not audio");
    image.setSource (text, nullptr);
    EXPECT_EQ (image.getPeakBuffer(), nullptr);
    EXPECT_FALSE (image.isComplete());
}

//==============================================================================
TEST_F (SampleFileTest, ThePeakFileIsWrittenReusedAndRebuiltWhenItDoesNotFit)
{
    const auto file = writeSines ("kick", SampleFormat::wav, 2, 5000);
    const auto peakFile = AudioDataOverviewImage::getCacheFileFor (file);
    EXPECT_EQ (peakFile.getFileName(), "kick.wpk");

    // The peaks are copied because the image and its buffer end with the scope below, while the
    // copy serves as the reference for each later reading.
    juce::AudioBuffer<float> computed;
    {
        AudioDataOverviewImage first;
        first.setSource (file, nullptr);
        ASSERT_TRUE (first.waitUntilComplete (tarq::test::mustHappenWithinMs));
        EXPECT_FALSE (first.wasReadFromCache());
        computed.makeCopyOf (*first.getPeakBuffer());
    }

    ASSERT_TRUE (peakFile.existsAsFile());

    // Makes a fresh image for the file, checks that its peaks match the first computation, and
    // returns whether they came from the peak file. The tolerance of 1/16384 is two 16-bit steps,
    // wider than for computed peaks, which leaves room for rounding in the stored ones.
    auto readsCache = [&]
    {
        AudioDataOverviewImage image;
        image.setSource (file, nullptr);
        EXPECT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
        EXPECT_LT (largestDifference (*image.getPeakBuffer(), computed), 1.0f / 16384.0f);
        return image.wasReadFromCache();
    };

    EXPECT_TRUE (readsCache());

    // Keeps the bytes of the valid peak file, from which a later case makes a shortened file and
    // another puts the valid one back.
    juce::MemoryBlock good;
    peakFile.loadFileAsData (good);

    struct Spoil { const char* name; std::function<void()> apply; };
    // Each entry leaves a file at the peak file's path that must not be used. They run in this
    // order on the same path, each starting from the peak file that the one before caused to be
    // rebuilt.
    const Spoil spoils[] = {
        { "cut short", [&] { peakFile.replaceWithData (good.getData(), good.getSize() - 40); } },
        { "garbage", [&] { peakFile.replaceWithText ("RIFF garbage that is no wave file"); } },
        { "another file's peaks",
          [&] {
              // This source has the same channel count and the same 5000 frames, so the size of
              // the summary cannot give the foreign peaks away.
              const auto other = writeSines ("other", SampleFormat::wav, 2, 5000, 48000.0);
              AudioDataOverviewImage image;
              image.setSource (other, nullptr);
              image.waitUntilComplete (tarq::test::mustHappenWithinMs);
              peakFile.deleteFile();
              AudioDataOverviewImage::getCacheFileFor (other).moveFileTo (peakFile);
          } },
        { "a peak file of another length",
          [&] {
              // 9000 frames make (9000 + 255) / 256 = 36 blocks, where the 5000 frames of the kick
              // make 20.
              const auto longer = writeSines ("longer", SampleFormat::wav, 2, 9000);
              AudioDataOverviewImage image;
              image.setSource (longer, nullptr);
              image.waitUntilComplete (tarq::test::mustHappenWithinMs);
              peakFile.deleteFile();
              AudioDataOverviewImage::getCacheFileFor (longer).moveFileTo (peakFile);
          } },
        { "a source changed since",
          [&] {
              // The peak file is valid again and the audio is untouched; the new modification time
              // alone has to make the cache stale.
              peakFile.replaceWithData (good.getData(), good.getSize());
              file.setLastModificationTime (anotherModificationTime (file));
          } },
    };

    for (auto& spoil : spoils)
    {
        SCOPED_TRACE (spoil.name);
        spoil.apply();
        // The pair of calls checks both halves of the recovery: the first must refuse the spoilt
        // file and compute, the second must find the replacement that the first one wrote.
        EXPECT_FALSE (readsCache());     // rebuilt from the source...
        EXPECT_TRUE (readsCache());      // ... and written again
    }
}

/** The folder (and everything below it) counts as one the program cannot write, while it lives:
    tests run as root, whom permissions do not stop. */
struct ScopedReadOnlyFolder
{
    // Replaces the program-wide write check with one that refuses the folder itself and whatever
    // lies below it. The check holds its own copy of the path, so it does not depend on this
    // object.
    explicit ScopedReadOnlyFolder (const juce::File& f) : folder (f)
    {
        core::ProductInfo::setWriteCheck ([f] (const juce::File& asked) { return ! (asked == f || asked.isAChildOf (f)); });
    }

    // Clears the check instead of restoring an earlier one, so two of these must not overlap: the
    // end of the inner one would lift the outer one too.
    ~ScopedReadOnlyFolder()     { core::ProductInfo::setWriteCheck ({}); }

    juce::File folder;
};

TEST_F (SampleFileTest, ThePeaksOfAFileInAFolderTheProgramCannotWriteAreCachedInTheUsersCacheFolder)
{
    const auto file = writeSines ("factory kick", SampleFormat::wav, 2, 5000);
    // This is where the peak file would lie if the folder could be written. It must stay absent
    // through the whole test.
    const auto beside = file.withFileExtension ("wpk");
    const auto cacheFolder = core::ProductInfo::getUserCacheFolder().getChildFile (AudioDataOverviewImage::overviewCacheFolderName);
    // Set up after the sample is written and before the first question for a cache path, since the
    // path depends on whether the folder can be written.
    const ScopedReadOnlyFolder readOnly (folder);

    const auto peakFile = AudioDataOverviewImage::getCacheFileFor (file);
    EXPECT_TRUE (peakFile.isAChildOf (cacheFolder)) << peakFile.getFullPathName();
    EXPECT_TRUE (peakFile.getFileName().startsWith ("factory kick.wav-")) << peakFile.getFileName();
    // Asking twice must give the same path, or a cache written by one image would not be found by
    // the next.
    EXPECT_EQ (AudioDataOverviewImage::getCacheFileFor (file), peakFile);

    // Another file of the same name elsewhere has a cache of its own.
    const auto elsewhere = folder.getChildFile ("other").getChildFile (file.getFileName());
    // The subfolder lies below the read-only one, so the copy is cached in the user's folder too,
    // where its file name alone could not tell it from the first.
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.copyFileTo (elsewhere));
    EXPECT_NE (AudioDataOverviewImage::getCacheFileFor (elsewhere), peakFile);

    // Runs one whole summary and tells whether it came from the cache. It also checks that the
    // image uses the path that getCacheFileFor gives for the file's present state.
    auto overview = [&]
    {
        AudioDataOverviewImage image;
        image.setSource (file, nullptr);
        EXPECT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
        EXPECT_EQ (image.getCacheFile(), AudioDataOverviewImage::getCacheFileFor (file));
        return image.wasReadFromCache();
    };

    EXPECT_FALSE (overview());
    EXPECT_TRUE (peakFile.existsAsFile());
    EXPECT_FALSE (beside.exists());
    EXPECT_TRUE (overview());

    // The same file changed since: another key, so the old cache is not taken.
    ASSERT_TRUE (file.setLastModificationTime (anotherModificationTime (file)));
    EXPECT_NE (AudioDataOverviewImage::getCacheFileFor (file), peakFile);
    EXPECT_FALSE (overview());
    EXPECT_TRUE (overview());
    EXPECT_FALSE (beside.exists());
}

TEST_F (SampleFileTest, APeakFileIsKeptPerSourceNameSoTwoFormatsOfOneNameDoNotMix)
{
    // Both sources are named "snare", with 2 channels in the WAV and 1 in the AIFF, so using one's
    // peaks for the other would give the wrong shape as well as wrong values.
    const auto wav = writeSines ("snare", SampleFormat::wav, 2, 3000);
    const auto aiff = writeSines ("snare", SampleFormat::aiff, 1, 3000);

    // In the second pass each file has been summarised before, but the other one had its turn in
    // between. Each of the four rounds must therefore compute again and still match its own
    // frames.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (auto& file : { wav, aiff })
        {
            SCOPED_TRACE (file.getFileName());
            AudioDataOverviewImage image;
            image.setSource (file, nullptr);
            ASSERT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
            EXPECT_FALSE (image.wasReadFromCache());
            EXPECT_LT (largestDifference (*image.getPeakBuffer(), referencePeaks (readWhole (file))), 1.0e-6f);
        }
    }
}

//==============================================================================
TEST_F (SampleFileTest, PaintingDrawsThePeaksClippedToTheRectangle)
{
    // Comes before the image so that it also outlives it.
    OverviewLook look;
    AudioDataOverviewImage image;

    // 1000 frames between +0.25 and +0.5 on channel 0 and past full scale on channel 1.
    image.setSource ({}, makeFrames (2, 1000, [] (int c, int i) { return c == 0 ? (i % 2 == 0 ? 0.5f : 0.25f) : 2.0f; }));
    ASSERT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
    // 1000 frames over 100 columns are 10 source frames a column, less than one block of 256.
    EXPECT_EQ (image.getFramesPerColumn (100, 0.0, 1.0), 10);
    EXPECT_EQ (image.getFramesPerColumn (2, 0.0, 1.0), 4);     // 500 frames a column: 4 of the 8 peak frames

    // The picture starts cleared to black, so a black pixel below means that nothing was drawn
    // there.
    juce::Image picture (juce::Image::RGB, 120, 140, true);
    {
        // The scope ends the Graphics object before pixels are read, so that the drawing has
        // reached the picture by then.
        juce::Graphics g (picture);
        // The last argument is the channel. This rectangle has its middle at y 30 and 20 pixels
        // for full scale, so a value of 0.5 lies at 30 - 0.5 * 20 = 20 and 0.25 at 25.
        image.paintOverview (g, 10, 10, 100, 40, 0.0, 1.0, 0);
        image.paintOverview (g, 10, 80, 100, 40, 0.0, 1.0, 1);
    }

    // Channel 0: the peak bar from +0.5 to +0.25 (y 20 to 25), the envelope bar on from there to
    // the middle line (y 30), nothing below it or beside the rectangle.
    EXPECT_EQ (picture.getPixelAt (50, 22), juce::Colours::lime);
    EXPECT_EQ (picture.getPixelAt (50, 28), juce::Colours::red);
    EXPECT_EQ (picture.getPixelAt (50, 35), juce::Colours::black);
    EXPECT_EQ (picture.getPixelAt (5, 25), juce::Colours::black);

    // Channel 1: clipped at the top of its rectangle (y 80), nothing above it.
    EXPECT_EQ (picture.getPixelAt (50, 81), juce::Colours::red);
    EXPECT_EQ (picture.getPixelAt (50, 79), juce::Colours::black);
    // The second rectangle has its middle at y 100, so an unclipped 2.0 would reach up to 100 - 2
    // * 20 = 60.
    EXPECT_EQ (picture.getPixelAt (50, 60), juce::Colours::black);
}

TEST_F (SampleFileTest, PaintingWithoutPeaksSaysSo)
{
    OverviewLook look;
    AudioDataOverviewImage image;
    juce::Image picture (juce::Image::RGB, 200, 60, true);
    {
        juce::Graphics g (picture);
        image.paintOverview (g, 0, 0, 200, 60, 0.0, 1.0, 0);
    }

    // Counts bright pixels instead of comparing a picture, since the exact shapes depend on the
    // machine's font. The background is black, so a low limit is enough to show that text was
    // drawn.
    int lit = 0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 60; ++y)
            lit += picture.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    EXPECT_GT (lit, 20);            // the text "no peak data"
}

TEST_F (SampleFileTest, ANewSourceOrTheEndOfTheImageStopsTheComputationAndWaitsForIt)
{
    // 15 seconds are 661500 frames to decode, which gives the computation enough work to be
    // interrupted in the middle.
    const auto longFile = writeSines ("long", SampleFormat::flac, 2, 44100 * 15);
    const auto shortFile = writeSines ("short", SampleFormat::wav, 1, 2000);

    {
        AudioDataOverviewImage image;
        image.setSource (longFile, nullptr);
        // Replaces the source while the long file may still be in work. The results must describe
        // the short file alone: 1 channel and (2000 + 255) / 256 = 8 blocks.
        image.setSource (shortFile, nullptr);
        ASSERT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
        EXPECT_EQ (image.getNumChannels(), 1);
        EXPECT_EQ (image.getNumBlocks(), 8);
    }

    // The end of the image signals its thread: at that moment (the image still alive) the
    // watcher waits for the thread to end and reads how far it got, which is short of the whole
    // file however slow the machine: the thread stopped instead of finishing.
    struct EndWatcher : juce::Thread::Listener
    {
        explicit EndWatcher (AudioDataOverviewImage& i) : image (i) {}

        // JUCE calls this on the thread that sends the signal, after the exit flag is set. It is
        // not the computing thread, so waiting here for that one to end does not block it.
        void exitSignalSent() override
        {
            ++signals;
            framesAtSignal = image.getFramesProcessed();
            ended = image.waitForThreadToExit (20000);
            framesAtEnd = image.getFramesProcessed();
        }

        AudioDataOverviewImage& image;
        int signals = 0;
        bool ended = false;
        // -1 tells "not called" apart from a thread that was stopped before its first frame.
        juce::int64 framesAtSignal = -1, framesAtEnd = -1;
    };

    // Declared outside the scope of the image, because the image calls it while being destroyed
    // and its records are read after that.
    std::unique_ptr<EndWatcher> watcher;
    juce::int64 length = 0;
    {
        AudioDataOverviewImage image;
        image.setSource (longFile, nullptr);
        // The length is known as soon as setSource returns, and it has to be taken now because the
        // image is gone when it is compared.
        length = image.getSourceLength();
        watcher = std::make_unique<EndWatcher> (image);
        image.addListener (watcher.get());
    }

    ASSERT_GT (length, 0);
    EXPECT_EQ (watcher->signals, 1);
    EXPECT_TRUE (watcher->ended);
    // The first count shows that the thread was still at work when signalled, the second that it
    // did not finish the file before it ended.
    EXPECT_LT (watcher->framesAtSignal, length);
    EXPECT_LT (watcher->framesAtEnd, length);
    EXPECT_FALSE (AudioDataOverviewImage::getCacheFileFor (longFile).exists());    // a half summary is never cached
}

TEST_F (SampleFileTest, APartsOverviewSummarisesItsFramesOnceTheFileIsGone)
{
    const auto file = writeSines ("part", SampleFormat::wav, 2, 3000, 44100.0, 24);
    const auto frames = readWhole (file);

    AudioDataPart part (file);
    part.reload();
    ASSERT_NE (part.getBuffer(), nullptr);
    // With the file deleted after loading, the frames held by the part are the one source left for
    // the summary.
    ASSERT_TRUE (file.deleteFile());

    AudioDataOverviewImage image (part);
    ASSERT_TRUE (image.waitUntilComplete (tarq::test::mustHappenWithinMs));
    EXPECT_EQ (image.getThreadName(), "loverviewimage");
    // 3000 frames make (3000 + 255) / 256 = 12 blocks, the last one partial.
    EXPECT_EQ (image.getNumBlocks(), 12);
    EXPECT_LT (largestDifference (*image.getPeakBuffer(), referencePeaks (frames)), 1.0e-6f);
    EXPECT_EQ (image.getFramesPerColumn (300, 0.0, 1.0), 10);      // its frames are in memory
}
