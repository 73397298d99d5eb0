// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectralFilter.h"

#include "Tarqlib/routing/dsp/SSE2Math.h"

namespace tarq::eq::spectralfilter
{

void filter (const ComplexTransform& transform, const FFTBuffer& in, FFTBuffer& work, FFTBuffer& out,
             const SpectralGains::Set& gains) noexcept
{
    const int n = transform.getLength();
    jassert (gains.lr.getSize() >= n && gains.ms.getSize() >= n);

    transform.forward (in, work);

    auto* z = work.getFrames();

    if (gains.isUniform && gains.uniform.getSize() >= n)
    {
        // Both lanes of every bin take the same factor: so do the packed coefficients.
        const auto* u = gains.uniform.getFrames();

        for (int k = 0; k < n; ++k)
            routing::sse2::store (z[k], routing::sse2::mul (routing::sse2::load (z[k]), routing::sse2::load (u[k])));

        transform.inverse (work, out);
        return;
    }

    const auto* lr = gains.lr.getFrames();
    const auto* ms = gains.ms.getFrames();
    const double halfScale = 0.5 / n;      // the 1/2 of the matrix and the 1/N of the inverse

    // Bins k and N - k together: Z[k] = R[k] + i L[k] and Z[N-k] = conj (R[k]) + i conj (L[k]).
    // With frames read as (re, im) = (right, left) and a + ib = Z[k], c + id = Z[N-k]:
    // R = ((a + c) / 2, (b - d) / 2) and L = ((b + d) / 2, (c - a) / 2). Bins 0 and N/2 are
    // their own partners.
    for (int k = 0; k <= n / 2; ++k)
    {
        const int partner = (n - k) & (n - 1);
        const double a = z[k].right, b = z[k].left, c = z[partner].right, d = z[partner].left;

        const double rRe = 0.5 * (a + c), rIm = 0.5 * (b - d);
        const double lRe = 0.5 * (b + d), lIm = 0.5 * (c - a);

        const double gs = ms[k].right, gm = ms[k].left;
        const double gr = lr[k].right * halfScale, gl = lr[k].left * halfScale;

        const double sRe = (rRe - lRe) * gs, sIm = (rIm - lIm) * gs;
        const double mRe = (rRe + lRe) * gm, mIm = (rIm + lIm) * gm;

        const double outRRe = (mRe + sRe) * gr, outRIm = (mIm + sIm) * gr;
        const double outLRe = (mRe - sRe) * gl, outLIm = (mIm - sIm) * gl;

        z[k] = { outRRe - outLIm, outRIm + outLRe };
        z[partner] = { outRRe + outLIm, outLRe - outRIm };
    }

    transform.inverse (work, out);
}

} // namespace tarq::eq::spectralfilter
