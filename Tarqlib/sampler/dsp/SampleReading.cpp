// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReading.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>
 #define TARQ_SAMPLE_READING_X86 1
#endif

namespace tarq::sampler::dsp
{

using routing::SSE2Frame;

namespace
{
    /** The number of steps k = 0, 1, ... (at most limit) for which k x step < distance (or
        <= distance, inclusive), with step > 0: the frames a steady read head takes before it
        reaches a bound. At least one when the first step is inside. */
    int framesWithin (double distance, double step, int limit, bool inclusive) noexcept
    {
        auto inside = [=] (int k) { return inclusive ? k * step <= distance : k * step < distance; };
        const double estimate = std::floor (distance / step) + 1.0;
        int m = estimate < (double) limit ? juce::jmax (1, (int) estimate) : limit;

        while (m > 1 && ! inside (m - 1))
            --m;

        while (m < limit && inside (m))
            ++m;

        return m;
    }
}

int SampleReading::advance (double& position, bool& forward, const ReadSpan& span,
                            const float* ratios, float constantRatio, int n,
                            double* positions, std::uint8_t* directions) noexcept
{
    const double l0 = span.loopStart, l1 = span.loopEnd, x = span.crossfade;
    const double length = l1 - l0 - x;      // what one wrap moves the position by
    const int wrap = length > 0.0 ? span.wrapMode : 0;
    int r = 0;

    while (r < n)
    {
        if (forward)
        {
            if (position >= l1)
            {
                if (wrap == 0)
                    break;

                const double excess = position - l1;

                if (wrap == 1)
                {
                    position -= excess < length ? length : (std::floor (excess / length) + 1.0) * length;
                }
                else
                {
                    // Reflections repeat every two lengths: fold first, then reflect once and go
                    // on with the test of the new direction.
                    const double folded = excess < 2.0 * length ? excess : std::fmod (excess, 2.0 * length);
                    position = l1 - folded - x;
                    forward = false;
                }

                continue;
            }

            if (ratios == nullptr)
            {
                // A steady pitch: the frames up to the loop end at once, each from the start of
                // the stretch (no chain of additions holds the loop up).
                const double step = constantRatio;
                const int m = framesWithin (l1 - position, step, n - r, false);

                for (int k = 0; k < m; ++k)
                {
                    positions[r + k] = position + k * step;
                    directions[r + k] = 1;
                }

                position += m * step;
                r += m;
                continue;
            }

            positions[r] = position;
            directions[r] = 1;
            position += (double) ratios[r];
            ++r;
        }
        else
        {
            if (position < l0)
            {
                if (wrap == 0)
                    break;

                const double deficit = l0 - position;

                if (wrap == 1)
                {
                    position += deficit <= length ? length : std::ceil (deficit / length) * length;
                }
                else
                {
                    const double folded = deficit < 2.0 * length ? deficit : std::fmod (deficit, 2.0 * length);
                    position = l0 + folded + x;
                    forward = true;
                }

                continue;
            }

            if (ratios == nullptr)
            {
                const double step = constantRatio;
                const int m = framesWithin (position - l0, step, n - r, true);

                for (int k = 0; k < m; ++k)
                {
                    positions[r + k] = position - k * step;
                    directions[r + k] = 0;
                }

                position -= m * step;
                r += m;
                continue;
            }

            positions[r] = position;
            directions[r] = 0;
            position -= (double) ratios[r];
            ++r;
        }
    }

    return r;
}

SSE2Frame SampleReading::hermite (SSE2Frame y0, SSE2Frame y1, SSE2Frame y2, SSE2Frame y3, double f) noexcept
{
    auto lane = [f] (double a0, double a1, double a2, double a3)
    {
        const double h = (a2 - a0) * 0.5;
        const double v = a1 - a2;
        const double w1 = h + v;
        const double a = w1 + v + (a3 - a1) * 0.5;
        const double b = w1 + a;
        return ((a * f - b) * f + h) * f + a1;
    };

    return { lane (y0.right, y1.right, y2.right, y3.right), lane (y0.left, y1.left, y2.left, y3.left) };
}

namespace
{
    inline SSE2Frame tapAt (const ReadSpan& span, int frame) noexcept
    {
        return { (double) span.right[frame], (double) span.left[frame] };
    }

    /** The two gains of a frame: (1 + pan) for the right channel, (1 - pan) for the left, each
        0..2, times the gain. */
    inline SSE2Frame gainsOf (double pan, double gain) noexcept
    {
        return { std::clamp ((double) (float) (1.0 + pan), 0.0, 2.0) * gain,
                 std::clamp ((double) (float) (1.0 - pan), 0.0, 2.0) * gain };
    }

    void interpolatePlain (const ReadSpan& span, const double* positions, const double* pan, const double* gain,
                           int start, int n, SSE2Frame* out) noexcept
    {
        for (int i = start; i < n; ++i)
        {
            const double q = positions[i];
            const int j = (int) std::floor (q);
            const auto v = SampleReading::hermite (tapAt (span, j - 1), tapAt (span, j), tapAt (span, j + 1),
                                                   tapAt (span, j + 2), q - j);
            const auto g = gainsOf (pan[i], gain[i]);
            out[i] = { v.right * g.right, v.left * g.left };
        }
    }

   #if TARQ_SAMPLE_READING_X86
    /** Two frames per step: the four taps of each channel of both frames in one vector of floats,
        the Hermite polynomial as four weights in Horner form, the sums across the taps, then the
        gains on the pair of stereo doubles. */
    __attribute__ ((target ("avx2,fma")))
    int interpolateAvx2 (const ReadSpan& span, const double* positions, const double* pan, const double* gain,
                         int n, SSE2Frame* out) noexcept
    {
        const __m256 a = _mm256_setr_ps (-0.5f, 1.5f, -1.5f, 0.5f, -0.5f, 1.5f, -1.5f, 0.5f);
        const __m256 b = _mm256_setr_ps (1.0f, -2.5f, 2.0f, -0.5f, 1.0f, -2.5f, 2.0f, -0.5f);
        const __m256 c = _mm256_setr_ps (-0.5f, 0.0f, 0.5f, 0.0f, -0.5f, 0.0f, 0.5f, 0.0f);
        const __m256 d = _mm256_setr_ps (0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        const __m256i spread = _mm256_setr_epi32 (0, 0, 0, 0, 1, 1, 1, 1);
        const __m256i gather = _mm256_setr_epi32 (0, 1, 4, 5, 0, 1, 4, 5);
        const __m256d signs = _mm256_setr_pd (1.0, -1.0, 1.0, -1.0);
        const __m256d one = _mm256_set1_pd (1.0);
        const __m256d two = _mm256_set1_pd (2.0);
        const __m256d zero = _mm256_setzero_pd();
        const float* left = span.left;
        const float* right = span.right;

        int i = 0;

        for (; i + 2 <= n; i += 2)
        {
            const __m128d q = _mm_loadu_pd (positions + i);
            const __m128d whole = _mm_floor_pd (q);
            const __m128i j = _mm_cvttpd_epi32 (whole);
            const __m128 f2 = _mm_cvtpd_ps (_mm_sub_pd (q, whole));
            const int ja = _mm_cvtsi128_si32 (j) - 1;
            const int jb = _mm_extract_epi32 (j, 1) - 1;

            const __m256 yl = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left + ja)), _mm_loadu_ps (left + jb), 1);
            const __m256 yr = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (right + ja)), _mm_loadu_ps (right + jb), 1);

            const __m256 f = _mm256_permutevar8x32_ps (_mm256_castps128_ps256 (f2), spread);
            const __m256 w = _mm256_fmadd_ps (_mm256_fmadd_ps (_mm256_fmadd_ps (a, f, b), f, c), f, d);

            // Per frame: [right sum, left sum] in each half, then both frames side by side.
            const __m256 sums1 = _mm256_hadd_ps (_mm256_mul_ps (yr, w), _mm256_mul_ps (yl, w));
            const __m256 sums2 = _mm256_hadd_ps (sums1, sums1);
            const __m128 frames = _mm256_castps256_ps128 (_mm256_permutevar8x32_ps (sums2, gather));
            const __m256d v = _mm256_cvtps_pd (frames);

            const __m256d p = _mm256_permute4x64_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (pan + i)), 0x50);
            const __m256d g = _mm256_permute4x64_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (gain + i)), 0x50);
            const __m256d sides = _mm256_min_pd (two, _mm256_max_pd (zero, _mm256_fmadd_pd (p, signs, one)));

            _mm256_storeu_pd (&out[i].right, _mm256_mul_pd (v, _mm256_mul_pd (sides, g)));
        }

        return i;
    }

    bool processorHasAvx2() noexcept
    {
        static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        return has;
    }
   #endif
}

void SampleReading::interpolate (const ReadSpan& span, const double* positions, const std::uint8_t* directions,
                                 const double* pan, const double* gain, int n, SSE2Frame* out) noexcept
{
    const double l0 = span.loopStart, l1 = span.loopEnd, x = span.crossfade;

    // A cross-fade of one frame would weigh by d / 0: it counts as none.
    if (x <= 1.0)
    {
        interpolatePlain (span, positions, pan, gain, 0, n, out);
        return;
    }

    const bool pingPong = span.mode == 2;
    const int fadeFrames = (int) x;

    for (int i = 0; i < n; ++i)
    {
        const double q = positions[i];
        const int j = (int) std::floor (q);
        auto y0 = tapAt (span, j - 1), y1 = tapAt (span, j), y2 = tapAt (span, j + 1), y3 = tapAt (span, j + 2);

        int d = 0, u = 0;
        bool inZone = false;

        if (directions[i] != 0)
        {
            if (j > (int) l1 - fadeFrames)
            {
                d = j - ((int) l1 - fadeFrames);
                u = pingPong ? (int) l1 - d : (int) l0 + d;
                inZone = true;
            }
        }
        else if (l0 + x > q)
        {
            d = ((int) l0 + fadeFrames) - j;
            u = pingPong ? (int) l0 + d : (int) l1 - d;
            inZone = true;
        }

        if (inZone)
        {
            const double weight = std::clamp ((double) d / (x - 1.0), 0.0, 1.0);
            auto mix = [weight] (SSE2Frame y, SSE2Frame z)
            {
                return SSE2Frame { (1.0 - weight) * y.right + weight * z.right, (1.0 - weight) * y.left + weight * z.left };
            };

            y0 = mix (y0, tapAt (span, u - 1));
            y1 = mix (y1, tapAt (span, u));
            y2 = mix (y2, tapAt (span, u + 1));
            y3 = mix (y3, tapAt (span, u + 2));
        }

        const auto v = hermite (y0, y1, y2, y3, q - j);
        const auto g = gainsOf (pan[i], gain[i]);
        out[i] = { v.right * g.right, v.left * g.left };
    }
}

void SampleReading::interpolateWithoutCrossfade (const ReadSpan& span, const double* positions,
                                                 const double* pan, const double* gain, int n,
                                                 SSE2Frame* out) noexcept
{
    int done = 0;

   #if TARQ_SAMPLE_READING_X86
    if (processorHasAvx2())
    {
        done = interpolateAvx2 (span, positions, pan, gain, n, out);

        // An odd last frame goes through the same arithmetic as a pair, so that the frames do not
        // depend on where a block was split.
        if (done < n)
        {
            const double q[2] = { positions[done], positions[done] };
            const double p[2] = { pan[done], pan[done] };
            const double g[2] = { gain[done], gain[done] };
            SSE2Frame pair[2];
            interpolateAvx2 (span, q, p, g, 2, pair);
            out[done] = pair[0];
            done = n;
        }
    }
   #endif

    interpolatePlain (span, positions, pan, gain, done, n, out);
}

void SampleReading::copyWithGains (const ReadSpan& span, const double* positions, const double* pan,
                                   const double* gain, int n, SSE2Frame* out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        const int j = (int) positions[i];
        const auto g = gainsOf (pan[i], gain[i]);
        out[i] = { (double) span.right[j] * g.right, (double) span.left[j] * g.left };
    }
}

bool SampleReading::hasWidePath() noexcept
{
   #if TARQ_SAMPLE_READING_X86
    return processorHasAvx2();
   #else
    return false;
   #endif
}

} // namespace tarq::sampler::dsp
