// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/FFTBuffer.h"
#include "Tarqlib/eq/dsp/FFTRenderer.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eq/dsp/SpectralGains.h"

#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace tarq::eq
{

/** The linear-phase filter: a stream of stereo frames filtered with a zero-phase magnitude
    response in the frequency domain, so the filtering adds a constant delay and no phase
    distortion.

    Every h = N/2 frames the newest N frames are transformed unwindowed, filtered with the gains
    of the Source and transformed back, and the result is crossfaded into an output ring over
    one hop. A hop's result is used one hop after it was handed over, so each frame comes out
    exactly 3h - 1 frames later at every block size (getLatencySamples()).

    Two "fft" worker threads compute the hops while the transformer is enabled. The audio thread
    never waits for them: when a hop's result is not ready, it computes that hop itself with the
    same plan and its own buffers (the same result), counts it as late, and the worker's late
    result is dropped. Offline rendering may compute every hop on the calling thread.

    Threading: process() [audio thread]: it only tries the processing lock; a block that cannot
    have it (an edit is restarting the transformer) becomes silence and is counted. It allocates
    nothing. Edits (restart, order, block size, enabling, updateResponse) [message thread]. Lock
    order: processing lock, then spectrum lock; workers take neither, and restart() stops them
    holding none. */
class SpectralTransformer : public core::ParamaterRecalculator
{
public:
    static constexpr int numRenderers = 2;
    static constexpr int maxOrder = FFTWrapper::maxOrder;

    /** Where the gains of a transform length N are written. */
    struct Response
    {
        routing::SSE2Frame* lrGains;    // (right gain, left gain) per packed coefficient
        routing::SSE2Frame* msGains;    // (side gain, mid gain) per packed coefficient
        int transformLength;
    };

    /** The four gains of one frequency. */
    struct BinGains
    {
        double right = 1.0, left = 1.0, side = 1.0, mid = 1.0;
    };

    /** What fills the gains with a magnitude response (the EQ instance, an EQ band). */
    class Source
    {
    public:
        virtual ~Source() = default;

        /** Writes the response into both arrays, which hold (1, 1) everywhere when called.
            [message thread] */
        virtual void fillResponse (const Response& response) = 0;

        /** The layout of the arrays, kept in one place: bin k (0 <= k <= N/2) gets the gains at
            k x sampleRate / N (bin N/2 the gains at half the rate), and entry N/2 + k, the
            imaginary part of bin k, gets the same gains as entry k. */
        static void fillFromGains (const Response& response, double sampleRate,
                                   const std::function<BinGains (double frequencyHz)>& gainsAt);
    };

    /** Disabled, order 13, no worker running. Plans come from the given wrapper, or the
        process-wide one. */
    explicit SpectralTransformer (FFTWrapper* wrapper = nullptr);
    ~SpectralTransformer() override;

    //==============================================================================
    /** Feeds the frames into the input ring and replaces them by delayed, filtered frames;
        leaves them as they are while disabled. A frame that is not finite enters as silence.
        [audio thread] */
    void process (routing::SSE2Frame* frames, int numFrames) noexcept;
    void process (routing::SSE2Buffer& block) noexcept     { process (block.getFrames(), block.getSize()); }

    //==============================================================================
    /** The source that restart() and updateResponse() fill the gains from (not owned; clear it
        before it goes). */
    void setSource (Source* newSource);
    Source* getSource() const noexcept                      { return source; }

    /** Fills the spare gains from the source and publishes them as a whole. Without a source,
        or while disabled, nothing happens. [message thread] */
    void updateResponse();
    void updateResponse (Source& sourceToUse);

    /** The order parameter changed: restart(). */
    void recalculate (core::Parameter* changedParameter) override;

    /** Stops the workers, then, under the processing and the spectrum lock, sizes and clears the
        rings and buffers for the working order (or frees them while disabled), fills the gains
        from the source, and starts the workers again when enabled. [message thread] */
    void restart();

    /** Each setter stores the value and restarts when it changed. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                         { return enabled.load(); }

    void setBlockSize (int numFrames);
    int getBlockSize() const noexcept                       { return blockSize; }

    /** Added to the order parameter (owners add their oversampling exponent). */
    void setOrderOffset (int offset);
    int getOrderOffset() const noexcept                     { return orderOffset; }

    /** Every hop on the calling thread, no workers (offline rendering, measurements). */
    void setComputeOnCallingThread (bool shouldComputeOnCallingThread);
    bool isComputingOnCallingThread() const noexcept        { return callingThreadOnly.load(); }

    //==============================================================================
    /** The order parameter plus the offset, at most 18. */
    int getWorkingOrder() const noexcept;
    int getTransformLength() const noexcept                 { return 1 << getWorkingOrder(); }
    int getHopLength() const noexcept                       { return getTransformLength() / 2; }

    /** Frames by which every frame comes out later: 3h - 1, the same for every block size. */
    int getLatencySamples() const noexcept                  { return 3 * getHopLength() - 1; }

    /** "order": 10 to 16 (1024 to 65536 frames), default 13. */
    core::SimpleParameter& getOrderParameter() noexcept     { return order; }

    //==============================================================================
    /** Hops meant for a worker that the audio thread computed itself. [any thread] */
    int getLateHopCount() const noexcept                    { return lateHops.load(); }

    /** Blocks that became silence because an edit held the transformer. [any thread] */
    int getSkippedBlockCount() const noexcept               { return skippedBlocks.load(); }

    /** Worker threads running now: a read-only view. */
    int getNumRunningWorkers() const;

    /** Holds the workers before they take a job, so every hop becomes late. [tests] */
    void holdWorkersForTesting (bool shouldHold);

private:
    enum class Slot { empty, worker, callingThread };

    void stopWorkers();
    void startWorkers();

    void blockReady() noexcept;
    const FFTBuffer* collect (int slot) noexcept;
    void submit (int slot) noexcept;
    void copyNewestFrames (FFTBuffer& destination) const noexcept;
    void mixIntoOutput (const FFTBuffer* result) noexcept;
    void computeOnThisThread (const FFTBuffer& in) noexcept;

    FFTWrapper& wrapper;
    core::SimpleParameter order { "order", 10.0, 16.0, 13.0 };
    juce::CriticalSection processingLock, spectrumLock;

    std::atomic<bool> enabled { false };
    std::atomic<bool> callingThreadOnly { false };
    std::atomic<bool> workersRunning { false };
    int blockSize = 0;
    int orderOffset = 0;
    Source* source = nullptr;

    // The audio side: changed only under the processing lock.
    int length = 0, hop = 0;
    FFTBuffer inputRing, outputRing;
    int writeIndex = 0, readIndex = 0;
    int nextSlot = 0;
    std::array<Slot, numRenderers> slots {};
    FFTBuffer ownInput, ownWork, ownOutput;     // the calling thread's hops
    const ComplexTransform* transform = nullptr;

    SpectralGains gains;
    std::array<std::unique_ptr<FFTRenderer>, numRenderers> renderers;

    std::atomic<int> lateHops { 0 };
    std::atomic<int> skippedBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralTransformer)
};

} // namespace tarq::eq
