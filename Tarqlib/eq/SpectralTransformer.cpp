// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectralTransformer.h"

#include "Tarqlib/eq/dsp/SpectralFilter.h"

#include "Tarqlib/gui/Translate.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

void SpectralTransformer::Source::fillFromGains (const Response& response, double sampleRate,
                                                 const std::function<BinGains (double frequencyHz)>& gainsAt)
{
    const int n = response.transformLength;

    for (int k = 0; k <= n / 2; ++k)
    {
        const auto g = gainsAt ((double) k * sampleRate / n);
        response.lrGains[k] = { g.right, g.left };
        response.msGains[k] = { g.side, g.mid };
    }

    for (int k = 1; k < n / 2; ++k)
    {
        response.lrGains[n / 2 + k] = response.lrGains[k];
        response.msGains[n / 2 + k] = response.msGains[k];
    }
}

//==============================================================================
SpectralTransformer::SpectralTransformer (FFTWrapper* wrapperToUse)
    : wrapper (wrapperToUse != nullptr ? *wrapperToUse : *FFTWrapper::getInstance())
{
    order.setInteger (true);
    order.setDisplayText ("DFT size eq");
    order.setShortText (gui::Translate::getInstance()->translate ("Ommatavel", "dftFilter"));

    for (int d = 10; d <= 16; ++d)
        order.addOption (juce::String (1 << d), (double) d);

    for (auto& r : renderers)
        r = std::make_unique<FFTRenderer>();

    order.setRecalculator (this);
}

SpectralTransformer::~SpectralTransformer()
{
    order.setRecalculator (nullptr);

    // Workers finish their job and exit first; then nothing else reads the buffers.
    stopWorkers();

    const juce::ScopedLock pl (processingLock);
    const juce::ScopedLock sl (spectrumLock);
    renderers = {};
}

//==============================================================================
int SpectralTransformer::getWorkingOrder() const noexcept
{
    const int wanted = (int) std::lround (order.getValue()) + orderOffset;
    return std::clamp (wanted, FFTWrapper::minOrder, maxOrder);
}

int SpectralTransformer::getNumRunningWorkers() const
{
    int running = 0;

    for (auto& r : renderers)
        running += r != nullptr && r->isThreadRunning() ? 1 : 0;

    return running;
}

void SpectralTransformer::holdWorkersForTesting (bool shouldHold)
{
    for (auto& r : renderers)
        r->setHeldForTesting (shouldHold);
}

//==============================================================================
void SpectralTransformer::stopWorkers()
{
    workersRunning.store (false);

    for (auto& r : renderers)
        if (r != nullptr)
            r->stop();
}

void SpectralTransformer::startWorkers()
{
    for (auto& r : renderers)
        r->start();

    workersRunning.store (true);
}

void SpectralTransformer::recalculate (core::Parameter*)
{
    restart();
}

void SpectralTransformer::restart()
{
    stopWorkers();

    const bool on = enabled.load();
    const int workingOrder = getWorkingOrder();
    const int n = on ? 1 << workingOrder : 0;

    // Planning may take a moment: before the locks, so the audio thread keeps running meanwhile.
    const ComplexTransform* newTransform = on ? &wrapper.getComplexTransform (workingOrder) : nullptr;

    {
        const juce::ScopedLock pl (processingLock);
        const juce::ScopedLock sl (spectrumLock);

        for (auto* b : { &inputRing, &outputRing, &ownInput, &ownWork, &ownOutput })
            b->reset (n);

        length = n;
        hop = n / 2;
        writeIndex = 0;
        readIndex = 0;
        nextSlot = 0;
        slots.fill (Slot::empty);
        transform = newTransform;
        gains.resize (n);

        for (auto& r : renderers)
            r->prepare (n, newTransform, &gains);

        if (on && source != nullptr)
            updateResponse (*source);
    }

    if (on && ! callingThreadOnly.load())
        startWorkers();
}

void SpectralTransformer::setEnabled (bool shouldBeEnabled)
{
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        restart();
}

void SpectralTransformer::setBlockSize (int numFrames)
{
    if (numFrames != blockSize)
    {
        blockSize = numFrames;
        restart();
    }
}

void SpectralTransformer::setOrderOffset (int offset)
{
    if (offset != orderOffset)
    {
        orderOffset = offset;
        restart();
    }
}

void SpectralTransformer::setComputeOnCallingThread (bool shouldComputeOnCallingThread)
{
    if (callingThreadOnly.exchange (shouldComputeOnCallingThread) != shouldComputeOnCallingThread)
        restart();
}

void SpectralTransformer::setSource (Source* newSource)
{
    const juce::ScopedLock sl (spectrumLock);
    source = newSource;
}

void SpectralTransformer::updateResponse()
{
    const juce::ScopedLock sl (spectrumLock);

    if (source != nullptr)
        updateResponse (*source);
}

void SpectralTransformer::updateResponse (Source& sourceToUse)
{
    const juce::ScopedLock sl (spectrumLock);
    const int n = gains.getLength();

    if (n == 0)
        return;

    gains.publish ([&sourceToUse, n] (SpectralGains::Set& set)
    {
        sourceToUse.fillResponse ({ set.lr.getFrames(), set.ms.getFrames(), n });
    });
}

//==============================================================================
void SpectralTransformer::process (routing::SSE2Frame* frames, int numFrames) noexcept
{
    if (numFrames <= 0 || ! enabled.load (std::memory_order_relaxed))
        return;

    const juce::ScopedNoDenormals noDenormals;
    const juce::GenericScopedTryLock<juce::CriticalSection> lock (processingLock);

    if (! lock.isLocked() || length == 0)
    {
        std::fill (frames, frames + numFrames, routing::SSE2Frame());
        ++skippedBlocks;
        return;
    }

    auto* in = inputRing.getFrames();
    const auto* out = outputRing.getFrames();
    const int hopMask = hop - 1;

    for (int i = 0; i < numFrames; ++i)
    {
        auto frame = frames[i];

        if (! std::isfinite (frame.right) || ! std::isfinite (frame.left))
            frame = {};

        in[writeIndex] = frame;

        if (++writeIndex == length)
            writeIndex = 0;

        if ((writeIndex & hopMask) == 0)
            blockReady();

        frames[i] = out[readIndex];

        if (++readIndex == length)
            readIndex = 0;
    }
}

void SpectralTransformer::blockReady() noexcept
{
    // The slot handed over one hop ago gives its result; then this hop goes to the other one.
    mixIntoOutput (collect (nextSlot ^ 1));
    submit (nextSlot);
    nextSlot ^= 1;
}

const FFTBuffer* SpectralTransformer::collect (int slot) noexcept
{
    const auto mode = slots[(size_t) slot];
    slots[(size_t) slot] = Slot::empty;

    if (mode == Slot::empty)
        return nullptr;

    if (mode == Slot::callingThread)
    {
        computeOnThisThread (ownInput);
        return &ownOutput;
    }

    auto& r = *renderers[(size_t) slot];

    if (r.getState() == FFTRenderer::done)
        return &r.getOutput();   // the caller's mix reads it; the renderer goes idle after it

    // Late: the same hop from the renderer's input, which nobody writes while the job lives.
    computeOnThisThread (r.getInput());
    ++lateHops;

    if (r.tryClaim() || ! r.tryAbandon())
        r.setIdle();             // claimed before the worker took it, or it finished meanwhile

    return &ownOutput;
}

void SpectralTransformer::computeOnThisThread (const FFTBuffer& in) noexcept
{
    const SpectralGains::Reader reader (gains);
    spectralfilter::filter (*transform, in, ownWork, ownOutput, reader.get());
}

void SpectralTransformer::submit (int slot) noexcept
{
    auto& r = *renderers[(size_t) slot];

    if (! callingThreadOnly.load (std::memory_order_relaxed) && workersRunning.load (std::memory_order_acquire)
        && r.getState() == FFTRenderer::idle)
    {
        copyNewestFrames (r.getInput());
        r.submit();
        slots[(size_t) slot] = Slot::worker;
        return;
    }

    // No worker, or this one still runs a dropped job: the hop waits in the own buffer.
    copyNewestFrames (ownInput);
    slots[(size_t) slot] = Slot::callingThread;
}

void SpectralTransformer::copyNewestFrames (FFTBuffer& destination) const noexcept
{
    // The ring holds exactly the N newest frames, the oldest at the write index.
    const auto* ring = inputRing.getFrames();
    auto* d = destination.getFrames();
    std::copy (ring + writeIndex, ring + length, d);
    std::copy (ring, ring + writeIndex, d + (length - writeIndex));
}

void SpectralTransformer::mixIntoOutput (const FFTBuffer* result) noexcept
{
    auto* out = outputRing.getFrames();
    const int mask = length - 1;
    const int p = readIndex;
    const double invHop = 1.0 / hop;

    if (result == nullptr)
    {
        for (int j = 0; j < hop; ++j)
        {
            auto& o = out[(p + j) & mask];
            const double w = (hop - 1 - j) * invHop;
            o = { w * o.right, w * o.left };
        }

        for (int j = hop; j < length; ++j)
            out[(p + j) & mask] = {};

        return;
    }

    const auto* res = result->getFrames();

    // A linear crossfade from the previous result into this one over the first hop.
    for (int j = 0; j < hop; ++j)
    {
        auto& o = out[(p + j) & mask];
        const double w = (hop - 1 - j) * invHop;
        o = { (1.0 - w) * res[j].right + w * o.right, (1.0 - w) * res[j].left + w * o.left };
    }

    for (int j = hop; j < length; ++j)
        out[(p + j) & mask] = res[j];

    // A worker's result has been read: its renderer may take the next job.
    for (auto& r : renderers)
        if (result == &r->getOutput())
            r->setIdle();
}

} // namespace tarq::eq
