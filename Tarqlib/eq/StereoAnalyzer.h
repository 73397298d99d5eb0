// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/Analyser.h"
#include "Tarqlib/eq/ChannelSwitches.h"
#include "Tarqlib/eq/dsp/FFTBuffer.h"

#include "Tarqlib/frame/PropertySource.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace tarq::eq
{

class StereoAnalyzer;

/** Told of every push into a stereo analyser. It runs on the audio thread inside the push, so
    it must only set a flag (an atomic): nothing else may run there. */
class StereoAnalyzerListener
{
public:
    virtual ~StereoAnalyzerListener() = default;

    /** [audio thread] */
    virtual void newDataAvailable() noexcept = 0;
};

/** The channel of a stereo analyser: active while the analyser's switch of its name is on ("all"
    reads the mid switch). */
class StereoAnalyzerChannel : public AnalyserChannel
{
public:
    explicit StereoAnalyzerChannel (StereoAnalyzer* analyser);

    bool isActive() const override;

private:
    juce::WeakReference<StereoAnalyzer> stereoAnalyzer;
};

/** The spectrum analyser of one tap: the audio thread pushes every block of stereo frames into a
    ring of the 2^16 newest frames (right lane first, as every frame); the spectra are computed
    on the message thread by a StereoAnalyzerRenderer, on demand.

    Its "analyzer" channel switches say which of left, right, mid and side views show; the key
    "all" reads the mid switch.

    Threading: push() [audio thread] only tries the ring's lock: while a reader holds it (a copy
    of frames, the clear after an order change, a listener change), the block is left out of the
    display and counted (getDroppedBlockCount()). It allocates nothing, stores non-finite samples
    as 0 and tells its listeners, which only set flags. Everything else [message thread].
*/
class StereoAnalyzer : public Analyser,
                       public core::ParameterListener,
                       public frame::PropertySource
{
public:
    /** The ring's size: the largest transform. */
    static constexpr int ringSize = 1 << 16;

    explicit StereoAnalyzer (AnalyserSettings* settings);
    ~StereoAnalyzer() override;

    /** Copies the frames into the ring (a block longer than the ring leaves its newest frames)
        and tells the listeners. [audio thread] */
    void push (const routing::SSE2Frame* frames, int numFrames) noexcept;
    void push (const routing::SSE2Buffer& frames) noexcept      { push (frames.getFrames(), frames.getSize()); }

    /** The newest n frames, oldest first (n at most the ring's size). */
    void readLatestFrames (routing::SSE2Frame* out, int numFrames);
    void readLatestFrames (routing::SSE2Buffer& out)             { readLatestFrames (out.getFrames(), out.getSize()); }

    /** Each listener once; neither waits for long (the ring's lock). */
    void addListener (StereoAnalyzerListener* listener);
    void removeListener (StereoAnalyzerListener* listener);

    /** The settings' order changed: the ring is cleared. */
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

    ChannelSwitches& getChannelSwitches() noexcept          { return switches; }

    /** The "Analyzer" section: one row for the settings' order ("DFT size"). */
    juce::String getPropertySectionName() override          { return "Analyzer"; }
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    std::unique_ptr<AnalyserReference> createReference() override;
    std::unique_ptr<AnalyzerClient> createClient (int channel, AnalyserReference* reference) override;
    juce::Colour getChannelColour (int index) const override;
    int getNumChannels() const override                     { return 4; }

    /** Blocks that the display left out because a reader held the ring. [any thread] */
    int getDroppedBlockCount() const noexcept               { return droppedBlocks.load(); }

    /** The ring's lock. */
    juce::CriticalSection& getRingLock() noexcept           { return ringLock; }

protected:
    std::unique_ptr<AnalyserChannel> makeChannel() override;

private:
    routing::SSE2Buffer ring;               // written by the audio thread under the ring's lock
    int writeIndex = 0;
    ChannelSwitches switches { "analyzer", true, false };
    juce::Array<StereoAnalyzerListener*> listeners;     // changed and walked under the ring's lock
    juce::CriticalSection ringLock;
    std::atomic<int> droppedBlocks { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (StereoAnalyzer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzer)
};

/** Turns the newest frames of a stereo analyser into four spectra (left, right, mid = left +
    right, side = left - right), each the rescaled real transform of 2^order frames in the packed
    layout: element 0 the mean, 1 .. n/2 the real parts of bins 1 .. n/2, n/2 + k the imaginary
    part of bin k. No window, no magnitudes: the curves take the values as they are. It
    transforms at most once per push it has seen.

    Threading: newDataAvailable() [audio thread] sets a flag; the rest [message thread].
*/
class StereoAnalyzerRenderer : public StereoAnalyzerListener
{
public:
    explicit StereoAnalyzerRenderer (AnalyserSettings* settings);
    ~StereoAnalyzerRenderer() override;

    /** Listens to the analyser (null: none) instead of the previous one. */
    void setAnalyzer (StereoAnalyzer* analyser);
    StereoAnalyzer* getAnalyzer() const;

    void newDataAvailable() noexcept override               { newData.store (true, std::memory_order_release); }

    /** Whether frames arrived since the last transform: what a stopped view looks at before it
        wakes up. [any thread] */
    bool hasNewData() const noexcept                        { return newData.load (std::memory_order_acquire); }

    /** The spectra, transformed again when frames arrived since the last time; zeroed when the
        analyser or the settings are gone; no channels before the first push. */
    const juce::AudioBuffer<float>& getSpectra();

    AnalyserSettings* getSettings() const;

    /** Transforms so far: a read-only view. */
    int getTransformCount() const noexcept                  { return transforms; }

private:
    std::atomic<bool> newData { false };
    juce::AudioBuffer<float> spectra;
    juce::WeakReference<StereoAnalyzer> analyser;
    juce::WeakReference<AnalyserSettings> settings;
    FFTBuffer frames, coefficients;
    int transforms = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (StereoAnalyzerRenderer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerRenderer)
};

} // namespace tarq::eq
