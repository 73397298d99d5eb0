// SPDX-License-Identifier: GPL-3.0-or-later
#include "BandDynamics.h"

#include "Tarqlib/fx/StripComp.h"

#include <atomic>

namespace tarq::eq
{

namespace
{
    /** The strip compressor's kernel: its threshold, attack and release, and its rate. */
    class StripCompDynamics : public BandDynamics
    {
    public:
        juce::Array<core::Parameter*> getDetectorParameters() const override
        {
            // The pointers lead into the kernel and last only as long as this object. The kernel
            // is mutable so that this const method can hand them out for editing.
            return { &kernel.threshold, &kernel.attack, &kernel.release };
        }

        void setSampleRate (double sampleRate) override
        {
            kernel.setSampleRate (sampleRate);
            // The rate is kept a second time as an atomic, which getCoefficients() reads without a
            // lock.
            rate.store (sampleRate);
            envelope = {};
        }

        banddetector::Coefficients getCoefficients() const noexcept override
        {
            // Nothing is cached: each call works from the present settings.
            return banddetector::makeCoefficients (kernel.attack.getAudioValue(), kernel.release.getAudioValue(),
                                                   kernel.threshold.getAudioValue(), rate.load (std::memory_order_relaxed));
        }

    private:
        mutable fx::StripComp kernel;
        // This rate holds until setSampleRate() is first called.
        std::atomic<double> rate { 44100.0 };
    };
}

std::unique_ptr<BandDynamics> BandDynamics::create()
{
    return std::make_unique<StripCompDynamics>();
}

} // namespace tarq::eq
