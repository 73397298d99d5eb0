// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::routing
{

/** Designs a linear-phase windowed-sinc low-pass of numTaps taps into taps: the ideal response
    sin (pi i r) / (pi i) with r = bandwidthHz / rateHz, mirrored about the middle tap and shaped
    by a Kaiser window of the given beta. bandwidthHz is twice the cutoff (the -6 dB point), so
    the DC gain is about 1. numTaps should be odd, so that the middle tap is a real centre.
    [message thread] */
void designLowPassFir (double* taps, int numTaps, double bandwidthHz, double rateHz, double beta) noexcept;

} // namespace tarq::routing
