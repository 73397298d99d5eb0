// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"
#include "Tarqlib/fx/dsp/StereoDelayDsp.h"

#include "Tarqlib/core/SimpleParameter.h"

#include <vector>

namespace tarq::fx
{

/** Delays the left and the right channel by separate times of up to one second, without
    feedback: stereo offsets and widening. Mixing with the undelayed signal is the element's dry
    and wet controls.

    "left" and "right" (0 to 1) give v^2 seconds, read once per block, so modulation never moves
    a delay inside a block. The lengths come from the rate given to prepareToPlay() while the
    block runs at the processed rate: with the element's own oversampling on, the heard delay is
    shorter by the factor.

    Threading: process() [audio thread], no allocation; prepareToPlay() sizes and clears the
    lines under the render locks [message thread].
*/
class StereoDelay : public MultiFXChainElement
{
public:
    /** The registry's factory: "StereoDelay", icon by the default rule, not per voice. */
    class Factory : public MultiFXChainElementFactoryT<StereoDelay>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<StereoDelay> ("StereoDelay", {}, false) {}
    };

    StereoDelay();
    ~StereoDelay() override;

    /** The element's preparation, then two lines of trunc (rate) samples, cleared, with their
        write indices at 0. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    core::SimpleParameter& getLeftParameter() noexcept      { return left; }
    core::SimpleParameter& getRightParameter() noexcept     { return right; }

    /** The samples each line holds (one second at the prepared rate). */
    int getLineLength() const noexcept                      { return (int) leftSamples.size(); }

private:
    core::SimpleParameter& left;
    core::SimpleParameter& right;

    // Sized in prepareToPlay() under the render locks; read and written by process().
    std::vector<double> leftSamples, rightSamples;
    stereodelay::Line leftLine, rightLine;
    double lineRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelay)
};

} // namespace tarq::fx
