// SPDX-License-Identifier: GPL-3.0-or-later
#include "FFTRenderer.h"

#include "SpectralFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarq::eq
{

// Runs filter jobs on a worker thread and settles who owns a job by compare-and-exchange on one
// atomic state. prepare() sets the buffers and pointers before start(), which does nothing without
// a transform pointer. submit() then posts the wake that run() waits on. From submitted, either
// run() or tryClaim() wins; from running, either the worker's finish or tryAbandon().
FFTRenderer::FFTRenderer()
    : juce::Thread ("fft")
{
}

FFTRenderer::~FFTRenderer()
{
    stop();
}

void FFTRenderer::prepare (int numFrames, const std::atomic<const ComplexTransform*>* newTransform, SpectralGains* newGains)
{
    jassert (! isThreadRunning());

    for (auto* b : { &input, &work, &output })
        b->reset (numFrames);

    transform = newTransform;
    gains = newGains;
    state.store (idle);
}

void FFTRenderer::start()
{
    if (! isThreadRunning() && transform != nullptr)
        startThread (juce::Thread::Priority::highest);
}

void FFTRenderer::stop()
{
    if (! isThreadRunning())
        return;

    signalThreadShouldExit();
    // Posted after the exit flag is set, so a worker blocked in wake.wait() returns and finds the
    // flag.
    wake.post();
    waitForThreadToExit (-1);
}

void FFTRenderer::submit() noexcept
{
    // The release store makes the input frames written before it visible to the worker's acquiring
    // exchange in run().
    state.store (submitted, std::memory_order_release);
    wake.post();
}

bool FFTRenderer::tryClaim() noexcept
{
    int expected = submitted;
    return state.compare_exchange_strong (expected, claimed, std::memory_order_acq_rel);
}

bool FFTRenderer::tryAbandon() noexcept
{
    int expected = running;
    return state.compare_exchange_strong (expected, abandoned, std::memory_order_acq_rel);
}

void FFTRenderer::run()
{
    const juce::ScopedNoDenormals noDenormals;

    while (! threadShouldExit())
    {
        wake.wait();

        while (held.load() && ! threadShouldExit())
            juce::Thread::sleep (1);

        if (threadShouldExit())
            return;

        // A wake whose job the audio thread took back (or a stale one) finds no job.
        int expected = submitted;

        if (! state.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
            continue;

        if (auto* t = transform->load (std::memory_order_acquire))
        {
            const SpectralGains::Reader reader (*gains);
            spectralfilter::filter (*t, input, work, output, reader.get());
        }
        else
        {
            output.clear();     // no plan yet: the owner feeds no hop before it has one
        }

        expected = running;

        // Fails only when tryAbandon() has replaced running; idle is then set here, after the
        // worker's last access to the buffers.
        if (! state.compare_exchange_strong (expected, done, std::memory_order_acq_rel))
            state.store (idle, std::memory_order_release);     // abandoned: nobody wants it
    }
}

} // namespace tarq::eq
