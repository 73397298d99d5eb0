// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/Noise.h"
#include "Tarqlib/fx/SSE2Meter.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/PercentageParameter.h"

namespace tarq::fx
{

/** The parts of the clipper that it lists but does not own; as a base before the element base
    they outlive it. */
struct UVornParts
{
    SSE2Meter meter;
};

/** The clipper ("u-vorn"): the signal scaled so that the threshold sits at 1.0 is bent by one
    of five curves ("classic", "noisy", "clean", "cleanII", "glassy"), the meter is fed the
    ratio of input to output, and the result is scaled by the output gain (T x makeup, the
    ceiling with autoGain, T with monitor). Every curve stays within 1, so nothing leaves the
    clipper above its output gain.

    The followers and the noise generator live in three state pairs (e1, e2, the noise), so
    every voice of a per-voice chain runs its own. No latency. Threading: process() [audio
    thread]; the rest [message thread]. */
class UVorn : private UVornParts,
              public MultiFXChainElement
{
public:
    /** "u-vorn", icon "uvornIcon", per voice. */
    class Factory : public MultiFXChainElementFactoryT<UVorn>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<UVorn> ("u-vorn", "uvornIcon", true) {}
    };

    enum Curve { classic = 0, noisy = 1, clean = 2, cleanII = 3, glassy = 4 };

    UVorn();
    ~UVorn() override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    /** e1 and e2 zero, the noise slot at its start value. */
    void resetState (StatePair* statePairs) noexcept override;

    /** The followers start again (the element's own state). */
    void processingRateChanged (double oversampledRate) override;

    juce::Array<core::Parameter*> getMainParameters() const override;
    juce::Array<core::Parameter*> getMeters() const override;

    /** The continued fraction t / (1 + t^2 / (3 + ... / 13)), held at 1 beyond where it reaches
        it, so that the curves built on it stay within 1. */
    static double lambert (double t) noexcept;

    SSE2Meter& getMeter() noexcept                  { return meter; }

    // In the parameter list's order; the meter's "gain1" comes between "monitor" and "ceiling".
    core::DBParameter& threshold;
    core::PercentageParameter& knee;
    core::DBParameter& makeup;
    core::OnOffParameter& autoGain;
    core::OnOffParameter& bypass;
    core::OnOffParameter& monitor;
    core::DBParameter& ceiling;
    core::SimpleParameter& type;
    Noise noise;

private:
    core::DBParameter& addCeiling();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UVorn)
};

} // namespace tarq::fx
