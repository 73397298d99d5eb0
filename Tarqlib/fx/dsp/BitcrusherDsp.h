// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BitDepthFactorMap.h"
#include "PerSampleValues.h"

#include "Tarqlib/routing/SSE2Buffer.h"

namespace tarq::fx
{

/** The quantiser of the bitcrusher: every sample truncated toward zero onto a grid of
    1 / f steps, f from the shared factor table for the frame's depth. [audio thread] */
namespace bitcrusher
{

/** trunc (x f) / f. The product is truncated through a 64-bit integer after limiting it to
    +-2^62, so inputs far above full scale keep their level at every depth; a NaN gives 0. */
double quantise (double x, double factor) noexcept;

/** Quantises both lanes of every frame at depth[k] (0 = 1 bit, 1 = 24 bits). */
void process (routing::SSE2Frame* frames, int numFrames, const PerSampleValues& depth,
              const BitDepthFactorMap& map) noexcept;

} // namespace bitcrusher

} // namespace tarq::fx
