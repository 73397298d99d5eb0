// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectralTransformer.h"

#include "Tarqlib/gui/Translate.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <thread>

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
namespace
{
    /** Frames a new engine runs before its output is whole: its latency, then a transform that
        saw nothing from before it started, then the hop whose crossfade reaches back into that. */
    juce::int64 warmUpFrames (const SpectralEngine& e) noexcept
    {
        return (juce::int64) e.getLatencySamples() + e.getLength() + e.getHopLength();
    }

    int crossfadeFrames (const SpectralEngine& e) noexcept
    {
        return std::clamp (e.getHopLength(), 512, 4096);
    }

    /** How often the timer looks for engines the audio thread gave back, and how many looks
        without news it makes before it stops (a filter whose audio stopped keeps its engines). */
    constexpr int timerIntervalMs = 20;
    constexpr int timerPatienceTicks = 250;
}

SpectralTransformer::SpectralTransformer (FFTWrapper* wrapperToUse)
    : wrapper (wrapperToUse != nullptr ? *wrapperToUse : *FFTWrapper::getInstance())
{
    order.setInteger (true);
    order.setDisplayText ("DFT size eq");
    order.setShortText (gui::Translate::getInstance()->translate ("Ommatavel", "dftFilter"));

    for (int d = 10; d <= 16; ++d)
        order.addOption (juce::String (1 << d), (double) d);

    order.setRecalculator (this);
}

SpectralTransformer::~SpectralTransformer()
{
    order.setRecalculator (nullptr);
    stopTimer();
    enabled.store (false);
    letGoOfEverything();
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

    for (auto& e : engines)
        running += e->getNumRunningWorkers();

    return running;
}

void SpectralTransformer::holdWorkersForTesting (bool shouldHold)
{
    workersHeld = shouldHold;

    for (auto& e : engines)
        e->holdWorkersForTesting (shouldHold);
}

//==============================================================================
void SpectralTransformer::recalculate (core::Parameter*)
{
    restart();
}

void SpectralTransformer::restart()
{
    takeBack();

    if (! enabled.load())
    {
        letGoOfEverything();
        return;
    }

    // A plan made with the wrapper's flags, else an estimated one. None yet: the planning thread
    // makes one, and the new filter takes it when it is there, while the running one goes on.
    // A filter built away from the message thread (a preview or a render that starts at once)
    // has an estimated plan made at once.
    const int workingOrder = getWorkingOrder();
    const auto* transform = wrapper.findOrRequestComplexTransform (workingOrder);

    if (transform == nullptr && ! juce::MessageManager::existsAndIsCurrentThread())
        transform = &wrapper.getEstimatedComplexTransform (workingOrder);

    buildAndHandOver (workingOrder, transform, callingThreadOnly.load());
}

bool SpectralTransformer::isWaitingForPlan() const noexcept
{
    if (engines.empty() || engines.back()->isComputingOnCallingThread())
        return false;

    const int newest = engines.back()->getOrder();
    return wrapper.findComplexTransform (newest) == nullptr && wrapper.findEstimatedComplexTransform (newest) == nullptr;
}

void SpectralTransformer::buildAndHandOver (int workingOrder, const ComplexTransform* transform, bool onCallingThread)
{
    if (incomingPiece.getSize() == 0)
        incomingPiece.reset (pieceFrames);     // the audio side reaches it only through an engine handed over below

    auto engine = std::make_unique<SpectralEngine> (workingOrder, transform, onCallingThread, wrapper, counters);
    engine->holdWorkersForTesting (workersHeld);

    {
        const juce::ScopedLock sl (sourceLock);

        if (source != nullptr)
            fill (*engine, *source);
    }

    if (! onCallingThread)
        engine->startWorkers();

    // A new engine that the audio thread has not taken yet is replaced: it never sounded.
    auto* unseen = pending.exchange (engine.get(), std::memory_order_acq_rel);
    engines.push_back (std::move (engine));

    if (unseen != nullptr)
        engines.erase (std::find_if (engines.begin(), engines.end(), [unseen] (auto& e) { return e.get() == unseen; }));

    idleTicks = 0;
    startTimer (timerIntervalMs);
}

void SpectralTransformer::takeBack()
{
    for (auto& slot : givenBack)
    {
        if (auto* e = slot.exchange (nullptr, std::memory_order_acq_rel))
        {
            engines.erase (std::find_if (engines.begin(), engines.end(), [e] (auto& owned) { return owned.get() == e; }));
            idleTicks = 0;
        }
    }
}

void SpectralTransformer::letGoOfEverything()
{
    // The caller has cleared enabled: a process() call from now on touches no engine, and one
    // that runs is waited for (a block at most).
    while (inProcess.load())
        std::this_thread::yield();

    pending.store (nullptr);
    filterSounds.store (false);
    current = nullptr;
    incoming = nullptr;
    incomingFrames = 0;
    fadePosition = 0;
    streamed = false;

    for (auto& slot : givenBack)
        slot.store (nullptr);

    engines.clear();
    stopTimer();
}

void SpectralTransformer::timerCallback()
{
    takeBack();

    // Nothing left to take back: one engine, the one that sounds. A filter whose audio does not
    // run gives nothing back; the timer gives up after a while (the next edit looks again).
    if (engines.size() <= 1 || ++idleTicks > timerPatienceTicks)
        stopTimer();
}

void SpectralTransformer::setEnabled (bool shouldBeEnabled)
{
    if (enabled.exchange (shouldBeEnabled) != shouldBeEnabled)
        restart();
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
    const juce::ScopedLock sl (sourceLock);
    source = newSource;
}

void SpectralTransformer::updateResponse()
{
    const juce::ScopedLock sl (sourceLock);

    if (source != nullptr)
        updateResponse (*source);
}

void SpectralTransformer::updateResponse (Source& sourceToUse)
{
    const juce::ScopedLock sl (sourceLock);
    takeBack();

    for (auto& e : engines)
        fill (*e, sourceToUse);
}

void SpectralTransformer::fill (SpectralEngine& engine, Source& sourceToUse)
{
    const int n = engine.getGains().getLength();

    if (n == 0)
        return;

    engine.getGains().publish ([&sourceToUse, n] (SpectralGains::Set& set)
    {
        sourceToUse.fillResponse ({ set.lr.getFrames(), set.ms.getFrames(), n });
    });
}

//==============================================================================
bool SpectralTransformer::wantsFallback() const noexcept
{
    return enabled.load (std::memory_order_relaxed) && ! filterSounds.load (std::memory_order_relaxed);
}

bool SpectralTransformer::canGiveBack() const noexcept
{
    for (auto& slot : givenBack)
        if (slot.load (std::memory_order_acquire) == nullptr)
            return true;

    return false;
}

bool SpectralTransformer::giveBack (SpectralEngine* engine) noexcept
{
    for (auto& slot : givenBack)
    {
        SpectralEngine* expected = nullptr;

        if (slot.compare_exchange_strong (expected, engine, std::memory_order_acq_rel))
            return true;
    }

    return false;
}

void SpectralTransformer::takePending() noexcept
{
    if (pending.load (std::memory_order_acquire) == nullptr)
        return;

    // A crossfade that sounds runs to its end before the next one; a new one that is still
    // warming up (or waiting for its plan) is let go for the newer.
    if (incoming != nullptr && (fadePosition > 0 || ! canGiveBack()))
        return;

    auto* fresh = pending.exchange (nullptr, std::memory_order_acq_rel);

    if (fresh == nullptr)
        return;

    if (incoming != nullptr)
        giveBack (incoming);

    incoming = fresh;
    incomingFrames = 0;
    fadePosition = 0;
}

void SpectralTransformer::process (routing::SSE2Frame* frames, int numFrames, const routing::SSE2Frame* fallback) noexcept
{
    if (numFrames <= 0)
        return;

    // Said before enabled is read, so that disabling either sees this call or is seen by it.
    inProcess.store (true);

    if (! enabled.load())
    {
        inProcess.store (false, std::memory_order_release);
        return;
    }

    const juce::ScopedNoDenormals noDenormals;
    takePending();

    if (current != nullptr)
        current->pollPlan();

    // A new filter that has its plan: at once when nothing sounded yet, else it warms up and is
    // crossfaded to.
    if (incoming != nullptr && incoming->pollPlan() && incomingFrames == 0)
    {
        const bool untouched = current != nullptr ? current->getFramesProcessed() == 0 : ! streamed && fallback == nullptr;

        if (untouched && (current == nullptr || giveBack (current)))
        {
            current = incoming;
            incoming = nullptr;
        }
    }

    const bool fading = incoming != nullptr && incoming->isReady();

    if (current == nullptr && ! fading)
        unfilteredBlocks.fetch_add (1, std::memory_order_relaxed);

    if (! fading)
    {
        processPiece (frames, numFrames, fallback);
    }
    else
    {
        for (int start = 0; start < numFrames; start += pieceFrames)
            processPiece (frames + start, std::min (pieceFrames, numFrames - start), fallback != nullptr ? fallback + start : nullptr);
    }

    filterSounds.store (current != nullptr, std::memory_order_relaxed);
    inProcess.store (false, std::memory_order_release);
}

void SpectralTransformer::processPiece (routing::SSE2Frame* frames, int n, const routing::SSE2Frame* fallback) noexcept
{
    if (incoming == nullptr || ! incoming->isReady())
    {
        if (current != nullptr)
            current->process (frames, n);
        else if (fallback != nullptr)
            std::copy (fallback, fallback + n, frames);

        streamed = streamed || current == nullptr;
        return;
    }

    // The new filter hears the same frames; until its output is whole the old one (or what
    // sounded without a filter) is what sounds, then a crossfade.
    auto* next = incomingPiece.getFrames();
    std::copy (frames, frames + n, next);

    if (current != nullptr)
        current->process (frames, n);
    else if (fallback != nullptr)
        std::copy (fallback, fallback + n, frames);

    streamed = streamed || current == nullptr;
    incoming->process (next, n);

    const auto warm = warmUpFrames (*incoming);
    const int fadeLength = crossfadeFrames (*incoming);

    for (int i = 0; i < n; ++i)
    {
        if (incomingFrames + i < warm)
            continue;

        if (fadePosition >= fadeLength)
        {
            frames[i] = next[i];
            continue;
        }

        const double g = (fadePosition + 1) / (double) fadeLength;
        frames[i] = { (1.0 - g) * frames[i].right + g * next[i].right, (1.0 - g) * frames[i].left + g * next[i].left };
        ++fadePosition;
    }

    incomingFrames += n;

    // Faded in: the new filter alone. The old one goes back when there is room (until then
    // both run, and only the new one sounds).
    if (fadePosition >= fadeLength && (current == nullptr || giveBack (current)))
    {
        current = incoming;
        incoming = nullptr;
        incomingFrames = 0;
        fadePosition = 0;
    }
}

} // namespace tarq::eq
