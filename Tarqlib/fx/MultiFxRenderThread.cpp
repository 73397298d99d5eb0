// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFxRenderThread.h"

namespace tarq::fx
{

namespace
{
    // Pushes a stored sample through a live effect chain in blocks on a low-priority thread and
    // hands the finished buffer to a listener. Each trigger, be it a new source, a chain change or
    // a direct call, ends in restart(), which stops the old run before it touches the chain or the
    // progress. run() then works on its own copy of the source, so the source member and the
    // chain's preparation may change only while no run is going on.
    constexpr int blockFrames = 512;
    constexpr int chainBlockSize = 128;
}

MultiFxRenderThread::MultiFxRenderThread (MultiFXChain& chainToRender, Listener& listenerToTell)
    : juce::Thread ("MultiFxRenderer"), chain (chainToRender), listener (listenerToTell)
{
    chain.addChangeListener (this);
}

MultiFxRenderThread::~MultiFxRenderThread()
{
    // Unsubscribed before the stop, so that no chain change can start a new run during
    // destruction.
    chain.removeChangeListener (this);
    stopRendering();
}

void MultiFxRenderThread::stopRendering()
{
    // Signalled and waited for: a run is never killed, and none survives a restart.
    signalThreadShouldExit();
    // -1 waits without a time limit. run() looks at the exit flag once per block, so the block in
    // hand is finished first.
    waitForThreadToExit (-1);
}

void MultiFxRenderThread::setSource (sampler::SampleChannels newSource)
{
    // Stopped before the assignment, since a run just started may still be copying the source.
    stopRendering();
    source = std::move (newSource);
    restart();
}

void MultiFxRenderThread::restart()
{
    stopRendering();
    progress = 0.0;
    listener.renderRestarted (*this);

    if (chain.getTypedItems().isEmpty() || source.left == nullptr || source.lengthInFrames <= 0)
        return;

    // A fresh preparation resets every element's state, so each run starts from silence.
    chain.releaseResources();
    chain.prepareToPlay (source.sampleRate > 0.0 ? source.sampleRate : 44100.0, chainBlockSize);
    startThread (juce::Thread::Priority::low);
}

void MultiFxRenderThread::run()
{
    const auto data = source;
    const int length = data.lengthInFrames;
    const int latency = juce::jmax (0, chain.getLatencySamples());
    // The extra latency frames are fed as silence to push the delayed end of the sample out of the
    // chain. With length 1000 and latency 100 the total is 1100, in blocks of 512, 512 and 76.
    const juce::int64 total = (juce::int64) length + latency;

    auto result = sampler::PaddedSampleBuffer::create (2, length + 2 * resultOffset);

    if (result == nullptr || total <= 0)
        return;

    routing::MultiClientAudioSampleBuffer<float> work;
    work.setSize (2, blockFrames);

    float* outLeft = result->getView().getWritePointer (0);
    float* outRight = result->getView().getWritePointer (1);
    juce::int64 done = 0;
    int readPosition = 0;

    while (done < total)
    {
        if (threadShouldExit())
            return;

        const int n = (int) juce::jmin ((juce::int64) blockFrames, total - done);
        work.setSizeWithinCapacity (2, n);
        float* left = work.getWritePointer (0);
        float* right = work.getWritePointer (1);

        for (int i = 0; i < n; ++i, ++readPosition)
        {
            const bool inside = readPosition < length;
            left[i] = inside ? data.left[readPosition] : 0.0f;
            right[i] = inside ? data.right[readPosition] : 0.0f;
        }

        chain.processFloatBuffer (work);

        for (int i = 0; i < n; ++i)
        {
            const auto overall = done + i;

            if (overall >= latency)
            {
                // Output before the latency has passed is dropped. In that example overall frame
                // 100 lands at index 5 and frame 1099 at 1004, in a buffer of 1010 frames.
                const auto k = (int) (overall - latency) + resultOffset;
                outLeft[k] = left[i];
                outRight[k] = right[i];
            }
        }

        done += n;
        progress = juce::jmin (1.0, (double) done / (double) total);
        sendChangeMessage();
    }

    // A stop requested during the last block still discards the result.
    if (threadShouldExit())
        return;

    // Counted before the hand-over, so a listener that asks for the count inside renderFinished()
    // finds this run included.
    ++completedRuns;
    listener.renderFinished (*this, std::move (result));
    sendChangeMessage();
}

//==============================================================================
MultiFxRenderThreadProgressComp::MultiFxRenderThreadProgressComp (MultiFxRenderThread& threadToShow)
    : thread (&threadToShow)
{
    threadToShow.addChangeListener (this);
}

MultiFxRenderThreadProgressComp::~MultiFxRenderThreadProgressComp()
{
    if (auto* t = thread.get())
        t->removeChangeListener (this);
}

void MultiFxRenderThreadProgressComp::paint (juce::Graphics& g)
{
    auto* t = thread.get();

    if (t == nullptr)
        return;

    const auto w = getWidth(), h = getHeight();
    const auto fraction = t->getProgress();

    if (w >= h)
        g.fillRect (0, 0, (int) (w * fraction), h);
    else
        g.fillRect (0, 0, w, (int) (h * fraction));
}

} // namespace tarq::fx
