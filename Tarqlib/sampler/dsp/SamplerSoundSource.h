// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/dsp/SampleReading.h"
#include "Tarqlib/sampler/dsp/SoundSource.h"
#include "Tarqlib/sampler/dsp/VoiceParameterSlot.h"

#include <atomic>
#include <vector>

namespace tarq::sampler
{

class SamplerSoundSourceProvider;
class TobbelSound;
struct PlayWindow;

namespace dsp
{

class SoundLockRun;

/** Plays one voice of a layer: reads its provider's sound through the sound's play window, at
    a pitch, level and pan from the provider's parameters, the sound's own play parameters and
    the voice's, all modulated per sample; loops, reflects and cross-fades as the sound's mode
    says, interpolating with four-point cubic Hermite on both channels at once.

    Once the sound's off-line chain render has completed, new blocks read the rendered frames. In
    scratch mode every voice of a sound takes the block the sound list rendered from its vinyl
    window and applies only its own level and pan.

    Threading: start and render [audio thread]: they allocate nothing and never wait; they use the
    provider's scratch (sized by its prepare), one source at a time. Each render reads the play window once, under the sound's lock, which it only
    tries: while an edit holds it, the block is silent and counted.
*/
class SamplerSoundSource : public SoundSource
{
public:
    /** Bound to the provider (held weakly) and its current sound. */
    explicit SamplerSoundSource (SamplerSoundSourceProvider& provider);
    ~SamplerSoundSource() override;


    /** Binds the provider's current sound and starts reading at its window's start (moved by
        "sampleStart"), fixing the voice's base values. Does nothing when the sound is gone. */
    void start (const PlayParameters& voiceParameters) noexcept override;

    /** Writes exactly block.getSize() frames (a gone sound: none, and true). Answers true when
        the voice should end: a one-shot ran out, or a source of its level has finished. */
    bool render (routing::SSE2Buffer& block) noexcept override;

    /** render() into numFrames frames of a bus (a voice mixing itself straight into it): written
        as render() writes them or, adding, added to the ones there, the frames that would be
        silent then left as they are. */
    bool renderInto (routing::SSE2Frame* frames, int numFrames, bool adding) noexcept;

    /** renderInto() with the sound's lock kept in the run: voices of the same sound rendering
        in a row try it once; the run holds it on. */
    bool renderInto (routing::SSE2Frame* frames, int numFrames, bool adding, SoundLockRun* run) noexcept;

    /** The read position in frames and the reading direction (views and tests). */
    double getPosition() const noexcept                 { return position; }
    bool isForward() const noexcept                     { return forward; }

    /** What a voice reads of a play window: its frames, its loop and cross-fade, and how it
        wraps (a loop or a ping-pong whose loop is empty plays like a one-shot). */
    static ReadSpan readSpanOf (const PlayWindow& window) noexcept;

    /** Blocks that played silence because an edit held the sound's lock. [any thread] */
    int getSkippedBlockCount() const noexcept           { return skippedBlocks.load(); }


private:
    bool renderPiece (TobbelSound& sound, SamplerSoundSourceProvider& provider, routing::SSE2Frame* out, int n,
                      int offsetInBlock, bool adding, bool& ended) noexcept;

    VoiceParameterSlot tuneSlot, startSlot, volumeSlot, panSlot;
    juce::WeakReference<SamplerSoundSourceProvider> provider;
    juce::WeakReference<TobbelSound> sound;
    double position = 0.0;
    bool forward = true;
    bool started = false;               // the last start read the sound's window
    bool ranOut = false;                // a one-shot read past its end: silent until the next start

    std::atomic<int> skippedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerSoundSource)
};

} // namespace dsp
} // namespace tarq::sampler
