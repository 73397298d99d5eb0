// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXChainElementFactory.h"

#include "Tarqlib/core/SimpleParameter.h"

#include <atomic>

namespace tarq::fx
{

/** The target rate of the sample reducer, 0 to 44100 Hz (default 44100) at every sample rate.
    Its audio side is the ratio of the target to the element's sample rate, kept up to date
    when either changes.

    Threading: the value and the rate are set on the message thread; getRatio() is read by
    the audio thread without a lock. */
class SampleRateParameter : public core::SimpleParameter
{
public:
    SampleRateParameter();

    /** Stores the value and the ratio value / sample rate (1 while no rate is known). */
    void updateAudioValue (double newValue) override;

    /** A rate that differs from the stored one is stored and the ratio follows. */
    void setSampleRate (double newSampleRate);
    double getSampleRate() const noexcept           { return sampleRate; }

    /** The target rate over the sample rate. [audio thread] */
    double getRatio() const noexcept                { return ratio.load (std::memory_order_relaxed); }

private:
    double sampleRate = 0.0;
    std::atomic<double> ratio { 1.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleRateParameter)
};

/** Lowers the effective sample rate by sample-and-hold: one captured frame repeats until a
    phase, advanced by the ratio of the wanted rate to the real one, passes 1. The ratio is read
    once per block. The held frame and the phase are state pairs 0 and 1, so each voice of a
    per-voice chain holds its own.

    The hold runs at the processed rate while the ratio uses the prepared rate: with the
    element's own oversampling on, the capture rate is the target times the factor. Since the
    target stops at 44100 Hz at every rate, the default setting resamples at 48 kHz and above.

    Threading: process() [audio thread], no allocation, no lock.
*/
class SampleReducer : public MultiFXChainElement
{
public:
    /** The registry's factory: "Sample Reducer", icon by the default rule, usable per voice. */
    class Factory : public MultiFXChainElementFactoryT<SampleReducer>
    {
    public:
        Factory() : MultiFXChainElementFactoryT<SampleReducer> ("Sample Reducer", {}, true) {}
    };

    /** Named "Reducer", two state pairs, "rate" at 44100 Hz. */
    SampleReducer();
    ~SampleReducer() override;

    /** The element's preparation, then the rate handed to "rate". */
    void prepareToPlay (double sampleRate, int blockSize) override;

    void process (routing::SSE2Buffer& block, StatePair* statePairs) noexcept override;

    SampleRateParameter& getRateParameter() noexcept    { return rate; }

private:
    SampleRateParameter& rate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleReducer)
};

} // namespace tarq::fx
