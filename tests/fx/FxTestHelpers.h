// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "modulation/ModulationTestDoubles.h"

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <memory>
#include <vector>

namespace tarq::test
{

/** An effect that multiplies each channel by its own parameter, read per frame: "gain" scales
    both channels, "rightgain" the first double of every frame only (so that a swapped channel
    order shows). It records what its last process() call saw. */
class GainElement : public fx::MultiFXChainElement
{
public:
    /** The test types' factories: "Test Gain" (runs per voice) and "Test Gain Solo" (does not). */
    class Factory : public fx::MultiFXChainElementFactoryT<GainElement>
    {
    public:
        explicit Factory (const juce::String& name = "Test Gain", bool perVoice = true)
            : MultiFXChainElementFactoryT<GainElement> (name, "gain", perVoice) {}
    };

    GainElement();

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;
    int getDryDelaySamples() const override         { return dryDelay; }

    /** Sets the dry delay and lets the element grow its delay line. */
    void setDryDelay (int frames)                   { dryDelay = frames; dryDelayChanged(); }

    core::SimpleParameter& gain;
    core::SimpleParameter& rightGain;
    int dryDelay = 0;
    int processCalls = 0;
    int lastFrames = 0;
    int lastFactor = 0;
    int lastNumValues = 0;
};

/** An effect that adds its "offset" parameter to both channels (for order tests). */
class OffsetElement : public fx::MultiFXChainElement
{
public:
    OffsetElement();
    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    core::SimpleParameter& offset;
};

/** An effect with seven parameters "p0" to "p6" and no processing. */
class SevenParameterElement : public fx::MultiFXChainElement
{
public:
    SevenParameterElement();
};

/** A modulation context with one prepared test source, handed to an element, so that its
    parameters can be connected to the source and the source can render a block. */
struct ElementModulation
{
    explicit ElementModulation (fx::MultiFXChainElement& element, double rate = 48000.0, int blockSize = 1024);

    /** Connects the parameter to the source with the depth. */
    TestConnection* connect (core::Parameter& parameter, double depth);

    /** The source writes the values as its block and steps its connections. */
    void render (const std::vector<double>& values)    { source->render (values); }

    TestContext context;
    TestSource* source = nullptr;
};

/** Registers the product's element types and the test types ("Test Gain", "Test Gain Solo"
    and "Test Offset", category "test") in the process-wide registry, once. */
void registerTestElementTypes();

/** n frames with left = a x sin and right = b x cos at bin k of n (whole periods). */
routing::SSE2Buffer makeStereoSine (int numFrames, double cyclesPerBlock, double leftAmplitude, double rightAmplitude);

/** A block of n frames whose frame i holds (right = -(i + 1), left = i + 1). */
routing::SSE2Buffer makeRamp (int numFrames);

/** A copy of the frames. */
routing::SSE2Buffer copyOf (const routing::SSE2Buffer& frames);

/** The largest difference between the two blocks over both channels (their sizes must match). */
double maxDifference (const routing::SSE2Buffer& a, const routing::SSE2Buffer& b);

/** n frames of uniform noise in [-amplitude, amplitude), each channel its own (fixed seed). */
routing::SSE2Buffer makeNoise (int numFrames, double amplitude = 1.0, juce::int64 seed = 1);

/** Runs the element's realtime entry over all the frames in place, in blocks of the given
    length (the last one shorter). */
void processInBlocks (fx::MultiFXChainElement& element, routing::SSE2Buffer& frames, int blockSize);

/** Whether every double of the frames is finite. */
bool allFinite (const routing::SSE2Buffer& frames);

/** The RMS of one channel of frames [start, start + n). */
double rmsOfLeft (const routing::SSE2Buffer& frames, int start, int n);
double rmsOfRight (const routing::SSE2Buffer& frames, int start, int n);

/** n frames of a sine of hz at the rate on both channels (amplitude a), from frame 0. */
routing::SSE2Buffer makeSine (int numFrames, double rate, double hz, double amplitude);

/** Renders the frames through the element's realtime entry in blocks of blockSize, in place. */
void renderInBlocks (fx::MultiFXChainElement& element, routing::SSE2Buffer& frames, int blockSize);

/** The largest magnitude of either channel over frames [start, start + n). */
double peakOf (const routing::SSE2Buffer& frames, int start, int n);

/** Sets every parameter of the element that is no display to 30 % of its range, stores the
    element, makes it again from the registry by its XML and restores it there; expects the same
    "typename", the given tag and the same values, and answers the copy. */
std::unique_ptr<fx::MultiFXChainElement> expectStoredAndRestored (fx::MultiFXChainElement& element,
                                                                  const juce::String& tag = "multifxchainelement");

/** Whether every sample is finite. */
bool isFinite (const routing::SSE2Buffer& frames);

} // namespace tarq::test
