// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FFTBuffer.h"
#include "FFTRenderer.h"
#include "FFTWrapper.h"
#include "SpectralGains.h"

#include "Tarqlib/routing/SSE2Buffer.h"

#include <array>
#include <atomic>
#include <memory>

namespace tarq::eq
{

/** The linear-phase filter of one transform length N = 2^order, as the audio thread runs it:
    every h = N/2 frames the newest N frames are transformed unwindowed, filtered with the gains
    and transformed back, and the result is crossfaded into an output ring over one hop. A hop's
    result is used one hop after it was handed over, so every frame comes out 3h - 1 frames
    later at every block size. Its owner (SpectralTransformer) builds it aside on the message
    thread and hands it to the audio thread whole.

    Two "fft" workers compute the hops, with denormals flushed as on the audio thread. When a
    hop's result is not ready where the output needs it, the calling thread computes that hop
    itself with the same plan and its own buffers (the same result), counts it as late, and the
    worker's result is dropped. That is the one answer that holds for every caller: one that
    renders faster than real time (a freeze, a host's bounce or look-ahead, the preview
    instance) leaves the workers no time at all, and only a paced thread could tell that from
    a worker that is merely slow. With computeOnCallingThread every hop is computed there.

    Threading: construction, startWorkers(), stopWorkers(), setTransform() [message thread];
    process() [audio thread], allocates nothing and never waits. */
class SpectralEngine
{
public:
    static constexpr int numRenderers = 2;

    /** Counts that outlive the engines of one filter. [any thread] */
    struct Counters
    {
        std::atomic<int> lateHops { 0 };        // hops meant for a worker that the calling thread computed
    };

    /** Buffers for the order's length and workers that are not started yet. Without a
        transform (none planned yet) the engine is not ready: pollPlan() takes the wrapper's
        once it is there. Computing on the calling thread, the first hop plans one there. */
    SpectralEngine (int order, const ComplexTransform* transform, bool computeOnCallingThread,
                    FFTWrapper& wrapper, Counters& counters);

    /** Stops the workers (each finishes its job) before the buffers go. */
    ~SpectralEngine();

    /** Starts and stops the two workers. [message thread] */
    void startWorkers();
    void stopWorkers();
    int getNumRunningWorkers() const;
    void holdWorkersForTesting (bool shouldHold);

    /** Takes the wrapper's plan of the length when it has one: the measured one in place of
        an estimated one, or a first one. Answers whether the engine can filter now (it has a
        plan, or plans for itself on the calling thread). [audio thread], never waits */
    bool pollPlan() noexcept;

    /** Whether the engine can filter now, as the last pollPlan() found. [audio thread] */
    bool isReady() const noexcept                           { return callingThreadOnly || transform.load (std::memory_order_relaxed) != nullptr; }

    const ComplexTransform* getTransform() const noexcept   { return transform.load (std::memory_order_acquire); }

    /** The gains the hops are filtered with. */
    SpectralGains& getGains() noexcept                      { return gains; }

    int getOrder() const noexcept                           { return order; }
    int getLength() const noexcept                          { return length; }
    int getHopLength() const noexcept                       { return hop; }
    int getLatencySamples() const noexcept                  { return 3 * hop - 1; }
    bool isComputingOnCallingThread() const noexcept        { return callingThreadOnly; }

    /** Feeds the frames into the input ring and replaces them by delayed, filtered frames. A
        frame that is not finite enters as silence. [audio thread] */
    void process (routing::SSE2Frame* frames, int numFrames) noexcept;

    /** Frames that went through process() so far. [audio thread] */
    juce::int64 getFramesProcessed() const noexcept         { return framesProcessed; }

private:
    enum class Slot { empty, worker, callingThread };

    void blockReady() noexcept;
    const FFTBuffer* collect (int slot) noexcept;
    void submit (int slot) noexcept;
    void copyNewestFrames (FFTBuffer& destination) const noexcept;
    void mixIntoOutput (const FFTBuffer* result) noexcept;
    void computeOnThisThread (const FFTBuffer& in) noexcept;

    const int order, length, hop;
    const bool callingThreadOnly;
    FFTWrapper& wrapper;
    Counters& counters;
    std::atomic<const ComplexTransform*> transform;     // changed by pollPlan() only, read by the workers
    bool hasMeasuredPlan = false;                       // audio side
    SpectralGains gains;
    std::array<std::unique_ptr<FFTRenderer>, numRenderers> renderers;

    // Audio side.
    FFTBuffer inputRing, outputRing;
    FFTBuffer ownInput, ownWork, ownOutput;     // the calling thread's hops
    int writeIndex = 0, readIndex = 0;
    int nextSlot = 0;
    std::array<Slot, numRenderers> slots {};
    juce::int64 framesProcessed = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralEngine)
};

} // namespace tarq::eq
