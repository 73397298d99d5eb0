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
    a delay inside a block. A delay is trunc (v^2 x rate) frames of the rate given to
    prepareToPlay(), run as that many times the oversampling factor frames of the processed
    rate, so the heard delay is the same to the frame at every factor of the element's own
    oversampling (its latency comes on top, as for every element).

    Threading: process() [audio thread], no allocation; prepareToPlay() and a change of the
    processed rate size and clear the lines under the render locks [message thread].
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

    /** The element's preparation, then two lines of one second at the processed rate (trunc
        (rate) x factor samples), cleared, with their write indices at 0. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Sizes and clears the lines for one second at the new processed rate. [message thread],
        render locks held */
    void processingRateChanged (double oversampledRate) override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    core::SimpleParameter& getLeftParameter() noexcept      { return left; }
    core::SimpleParameter& getRightParameter() noexcept     { return right; }

    /** The samples each line holds (one second at the processed rate). */
    int getLineLength() const noexcept                      { return (int) leftSamples.size(); }

private:
    void sizeLines (double rate, int factor);

    core::SimpleParameter& left;
    core::SimpleParameter& right;

    // Sized in prepareToPlay() under the render locks; read and written by process().
    std::vector<double> leftSamples, rightSamples;
    stereodelay::Line leftLine, rightLine;
    double lineRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoDelay)
};

} // namespace tarq::fx
