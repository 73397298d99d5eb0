// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/dsp/SaturationDsp.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/SimpleParameter.h"

namespace tarq::fx
{

/** Adds harmonic colour: a distortion signal derived from the input (from its square in "Soft"
    and "Agressive", from a rectified and smoothed signal in "Full") is added to the input,
    scaled by "mix". "threshold" is stored and shown but plays no part in the sound. "type" and
    "mix" are read once per block. The filters scale with 44100 / r of the processed rate, so
    they keep their corners at any rate.

    All running state (u0-u3 and both DC blockers) is in the element's state pairs, so each
    voice of a per-voice chain runs its own filters; owners that run a saturation inside their
    own processing give it a run of saturation::numStatePairs pairs of their own.

    Threading: process() [audio thread], no allocation, no lock; processingRateChanged() runs
    under the render locks [message thread].
*/
class Saturation : public MultiFXChainElement
{
public:
    /** "threshold" (-128 to 128 dB, 0), "type" (display "saturation type": "Off", "Soft",
        "Agressive", "Full"; default "Full") and "mix" (0 to 1, default 0: no change). */
    Saturation();
    ~Saturation() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** The coefficients for the new rate; u0-u3 of the element's own state are cleared, the
        DC blockers keep theirs. */
    void processingRateChanged (double oversampledRate) override;

    core::DBParameter& getThresholdParameter() noexcept     { return threshold; }
    core::SimpleParameter& getTypeParameter() noexcept      { return type; }
    core::PercentageParameter& getMixParameter() noexcept   { return mix; }

    /** The coefficients of the current processed rate. */
    const saturation::Coefficients& getCoefficients() const noexcept    { return coefficients; }

private:
    core::DBParameter& threshold;
    core::SimpleParameter& type;
    core::PercentageParameter& mix;

    saturation::Coefficients coefficients;      // written under the render locks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Saturation)
};

/** The registry's factory: "Saturation", icon by the default rule ("saturation"), usable per
    voice. */
class SaturationFactory : public MultiFXChainElementFactoryT<Saturation>
{
public:
    SaturationFactory() : MultiFXChainElementFactoryT<Saturation> ("Saturation", {}, true) {}
};

} // namespace tarq::fx
