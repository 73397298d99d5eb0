// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/core/RatioParameter.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <atomic>

namespace tarq::fx
{

/** The compressor kernel of the compressor strip: from a side-chain block it computes one gain
    pair per frame (an RMS-like follower of the squared level, a tanh soft knee with the
    exponent (1 + hardness)^10, attack and release steps scaled from 88200 Hz), then applies
    them with makeup and mix. It is no chain element: its owner lists its parameters.

    Both steps stay within (0, 1], so attack 0 is instant at every rate (the 88.2 kHz scaling
    would give step 2 at 44.1 kHz and an envelope that overshoots and chatters).

    State slots, channel 0 (left) in the second double: 0 the smoothed square, 1 the level over
    the threshold in dB, 2 the gain-reduction peak (dB, <= 0; the owner's meter raises it back),
    3 the input peak, 4 the output peak before makeup.

    Threading: computeGains() and applyGains() [audio thread]; the meter reads and raises slot 2
    and the makeup gesture reads slots 3 and 4 on the message thread, through atomics. */
class StripComp : public core::ParameterTextConverter,
                  public core::ParameterInteractionListener
{
public:
    StripComp();
    ~StripComp() override;

    /** Stores the rate, the detector coefficient exp (-3000 / rate), and clears every slot.
        [message thread], render locks held */
    void setSampleRate (double newRate);
    double getSampleRate() const noexcept               { return rate; }

    /** One gain pair per frame of the side-chain block into the gain block (as many frames).
        A state that went non-finite starts again at the end of the block. [audio thread] */
    void computeGains (const routing::SSE2Buffer& sideChain, routing::SSE2Buffer& gains) noexcept;

    /** The gains on the block, with makeup and mix, recording the input and output peaks.
        [audio thread] */
    void applyGains (routing::SSE2Buffer& block, const routing::SSE2Buffer& gains) noexcept;

    /** The attack and release texts: the own text followed by " (", the time with two decimals
        and "ms)"; empty for the others. */
    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** Alt held at the start of a "makeup" gesture clears the peaks; at its end, learns the
        makeup from them. */
    void mouseDownOnParameter (core::Parameter* parameter, const juce::MouseEvent& event) override;
    void mouseUpOnParameter (core::Parameter* parameter, const juce::MouseEvent& event) override;

    /** Makeup = input peak - output peak in dB of the louder compressed channel; nothing while
        the input peak of channel 0 is 0. [message thread] */
    void learnMakeup();

    /** Frames until z = (1 - step) z + step x 12 reaches 11.9 from 0. */
    static int timeToSettle (double step) noexcept;

    /** The attack and release steps for the current values at the rate, within (0, 1]. */
    double getAttackStep() const noexcept;
    double getReleaseStep() const noexcept;

    /** (1 + hardness)^10. */
    static double kneeExponent (double hardness) noexcept;

    /** G = 1 + L - tanh (L^P)^(1/P), evaluated so that L^P never under- or overflows: below the
        knee it is exactly 1 + L - L, above it 1 + L - 1. */
    static double softKnee (double level, double exponent) noexcept;

    /** The gain-reduction peak of a channel (0 left, 1 right), dB <= 0, and its reset by the
        meter. */
    double getReductionPeak (int channel) const noexcept    { return reductionPeak[channel].load (std::memory_order_relaxed); }
    void setReductionPeak (int channel, double db) noexcept { reductionPeak[channel].store (db, std::memory_order_relaxed); }

    double getInputPeak (int channel) const noexcept        { return inputPeak[channel].load (std::memory_order_relaxed); }
    double getOutputPeak (int channel) const noexcept       { return outputPeak[channel].load (std::memory_order_relaxed); }
    void clearPeaks() noexcept;

    /** The envelope in dB of a channel, for tests. */
    double getEnvelope (int channel) const noexcept         { return envelope[channel]; }

    core::SimpleParameter ms { "ms", 0.0, 1.0, 0.0 };
    core::PercentageParameter attack { "attack", 0.0, 0.0, 1.0 };
    core::PercentageParameter release { "release", 0.3, 0.0, 1.0 };
    core::RatioParameter ratio { "ratio", 0.0 };
    core::DBParameter threshold { "threshold", -50.0, 0.0, 0.0 };
    core::PercentageParameter hardness { "hardness", 0.75, 0.0, 1.0 };
    core::DBParameter makeup { "makeup", 0.0, 36.0, 0.0 };
    core::PercentageParameter mix { "mix", 1.0, 0.0, 1.0 };

private:
    double rate = 44100.0;
    double detector = 0.0;
    double square[2] {}, envelope[2] {};            // slots 0 and 1 [audio thread]
    std::atomic<double> reductionPeak[2] { { 0.0 }, { 0.0 } };
    std::atomic<double> inputPeak[2] { { 0.0 }, { 0.0 } };
    std::atomic<double> outputPeak[2] { { 0.0 }, { 0.0 } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripComp)
};

} // namespace tarq::fx
