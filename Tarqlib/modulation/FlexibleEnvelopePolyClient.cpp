// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlexibleEnvelopePolyClient.h"

#include "FlexibleEnvelope.h"
#include "ModulationConnection.h"

#include "Tarqlib/core/LockRanks.h"

#include <limits>

namespace tarq::modulation
{

namespace
{
    /** The longest segment a client plays: lengths beyond it are clamped, never wrapped. */
    constexpr juce::int64 longestSegment = std::numeric_limits<int>::max();

    /** A parameter's value with its voice-constant connections applied (the consumers' rule).
        A connection whose source never wrote a value and holds none of its own leaves the value
        as it is. When an edit holds the parameter's lock the value stays unmodulated. */
    float modulatedValue (ModulationTarget& target) noexcept
    {
        // The unmodulated value is read before the try-lock, so a failed lock still leaves a
        // usable result. The caller already holds the render lock, and this lock ranks after it.
        double v = target.getAudioValue();
        const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

        if (! sl.isLocked())
            return (float) v;

        const auto& connections = target.getVoiceConstantConnections();
        const bool additive = target.isAdditiveModulation();
        const double maximum = target.getDepthMaximum();

        for (int i = connections.size(); --i >= 0;)
        {
            const auto* connection = connections.getUnchecked (i);
            const auto* source = connection->getSource();

            // Skipping matters most without addition: a source that has written nothing would
            // otherwise bring in an x nobody set and scale the parameter by it.
            if (source == nullptr || ! (source->hasPerConnectionValue() || source->hasWrittenValues()))
                continue;

            const double d = connection->getDepth();
            const double x = connection->getVoiceConstantValue();
            // Without addition the depth blends between the plain and the scaled value: v = 1, d =
            // 0.5, maximum 1 and x = 0.4 give 0.2 + 0.5 = 0.7. A maximum of 0 drops the d /
            // maximum term instead of dividing by zero.
            v = additive ? v + d * x : d * x * v + (1.0 - (maximum != 0.0 ? d / maximum : 0.0)) * v;
        }

        return (float) v;
    }

    // Gives the fraction of the way from start to end level at x, which produce multiplies by the
    // signed range; the direction is passed separately.
    float shape (int curveType, float curveAmount, float x, bool rising) noexcept
    {
        // Unknown types run straight, so a segment always advances to its end level.
        if (curveType < AutomationNode::linear || curveType > AutomationNode::sine)
            curveType = AutomationNode::linear;

        return (float) AutomationNode::curveValue (curveType, curveAmount, x, rising);
    }
}

// The states get their full number here because next, current and the three mark pointers point
// into the vector; resizing it later would leave them dangling.
FlexibleEnvelopePolyClient::FlexibleEnvelopePolyClient (FlexibleEnvelope& envelope)
    : link (envelope.getRenderLink()),
      states ((size_t) FlexibleEnvelope::maxSegments)
{
    stepSamples = envelope.getStepSamples();
}

FlexibleEnvelopePolyClient::~FlexibleEnvelopePolyClient() = default;

// Call with the link's lock held for as long as the pointer is used. The shared link keeps that
// lock alive independently of the envelope, and callers treat a null source as nothing to play.
FlexibleEnvelope* FlexibleEnvelopePolyClient::lockedEnvelope() const noexcept
{
    return static_cast<FlexibleEnvelope*> (link->source);
}

// Copies the table into the client's own states and applies the modulated factors. It takes no
// render lock itself, so the caller must hold it, as start does. The levels of the segment being
// played stay as enter set them.
void FlexibleEnvelopePolyClient::updateSegments()
{
    auto* envelope = lockedEnvelope();

    if (envelope == nullptr)
        return;

    const auto& table = envelope->getSegmentTable();
    const int count = juce::jmin (table.size(), (int) states.size());
    // At least 1, since the step is the divisor of the phase below.
    stepSamples = juce::jmax (1, envelope->getStepSamples());
    lastIndex = count - 1;
    sustainStartState = sustainEndState = releaseState = nullptr;
    // This is 0 while the sample rate is 0, so segments of no length can occur then; enter and
    // produce both allow for them.
    const double minimumLength = envelope->getSampleRate() / 22100.0;

    for (int i = count; --i >= 0;)
    {
        const auto& info = table.getReference (i);
        auto& state = states[(size_t) i];
        state.next = i < count - 1 ? &states[(size_t) i + 1] : nullptr;
        state.index = i;
        state.curveType = info.curveType;
        state.nodeValue = (float) info.nodeValue;

        if (auto* segment = info.segment)
        {
            state.timeFactor = modulatedValue (segment->getTimeParameter());
            state.volumeFactor = modulatedValue (segment->getVolumeParameter());
            state.curveAmount = juce::jlimit (0.01f, 0.99f, modulatedValue (segment->getCurveParameter()));
        }

        // In 64 bits: the final hold of 1e9 samples times a factor above 2 overflows an int.
        const double wanted = juce::jmax (minimumLength, (double) info.baseLengthSamples * (double) state.timeFactor);
        // A hold of 1e9 samples with a factor of 3 wants 3e9 and is cut to 2147483647.
        state.lengthSamples = (juce::int64) juce::jmin ((double) longestSegment, wanted);

        if (info.sustainStart) sustainStartState = &state;
        if (info.sustainEnd) sustainEndState = &state;
        if (info.release) releaseState = &state;
    }

    // The table may have shrunk during play: a client in segment 5 of a table now holding 4 moves
    // to state 3, and an empty table leaves it without a current segment.
    if (current != nullptr && current->index > lastIndex)
        current = lastIndex >= 0 ? &states[(size_t) lastIndex] : nullptr;

    segmentIndex = juce::jmin (segmentIndex, juce::jmax (0, lastIndex));
    stepPhase = (int) (sampleInSegment % stepSamples);
}

void FlexibleEnvelopePolyClient::start()
{
    const core::ScopedRankedTryLock sl (link->lock, core::LockRank::modulationRender);

    if (! sl.isLocked() || lockedEnvelope() == nullptr)
        return;

    finished = false;
    updateSegments();
    // Output begins at 0 even if the first point lies higher: the first step of produce ramps from
    // this value onto the curve.
    value = 0.0f;
    segmentIndex = 0;
    current = nullptr;
    enter (0);
}

// Makes a segment current and rewinds its position. Segments after the first start from the value
// reached so far, so a jump to the sustain start or release point in mid-curve continues without a
// break. A segment of no length sets the value to its end level at once.
void FlexibleEnvelopePolyClient::enter (int index)
{
    if (lastIndex < 0)
    {
        current = nullptr;
        return;
    }

    index = juce::jlimit (0, lastIndex, index);
    segmentIndex = index;
    current = &states[(size_t) index];
    startLevel = index > 0 ? value : current->pointLevel();

    if (current->lengthSamples > 0)
        endLevel = current->endLevel();
    else
        value = current->endLevel();

    sampleInSegment = 0;
    stepPhase = 0;
}

// Jumps from wherever the voice is to the release segment, using the states as last updated.
// Without a release mark nothing changes and the sustain loop goes on.
void FlexibleEnvelopePolyClient::release()
{
    const core::ScopedRankedTryLock sl (link->lock, core::LockRank::modulationRender);

    if (sl.isLocked() && releaseState != nullptr && lockedEnvelope() != nullptr)
        enter (releaseState->index);
}

void FlexibleEnvelopePolyClient::endSegment()
{
    const float endedAtLevel = current->endLevel();
    int next = segmentIndex + 1;

    // The segment marked as sustain end is not entered from the one before it: with start 1 and
    // end 3 the order is 0, 1, 2, 1, 2 until release. This test comes first, so turning back here
    // never sets finished.
    if (sustainEndState != nullptr && next == sustainEndState->index)
    {
        next = sustainStartState != nullptr && sustainStartState != sustainEndState ? sustainStartState->index
                                                                                       : lastIndex;
    }
    else if (next == lastIndex && endedAtLevel == 0.0f)
    {
        finished = true;
    }

    // Past the final hold the client rests in the last segment, never beyond the table.
    enter (juce::jmin (next, lastIndex));
}

// Needs a current segment, which writeInto checks. Each pass of the outer loop fills up to the end
// of the segment or of the block, on local copies that are written back afterwards.
void FlexibleEnvelopePolyClient::produce (double* output, int numSamples)
{
    int j = 0;

    while (j < numSamples)
    {
        // A run of segments of no length (before preparing, or a loop of them) is passed over
        // at most once round the table; if nothing but such segments is left, the value holds.
        for (int guard = 0; sampleInSegment >= current->lengthSamples && guard <= lastIndex + 1; ++guard)
            endSegment();

        if (sampleInSegment >= current->lengthSamples)
        {
            std::fill (output + j, output + numSamples, (double) value);
            return;
        }

        const auto length = current->lengthSamples;
        const int run = (int) juce::jmin ((juce::int64) (numSamples - j), length - sampleInSegment);
        const int type = current->curveType;
        const float amount = current->curveAmount;
        const float start = startLevel;
        const float range = endLevel - startLevel;
        const bool rising = endLevel > startLevel;
        const int step = stepSamples;
        float v = value;
        float inc = increment;
        int phase = stepPhase;
        auto s = sampleInSegment;

        for (int k = 0; k < run; ++k)
        {
            output[j + k] = v;

            if (phase != 0)
            {
                v += inc;
            }
            else
            {
                // On the curve at every step, on a straight line to the next one in between.
                const auto m = juce::jmin ((juce::int64) step, length - s);
                // The target is the curve at the end of the step, not at its start. With length
                // 100 and step 64 the first target lies at x = 0.64; the second step is cut to 36
                // samples and ends at exactly x = 1.
                const auto x = (float) ((double) (s + m) / (double) length);
                const float target = start + shape (type, amount, x, rising) * range;
                inc = (target - v) / (float) m;
                v += inc;
            }

            ++s;

            if (++phase == step)
                phase = 0;
        }

        value = v;
        increment = inc;
        stepPhase = phase;
        sampleInSegment = s;
        j += run;

        if (sampleInSegment >= length)
            endSegment();
    }
}

void FlexibleEnvelopePolyClient::writeInto (bool shared, int numSamples, int offset)
{
    const core::ScopedRankedTryLock sl (link->lock, core::LockRank::modulationRender);
    auto* envelope = lockedEnvelope();

    if (! sl.isLocked() || envelope == nullptr)
        return;

    auto& buffer = shared ? envelope->getValues() : envelope->getPolyValues();
    // Shared output starts at 0. With capacity 512, offset 500 and 64 samples, only 12 are
    // written.
    offset = juce::jlimit (0, buffer.getCapacity(), shared ? 0 : offset);
    const int count = juce::jlimit (0, buffer.getCapacity() - offset, numSamples);
    buffer.setSize (offset + count);

    // The size is already set, but the position does not advance without connections, nor while
    // muted, as produce is not reached.
    if (! envelope->hasConnections())
        return;

    auto* out = buffer.getData() + offset;

    if (envelope->isMuted())
        std::fill (out, out + count, 1.0);
    else if (current == nullptr)
        std::fill (out, out + count, 0.0);
    else
        produce (out, count);

    envelope->setFinished (finished);

    if (! shared)
        envelope->polyValuesWritten();
}

// Neither this nor renderShared refreshes the segment states; changed factors are heard only after
// updateSegments.
void FlexibleEnvelopePolyClient::render (int numSamples, int offset, const PlayPosition&)
{
    writeInto (false, numSamples, offset);
}

void FlexibleEnvelopePolyClient::renderShared (int numSamples)
{
    writeInto (true, numSamples, 0);
}

} // namespace tarq::modulation
