// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectralEngine.h"

#include "SpectralFilter.h"

#include <algorithm>
#include <cmath>

namespace tarq::eq
{

SpectralEngine::SpectralEngine (int orderToUse, const ComplexTransform* transformToUse, bool computeOnCallingThread,
                                FFTWrapper& wrapperToUse, Counters& countersToUse)
    : order (FFTWrapper::clampOrder (orderToUse)),
      length (1 << order),
      hop (length / 2),
      callingThreadOnly (computeOnCallingThread),
      wrapper (wrapperToUse),
      counters (countersToUse),
      transform (transformToUse)
{
    hasMeasuredPlan = transformToUse != nullptr && transformToUse == wrapper.findComplexTransform (order);
    gains.resize (length);

    for (auto* b : { &inputRing, &outputRing, &ownInput, &ownWork, &ownOutput })
        b->reset (length);

    if (! callingThreadOnly)
    {
        for (auto& r : renderers)
        {
            r = std::make_unique<FFTRenderer>();
            r->prepare (length, &transform, &gains);
        }
    }
}

SpectralEngine::~SpectralEngine()
{
    // Workers finish their job and exit first; then nothing else reads the buffers.
    stopWorkers();
}

void SpectralEngine::startWorkers()
{
    for (auto& r : renderers)
        if (r != nullptr)
            r->start();
}

void SpectralEngine::stopWorkers()
{
    for (auto& r : renderers)
        if (r != nullptr)
            r->stop();
}

int SpectralEngine::getNumRunningWorkers() const
{
    int running = 0;

    for (auto& r : renderers)
        running += r != nullptr && r->isThreadRunning() ? 1 : 0;

    return running;
}

void SpectralEngine::holdWorkersForTesting (bool shouldHold)
{
    for (auto& r : renderers)
        if (r != nullptr)
            r->setHeldForTesting (shouldHold);
}

bool SpectralEngine::pollPlan() noexcept
{
    if (! hasMeasuredPlan)
    {
        if (auto* measured = wrapper.findComplexTransform (order))
        {
            transform.store (measured, std::memory_order_release);
            hasMeasuredPlan = true;
        }
        else if (transform.load (std::memory_order_relaxed) == nullptr)
        {
            if (auto* estimated = wrapper.findEstimatedComplexTransform (order))
                transform.store (estimated, std::memory_order_release);
        }
    }

    return isReady();
}

//==============================================================================
void SpectralEngine::process (routing::SSE2Frame* frames, int numFrames) noexcept
{
    if (numFrames <= 0 || length == 0)
        return;

    auto* in = inputRing.getFrames();
    const auto* out = outputRing.getFrames();
    const int hopMask = hop - 1, mask = length - 1;

    // Piece by piece up to the end of the hop: the inputs go into the ring, then the outputs
    // come out; the frame that completes a hop reads its output after the hop's result was
    // mixed in, every frame before it before that.
    for (int i = 0; i < numFrames;)
    {
        const int toHopEnd = hop - (writeIndex & hopMask);
        const int n = std::min (numFrames - i, toHopEnd);
        auto* piece = frames + i;

        for (int j = 0; j < n; ++j)
        {
            auto frame = piece[j];

            if (! std::isfinite (frame.right) || ! std::isfinite (frame.left))
                frame = {};

            in[writeIndex + j] = frame;
        }

        writeIndex = (writeIndex + n) & mask;
        const bool endsHop = n == toHopEnd;
        const int before = endsHop ? n - 1 : n;

        for (int j = 0; j < before; ++j)
            piece[j] = out[(readIndex + j) & mask];

        readIndex = (readIndex + before) & mask;

        if (endsHop)
        {
            blockReady();
            piece[n - 1] = out[readIndex];
            readIndex = (readIndex + 1) & mask;
        }

        i += n;
    }

    framesProcessed += numFrames;
}

void SpectralEngine::blockReady() noexcept
{
    // The slot handed over one hop ago gives its result; then this hop goes to the other one.
    mixIntoOutput (collect (nextSlot ^ 1));
    submit (nextSlot);
    nextSlot ^= 1;
}

const FFTBuffer* SpectralEngine::collect (int slot) noexcept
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
    ++counters.lateHops;

    if (r.tryClaim() || ! r.tryAbandon())
        r.setIdle();             // claimed before the worker took it, or it finished meanwhile

    return &ownOutput;
}

void SpectralEngine::submit (int slot) noexcept
{
    if (! callingThreadOnly)
    {
        auto& r = *renderers[(size_t) slot];

        if (r.getState() == FFTRenderer::idle)
        {
            copyNewestFrames (r.getInput());
            r.submit();
            slots[(size_t) slot] = Slot::worker;
            return;
        }
    }

    // No worker, or this one still runs a dropped job: the hop waits in the own buffer.
    copyNewestFrames (ownInput);
    slots[(size_t) slot] = Slot::callingThread;
}

void SpectralEngine::computeOnThisThread (const FFTBuffer& in) noexcept
{
    auto* t = transform.load (std::memory_order_acquire);

    // Offline, before any plan of the length was ready: the calling thread plans it (it may wait).
    if (t == nullptr && callingThreadOnly)
    {
        try
        {
            t = &wrapper.getComplexTransform (order);
            transform.store (t, std::memory_order_release);
        }
        catch (...)
        {
            t = nullptr;
        }
    }

    if (t == nullptr)
    {
        ownOutput.clear();
        return;
    }

    const SpectralGains::Reader reader (gains);
    spectralfilter::filter (*t, in, ownWork, ownOutput, reader.get());
}

void SpectralEngine::copyNewestFrames (FFTBuffer& destination) const noexcept
{
    // The ring holds exactly the N newest frames, the oldest at the write index.
    const auto* ring = inputRing.getFrames();
    auto* d = destination.getFrames();
    std::copy (ring + writeIndex, ring + length, d);
    std::copy (ring, ring + writeIndex, d + (length - writeIndex));
}

void SpectralEngine::mixIntoOutput (const FFTBuffer* result) noexcept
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
        if (r != nullptr && result == &r->getOutput())
            r->setIdle();
}

} // namespace tarq::eq
