// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FFTBuffer.h"
#include "FFTWrapper.h"
#include "SpectralGains.h"
#include "WakeSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace tarq::eq
{

/** One worker thread ("fft") of the linear-phase filter: it filters the hops that the audio
    thread hands it, one at a time, with its own buffers.

    A hop moves through the job state: the audio thread writes the input and sets submitted;
    the worker takes it (running) and sets done when the output is ready. When the audio thread
    needs a result that is not done, it takes the job back (claimed, while the worker has not
    started it) or leaves the worker's late result unused (abandoned), computes the hop itself,
    and the worker drops its result and returns to idle. The audio thread writes the input only
    in idle, so it never writes what the worker reads.

    Threading: prepare(), start() and stop() [message thread]; the job calls [audio thread],
    wait-free; run() is the worker, which flushes denormals as the audio thread does (a decayed
    tail would otherwise come out subnormal and take many times as long). A worker is stopped
    by asking (exit flag, then a wake) and waiting until it has finished, never killed. Nothing
    allocates once it runs. */
class FFTRenderer : public juce::Thread
{
public:
    enum JobState : int { idle, submitted, running, done, claimed, abandoned };

    FFTRenderer();
    ~FFTRenderer() override;

    /** Buffers of n frames (none for 0), where to find the transform (its owner may replace it
        by a better plan of the same length while the worker runs: each job takes the one there
        when it starts) and the gains to use. The thread must be stopped. [message thread] */
    void prepare (int numFrames, const std::atomic<const ComplexTransform*>* transform, SpectralGains* gains);

    /** Starts the thread at the highest priority. */
    void start();

    /** Asks the thread to exit, wakes it and waits until it has. */
    void stop();

    //==============================================================================
    /** The state of the current job. [any thread] */
    JobState getState() const noexcept                  { return (JobState) state.load (std::memory_order_acquire); }

    /** The input of the next job; write it only while idle. [audio thread] */
    FFTBuffer& getInput() noexcept                      { return input; }

    /** The result of a done job. [audio thread] */
    const FFTBuffer& getOutput() const noexcept         { return output; }

    /** Hands the input to the worker. [audio thread] */
    void submit() noexcept;

    /** Takes back a job the worker has not started; false when it already runs or is done. */
    bool tryClaim() noexcept;

    /** After a claimed or done job: ready for the next. [audio thread] */
    void setIdle() noexcept                             { state.store (idle, std::memory_order_release); }

    /** Leaves the running job's result unused; false when it finished meanwhile (it is then
        done, and the caller sets idle). */
    bool tryAbandon() noexcept;

    /** Holds the worker before it takes a job, so that tests can make every hop late. */
    void setHeldForTesting (bool shouldHold) noexcept   { held.store (shouldHold); }

    void run() override;

private:
    std::atomic<int> state { idle };
    std::atomic<bool> held { false };
    WakeSignal wake;
    FFTBuffer input, work, output;
    const std::atomic<const ComplexTransform*>* transform = nullptr;    // set while stopped
    SpectralGains* gains = nullptr;                 // set while stopped

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTRenderer)
};

} // namespace tarq::eq
