// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSourceRenderer.h"

#include <memory>
#include <vector>

namespace tarq::modulation
{

class FlexibleEnvelope;

/** One run through a flexible envelope: the envelope's own (its shared output) or a voice's.
    start() takes the segments as they are, with their time, level and curve factors modulated
    once; rendering walks them sample by sample, loops between the sustain marks, jumps to the
    release point on release() and reports when it came to rest at level 0.

    Threading: [audio thread] except where marked; nothing allocates (the states for the most
    segments an envelope plays are made with the client) and every lock is only tried: a client
    that meets an edit writes nothing for that piece, and one whose envelope has gone writes
    nothing at all.
*/
class FlexibleEnvelopePolyClient : public ModulationSourceRenderer
{
public:
    /** [message thread] */
    explicit FlexibleEnvelopePolyClient (FlexibleEnvelope& envelope);
    ~FlexibleEnvelopePolyClient() override;

    /** Begins at segment 0 from value 0. */
    void start() override;

    /** Jumps to the release point, when the envelope has one. */
    void release() override;

    bool isFinished() const override                    { return finished; }

    /** Writes the voice's values into the envelope's polyphonic buffer from offset on. */
    void render (int numSamples, int offset, const PlayPosition& position) override;

    /** Writes the shared output into the envelope's own values. */
    void renderShared (int numSamples);

    /** Takes the envelope's segments again. [message thread or audio thread, under the
        envelope's render lock] */
    void updateSegments();

    float getValue() const noexcept                     { return value; }
    int getSegmentIndex() const noexcept                { return segmentIndex; }

private:
    struct State
    {
        juce::int64 lengthSamples = 0;
        int index = 0;
        int curveType = 0;
        float curveAmount = 0.5f;
        float timeFactor = 1.0f;
        float volumeFactor = 1.0f;
        float nodeValue = 0.0f;
        State* next = nullptr;

        float pointLevel() const noexcept               { return (1.0f - nodeValue) * volumeFactor; }
        float endLevel() const noexcept                 { return next != nullptr ? next->pointLevel() : pointLevel(); }
    };

    FlexibleEnvelope* lockedEnvelope() const noexcept;
    void enter (int index);
    void endSegment();
    void produce (double* output, int numSamples);
    void writeInto (bool shared, int numSamples, int offset);

    std::shared_ptr<RenderLink> link;
    std::vector<State> states;
    int lastIndex = -1;
    int segmentIndex = 0;
    int stepSamples = 64;
    float increment = 0.0f;
    float value = 0.0f;
    float startLevel = 0.0f;
    float endLevel = 0.0f;
    bool finished = true;
    State* current = nullptr;
    State* sustainStartState = nullptr;
    State* sustainEndState = nullptr;
    State* releaseState = nullptr;
    juce::int64 sampleInSegment = 0;
    int stepPhase = 0;      // sampleInSegment modulo stepSamples

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopePolyClient)
};

} // namespace tarq::modulation
