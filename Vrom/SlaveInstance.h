// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/PresetSource.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <memory>

namespace vrom
{

class VromPad;
class VromStandalone;

/** Lets the user hear presets and library items without touching the instrument: it builds
    whole preview instruments (a frame with a preview VromStandalone) in the process, loads the
    preset into one and plays a note. Listening previews sound through the main instrument's
    output, each rendered into a block of its own and added; rendering previews (a pad frozen
    into a file) run on their job's thread. Work runs as thread-pool jobs "previewAndRender".

    A listening preview ends when its instrument has fallen silent (or after a minute at most);
    stopAllPreviews() sends every running one "all sound off". A rendering job sends the note's
    note-off after a second, writes whole blocks of 512 frames until its instrument is silent
    (two minutes at most) and stops when asked to.

    Threading: handle(), startPreview(), previewPreset(), renderToFile(), setSampleRate() and
    stopAllPreviews() [message thread]; renderListeningJobs() [the main instrument's audio thread],
    which only tries the instance's lock. Jobs take the framework's message-manager lock whenever
    they build, load into or delete an instrument.
*/
class SlaveInstance : public tarq::routing::TaggedItemHandler,
                      public juce::ChangeBroadcaster
{
public:
    class PreviewWorker;

    /** Blocks of a rendering job, and the longest previews. */
    static constexpr int renderBlockSize = 512;
    static constexpr double renderNoteSeconds = 1.0;
    static constexpr double longestRenderSeconds = 120.0;
    static constexpr double longestListenSeconds = 60.0;

    /** The rate of renders made before the main instrument has one. */
    static constexpr double fallbackRenderRate = 44100.0;

    explicit SlaveInstance (VromStandalone& mainProduct);

    /** Stops every job (each is asked to and waited for), then deletes the preview instrument. */
    ~SlaveInstance() override;

    //==============================================================================
    /** Items typed exactly "VromPad", "SoundSetup" or "Vrom". */
    bool canHandle (const tarq::routing::TaggedItemBase& item) const override;

    /** Stops the running previews, then previews the item's preset file. */
    void handle (tarq::routing::TaggedItemBase& item) override;

    /** Queues a listening preview of the preset (its "type": "VromPad", "SoundSetup" or "Vrom"). */
    void previewPreset (std::unique_ptr<tarq::frame::Preset> preset);

    /** Previews the pad's own preset. */
    virtual void startPreview (VromPad& pad);

    /** The library's view of the preview instrument: a PreviewPadGrid on its pad grid (the
        preview instrument is made first), owned by the caller. */
    std::unique_ptr<juce::Component> createHandlerComponent();

    /** Renders the source's preset (a pad) into the writer, which the job owns and completes
        (deletes) before onFinished runs on the message thread: false when the render was
        stopped before its end. Answers the job, or null when nothing renders. */
    juce::ThreadPoolJob* renderToFile (tarq::frame::PresetSource& source, std::unique_ptr<juce::AudioFormatWriter> writer,
                                       std::function<void (bool completed)> onFinished = {});

    /** The longest render (seconds), for renders started from now on. */
    void setLongestRender (double seconds) noexcept             { longestRender.store (seconds); }

    /** Every running listening preview gets "all sound off" at its next block. */
    void stopAllPreviews();

    //==============================================================================
    /** The main instrument's oversampled rate and block: every preview instrument is prepared
        for them (rate and block size first, so that it renders). */
    void setSampleRate (double rate, int maxBlockSize);
    double getSampleRate() const noexcept                       { return sampleRate; }

    /** Adds every listening preview into the buffer (its first two channels); answers whether
        any sounded. [audio thread] */
    bool renderListeningJobs (juce::AudioBuffer<float>& buffer) noexcept;

    /** The preview instrument for whole-instrument presets (made on first use). */
    void ensureInstance();
    VromStandalone* getPreviewProduct() const;

    int getNumListeningJobs() const;
    int getNumJobs() const                                      { return pool != nullptr ? pool->getNumJobs() : 0; }

    /** The pool of the preview jobs, made with the first of them: its threads wake twice a
        second while they wait, so an instance that previews nothing has none. */
    juce::ThreadPool& getPool();

private:
    friend class PreviewWorker;

    void previewInstrumentPreset (const tarq::frame::Preset& preset);
    void addListening (PreviewWorker& job);
    void removeListening (PreviewWorker& job);

    juce::CriticalSection lock;     // rank previewInstance: the listening jobs
    juce::CriticalSection listEditLock;     // writers of the listening jobs only, taken before lock; never the audio thread
    juce::WeakReference<VromStandalone> mainProduct;
    juce::Array<PreviewWorker*> listeningJobs;
    juce::WeakReference<VromStandalone> previewProduct;
    std::unique_ptr<tarq::frame::TarqStudioFrame> previewFrame;
    int padCursor = 0;
    juce::String lastInstrumentFile;
    double sampleRate = 0.0;
    int blockSize = 0;
    std::atomic<double> longestRender { longestRenderSeconds };
    juce::AudioBuffer<float> scratch;   // audio thread, sized in setSampleRate()
    juce::OwnedArray<tarq::frame::TarqStudioFrame> orphanedFrames;     // guarded by lock
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SlaveInstance)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlaveInstance)
};

/** One preview: the preset, the instrument made for it and the notes still to play. As a play
    head it gives its instrument the main instrument's position. */
class SlaveInstance::PreviewWorker : public juce::ThreadPoolJob,
                                     public juce::AudioPlayHead
{
public:
    /** Joins the instance's pool, which deletes it when it has run. */
    PreviewWorker (SlaveInstance& instance, std::unique_ptr<tarq::frame::Preset> preset,
                   std::unique_ptr<juce::AudioFormatWriter> writer,
                   std::function<void (bool completed)> onFinished = {});
    ~PreviewWorker() override;

    JobStatus runJob() override;

    juce::Optional<PositionInfo> getPosition() const override;
    bool canControlTransport() override                         { return false; }

private:
    friend class SlaveInstance;

    void startJob();
    bool createJobInstance();
    void previewPad();
    void previewSoundSetup();
    bool renderToWriter();
    void listen();
    void deleteJobInstance();

    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::function<void (bool completed)> onFinished;
    juce::MidiBuffer midi;                      // guarded by the instance's lock while listening
    std::unique_ptr<tarq::frame::Preset> preset;
    std::unique_ptr<tarq::frame::TarqStudioFrame> frame;
    juce::WeakReference<VromStandalone> product;
    VromStandalone* productForAudio = nullptr;
    juce::WeakReference<SlaveInstance> instance;
    std::atomic<bool> sounding { true };        // written by the audio thread after each block
    double jobRate = 0.0;                       // the rate and block its frame was prepared for
    int jobBlock = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreviewWorker)
};

} // namespace vrom
