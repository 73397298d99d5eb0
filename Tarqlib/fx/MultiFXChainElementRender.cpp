// SPDX-License-Identifier: GPL-3.0-or-later
// The element's render path: the audio-thread and off-line entries, the per-sample parameter
// fill and the conversions between float channels and stereo frames.

#include "MultiFXChainElement.h"

#include "Tarqlib/fx/dsp/ParameterFill.h"

#include "Tarqlib/modulation/ModulationFill.h"
#include "Tarqlib/routing/dsp/SSE2Math.h"

#include <algorithm>

namespace tarq::fx
{

//==============================================================================
void MultiFXChainElement::recoverFromNonFinite (routing::SSE2Buffer& block) noexcept
{
    // A NaN or an infinity that got into the effect's state would stay there for good: the state,
    // the filters and the dry delay start again from silence, and so does this block.
    if (routing::sse2::isFinite (block.getFrames(), block.getSize()))
        return;

    resetAfterNonFinite();
    block.clear();
}

void MultiFXChainElement::resetAfterNonFinite() noexcept
{
    resetState (statePairs.data());

    for (auto* r : renderers)
        r->reset();

    dryWet.reset();
    nonFiniteBlocks.fetch_add (1, std::memory_order_relaxed);
}

//==============================================================================
PerSampleValues MultiFXChainElement::getPerSampleValues (const core::Parameter& parameter) const noexcept
{
    const auto& values = parameter.getValues();
    return { values.getData(), values.getNumSamples(), processFactor };
}

bool MultiFXChainElement::fillParameterValues (int numFrames, int sourceOffset) noexcept
{
    const int numFlags = (int) readOncePerBlock.size();

    for (int i = parameterList.getNumParameters(); --i >= 0;)
    {
        // What the effect reads once per block needs no values, nor the connections' lock.
        if (i < numFlags && readOncePerBlock[(size_t) i] != 0)
            continue;

        auto* p = parameterList.getParameterAt (i);
        auto& values = p->getValues();

        // Sized in preparation; a parameter added since then waits for the next one.
        if (values.getCapacity() < numFrames)
            return false;

        values.setSize (numFrames);

        // The base record is the neutral term of the parameter's mode: an offset of 0 or a
        // factor of 1 until something sets it.
        double offset = 0.0, factor = 1.0;

        if (i < (int) records.size())
            (p->isAdditiveBase() ? offset : factor) = (double) records[(size_t) i].base;

        if (sourceOffset == 0)
            modulation::ModulationFill::fillValues (*p, values.getData(), numFrames, offset, factor);
        else
            parameterfill::fillValuesFrom (*p, values.getData(), numFrames, sourceOffset, offset, factor);
    }

    return true;
}

//==============================================================================
void MultiFXChainElement::processStereoBlock (routing::SSE2Buffer& block) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numFrames = block.getSize();

    if (numFrames <= 0)
        return;

    const ScopedRenderTryLock lock (*this);

    if (! lock.isLocked() || maxBlockFrames <= 0)
    {
        ++skippedBlocks;
        return;
    }

    if (numFrames <= maxBlockFrames)
    {
        renderPass (block, 0);
        return;
    }

    for (int start = 0; start < numFrames; start += maxBlockFrames)
    {
        const int length = std::min (maxBlockFrames, numFrames - start);

        if (! chunkBuffer.setSizeWithinCapacity (length))
        {
            ++skippedBlocks;
            return;
        }

        std::copy (block.getFrames() + start, block.getFrames() + start + length, chunkBuffer.getFrames());
        renderPass (chunkBuffer, start);
        std::copy (chunkBuffer.getFrames(), chunkBuffer.getFrames() + length, block.getFrames() + start);
    }
}

//==============================================================================
int MultiFXChainElement::processStereoBlockWithFollowing (routing::SSE2Buffer& block, MultiFXChainElement* const* following,
                                                          int numFollowing) noexcept
{
    if (numFollowing <= 0 || block.getSize() <= 0 || ! canLeadRunWith (*following[0]))
    {
        processStereoBlock (block);
        return 0;
    }

    const juce::ScopedNoDenormals noDenormals;
    MultiFXChainElement* run[maxRunLength] {};
    const int processed = joinRun (block, run, 0, *this, following, numFollowing);

    if (processed == 0)
    {
        processStereoBlock (block);
        return 0;
    }

    return processed - 1;
}

bool MultiFXChainElement::canJoinRun (int numFrames) noexcept
{
    return maxBlockFrames >= numFrames && renderers.size() > 0 && ! getFirstRenderer().getSettings().isActive()
        && dryDelayFrames.load (std::memory_order_relaxed) == 0 && dryWet.isNeutral (getWetLevel(), getDryLevel())
        && fillParameterValues (numFrames, 0);
}

int MultiFXChainElement::joinRun (routing::SSE2Buffer& block, MultiFXChainElement** run, int count,
                                  MultiFXChainElement& candidate, MultiFXChainElement* const* following, int numFollowing) noexcept
{
    const core::ScopedLockNesting nesting;
    const ScopedRenderTryLock lock (candidate);

    if (! lock.isLocked() || ! candidate.canJoinRun (block.getSize()))
        return 0;

    run[count++] = &candidate;

    if (count < maxRunLength && numFollowing > 0 && canLeadRunWith (*following[0]))
        if (const int processed = joinRun (block, run, count, *following[0], following + 1, numFollowing - 1); processed > 0)
            return processed;

    if (count < 2)
        return 0;

    for (int k = 0; k < count; ++k)
        run[k]->processFactor = 1;

    processRun (block, run, count);

    // What each one's own pass does after process(): the levels (neutral: the block stays as
    // it is), then a block gone non-finite restarts every element of the run from silence.
    for (int k = 0; k < count; ++k)
        run[k]->dryWet.mix (block, 1.0, 0.0);

    if (! routing::sse2::isFinite (block.getFrames(), block.getSize()))
    {
        for (int k = 0; k < count; ++k)
            run[k]->resetAfterNonFinite();

        block.clear();
    }

    return count;
}

void MultiFXChainElement::renderPass (routing::SSE2Buffer& io, int sourceOffset) noexcept
{
    const int numFrames = io.getSize();

    if (! fillParameterValues (numFrames, sourceOffset))
    {
        ++skippedBlocks;
        return;
    }

    // The dry copy is the element's input at its own rate: oversampling filters only the wet path.
    const double dry = getDryLevel();
    dryWet.captureDry (io, dryDelayFrames.load (std::memory_order_relaxed), dry);

    auto& renderer = getFirstRenderer();
    renderer.upsample (io, workingBuffer);
    processFactor = std::max (1, workingBuffer.getSize() / numFrames);
    process (workingBuffer, statePairs.data());
    renderer.downsample (workingBuffer, io);

    dryWet.mix (io, getWetLevel(), dry);
    recoverFromNonFinite (io);
}

//==============================================================================
void MultiFXChainElement::renderFloat (routing::MultiClientAudioSampleBuffer<float>& buffer) noexcept
{
    renderFloatPasses (buffer, statePairs.data(), true);
}

void MultiFXChainElement::renderFloatWithBuffers (routing::MultiClientAudioSampleBuffer<float>& buffer,
                                                  StatePair* pairs) noexcept
{
    renderFloatPasses (buffer, pairs, false);
}

void MultiFXChainElement::renderFloatPasses (routing::MultiClientAudioSampleBuffer<float>& buffer,
                                             StatePair* pairs, bool fillValues) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const ScopedRenderLock lock (*this);

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() < 2 || maxBlockFrames <= 0)
        return;

    for (int start = 0; start < numSamples; start += maxBlockFrames)
    {
        const int length = std::min (maxBlockFrames, numSamples - start);

        if (! fillValues || fillParameterValues (length, start))
            renderFloatPass (buffer, start, length, pairs);
    }
}

void MultiFXChainElement::renderFloatPass (routing::MultiClientAudioSampleBuffer<float>& buffer, int start,
                                           int length, StatePair* pairs) noexcept
{
    auto* left = buffer.getWritePointer (0) + start;
    auto* right = buffer.getWritePointer (1) + start;

    if (! conversionBuffer.setSizeWithinCapacity (length))
        return;

    auto* frames = conversionBuffer.getFrames();

    for (int i = 0; i < length; ++i)
        frames[i] = { (double) right[i], (double) left[i] };

    // The same path as the real-time one, dry and wet included, so a bounce sounds as playback.
    const double dry = getDryLevel();
    dryWet.captureDry (conversionBuffer, dryDelayFrames.load (std::memory_order_relaxed), dry);

    auto& renderer = getFirstRenderer();
    renderer.upsample (conversionBuffer, workingBuffer);
    processFactor = std::max (1, workingBuffer.getSize() / length);
    process (workingBuffer, pairs);
    renderer.downsample (workingBuffer, conversionBuffer);

    dryWet.mix (conversionBuffer, getWetLevel(), dry);
    recoverFromNonFinite (conversionBuffer);
    conversionBuffer.copyToChannels (left, right, length);
}

//==============================================================================
void MultiFXChainElement::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
        return;

    const ScopedRenderTryLock lock (*this);

    if (! lock.isLocked() || maxBlockFrames <= 0)
    {
        ++skippedBlocks;
        return;
    }

    for (int start = 0; start < numSamples; start += maxBlockFrames)
        processBufferPass (buffer, start, std::min (maxBlockFrames, numSamples - start));
}

void MultiFXChainElement::processBufferPass (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    // The effect reads one value per frame here too, so the values are filled for this pass.
    if (! fillParameterValues (length, start))
    {
        ++skippedBlocks;
        return;
    }

    readInputChannels (buffer, start, length);

    if (pairsRead == 0)
        return;

    auto& first = *oversampledPairBuffers.getUnchecked (0);
    processFactor = std::max (1, first.getSize() / length);
    sideChainPair = pairsRead > 1 ? oversampledPairBuffers.getUnchecked (1) : nullptr;
    process (first, statePairs.data());
    sideChainPair = nullptr;
    writeOutputChannels (buffer, start, length);
}

void MultiFXChainElement::readInputChannels (const juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    const bool stereo = isStereo();
    const int numChannels = buffer.getNumChannels();
    const int limit = std::min (getInputChannelCount(), numChannels);
    const int numPairs = std::min ({ renderers.size(), oversampledPairBuffers.size(), baseRatePairBuffers.size() });
    pairsRead = 0;

    for (int k = 0; k < limit && pairsRead < numPairs; k += stereo ? 2 : 1)
    {
        auto& base = *baseRatePairBuffers.getUnchecked (pairsRead);

        if (! base.setSizeWithinCapacity (length))
            break;

        // Right first in every frame; a channel without a partner is read into both lanes.
        const auto* left = buffer.getReadPointer (k, start);
        const auto* right = buffer.getReadPointer (std::min (k + (stereo ? 1 : 0), numChannels - 1), start);
        auto* frames = base.getFrames();

        for (int i = 0; i < length; ++i)
            frames[i] = { (double) right[i], (double) left[i] };

        // The first pair's dry copy is taken at the element's own rate, before the oversampler.
        if (pairsRead == 0)
            dryWet.captureDry (base, dryDelayFrames.load (std::memory_order_relaxed));

        renderers.getUnchecked (pairsRead)->upsample (base, *oversampledPairBuffers.getUnchecked (pairsRead));
        ++pairsRead;
    }
}

void MultiFXChainElement::writeOutputChannels (juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    if (pairsRead == 0)
        return;

    const bool stereo = outputIsStereo();
    const int numChannels = buffer.getNumChannels();
    const int limit = std::min (getOutputChannelCount(), numChannels);
    int pair = 0;

    // Only the pairs read in this pass hold this pass's signal.
    for (int k = 0; k < limit && pair < pairsRead; k += stereo ? 2 : 1, ++pair)
    {
        auto& base = *baseRatePairBuffers.getUnchecked (pair);
        renderers.getUnchecked (pair)->downsample (*oversampledPairBuffers.getUnchecked (pair), base);

        if (pair == 0)
            dryWet.mix (base, getWetLevel(), getDryLevel());

        recoverFromNonFinite (base);

        const auto* frames = base.getFrames();
        const int count = std::min (length, base.getSize());
        auto* left = buffer.getWritePointer (k, start);
        auto* right = buffer.getWritePointer (std::min (k + (stereo ? 1 : 0), numChannels - 1), start);

        // A mono output channel is both pointers: it ends with the first (right) double.
        for (int i = 0; i < count; ++i)
        {
            left[i] = (float) frames[i].left;
            right[i] = (float) frames[i].right;
        }
    }
}

} // namespace tarq::fx
