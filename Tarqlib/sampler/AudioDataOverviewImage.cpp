// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioDataOverviewImage.h"

#include "AudioDataPart.h"
#include "AudioFormatManagerEx.h"

#include "Tarqlib/core/ProductInfo.h"

#include <cmath>

namespace tarq::sampler
{

namespace
{
    /** Blocks summarised per read of the file. */
    constexpr int blocksPerChunk = 64;

    /** The cache's writes go through a buffered stream of this size. */
    constexpr int cacheStreamBufferBytes = 16384;

    // Falls back when the default look does not define the id, because findColour expects a colour
    // that has been set.
    juce::Colour colourFor (int colourId, juce::Colour fallback)
    {
        auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
        return look.isColourSpecified (colourId) ? look.findColour (colourId) : fallback;
    }

    /** Whether the WAV file's data part holds exactly the bytes expected and lies whole inside the
        file: a cut-short file would read back as silence where its data is missing. */
    bool hasWholeDataChunk (const juce::File& file, juce::int64 expectedBytes)
    {
        // Walks the RIFF structure by hand: a 12-byte header, then parts that each start with a
        // four-character id and a 32-bit size. Only the first "data" part decides the result.
        juce::FileInputStream in (file);

        if (! in.openedOk() || in.readInt() != (int) juce::ByteOrder::littleEndianInt ("RIFF"))
            return false;

        in.readInt();

        if (in.readInt() != (int) juce::ByteOrder::littleEndianInt ("WAVE"))
            return false;

        while (! in.isExhausted())
        {
            const auto id = in.readInt();
            // Going through an unsigned type keeps a size of 2^31 or more from turning negative
            // and moving the position backwards.
            const auto size = (juce::int64) (juce::uint32) in.readInt();

            if (id == (int) juce::ByteOrder::littleEndianInt ("data"))
                return size == expectedBytes && in.getPosition() + size <= in.getTotalLength();

            // RIFF parts are padded to an even length, and the pad byte is not counted in the
            // size: a part of 5 bytes is followed by the next one 6 bytes on.
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return false;
        }

        return false;
    }

    // The lowest and highest sample as a range. An empty run gives 0 to 0, which draws as a flat
    // centre line.
    juce::Range<float> findRange (const float* samples, juce::int64 count)
    {
        return count > 0 ? juce::FloatVectorOperations::findMinAndMax (samples, (int) count) : juce::Range<float>();
    }
}

//==============================================================================
AudioDataOverviewImage::AudioDataOverviewImage()
    : juce::Thread ("overviewimage")
{
}

AudioDataOverviewImage::AudioDataOverviewImage (AudioDataPart& partToShow)
    : juce::Thread ("loverviewimage"),
      part (&partToShow)
{
    // The buffer may still be null here if the part is loading. If the file cannot be used as a
    // source either, setSource takes the length and channel count from the part and the thread
    // waits for the frames.
    setSource (partToShow.getFile(), partToShow.getBuffer());
}

AudioDataOverviewImage::~AudioDataOverviewImage()
{
    // The thread works on the peaks, the reader and the part, so it must have ended before
    // anything is torn down.
    stopComputing();
    detachAllClients();
    masterReference.clear();
}

// The cache sits beside the source if that folder can be written to, otherwise in the user's cache
// folder. There, files from different folders may share a name, so a key made from path, size and
// modification time is added.
juce::File AudioDataOverviewImage::getCacheFileFor (const juce::File& source)
{
    if (core::ProductInfo::canWriteBelow (source.getParentDirectory()))
        return source.withFileExtension ("wpk");

    // The same path with other contents (a sample replaced in an installed folder) gets another
    // name, so a stale cache is never even opened; the recorded description still guards it.
    const auto identity = source.getFullPathName() + "\n" + juce::String (source.getSize())
                          + "\n" + juce::String (source.getLastModificationTime().toMilliseconds());
    // A 64-bit hash needs at most 16 hex digits; padding gives every key that width, so 1f becomes
    // 000000000000001f.
    const auto key = juce::String::toHexString (identity.hashCode64()).paddedLeft ('0', 16);

    return core::ProductInfo::getUserCacheFolder().getChildFile (overviewCacheFolderName)
               .getChildFile (juce::File::createLegalFileName (source.getFileName()) + "-" + key + ".wpk");
}

void AudioDataOverviewImage::stopComputing()
{
    signalThreadShouldExit();
    // The -1 waits without limit. A running thread notices the signal between chunks, between
    // blocks or between its polls for frames.
    waitForThreadToExit (-1);
}

void AudioDataOverviewImage::setFile (const juce::File& file)
{
    // Without peaks the same file is tried again, so a source that could not be opened earlier
    // gets another attempt.
    if (file != sourceFile || peaks == nullptr)
        setSource (file, memory);
}

// Stops the thread, resets all state, then picks the source in order: an existing file, the buffer
// in memory, the part that is still loading. The thread starts last, once length, channels, blocks
// and peaks are fixed, because run reads them without a lock.
void AudioDataOverviewImage::setSource (const juce::File& file, PaddedSampleBuffer::Ptr memoryBuffer)
{
    if (file == sourceFile && memoryBuffer == memory && peaks != nullptr)
        return;

    // Must come before the resets below: the old run may still be writing into the peaks or
    // reading through the reader that are about to be freed.
    stopComputing();
    peakWriteIndex.store (0);
    framesProcessed.store (0);
    readFromCache.store (false);
    memory = memoryBuffer;
    peaks.reset();
    reader.reset();
    sourceFile = juce::File();
    cacheFile = juce::File();
    sourceLength = 0;
    blocks = channels = 0;

    if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
    {
        sourceFile = file;
        cacheFile = getCacheFileFor (file);
        auto opened = AudioFormatManagerEx::getInstance()->openAudioFile (file);

        // Leaves the peaks null, so paintOverview shows its text and isComplete stays false.
        if (opened.reader == nullptr)
            return;

        reader = std::move (opened.reader);
        sourceLength = opened.lengthInFrames;
        channels = (int) reader->numChannels;
    }
    else if (memory != nullptr)
    {
        sourceLength = memory->getLengthInFrames();
        channels = memory->getNumChannels();
    }
    else if (auto* p = part.get())
    {
        // Frames still loading: the thread waits for them.
        sourceLength = p->getLengthInFrames();
        channels = p->getNumChannels();
    }

    // Whole numbers: a length past 2^24 frames has no exact single-precision form, and one
    // block too few would let the summary run past the peaks.
    blocks = (int) ((sourceLength + framesPerBlock - 1) / framesPerBlock);

    if (channels > 0 && blocks > 0)
    {
        // Each block owns two neighbouring entries per channel, the minimum at the even index and
        // the maximum at the odd one. Block 3 therefore uses entries 6 and 7.
        peaks = std::make_unique<juce::AudioBuffer<float>> (channels, 2 * blocks);
        // Entries that are never written, such as channels the loaded buffer turns out not to
        // have, then read as silence.
        peaks->clear();
        startThread (juce::Thread::Priority::normal);
    }
}

bool AudioDataOverviewImage::isComplete() const
{
    return peaks != nullptr && getPeakWriteIndex() >= peaks->getNumSamples();
}

double AudioDataOverviewImage::getProgress() const
{
    // An empty source counts as finished, which also avoids a division by zero.
    return sourceLength > 0 ? (double) getFramesProcessed() / (double) sourceLength : 1.0;
}

// Polls until the peaks are complete, the thread ends or the time is up. The thread may end
// without completing, for instance when a part fails to load, so the result is tested again at the
// end.
bool AudioDataOverviewImage::waitUntilComplete (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! isComplete() && isThreadRunning() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (1);

    // Spends the remaining time letting the thread finish its cache file and its change message.
    // Past the deadline the unsigned difference turns negative as an int, say -5, and is raised to
    // 0, since a negative timeout would mean waiting forever.
    waitForThreadToExit (juce::jmax (0, (int) (end - juce::Time::getMillisecondCounter())));
    return isComplete();
}

//==============================================================================
void AudioDataOverviewImage::run()
{
    // Only a source with a reader uses the cache; frames that are already in memory, or are
    // awaited from the part, are summarised afresh each time.
    if (reader != nullptr)
    {
        if (! readCache())
        {
            summariseFile();

            // A stopped run leaves the later peaks empty, and saving them would make the next
            // reader take them for real data.
            if (! threadShouldExit())
                writeCache();
        }
    }
    else
    {
        summariseMemory();
    }

    // Sent on every way out, including a stop or a failure, so a receiver should ask isComplete
    // rather than assume it.
    sendChangeMessage();
}

// This text is written into the cache as its WAV comment, and readCache compares it as a whole. A
// change to its wording or field order therefore makes existing caches fail the comparison, and
// they are computed again.
juce::StringPairArray AudioDataOverviewImage::describeSource() const
{
    juce::StringPairArray values;
    values.set (juce::WavAudioFormat::riffInfoComment,
                "source=" + sourceFile.getFileName()
                + ";size=" + juce::String (sourceFile.getSize())
                + ";modified=" + juce::String (sourceFile.getLastModificationTime().toMilliseconds())
                + ";frames=" + juce::String (sourceLength)
                + ";channels=" + juce::String (channels));
    return values;
}

// Trusts nothing but an exact match: size of the data part, channels, length, sample format and
// source description. If it returns false, the write index is still 0 and summariseFile fills the
// peaks from the start.
bool AudioDataOverviewImage::readCache()
{
    if (! cacheFile.existsAsFile())
        return false;

    const int peakFrames = 2 * blocks;

    // Two bytes per 16-bit sample: 3 blocks in stereo give 6 peak frames, so 6 * 2 * 2 = 24 bytes
    // are expected.
    if (! hasWholeDataChunk (cacheFile, (juce::int64) peakFrames * channels * 2))
        return false;

    juce::WavAudioFormat wav;
    // The true makes createReaderFor delete the stream if it cannot build a reader; otherwise the
    // reader owns it.
    std::unique_ptr<juce::AudioFormatReader> cache (wav.createReaderFor (new juce::FileInputStream (cacheFile), true));

    if (cache == nullptr
        || (int) cache->numChannels != channels
        || cache->lengthInSamples != peakFrames
        || cache->bitsPerSample != 16
        || cache->metadataValues[juce::WavAudioFormat::riffInfoComment]
               != describeSource()[juce::WavAudioFormat::riffInfoComment])
        return false;

    if (! cache->read (peaks.get(), 0, peakFrames, 0, true, true))
        return false;

    readFromCache.store (true);
    // The counters move only after the peaks are filled. The release stores make those peak values
    // visible to a thread that sees the new counters through an acquire load.
    framesProcessed.store (sourceLength, std::memory_order_release);
    peakWriteIndex.store (peakFrames, std::memory_order_release);
    return true;
}

void AudioDataOverviewImage::storeBlock (const juce::AudioBuffer<float>& frames, int firstFrame, int numFrames, int peakIndex)
{
    for (int c = 0; c < channels; ++c)
    {
        const auto range = findRange (frames.getReadPointer (c, firstFrame), numFrames);
        peaks->setSample (c, peakIndex, range.getStart());
        peaks->setSample (c, peakIndex + 1, range.getEnd());
    }
}

void AudioDataOverviewImage::summariseFile()
{
    // A chunk is a whole number of blocks, so only the last block of the file can be short and no
    // block is split between two reads.
    const int chunkFrames = blocksPerChunk * framesPerBlock;
    juce::AudioBuffer<float> scratch (channels, chunkFrames);
    juce::int64 position = 0;
    int peakIndex = 0;

    while (position < sourceLength)
    {
        // Tested once per chunk, so a stop takes effect after at most one more chunk has been read
        // and summarised.
        if (threadShouldExit())
            return;

        const int count = (int) juce::jmin ((juce::int64) chunkFrames, sourceLength - position);

        // Frames that cannot be read count as silence.
        if (! reader->read (&scratch, 0, count, position, true, true))
            scratch.clear (0, count);

        for (int offset = 0; offset < count; offset += framesPerBlock)
        {
            storeBlock (scratch, offset, juce::jmin (framesPerBlock, count - offset), peakIndex);
            peakIndex += 2;
        }

        position += count;
        // Published after each chunk, so the painter can draw the finished part and show a
        // percentage while the rest is being computed.
        framesProcessed.store (position, std::memory_order_release);
        peakWriteIndex.store (peakIndex, std::memory_order_release);
    }
}

void AudioDataOverviewImage::summariseMemory()
{
    // The local reference keeps the buffer alive for the whole loop.
    auto data = memory;

    // The frames of a part are published once the whole file is decoded.
    while (data == nullptr)
    {
        if (threadShouldExit())
            return;

        auto* p = part.get();

        // Ends the wait if the part is gone or could not be loaded; otherwise the loop would poll
        // until the thread is stopped.
        if (p == nullptr || p->hasFailed())
            return;

        data = p->getBuffer();

        if (data == nullptr)
            juce::Thread::sleep (5);
    }

    // Length and channel count were fixed before the frames arrived. Taking the smaller of each
    // keeps reads inside the buffer and writes inside the peaks.
    const auto length = juce::jmin (sourceLength, (juce::int64) data->getLengthInFrames());
    const int usedChannels = juce::jmin (channels, data->getNumChannels());
    juce::int64 position = 0;
    int peakIndex = 0;

    while (position < length && ! threadShouldExit())
    {
        const int count = (int) juce::jmin ((juce::int64) framesPerBlock, length - position);

        for (int c = 0; c < usedChannels; ++c)
        {
            const auto range = findRange (data->getReadPointer (c) + position, count);
            peaks->setSample (c, peakIndex, range.getStart());
            peaks->setSample (c, peakIndex + 1, range.getEnd());
        }

        position += count;
        peakIndex += 2;
        framesProcessed.store (position, std::memory_order_release);
        peakWriteIndex.store (peakIndex, std::memory_order_release);
    }
}

void AudioDataOverviewImage::writeCache()
{
    // The WAV file needs a positive sample rate, which is taken from the source's reader; the
    // peaks themselves have no rate of their own.
    if (cacheFile == juce::File() || reader == nullptr || reader->sampleRate <= 0.0)
        return;

    if (! cacheFile.getParentDirectory().createDirectory())
        return;

    // Written aside and moved into place only when complete, so a reader never meets half a cache.
    juce::TemporaryFile temporary (cacheFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), cacheStreamBufferBytes);

    if (! stream->openedOk())
        return;

    juce::WavAudioFormat wav;
    // The samples are stored with 16 bits, so peaks read back from a cache are slightly rounded
    // compared with freshly computed ones.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), reader->sampleRate,
                                                                          (unsigned int) channels, 16,
                                                                          describeSource(), 0));

    // Without a writer the stream still belongs to this method, and its unique_ptr closes it.
    if (writer == nullptr)
        return;

    stream.release();       // the writer owns it now
    const bool written = writer->writeFromAudioSampleBuffer (*peaks, 0, peaks->getNumSamples());
    // Destroying the writer completes the WAV header and closes the file, which has to happen
    // before the file is moved over the target.
    writer.reset();

    if (written)
        temporary.overwriteTargetFileWithTemporary();
}

//==============================================================================
int AudioDataOverviewImage::getFramesPerColumn (int width, double startFraction, double endFraction) const
{
    if (width <= 0)
        return 0;

    auto data = memory;

    if (data == nullptr)
        if (auto* p = part.get())
            data = p->getBuffer();

    auto framesPer = [&] (juce::int64 total)
    {
        // For 10000 frames shown from 0.25 to 0.75 at width 100, the span is 5000 and each column
        // covers 50. The lower limit of 1 applies when there are fewer frames than columns.
        const auto span = (juce::int64) ((double) total * (endFraction - startFraction));
        return (int) juce::jmax ((juce::int64) 1, span / width);
    };

    const int perFrame = framesPer (sourceLength);

    if (perFrame > framesPerBlock || data == nullptr)
        return peaks != nullptr ? framesPer (peaks->getNumSamples()) : 0;

    return perFrame;
}

void AudioDataOverviewImage::paintOverview (juce::Graphics& g, int x, int y, int width, int height,
                                            double startFraction, double endFraction, int channel)
{
    const juce::Rectangle<int> area (x, y, width, height);

    if (peaks == nullptr)
    {
        g.setColour (colourFor (progressTextColourId, juce::Colours::white));
        g.setFont (juce::Font (12.0f));
        g.drawFittedText ("no peak data", area, juce::Justification::centred, 3);
        return;
    }

    if (width <= 0 || height <= 0 || channel < 0 || channel >= channels)
        return;

    // Picks up frames that arrived after setSource ran, so that close zooms can draw from the
    // samples.
    if (memory == nullptr)
        if (auto* p = part.get())
            memory = p->getBuffer();

    const auto* data = memory.get();
    juce::int64 total = sourceLength;
    auto first = (juce::int64) ((double) total * startFraction);
    auto span = (juce::int64) ((double) total * (endFraction - startFraction));
    auto per = juce::jmax ((juce::int64) 1, span / width);
    // Up to one block per column the stored peaks are too coarse, so the samples are scanned
    // directly. Wider steps use the peaks, which keeps the work per column small.
    const bool fromMemory = per <= framesPerBlock && data != nullptr && channel < data->getNumChannels();

    const float* samples = nullptr;
    juce::int64 available = 0;

    if (fromMemory)
    {
        samples = data->getReadPointer (channel);
        available = data->getLengthInFrames();
    }
    else
    {
        // From here on all positions count peak entries instead of frames, so start, span and step
        // are worked out again. A minimum over mixed entries still comes from the stored minima,
        // and a maximum from the stored maxima.
        total = peaks->getNumSamples();
        first = (juce::int64) ((double) total * startFraction);
        span = (juce::int64) ((double) total * (endFraction - startFraction));
        per = juce::jmax ((juce::int64) 1, span / width);
        samples = peaks->getReadPointer (channel);
        // Peaks beyond the write index are not computed yet, so this is the limit for what may be
        // drawn.
        available = getPeakWriteIndex();
    }

    const auto numSteps = span / per;

    if (numSteps <= 0)
        return;

    const auto envelopeColour = colourFor (envelopeColourId, juce::Colour (0xff6c96c4).withAlpha (0.5f));
    const auto peakColour = colourFor (peakColourId, juce::Colour (0xffbfbfbf));
    // Spreads the steps over the width: 20 frames on 100 pixels make 20 steps of 5 pixels, while a
    // span of 1050 makes 105 steps of about 0.95.
    const float stepWidth = (float) width / (float) numSteps;
    float position = (float) x;
    float lo = 0.0f, hi = 0.0f;

    for (juce::int64 start = 0; start < span; start += per, position += stepWidth)
    {
        const auto from = first + start;
        const auto count = juce::jmin (per, span - start);

        // Peaks not computed yet keep the values of the step before.
        if (fromMemory || from + count <= available)
        {
            // Both ends are clamped to the data, so a view reaching past it reads only what
            // exists: with 100 samples available, a step from 90 to 110 scans 10. A step wholly
            // outside scans none and gives 0.
            const auto range = findRange (samples + juce::jlimit ((juce::int64) 0, available, from),
                                          juce::jlimit ((juce::int64) 0, available, from + count)
                                              - juce::jlimit ((juce::int64) 0, available, from));
            lo = range.getStart();
            hi = range.getEnd();
        }

        // Maps a level to a fraction of the height from the top: 1 gives 0, 0 gives 0.5 and -1
        // gives 1. Levels beyond full scale are cut off at the edge.
        const float top = (1.0f - juce::jlimit (-1.0f, 1.0f, hi)) * 0.5f;
        const float bottom = (1.0f - juce::jlimit (-1.0f, 1.0f, lo)) * 0.5f;
        // Extends the envelope to the centre line. For a step between 0.2 and 0.8 the peak bar
        // runs from 0.1 to 0.4 of the height, and the envelope from 0.1 to 0.5.
        const float outerTop = juce::jmin (top, 0.5f), outerBottom = juce::jmax (bottom, 0.5f);

        // A step several pixels wide is filled one column at a time, each snapped to a whole
        // pixel. The peak colour goes over the envelope, so the envelope shows only where it
        // reaches further.
        for (float p = position; p < position + juce::jmax (stepWidth, 0.0001f); p += 1.0f)
        {
            const auto column = (float) std::nearbyint (p);
            g.setColour (envelopeColour);
            g.fillRect (column, (float) y + outerTop * (float) height, 1.0f, (outerBottom - outerTop) * (float) height);
            g.setColour (peakColour);
            g.fillRect (column, (float) y + top * (float) height, 1.0f, (bottom - top) * (float) height);
        }
    }

    // The counter is never negative, so passing this test also means sourceLength is above 0 and
    // the division below is defined.
    if (getFramesProcessed() < sourceLength)
    {
        g.setFont (juce::Font (12.0f));
        g.setColour (colourFor (progressTextColourId, juce::Colours::white).withAlpha (0.5f));
        const auto percent = juce::roundToInt ((double) getFramesProcessed() / (double) sourceLength * 100.0);
        g.drawFittedText (juce::String (percent) + "%", area, juce::Justification::centred, 1);
    }
}

} // namespace tarq::sampler
