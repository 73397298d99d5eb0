// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBand.h"

#include "Tarqlib/eq/dsp/BiquadKernel.h"

#include "Tarqlib/gui/Translate.h"

#include <cmath>
#include <typeinfo>

namespace tarq::eq
{

namespace
{
    std::unique_ptr<core::PercentageParameter> makeGainQInteraction()
    {
        auto p = std::make_unique<core::PercentageParameter> ("gainQinteraction", 0.0, 0.0, 2.0);
        p->setStyleName ("gainQ");
        p->setDisplayText ("gain-Q-interaction");
        return p;
    }
}

//==============================================================================
EQBand::Factory::Factory()
    : MultiFXChainElementFactoryT<EQBand> ("EQBand", "eq", false)
{
}

std::unique_ptr<core::XmlAbleFactoryProduct> EQBand::Factory::createProduct (const juce::XmlElement* element)
{
    auto band = std::make_unique<EQBand>();

    // A band the user adds asks for its type; one read from a file has it.
    if (element == nullptr)
        band->getTypeParameter().showOptionsMenu();

    return band;
}

//==============================================================================
EQBand::EQBand()
    : MultiFXChainElement (5),
      gainQInteraction (addBandParameters())
{
    channel.setShortText (gui::Translate::getInstance()->translateId ("EQBand", 3));
    channel.setRecalculator (this);
    gainQInteraction.setRecalculator (this);
    addPersistablePart (channelPart);

    // The design changes with the parameters, never within a block.
    readEveryParameterOncePerBlock();
}

core::PercentageParameter& EQBand::addBandParameters()
{
    // Runs from the constructor's initialiser list. The base parts already exist by then, so their
    // parameters can be listed, and the returned reference binds gainQInteraction before the
    // constructor's body uses it.
    addParameter (getFrequencyParameter(), "frequency");
    addParameter (getGainParameter(), "gain");
    addParameter (getWidthParameter(), "Q");
    addParameter (getTypeParameter(), "type");
    return addParameter (makeGainQInteraction(), "gain-Q-interaction");
}

EQBand::~EQBand()
{
    // Weak references to the band turn null here, before its members are destroyed, so that no
    // holder can reach a half-destroyed band.
    masterReference.clear();
}

void EQBand::prepareToPlay (double newSampleRate, int blockSize)
{
    prepare (newSampleRate);
    MultiFXChainElement::prepareToPlay (newSampleRate, blockSize);
}

void EQBand::processingRateChanged (double oversampledRate)
{
    // A rate of zero or below is ignored, and a rate equal to the current design's costs no new
    // design.
    if (oversampledRate > 0.0 && oversampledRate != getDesignSampleRate())
        prepare (oversampledRate);
}

void EQBand::resetState (StatePair* pairs) noexcept
{
    if (pairs == nullptr)
        return;

    for (int i = 0; i < 4; ++i)
        pairs[i] = {};

    pairs[4] = { getW0(), getA() };
}

void EQBand::process (routing::SSE2Buffer& block, StatePair* pairs) noexcept
{
    // A false return leaves audioDesign as the last block had it. hasAudioDesign is not reset
    // here, so after the first successful read the band keeps filtering.
    if (readDesign (audioDesign))
        hasAudioDesign = true;

    if (pairs == nullptr || ! hasAudioDesign)
        return;

    BiquadRunner runner (pairs, pairs + 2);
    runner.process (block.getFrames(), block.getSize(), audioDesign.coefficients);
    runner.store();
}

bool EQBand::canLeadRunWith (const fx::MultiFXChainElement& next) const noexcept
{
    // The exact type is compared, not the base: a subclass may override process(), and
    // processRun() would step past that override.
    return typeid (*this) == typeid (EQBand) && typeid (next) == typeid (EQBand);
}

void EQBand::processRun (routing::SSE2Buffer& block, fx::MultiFXChainElement* const* run, int count) noexcept
{
    auto* frames = block.getFrames();
    const int numFrames = block.getSize();
    // Holds the sections gathered since the last flush. The loop's bound of maxRunLength keeps
    // pending within this array.
    BiquadCascadeSection sections[maxRunLength];
    int pending = 0;

    const auto flush = [&]
    {
        processCascade (frames, numFrames, sections, pending);
        pending = 0;
    };

    for (int k = 0; k < count && k < maxRunLength; ++k)
    {
        // The cast relies on canLeadRunWith() having admitted the members of the run, which lets
        // in nothing but EQBand itself.
        auto& band = static_cast<EQBand&> (*run[k]);

        if (band.readDesign (band.audioDesign))
            band.hasAudioDesign = true;

        auto* pairs = band.getRealtimeStatePairs();

        if (pairs == nullptr || ! band.hasAudioDesign)
            continue;

        // This must stay a reference to the band's own record: the section keeps its address until
        // flush(), after this loop step has ended.
        const auto& c = band.audioDesign.coefficients;

        // A unity section passes the block (or moves its histories) on its own, as process() does.
        if (BiquadRunner::isIdentity (c))
        {
            // The bands gathered so far come earlier in the chain, so they must filter the frames
            // before this one touches them or its histories.
            flush();
            BiquadRunner runner (pairs, pairs + 2);
            runner.process (frames, numFrames, c);
            runner.store();
            continue;
        }

        sections[pending++] = { pairs, pairs + 2, &c };
    }

    flush();
}

void EQBand::recalculate (core::Parameter* changed)
{
    // The index is taken on each call, whichever parameter changed. A channel change then stops
    // here, as it leaves the filter's shape alone; a null parameter goes on to the full
    // recalculation.
    channelIndex = (int) std::nearbyint (channel.getValue());

    if (changed == &channel)
        return;

    BiquadPeakEQCoeffs::recalculate (changed);
    coefficientsChanged = true;
}

double EQBand::getQ() const
{
    const double q = BiquadPeakEQCoeffs::getQ();

    if (getTypeIndex() != peak)
        return q;

    // Boost and cut narrow a peak alike, because the gain counts by its size. With Q 2,
    // interaction 1 and -12 dB the result is 2 * (1 + 1 * 12 / 24) = 3; at 0 dB the width's Q
    // comes back unchanged.
    return q * (1.0 + gainQInteraction.getValue() * std::abs (getGainDb()) / 24.0);
}

void EQBand::setFrequencyRange (double minimumHz, double maximumHz)
{
    // Both limits are stored before the push, so that work it sets off sees the new pair and not
    // one new and one old limit.
    minFrequency = minimumHz;
    maxFrequency = maximumHz;
    getFrequencyParameter().pushValueToAudio();
}

//==============================================================================
void EQBand::ChannelPart::writeToXml (juce::XmlElement& element, int restoreMode)
{
    parameter.addParameterXml (element, restoreMode);
}

void EQBand::ChannelPart::readFromXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    parameter.restoreParameterXml (element, restoreMode, history);
}

} // namespace tarq::eq
