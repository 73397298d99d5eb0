// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioDataPart.h"

#include "AudioDataClient.h"
#include "AudioDataOverviewImage.h"
#include "AudioDataReader.h"
#include "AudioFileProblems.h"
#include "AudioFormatManagerEx.h"

#include <cmath>

namespace tarq::sampler
{

// Decodes a sample file into a fresh buffer and publishes it, with its format data, under the
// part's lock once the whole file is read. reload() makes the overview image and calls load(),
// which opens the file, lets decode() fill the buffer in chunks, swaps it in and then tells the
// bound clients to move over. Failures end in endLoad(), which keeps earlier data in use. Progress
// and cancellation go through atomics, so they need no lock. The zero-crossing search and the WAV
// export work on the published frames.
AudioDataPart::AudioDataPart (const juce::File& fileToLoad)
    : file (fileToLoad)
{
}

AudioDataPart::~AudioDataPart()
{
    // Clients drop their pointers into this part while it is still whole; the overview's thread
    // ends before the part's weak reference goes.
    detachAllClients();
    overview.reset();
    masterReference.clear();
}

//==============================================================================
double AudioDataPart::getLength() const
{
    const juce::ScopedLock sl (lock);
    return buffer != nullptr ? (double) buffer->getLengthInFrames() : (double) lengthInFrames;
}

int AudioDataPart::getNumChannels() const
{
    const juce::ScopedLock sl (lock);
    return numChannels;
}

int AudioDataPart::getLengthInFrames() const
{
    const juce::ScopedLock sl (lock);
    return lengthInFrames;
}

double AudioDataPart::getSampleRate() const
{
    const juce::ScopedLock sl (lock);
    return sampleRate;
}

int AudioDataPart::getBitsPerSample() const
{
    const juce::ScopedLock sl (lock);
    return bitsPerSample;
}

PaddedSampleBuffer::Ptr AudioDataPart::getBuffer() const
{
    const juce::ScopedLock sl (lock);
    return buffer;
}

juce::String AudioDataPart::getLoadProblem() const
{
    const juce::ScopedLock sl (lock);
    return loadProblem;
}

juce::String AudioDataPart::getLoadWarning() const
{
    const juce::ScopedLock sl (lock);
    return loadWarning;
}

juce::String AudioDataPart::getName() const
{
    return file.getFullPathName();
}

void AudioDataPart::setLocked (bool shouldBeLocked)
{
    if (! shouldBeLocked && (file == juce::File() || ! file.existsAsFile()))
        return;

    locked = shouldBeLocked;
}

//==============================================================================
AudioDataOverviewImage* AudioDataPart::getOverviewImage() const
{
    const juce::ScopedLock sl (lock);
    return overview.get();
}

void AudioDataPart::reload()
{
    // A missing file is a failure only while the part has no buffer; with one, the call leaves
    // everything as it is.
    if (file != juce::File() && file.existsAsFile())
    {
        {
            const juce::ScopedLock sl (lock);

            // Made on the first load only, so a pointer from getOverviewImage() stays valid across
            // later reloads.
            if (overview == nullptr)
                overview = std::make_unique<AudioDataOverviewImage> (*this);
        }

        // Called after the lock is released, because decoding under it would block the queries for
        // the whole load.
        load();
    }
    else if (getBuffer() == nullptr)
        endLoad ("the file does not exist");
}

void AudioDataPart::load()
{
    // Clearing the flag here means that cancelLoading() only affects a load that has already
    // begun.
    cancelled = false;
    framesLoaded = 0;
    progress = 0.0;

    auto opened = AudioFormatManagerEx::getInstance()->openAudioFile (file);

    if (opened.reader == nullptr)
    {
        endLoad (opened.problem);
        return;
    }

    const auto channels = (int) opened.reader->numChannels;
    const auto frames = (int) opened.lengthInFrames;
    auto fresh = PaddedSampleBuffer::create (channels, frames);

    if (fresh == nullptr)
    {
        endLoad ("there is not enough memory to load it");
        return;
    }

    if (! decode (*opened.reader, *fresh))
    {
        // decode() returns false both for a stop and for a read error, so the flags are looked at
        // again to pick the message.
        endLoad (cancelled || juce::Thread::currentThreadShouldExit() ? "loading was stopped"
                                                                       : "its audio could not be decoded");
        return;
    }

    {
        // The buffer and its format fields change in one locked step. Each getter locks
        // separately, so a caller that needs matching values from several of them must hold
        // getLock() around the calls.
        const juce::ScopedLock sl (lock);
        buffer = std::move (fresh);
        numChannels = channels;
        lengthInFrames = frames;
        sampleRate = opened.reader->sampleRate;
        bitsPerSample = (int) opened.reader->bitsPerSample;
        loadProblem = {};
        loadWarning = opened.warning;
    }

    opened.reader.reset();
    failed = false;
    progress = 1.0;

    if (opened.warning.isNotEmpty())
        AudioFileProblems::report (file, opened.warning, "The missing end plays as silence.", true);

    // Clients bound before this reload still read the previous buffer: move them over.
    const juce::ScopedLock sl (core::ResourceManager::getListLock());

    // The part's own lock is already released here, so clients are called with the list lock held
    // but not the part's.
    for (auto* client : getClients())
        if (auto* audioClient = dynamic_cast<AudioDataClient*> (client))
            audioClient->audioDataReloaded (*this);
}

bool AudioDataPart::decode (juce::AudioFormatReader& reader, PaddedSampleBuffer& target)
{
    auto& view = target.getView();
    const int total = view.getNumSamples();
    int done = 0;

    while (done < total)
    {
        // Checked before each chunk, so a stop takes effect after one chunk at most and the
        // half-filled target is never published.
        if (cancelled || juce::Thread::currentThreadShouldExit())
            return false;

        const int n = juce::jmin (config::loadChunkFrames, total - done);

        if (! reader.read (&view, done, n, done, true, true))
            return false;

        done += n;
        framesLoaded = done;
        progress = (double) done / (double) total;
        // Listeners run on this thread and delay the next chunk. During the call getBuffer() still
        // returns the previous buffer, or null on a first load.
        loadListeners.call ([this, done] (LoadListener& l) { l.chunkLoaded (*this, done); });
    }

    return true;
}

void AudioDataPart::endLoad (const juce::String& problem)
{
    bool keepsData = false;

    {
        const juce::ScopedLock sl (lock);
        loadProblem = problem;
        keepsData = buffer != nullptr;
    }

    // A part that already has data keeps it; only a part without any has failed.
    failed = ! keepsData;
    // load() has set the count to 0, so it is put back to the length of the data that stays in
    // use.
    framesLoaded = keepsData ? getLengthInFrames() : 0;
    progress = 1.0;

    if (keepsData)
        AudioFileProblems::report (file, problem, "The previously loaded audio stays in use.");
}

//==============================================================================
bool AudioDataPart::crossesAt (const PaddedSampleBuffer& data, int frame)
{
    const int length = data.getLengthInFrames();
    const int k = juce::jlimit (1, juce::jmax (1, length - 1), frame);

    for (int c = 0; c < data.getNumChannels(); ++c)
    {
        const auto* x = data.getReadPointer (c);
        // Touching zero counts in both directions, so two zero samples in a row are a crossing:
        // -0.2 to 0.1 rises, 0.3 to 0.0 falls, 0.3 to 0.1 is neither. Channels may cross in
        // opposite directions, but one that does not cross rejects the frame.
        const bool rising = x[k - 1] <= 0.0f && x[k] >= 0.0f;
        const bool falling = x[k - 1] >= 0.0f && x[k] <= 0.0f;

        if (! (rising || falling))
            return false;
    }

    return true;
}

bool AudioDataPart::isZeroCrossing (int frame) const
{
    auto data = getBuffer();
    return data != nullptr && crossesAt (*data, frame);
}

int AudioDataPart::findZeroCrossing (int frame) const
{
    auto data = getBuffer();

    if (data == nullptr)
        return -1;

    const int length = data->getLengthInFrames();
    int backward = -1, misses = 0;

    // A frame past the end starts at the last frame, and a frame of 0 or less skips this loop and
    // leaves the search to the forward one.
    for (int i = juce::jmin (frame, length) - 1; i >= 0; --i, ++misses)
    {
        if (crossesAt (*data, i))
        {
            backward = i;
            break;
        }
    }

    int forward = -1, steps = 0;

    for (int j = juce::jmax (frame, 0); j <= length; ++j, ++steps)
    {
        if (crossesAt (*data, j))
        {
            forward = j;
            break;
        }
    }

    // Both counters hold the failed probes before the hit. For frame 100 with crossings at 90 and
    // 103, misses is 9 and steps is 3, so 103 is returned.
    if (backward >= 0 && forward >= 0)
        return steps < misses ? forward : backward;

    return backward >= 0 ? backward : forward;
}

double AudioDataPart::adjustPosition (double positionInFrames)
{
    if (! std::isfinite (positionInFrames))
        return positionInFrames;

    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined. The cast drops the fraction, so 100.9 searches from frame 100.
    const auto frame = (int) juce::jlimit (-1.0, (double) config::maxFrames, positionInFrames);
    const auto crossing = findZeroCrossing (frame);

    // Without a crossing anywhere the marker keeps its place rather than jumping to -1.
    return crossing >= 0 ? (double) crossing : positionInFrames;
}

//==============================================================================
void AudioDataPart::paintCell (juce::Graphics& g, juce::Rectangle<int> cell)
{
    const auto area = cell.reduced (1).toFloat();

    if (hasFailed())
    {
        g.setColour (juce::Colours::darkred);
        g.drawText ("not loaded", area, juce::Justification::centredLeft, true);
        return;
    }

    g.setColour (juce::Colours::grey);
    g.drawRect (area);
    // A cell 100 pixels wide leaves an area of 98, so a progress of 0.5 fills 49 pixels.
    g.fillRect (area.withWidth (area.getWidth() * (float) getProgress()));
}

std::unique_ptr<juce::XmlElement> AudioDataPart::createWaveDataXml()
{
    auto element = std::make_unique<juce::XmlElement> ("wavedata");
    element->setAttribute ("uid", uid.toString());
    element->setAttribute ("name", getName());

    const auto frames = getLengthInFrames();
    const auto channels = getNumChannels();
    auto bits = getBitsPerSample();

    // Any other depth, such as 12 bits or the 0 of a part never loaded, is written as 24 bits.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        bits = 24;

    if (getBuffer() == nullptr || frames <= 0)
        return element;

    juce::MemoryBlock bytes;

    {
        // The inner scope destroys the writer, and the stream it owns, before the bytes are
        // encoded: only then are the WAV header's final lengths written and the block trimmed to
        // its real size.
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), getSampleRate(),
                                                                              (unsigned int) channels, bits, {}, 0));

        // Without a writer the stream still belongs to its unique_ptr, which frees it on this
        // return.
        if (writer == nullptr)
            return element;

        stream.release();       // the writer owns it now
        AudioDataReader source (*this);
        writer->writeFromAudioSource (source, frames, 2048);
    }

    element->addTextElement (bytes.toBase64Encoding());
    return element;
}

} // namespace tarq::sampler
