// SPDX-License-Identifier: GPL-3.0-or-later
#include "eqgui/EQViewFixture.h"

#include "eq/EqTestHelpers.h"

#include "Tarqlib/eq/dsp/BiquadDesign.h"
#include "Tarqlib/eq/dsp/ChannelMatrix.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include <cmath>

namespace tarq::test
{

namespace
{
    // Walks the element registry for a factory named "Ommatavel" and takes its product; if none
    // matches, a directly constructed instance stands in, so the caller gets an EQ either way.
    std::unique_ptr<eq::EQScenes> makeRegisteredEQ()
    {
        fx::registerElementTypes();
        auto& types = *fx::MultiFXChainElemtentManager::getInstance();

        for (int i = 0; i < types.getNumFactories(); ++i)
            if (auto* f = dynamic_cast<fx::MultiFXChainElementFactory*> (types.getFactory (i));
                f != nullptr && f->getName() == "Ommatavel")
                return std::unique_ptr<eq::EQScenes> (dynamic_cast<eq::EQScenes*> (f->createTypedProduct (nullptr).release()));

        return std::make_unique<eq::EQScenes>();
    }
}

EQViewFixture::EQViewFixture (double sampleRate, int blockSize)
    : rate (sampleRate), block (blockSize)
{
    // Set before the instance is made and prepared, so that planning done in either step already
    // sees these flags.
    eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);

    // The chain takes ownership; instance is only a borrowed pointer to item 0 and lives as long
    // as the chain does.
    if (chain.addElement (makeRegisteredEQ()) != nullptr)
        instance = dynamic_cast<eq::EQScenes*> (chain.getTypedItem (0));

    jassert (instance != nullptr);
    instance->getScene().setComputeOnCallingThread (true);

    // Each fixture's analysers go by a name of their own, so that menus of references tell them apart.
    static int made = 0;
    // The counter never goes down, so a name is not reused after its fixture is destroyed.
    instance->getTaps().getSettings().getName().setName ("fixture-" + juce::String (++made), true);
    prepare();
}

EQViewFixture::~EQViewFixture() = default;

eq::EQSceneBand& EQViewFixture::addBand (const BandSpec& spec)
{
    auto& band = addSceneBand (getScene());
    // BandSpec carries no width, so the band's current one is handed back in.
    setBand (band, spec.type, spec.hz, spec.gainDb, band.getWidthParameter().getValue());
    band.getChannelParameter().setValue (spec.channel);

    if (spec.dynamicRatio != 0.0)
        band.getRatioParameter().setValue (spec.dynamicRatio);

    return band;
}

// The order matters: the idle editor test fetches the dynamic band by index 3.
void EQViewFixture::addTypicalBands()
{
    addBand ({ eq::peak, eq::allChannels, 1000.0, 9.0 });
    addBand ({ eq::lowShelf, eq::allChannels, 120.0, -6.0 });
    addBand ({ eq::highPass, eq::allChannels, 40.0, 0.0 });
    addBand ({ eq::peak, eq::leftChannel, 5000.0, -8.0, 0.5 });
}

void EQViewFixture::prepare()
{
    chain.prepareToPlay (rate, block);
}

// The phase and the noise generator are members, so successive calls continue one signal instead
// of restarting it.
void EQViewFixture::pushFrames (int numFrames, double sineHz, float sineLevel, float noiseLevel, bool filtered)
{
    routing::SSE2Buffer frames (block);
    const double step = juce::MathConstants<double>::twoPi * sineHz / rate;

    for (int done = 0; done < numFrames; done += block)
    {
        // The last block may be short: 1000 frames at a block size of 512 go as 512 and then 488.
        const int n = std::min (block, numFrames - done);
        frames.setSizeWithinCapacity (n);

        for (int i = 0; i < n; ++i)
        {
            const double s = sineLevel * std::sin (phase);
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
            // Maps [0, 1) to [-1, 1). Each channel draws its own noise value, while the sine is
            // the same in both.
            frames[i] = { s + noiseLevel * (2.0 * noise.nextDouble() - 1.0),
                          s + noiseLevel * (2.0 * noise.nextDouble() - 1.0) };
        }

        auto& taps = instance->getTaps();
        // Read before processing, so that a changed count shows the instance has pushed this block
        // itself and it isn't pushed twice.
        const int before = taps.getOutputTap().getPushCount();

        if (filtered)
            instance->processStereoBlock (frames);

        // Outside a running chain the instance leaves its taps alone: the frames go in as they are.
        if (taps.getOutputTap().getPushCount() == before)
        {
            taps.getInputTap().push (frames.getFrames(), n);
            taps.getOutputTap().push (frames.getFrames(), n);
        }
    }
}

} // namespace tarq::test
