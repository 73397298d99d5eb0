// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FFTWrapper.h"
#include "SpectralGains.h"

namespace tarq::eq
{

/** One transform of the linear-phase filter. [audio thread or a worker], no allocation */
namespace spectralfilter
{

/** out = the N frames of in filtered with the gains: the frames go through one complex
    transform (right + i left); both lanes are taken apart by conjugate symmetry, each bin k
    becomes, with its M/S gains (gs, gm) and L/R gains (gr, gl),
        S = (R - L) gs, M = (R + L) gm, R' = (M + S) gr / 2, L' = (M - S) gl / 2,
    and the inverse transform (divided by N) gives the frames back. This equals filtering the
    packed real coefficients of both lanes with the packed gains. work holds N frames of
    scratch; in, work and out are different buffers. */
void filter (const ComplexTransform& transform, const FFTBuffer& in, FFTBuffer& work, FFTBuffer& out,
             const SpectralGains::Set& gains) noexcept;

} // namespace spectralfilter

} // namespace tarq::eq
