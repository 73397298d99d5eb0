// SPDX-License-Identifier: GPL-3.0-or-later
#include "GapFader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace tarq::routing
{

// Bridges stretches that an output could not render with a fading, time-reversed copy of what it
// last played. Each stretch goes to passed() or skipped() in playing order, and both end by
// storing the finished output in the history ring. The first skipped() of a gap copies a ring that
// holds sound into the mirror; later calls of either kind read on backwards through it while the
// gains move one step per sample.
void GapFader::prepare (int numChannels, int fadeLengthSamples)
{
    fadeLength = std::max (1, fadeLengthSamples);
    history.assign ((size_t) std::max (0, numChannels), std::vector<float> ((size_t) fadeLength, 0.0f));
    mirror = history;
    ringPosition = 0;
    mirrorPosition = 0;
    step = 1.0f / (float) fadeLength;
    mirrorGain = 0.0f;
    resumeGain = 1.0f;
    inGap = false;
}

bool GapFader::historyHoldsSound() const noexcept
{
    for (const auto& ring : history)
        for (const auto sample : ring)
            if (std::abs (sample) > 1.0e-6f)
                return true;

    return false;
}

void GapFader::beginGap() noexcept
{
    inGap = true;

    if (! historyHoldsSound())
    {
        mirrorGain = 0.0f;
        return;
    }

    // The mirror is read from its newest sample backwards: its first sample is the output's last.
    for (size_t c = 0; c < history.size(); ++c)
    {
        const auto& ring = history[c];
        auto& copy = mirror[c];
        // With fade length 8 and ringPosition 3, slots 3 to 7 come first and 0 to 2 after them, so
        // the newest sample lands in the last slot.
        const auto older = ring.begin() + ringPosition;
        std::copy (older, ring.end(), copy.begin());
        std::copy (ring.begin(), older, copy.begin() + (ring.end() - older));
    }

    mirrorPosition = 0;
    mirrorGain = 1.0f;
    resumeGain = 0.0f;
}

void GapFader::passed (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    inGap = false;
    const int count = std::min (numChannels, getNumChannels());

    // The loop ends once both gains have settled, so output far from a gap passes unchanged.
    for (int i = 0; i < numSamples && (mirrorGain > 0.0f || resumeGain < 1.0f); ++i)
    {
        resumeGain = std::min (1.0f, resumeGain + step);
        mirrorGain = std::max (0.0f, mirrorGain - step);
        // Fade length 4 reads slots 3, 2, 1, 0; the clamp stays on slot 0 if rounding leaves some
        // gain after that.
        const auto from = (size_t) std::max (0, fadeLength - 1 - mirrorPosition++);

        for (int c = 0; c < count; ++c)
        {
            auto& sample = channels[c][start + i];
            sample = sample * resumeGain + mirror[(size_t) c][from] * mirrorGain;
        }
    }

    // Stored after the mix, so a gap that begins during this fade mirrors what was really played.
    remember (channels, count, start, numSamples);
}

bool GapFader::skipped (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    if (! inGap)
        beginGap();

    const int count = std::min (numChannels, getNumChannels());
    // Taken before the loop, which may run the gain down to 0.
    const bool sounds = mirrorGain > 0.0f;

    for (int c = 0; c < count; ++c)
        juce::FloatVectorOperations::clear (channels[c] + start, numSamples);

    for (int i = 0; i < numSamples && mirrorGain > 0.0f; ++i)
    {
        mirrorGain = std::max (0.0f, mirrorGain - step);
        const auto from = (size_t) std::max (0, fadeLength - 1 - mirrorPosition++);

        for (int c = 0; c < count; ++c)
            channels[c][start + i] = mirror[(size_t) c][from] * mirrorGain;
    }

    remember (channels, count, start, numSamples);
    return sounds;
}

void GapFader::remember (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    if (history.empty())
        return;     // not prepared

    // Only the stretch's last fade length matters; it goes into the ring in order.
    const int kept = std::min (numSamples, fadeLength);
    const int first = start + numSamples - kept;

    for (size_t c = 0; c < history.size(); ++c)
    {
        auto& ring = history[c];
        int position = ringPosition;

        for (int i = 0; i < kept; ++i)
        {
            // A channel missing from this call records silence, which keeps every ring in step
            // with the one shared ringPosition.
            ring[(size_t) position] = (int) c < numChannels ? channels[c][first + i] : 0.0f;
            position = position + 1 == fadeLength ? 0 : position + 1;
        }
    }

    ringPosition = (ringPosition + kept) % fadeLength;
}

} // namespace tarq::routing
