// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PaddedSampleBuffer.h"

#include "Tarqlib/core/ClassMessages.h"
#include "Tarqlib/core/ResourceManager.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace tarq::sampler
{

class AudioDataPart;

/** The waveform overview of a sample: for every block of 256 frames and every channel the
    minimum and the maximum (the peaks), computed on the image's own thread and drawn with what
    is ready so far.

    Whenever the source file exists the peaks come from the file (file mode) and are kept in a
    cache file beside it (the source's name with the extension "wpk", a 16-bit WAV of the peaks),
    or, when the program cannot write the source's folder (installed factory sounds), in the
    user's cache folder under a name made from the source's path, size and modification time;
    so the next overview of the same file reads them instead. A cache is used only when it was
    made from this very file as it is now (its name, size, modification time and length are
    recorded in it) and holds every peak; otherwise it is rebuilt. Without a file the peaks come
    from the decoded frames (memory mode), which also serve for drawing at full resolution.

    Threading: setSource and paintOverview belong to the message thread; the image's thread
    writes the peaks and publishes how far it got, and the painter reads only published peaks.
    A new source, and the destructor, signal the thread and wait for it (it checks between
    chunks of the source); it is never killed.
*/
class AudioDataOverviewImage : public juce::Thread,
                               public juce::ChangeBroadcaster,
                               public core::ClassMessageBroadcaster,
                               public core::Resource
{
public:
    /** Frames summarised by one pair of peaks. */
    static constexpr int framesPerBlock = 256;

    /** The colours the overview draws with, from the current look-and-feel when it sets them. */
    enum ColourIds
    {
        envelopeColourId = 0x7a16201,       // the bar from the middle line out to the peaks
        peakColourId = 0x7a16202,           // the bar between the two peaks
        progressTextColourId = 0x7a16203    // the percentage while the peaks are computed
    };

    /** An image for a previewed file; the player gives it its file (setSource). */
    AudioDataOverviewImage();

    /** An image of a part's file and its decoded frames. */
    explicit AudioDataOverviewImage (AudioDataPart& part);

    ~AudioDataOverviewImage() override;

    //==============================================================================
    /** Summarises the file (when it exists and a format reads it) or else the frames; nothing
        changes when both are the ones in use. Stops the running computation first. */
    void setSource (const juce::File& file, PaddedSampleBuffer::Ptr memoryBuffer);

    /** setSource (file, the current frames) when the file differs from the current one. */
    void setFile (const juce::File& file);

    /** Draws channel `channel` of the span [start, end] (fractions of the source) into the
        rectangle: from the frames where a pixel covers at most 256 of them and they are in
        memory, else from the peaks; "no peak data" without peaks. */
    virtual void paintOverview (juce::Graphics& g, int x, int y, int width, int height,
                        double startFraction, double endFraction, int channel);

    /** Source frames per pixel column for a drawing of that width and span, as paintOverview
        draws it (at the frames' resolution when it draws from memory). */
    int getFramesPerColumn (int width, double startFraction, double endFraction) const;

    /** The part whose frames the image summarises, or null (a previewed file's image, or a part
        that has gone). */
    AudioDataPart* getPart() const                      { return part.get(); }

    /** Whether every peak has been computed (or read from the cache). */
    bool isComplete() const;

    //==============================================================================
    juce::int64 getSourceLength() const noexcept        { return sourceLength; }
    int getNumChannels() const noexcept                 { return channels; }
    int getNumBlocks() const noexcept                   { return blocks; }

    /** The peaks: channel c, frame 2k the minimum and 2k + 1 the maximum of block k; null
        without a source. Frames below getPeakWriteIndex() are final. */
    const juce::AudioBuffer<float>* getPeakBuffer() const noexcept  { return peaks.get(); }
    int getPeakWriteIndex() const noexcept              { return peakWriteIndex.load (std::memory_order_acquire); }
    juce::int64 getFramesProcessed() const noexcept     { return framesProcessed.load (std::memory_order_acquire); }

    /** Whether the last computation took its peaks from the cache file. */
    bool wasReadFromCache() const noexcept              { return readFromCache.load(); }

    const juce::File& getSourceFile() const noexcept    { return sourceFile; }
    const juce::File& getCacheFile() const noexcept     { return cacheFile; }

    /** The cache file of a source: its path with the extension "wpk" when its folder can be
        written (core::ProductInfo::canWriteBelow), else "<name>-<key>.wpk" in the "overviews"
        folder of the user's cache folder, the key made from the source's path, size and
        modification time. */
    static juce::File getCacheFileFor (const juce::File& source);

    /** The folder below the user's cache folder that holds the caches of unwritable folders. */
    static constexpr const char* overviewCacheFolderName = "overviews";

    /** Waits until the computation has ended, up to the timeout; true when it is complete.
        [message thread; tests and benchmarks] */
    bool waitUntilComplete (int timeoutMs);

    //==============================================================================
    juce::String getName() const override               { return "Overview Image"; }
    double getProgress() const override;

private:
    void run() override;
    void stopComputing();
    bool readCache();
    void summariseFile();
    void summariseMemory();
    void writeCache();
    juce::StringPairArray describeSource() const;
    void storeBlock (const juce::AudioBuffer<float>& frames, int firstFrame, int numFrames, int peakIndex);

    juce::WeakReference<AudioDataPart> part;
    std::unique_ptr<juce::AudioBuffer<float>> peaks;
    std::unique_ptr<juce::AudioFormatReader> reader;
    PaddedSampleBuffer::Ptr memory;
    std::atomic<juce::int64> framesProcessed { 0 };
    std::atomic<int> peakWriteIndex { 0 };
    std::atomic<bool> readFromCache { false };
    juce::File sourceFile, cacheFile;
    juce::int64 sourceLength = 0;
    int blocks = 0;
    int channels = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataOverviewImage)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataOverviewImage)
};

} // namespace tarq::sampler
