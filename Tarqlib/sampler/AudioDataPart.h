// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PaddedSampleBuffer.h"
#include "Part.h"

#include "Tarqlib/core/ResourceManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace tarq::sampler
{

/** The decoded audio of one sample file, shared by every client that names the file: the
    resource that the process's resource manager hands to AudioDataClients.

    It decodes the whole file when loaded (reload), in chunks of config::loadChunkFrames on the
    thread that asks for it, into a fresh PaddedSampleBuffer that it publishes once the file is
    read. A reload therefore never changes frames that someone reads: bound clients move to the
    new buffer when it is complete, and the old one lives on while anyone holds it. A load that
    fails leaves the data it had (none for a new part), ends with progress 1 and says why.

    Threading: loading runs on the requesting thread; getBuffer and the queries take the part's
    lock and may run on any thread but the audio thread; the progress is lock-free.
*/
class AudioDataOverviewImage;

class AudioDataPart : public Part,
                      public core::Resource
{
public:
    /** Told after every decoded chunk, on the loading thread. */
    class LoadListener
    {
    public:
        virtual ~LoadListener() = default;
        virtual void chunkLoaded (AudioDataPart& part, int framesLoaded) = 0;
    };

    /** A part for the file; nothing is read before reload(). */
    explicit AudioDataPart (const juce::File& file);

    /** Detaches its clients first. */
    ~AudioDataPart() override;

    //==============================================================================
    /** The frames of the published buffer, or the declared length while there is none. */
    double getLength() const override;

    double getProgress() const override         { return progress.load(); }
    bool hasFailed() const override             { return failed.load(); }

    /** Decodes the file again when it names an existing file, else does nothing. */
    void reload() override;

    bool isLockable() const override            { return true; }
    bool isLocked() const override              { return locked.load(); }

    /** Unlocking is ignored while the file is gone: a locked part whose file vanished stays. */
    void setLocked (bool shouldBeLocked) override;

    /** The full path of the file. */
    juce::String getName() const override;

    /** Draws the load progress (or the failure) into the table's cell. */
    void paintCell (juce::Graphics&, juce::Rectangle<int> cell) override;

    /** The "wavedata" element (createWaveDataXml). */
    std::unique_ptr<juce::XmlElement> createXml() override     { return createWaveDataXml(); }

    /** Snaps a frame position to the nearest all-channel zero crossing; keeps the position when
        there is none. */
    double adjustPosition (double positionInFrames) override;

    std::unique_ptr<juce::Component> createPlacement() override    { return {}; }

    //==============================================================================
    const juce::File& getFile() const noexcept  { return file; }
    juce::Uuid getUid() const noexcept          { return uid; }

    int getNumChannels() const;
    int getLengthInFrames() const;
    double getSampleRate() const;
    int getBitsPerSample() const;
    int getFramesLoaded() const noexcept        { return framesLoaded.load(); }

    /** The waveform overview of the file, made when the part first loads (it summarises the file
        on its own thread while the frames are decoded, so views show the waveform during the
        load); null before. It lives as long as the part. */
    AudioDataOverviewImage* getOverviewImage() const;

    /** The published frames, or null before the first complete load. */
    PaddedSampleBuffer::Ptr getBuffer() const;

    /** Guards the published buffer and every copy out of it. */
    juce::CriticalSection& getLock() const noexcept     { return lock; }

    /** Why the last load failed (empty when it did not), and the flaw of a file that loaded. */
    juce::String getLoadProblem() const;
    juce::String getLoadWarning() const;

    /** Whether every channel changes sign (or touches 0) between frames k - 1 and k, where k is
        the frame clamped to 1 .. length - 1. False without data. */
    bool isZeroCrossing (int frame) const;

    /** The nearest all-channel zero crossing to a frame: searched backwards from frame - 1 and
        forwards from frame; the nearer one wins, ties go backwards. -1 when there is none. */
    int findZeroCrossing (int frame) const;

    /** "wavedata": "uid", "name" and the frames as a WAV file (the source's bit depth) in the
        framework's base-64 form. Without data or a writer for the depth there is no text. */
    std::unique_ptr<juce::XmlElement> createWaveDataXml();

    void addLoadListener (LoadListener* listener)       { loadListeners.add (listener); }
    void removeLoadListener (LoadListener* listener)    { loadListeners.remove (listener); }

    /** Asks a running load to stop after its current chunk; the part keeps its previous data.
        [any thread] */
    void cancelLoading() noexcept                        { cancelled = true; }

private:
    void load();
    bool decode (juce::AudioFormatReader& reader, PaddedSampleBuffer& target);
    void endLoad (const juce::String& problem);
    static bool crossesAt (const PaddedSampleBuffer& data, int frame);

    const juce::File file;
    const juce::Uuid uid;

    mutable juce::CriticalSection lock;
    PaddedSampleBuffer::Ptr buffer;             // guarded by lock
    std::unique_ptr<AudioDataOverviewImage> overview;   // set once, under lock, before clients bind
    int numChannels = 0;                        // guarded by lock, with the buffer
    int lengthInFrames = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    juce::String loadProblem, loadWarning;

    std::atomic<int> framesLoaded { 0 };
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> failed { false };
    std::atomic<bool> locked { false };
    std::atomic<bool> cancelled { false };

    juce::ListenerList<LoadListener> loadListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioDataPart)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDataPart)
};

} // namespace tarq::sampler
