// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChain.h"

#include "Tarqlib/sampler/AudioDataClient.h"
#include "Tarqlib/sampler/PaddedSampleBuffer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace tarq::fx
{

/** Renders a whole sample through an effect chain on its own thread ("MultiFxRenderer"), so
    that a sound's voices can play the processed audio.

    Every change of the chain, and every new source, stops a running render, waits until it has
    really ended and starts a new one (while the chain has elements). Each run renders into a
    buffer of its own: two channels of the source's length plus 5 silent frames before and
    after, the chain's latency removed. Only a run that completes hands its buffer over
    (Listener::renderFinished), so nobody ever reads a result while it is being written or
    resized.

    Threading: setSource, restart and the chain's change messages [message thread]; the render
    on its thread, taking the chain's lock per block of 512 frames. Progress is lock-free.
*/
class MultiFxRenderThread : private juce::Thread,
                            public juce::ChangeBroadcaster,
                            private juce::ChangeListener
{
public:
    /** Told of the render's course. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A new run is about to start, or the chain became empty: earlier results are out of
            date. [message thread] */
        virtual void renderRestarted (MultiFxRenderThread& thread) = 0;

        /** A run completed; result frame k of the sample is at view frame k + resultOffset.
            [the render thread] */
        virtual void renderFinished (MultiFxRenderThread& thread, sampler::PaddedSampleBuffer::Ptr result) = 0;
    };

    /** The silent frames before the first frame of a result. */
    static constexpr int resultOffset = 5;

    /** Listens to the chain; the chain and the listener must outlive the thread. Not started. */
    MultiFxRenderThread (MultiFXChain& chainToRender, Listener& listener);

    /** Stops a running render and waits for it. */
    ~MultiFxRenderThread() override;

    /** The sample to render (at its own rate); an empty one stops rendering. Restarts.
        [message thread] */
    void setSource (sampler::SampleChannels newSource);

    /** Stops a running render, waits until it has ended, tells the listener, then starts again
        when the chain has at least one element and there is a source; otherwise the progress
        falls to 0. [message thread] */
    void restart();

    /** The fraction rendered by the current run, 0 to 1. [any thread] */
    double getProgress() const noexcept             { return progress.load(); }

    /** Whether a run is going on now. */
    bool isRendering() const                        { return isThreadRunning(); }

    /** The number of runs that completed. [any thread] */
    int getCompletedRuns() const noexcept           { return completedRuns.load(); }

private:
    void run() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { restart(); }
    void stopRendering();

    MultiFXChain& chain;
    Listener& listener;
    sampler::SampleChannels source;             // [message thread]; read by the run it started
    std::atomic<double> progress { 0.0 };
    std::atomic<int> completedRuns { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (MultiFxRenderThread)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxRenderThread)
};

/** A bar that grows with a render's progress: across when it is wider than high, upwards
    otherwise, in the current colour. It holds the thread weakly and draws nothing once the
    thread has gone (its sound was deleted first). [message thread] */
class MultiFxRenderThreadProgressComp : public juce::Component,
                                        private juce::ChangeListener
{
public:
    explicit MultiFxRenderThreadProgressComp (MultiFxRenderThread& threadToShow);
    ~MultiFxRenderThreadProgressComp() override;

    void paint (juce::Graphics&) override;

    MultiFxRenderThread* getThread() const              { return thread.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override     { repaint(); }

    juce::WeakReference<MultiFxRenderThread> thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFxRenderThreadProgressComp)
};

} // namespace tarq::fx
