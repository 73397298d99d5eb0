// SPDX-License-Identifier: GPL-3.0-or-later
#include "FxTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tarq::test
{

// The 1 handed to the base goes with process() using statePairs[0]; OffsetElement and
// SevenParameterElement hand over 0.
GainElement::GainElement()
    : MultiFXChainElement (1),
      gain (addParameter (std::make_unique<core::SimpleParameter> ("gain", 0.0, 4.0, 1.0))),
      rightGain (addParameter (std::make_unique<core::SimpleParameter> ("rightgain", 0.0, 4.0, 1.0)))
{
}

void GainElement::process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept
{
    // Both parameters are read as one value per sample, so a modulated gain can change within a
    // block. The right side gets the product of the two: gain 2 and rightgain 0.5 double the left
    // side and leave the right as it was.
    const auto g = getPerSampleValues (gain);
    const auto r = getPerSampleValues (rightGain);

    for (int i = 0; i < block.getSize(); ++i)
    {
        block[i].left *= g[i];
        block[i].right *= g[i] * r[i];
    }

    // The state pointer may be null. The pair counts only the blocks rendered with that state,
    // whereas processCalls below counts them all.
    if (statePairs != nullptr)
        statePairs[0].left += 1.0;

    // A record for the tests to read afterwards. Apart from the running count, it describes the
    // latest block only, and lastNumValues is that of gain, not of rightGain.
    ++processCalls;
    lastFrames = block.getSize();
    lastFactor = getProcessFactor();
    lastNumValues = g.numValues;
}

OffsetElement::OffsetElement()
    : MultiFXChainElement (0),
      offset (addParameter (std::make_unique<core::SimpleParameter> ("offset", -10.0, 10.0, 0.0)))
{
}

// Adds the same amount to both sides, so on a silent input the output is the parameter's value at
// each sample. It keeps no state and ignores the pairs.
void OffsetElement::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    const auto v = getPerSampleValues (offset);

    for (int i = 0; i < block.getSize(); ++i)
    {
        block[i].left += v[i];
        block[i].right += v[i];
    }
}

SevenParameterElement::SevenParameterElement()
    : MultiFXChainElement (0)
{
    // Named "p0" to "p6", in the order they are added.
    for (int i = 0; i < 7; ++i)
        addParameter (std::make_unique<core::SimpleParameter> ("p" + juce::String (i), 0.0, 1.0, 0.0));
}

// Ties the element to this object's own context and creates the one LFO that connect() uses as its
// source. The LFO lives in the context, so keep this object for as long as the element renders
// with its modulation.
ElementModulation::ElementModulation (fx::MultiFXChainElement& element, double rate, int blockSize)
{
    element.assign (context.info);
    source = context.lfos.add ("lfo");
    context.lfos.prepareToPlay (rate, blockSize);
    context.connections.prepareToPlay (rate, blockSize);
}

TestConnection* ElementModulation::connect (core::Parameter& parameter, double depth)
{
    // The cast is unchecked and relies on this context producing TestConnection objects. A refused
    // connection stays nullptr through the cast and is handed back as such, with no depth set.
    auto* connection = static_cast<TestConnection*> (parameter.connectTo (source, 0, nullptr));

    if (connection != nullptr)
        connection->getDepthParameter().setValue (depth);

    return connection;
}

void registerTestElementTypes()
{
    // The static's initialiser runs once per process, so every test may call this first without
    // adding the factories to the shared registry a second time.
    static const bool registered = []
    {
        auto& registry = *fx::MultiFXChainElemtentManager::getInstance();
        fx::registerElementTypes (registry);
        registry.addFactory (new GainElement::Factory(), "test");
        registry.addFactory (new GainElement::Factory ("Test Gain Solo", false), "test");
        registry.addFactory (new fx::MultiFXChainElementFactoryT<OffsetElement> ("Test Offset", "", true), "test");
        return true;
    }();

    juce::ignoreUnused (registered);
}

routing::SSE2Buffer makeStereoSine (int numFrames, double cyclesPerBlock, double leftAmplitude, double rightAmplitude)
{
    routing::SSE2Buffer frames (numFrames);
    // Angle per frame: 8 frames with 2 cycles give a quarter turn, so the sine reads 0, 1, 0, -1
    // while the cosine reads 1, 0, -1, 0. A whole number of cycles lets blocks repeat without a
    // jump.
    const double w = 2.0 * juce::MathConstants<double>::pi * cyclesPerBlock / numFrames;

    for (int i = 0; i < numFrames; ++i)
        frames[i] = { rightAmplitude * std::cos (w * i), leftAmplitude * std::sin (w * i) };

    return frames;
}

routing::SSE2Buffer makeRamp (int numFrames)
{
    routing::SSE2Buffer frames (numFrames);

    // Counting from 1 keeps every frame non-zero and makes its size tell its position; the
    // opposite signs tell the two sides apart.
    for (int i = 0; i < numFrames; ++i)
        frames[i] = { -(double) (i + 1), (double) (i + 1) };

    return frames;
}

routing::SSE2Buffer copyOf (const routing::SSE2Buffer& frames)
{
    // Copies frame by frame into a buffer of its own, so the input can be kept for comparison
    // while the other is processed in place.
    routing::SSE2Buffer copy (frames.getSize());
    std::copy (frames.getFrames(), frames.getFrames() + frames.getSize(), copy.getFrames());
    return copy;
}

double maxDifference (const routing::SSE2Buffer& a, const routing::SSE2Buffer& b)
{
    // Buffers of different lengths start from a huge difference, so they fail any sensible
    // tolerance even if their common frames agree.
    double worst = a.getSize() == b.getSize() ? 0.0 : 1.0e300;

    for (int i = 0; i < std::min (a.getSize(), b.getSize()); ++i)
        worst = std::max ({ worst, std::abs (a[i].left - b[i].left), std::abs (a[i].right - b[i].right) });

    return worst;
}

routing::SSE2Buffer makeNoise (int numFrames, double amplitude, juce::int64 seed)
{
    // The same seed gives the same noise on every call, so two elements can be fed identical
    // input. Samples lie from -amplitude up to, but not including, +amplitude: a draw of 0.75 at
    // amplitude 0.5 gives 0.25.
    juce::Random random (seed);
    routing::SSE2Buffer frames (numFrames);

    for (int i = 0; i < numFrames; ++i)
        frames[i] = { amplitude * (2.0 * random.nextDouble() - 1.0), amplitude * (2.0 * random.nextDouble() - 1.0) };

    return frames;
}

// Replaces the frames by the element's output. The element must have been prepared by the caller,
// and blockSize must be above zero or the loop would not advance.
void processInBlocks (fx::MultiFXChainElement& element, routing::SSE2Buffer& frames, int blockSize)
{
    routing::SSE2Buffer block (blockSize);

    for (int start = 0; start < frames.getSize(); start += blockSize)
    {
        // The last block is cut to what is left: 600 frames in blocks of 256 run as 256, 256 and
        // 88.
        const int n = std::min (blockSize, frames.getSize() - start);
        block.setSize (n);
        std::copy (frames.getFrames() + start, frames.getFrames() + start + n, block.getFrames());
        element.processStereoBlock (block);
        std::copy (block.getFrames(), block.getFrames() + n, frames.getFrames() + start);
    }
}

bool allFinite (const routing::SSE2Buffer& frames)
{
    for (int i = 0; i < frames.getSize(); ++i)
        if (! std::isfinite (frames[i].left) || ! std::isfinite (frames[i].right))
            return false;

    return true;
}

// The range must lie inside the buffer and n must be above zero, as neither is checked here. Whole
// cycles of a sine of amplitude 1 give about 0.707.
double rmsOfLeft (const routing::SSE2Buffer& frames, int start, int n)
{
    double sum = 0.0;

    for (int i = start; i < start + n; ++i)
        sum += frames[i].left * frames[i].left;

    return std::sqrt (sum / n);
}

double rmsOfRight (const routing::SSE2Buffer& frames, int start, int n)
{
    double sum = 0.0;

    for (int i = start; i < start + n; ++i)
        sum += frames[i].right * frames[i].right;

    return std::sqrt (sum / n);
}

routing::SSE2Buffer makeSine (int numFrames, double rate, double hz, double amplitude)
{
    routing::SSE2Buffer b (numFrames);

    for (int i = 0; i < numFrames; ++i)
    {
        // Starts at phase zero with both sides equal. At 48000 and 1000 Hz a cycle takes 48 frames
        // and first peaks at frame 12.
        const double v = amplitude * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        b[i] = { v, v };
    }

    return b;
}

// The same block loop as processInBlocks(), so a change to one probably belongs in the other too.
void renderInBlocks (fx::MultiFXChainElement& element, routing::SSE2Buffer& frames, int blockSize)
{
    routing::SSE2Buffer block (blockSize);

    for (int start = 0; start < frames.getSize(); start += blockSize)
    {
        const int n = std::min (blockSize, frames.getSize() - start);
        block.setSize (n);
        std::copy (frames.getFrames() + start, frames.getFrames() + start + n, block.getFrames());
        element.processStereoBlock (block);
        std::copy (block.getFrames(), block.getFrames() + n, frames.getFrames() + start);
    }
}

double peakOf (const routing::SSE2Buffer& frames, int start, int n)
{
    double peak = 0.0;

    // Unlike the RMS helpers, this stops at the end of the buffer, so n may reach past it. A range
    // without frames gives 0.
    for (int i = start; i < start + n && i < frames.getSize(); ++i)
        peak = std::max ({ peak, std::abs (frames[i].left), std::abs (frames[i].right) });

    return peak;
}

// Changes the element it is given: its parameters stay at the values set here. The element's type
// must already be in the shared registry, or no copy can be made.
std::unique_ptr<fx::MultiFXChainElement> expectStoredAndRestored (fx::MultiFXChainElement& element, const juce::String& tag)
{
    // Sets each parameter to 30 % of its range, so -60 to 0 becomes -42. Indicators are left alone
    // here and skipped again in the comparison.
    for (auto* p : element.getParameters())
        if (! p->getIndicatorFlag())
            p->setValue (p->getMinimum() + 0.3 * (p->getMaximum() - p->getMinimum()));

    juce::XmlElement parent ("chain");
    element.addToXml (parent, 0);
    auto* stored = parent.getChildElement (0);

    // GoogleTest's ASSERT macros need a function returning void, so failures here are added by
    // hand and answered with an empty pointer, which the caller must check for.
    if (stored == nullptr)
    {
        ADD_FAILURE() << "nothing stored";
        return {};
    }

    EXPECT_EQ (stored->getTagName(), tag);
    EXPECT_EQ (stored->getStringAttribute ("typename"), element.getElementTypeName());

    auto copy = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (*stored);

    if (copy == nullptr)
    {
        ADD_FAILURE() << "not made again from its XML";
        return {};
    }

    copy->restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (copy->getElementTypeName(), element.getElementTypeName());

    const auto before = element.getParameters(), after = copy->getParameters();
    EXPECT_EQ (before.size(), after.size());

    // Runs to the shorter list, so a difference in count is reported above without reading past
    // the end. The tolerance grows with the value: 1e-12 up to a magnitude of 1, 1e-9 at 1000.
    for (int i = 0; i < std::min (before.size(), after.size()); ++i)
    {
        // Frequencies are stored in Hz: back as positions they may differ in the last digits.
        if (! before[i]->getIndicatorFlag())
            EXPECT_NEAR (after[i]->getValue(), before[i]->getValue(), 1e-12 * std::max (1.0, std::abs (before[i]->getValue())))
                << before[i]->getName();
    }

    // The caller owns the copy and can go on to compare how it sounds or what else it restored.
    return copy;
}

// The same test as allFinite() under another name; an empty buffer counts as finite.
bool isFinite (const routing::SSE2Buffer& frames)
{
    for (int i = 0; i < frames.getSize(); ++i)
        if (! std::isfinite (frames[i].left) || ! std::isfinite (frames[i].right))
            return false;

    return true;
}

} // namespace tarq::test
