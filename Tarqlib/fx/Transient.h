// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/dsp/TransientDsp.h"

#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SimpleParameter.h"

namespace tarq::fx
{

/** The transient shaper: the ratio of a fast to a medium follower of the linked level
    emphasises ("attack" > 0) or softens (< 0) attacks, the ratio of a slow to the medium one
    does the same for the sustain. Both run from -1 to 1 and are read once per block; the
    followers are state pairs 0-2, so each voice of a per-voice chain has its own. Their
    coefficients come from the prepared rate, so the element's own oversampling shortens its
    times by the factor.

    Threading: process() [audio thread], no allocation, no lock; prepareToPlay() rebuilds the
    coefficients under the render locks [message thread].
*/
class Transient : public MultiFXChainElement
{
public:
    /** The registry's factory: "Transient", icon "transient", usable per voice. */
    class Factory : public MultiFXChainElementFactoryT<Transient>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<Transient> ("Transient", "transient", true) {}
    };

    /** "attack" (style "attack") and "sustain" (style "release"), both -1 to 1 at 0, in the
        parameter list; "stages" (0 to 1) is held only. */
    Transient();
    ~Transient() override;

    /** The element's preparation, then the follower coefficients for the rate. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    core::PercentageParameter& getAttackParameter() noexcept    { return attack; }
    core::PercentageParameter& getSustainParameter() noexcept   { return sustain; }
    core::SimpleParameter& getStagesParameter() noexcept        { return stages; }

    const transient::Coefficients& getCoefficients() const noexcept { return coefficients; }

private:
    core::PercentageParameter& attack;
    core::PercentageParameter& sustain;
    core::SimpleParameter stages { "stages", 0.0, 1.0, 0.0 };

    transient::Coefficients coefficients = transient::makeCoefficients (44100.0);  // written under the render locks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Transient)
};

} // namespace tarq::fx
