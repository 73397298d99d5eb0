// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/BandDetector.h"

#include "Tarqlib/core/Parameter.h"

#include <memory>

namespace tarq::eq
{

/** The dynamics kernel of a scene band: the compressor kernel whose "threshold", "attack" and
    "release" are the band's detector settings, and the detector's envelope.

    Threading: getCoefficients() and the envelope [audio thread], lock-free (the parameters'
    audio values); the rest [message thread].
*/
class BandDynamics
{
public:
    virtual ~BandDynamics() = default;

    /** The kernel's detector settings in list order: threshold, attack, release. */
    virtual juce::Array<core::Parameter*> getDetectorParameters() const = 0;

    /** Stores the processing rate in the kernel, which clears its detector; the envelope
        starts at 0 again. */
    virtual void setSampleRate (double sampleRate) = 0;

    /** The detector's coefficients from the current settings and rate. [audio thread] */
    virtual banddetector::Coefficients getCoefficients() const noexcept = 0;

    /** The follower's state between blocks (its right lane holds the envelope in dB).
        [audio thread] */
    routing::SSE2Frame envelope;

    /** A new kernel, or null where none is built in (bands then have no dynamics). */
    static std::unique_ptr<BandDynamics> create();
};

} // namespace tarq::eq
