// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/PublishedBandDesign.h"
#include "Tarqlib/eq/dsp/StereoFilterState.h"

namespace tarq::eq
{

/** The minimum-phase state of one scene band: a stereo biquad whose design values (w0, A and
    the Q factor) glide frame by frame towards the band's, x = band u + x s, with the cookbook
    coefficients recomputed from the glided values on every frame of the glide. Once all three
    are within 1e-8 of the band's, they take the band's values and the frames use the band's
    own coefficients.

    u = 44100 / rate x 0.001 and s = 1 - u, set at preparation, so a glide takes the same time
    at every rate.

    Threading: [audio thread] once prepared; reset() and setSmoothingForRate() while the audio
    thread does not run the state (preparation) or on the audio thread itself.
*/
struct BandFilterState
{
    /** u and s for the processing rate. */
    void setSmoothingForRate (double sampleRate) noexcept;

    /** Clears the eight slots and starts the design values at the band's. */
    void reset (const BandDesign& bandDesign) noexcept;

    /** Rebinds the state to another band (any identity pointer) and resets it when it differs. */
    void setBand (const void* newBand, const BandDesign& bandDesign) noexcept;

    /** The frames through the band's design, gliding where needed, in place. A design that
        comes out non-finite keeps the previous coefficients; a history or a glide that went
        non-finite starts over at the band's design after the block. */
    void process (routing::SSE2Frame* frames, int numFrames, const BandDesign& bandDesign) noexcept;

    /** Whether the glided values equal the band's (within 1e-8). */
    bool isSettledAt (const BandDesign& bandDesign) const noexcept;

    StereoFilterState filter;
    double u = 0.001;
    double s = 0.999;
    const void* band = nullptr;

    /** The coefficients of the last glided frame. */
    BiquadCoefficients glided;
};

} // namespace tarq::eq
