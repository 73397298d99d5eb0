// SPDX-License-Identifier: GPL-3.0-or-later
#include "SampleReading.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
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

namespace
{
    /** How the read head leaves the frames l0 .. l1 that a span reads. */
    struct Bounds
    {
        int wrap = 0;           // 0 stop, 1 loop, 2 ping-pong
        double end = 0.0;       // a forward read head at or past it wraps, turns or stops
        double length = 0.0;    // what one wrap moves the position by

        explicit Bounds (const ReadSpan& span) noexcept
        {
            const double l0 = span.loopStart, l1 = span.loopEnd;

            // A ping-pong turns on its last frame and its cross-fade shortens the way back; a
            // loop or a one-shot reads its last frame too, and a loop's period is its length.
            if (span.wrapMode == 2 && l1 - l0 - span.crossfade > 0.0)
            {
                wrap = 2;
                end = l1;
                length = l1 - l0 - span.crossfade;
            }
            else
            {
                end = l1 + 1.0;
                length = end - l0;
                wrap = span.wrapMode == 1 && length > 0.0 ? 1 : 0;
            }
        }
    };

    /** The cross-fade the span can have: a loop blends its last frames with the ones just
        before its start, so it has at most as many as lie there. */
    double usableCrossfade (const ReadSpan& span) noexcept
    {
        return span.wrapMode == 1 ? juce::jlimit (0.0, juce::jmax (0.0, span.loopStart), span.crossfade)
                                  : span.crossfade;
    }
}

namespace
{
    /** advance(), handing each stretch of a steady pitch to stretch (first frame of the block,
        start position, direction, step, number of frames) instead of writing its positions. */
    template <typename Stretch>
    int walk (double& position, bool& forward, const ReadSpan& span, const float* ratios, float constantRatio,
              int n, double* positions, std::uint8_t* directions, Stretch&& stretch) noexcept
    {
        const double l0 = span.loopStart, l1 = span.loopEnd, x = span.crossfade;
        const Bounds bounds (span);
        const double end = bounds.end, length = bounds.length;
        const int wrap = bounds.wrap;
        int r = 0;

        while (r < n)
        {
            if (forward)
            {
                if (position >= end)
                {
                    if (wrap == 0)
                        break;

                    const double excess = position - end;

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
                    const int m = framesWithin (end - position, step, n - r, false);
                    stretch (r, position, true, step, m);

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
                    stretch (r, position, false, step, m);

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
}

int SampleReading::advance (double& position, bool& forward, const ReadSpan& span,
                            const float* ratios, float constantRatio, int n,
                            double* positions, std::uint8_t* directions) noexcept
{
    return walk (position, forward, span, ratios, constantRatio, n, positions, directions,
                 [positions, directions] (int r, double start, bool up, double step, int m)
                 {
                     const double signedStep = up ? step : -step;

                     for (int k = 0; k < m; ++k)
                     {
                         positions[r + k] = start + k * signedStep;
                         directions[r + k] = up ? 1 : 0;
                     }
                 });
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

    /** The gains from frame start of the block on. */
    inline FrameGains from (const FrameGains& gains, int start) noexcept
    {
        auto shifted = gains;

        if (! gains.isConstant())
        {
            shifted.pan += start;
            shifted.gain += start;
        }

        return shifted;
    }

    /** Writes a frame, or adds it to what is there. */
    template <bool adding>
    inline void put (SSE2Frame& to, SSE2Frame frame) noexcept
    {
        if constexpr (adding)
            to = { to.right + frame.right, to.left + frame.left };
        else
            to = frame;
    }

    /** The frame at a position by the plain arithmetic, in doubles. */
    inline SSE2Frame plainFrame (const ReadSpan& span, double q, SSE2Frame g) noexcept
    {
        const int j = (int) std::floor (q);
        const auto v = SampleReading::hermite (tapAt (span, j - 1), tapAt (span, j), tapAt (span, j + 1),
                                               tapAt (span, j + 2), q - j);
        return { v.right * g.right, v.left * g.left };
    }

    template <bool adding>
    void interpolatePlain (const ReadSpan& span, const double* positions, const FrameGains& gains,
                           int n, SSE2Frame* out) noexcept
    {
        for (int i = 0; i < n; ++i)
            put<adding> (out[i], plainFrame (span, positions[i], gainsOf (gains.panAt (i), gains.gainAt (i))));
    }

    void copyPlain (const ReadSpan& span, const double* positions, const FrameGains& gains, int n,
                    SSE2Frame* out) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const int j = (int) positions[i];
            const auto g = gainsOf (gains.panAt (i), gains.gainAt (i));
            out[i] = { (double) span.right[j] * g.right, (double) span.left[j] * g.left };
        }
    }

    /** Frames j0, j0 + 1, ... (or j0, j0 - 1, ... backward) with the gains of frames r on. */
    template <bool adding>
    void copyStretchPlain (const ReadSpan& span, int j0, bool up, const FrameGains& gains, int r, int m,
                           SSE2Frame* out) noexcept
    {
        const int step = up ? 1 : -1;

        for (int k = 0; k < m; ++k)
        {
            const int j = j0 + k * step;
            const auto g = gainsOf (gains.panAt (r + k), gains.gainAt (r + k));
            put<adding> (out[k], { (double) span.right[j] * g.right, (double) span.left[j] * g.left });
        }
    }

   #if TARQ_SAMPLE_READING_X86
    #define TARQ_WIDE __attribute__ ((target ("avx2,fma")))
    #define TARQ_WIDE_INLINE __attribute__ ((target ("avx2,fma"), always_inline)) inline

    /** The right and left gains of four frames, as the plain gainsOf computes them. (Vectors
        are passed one by one: a structure of them would be copied through memory.) */
    template <bool constantGains>
    TARQ_WIDE_INLINE void wideGainsAt (const FrameGains& gains, int i, __m256d& right, __m256d& left) noexcept
    {
        if constexpr (constantGains)
            return;

        const __m256d one = _mm256_set1_pd (1.0);
        const __m128 zero = _mm_setzero_ps(), two = _mm_set1_ps (2.0f);
        const __m256d p = _mm256_loadu_pd (gains.pan + i);
        const __m256d g = _mm256_loadu_pd (gains.gain + i);

        // (double) (float) (1 +- pan), clamped to 0..2: the clamp is exact in floats.
        const __m128 r = _mm_min_ps (two, _mm_max_ps (zero, _mm256_cvtpd_ps (_mm256_add_pd (one, p))));
        const __m128 l = _mm_min_ps (two, _mm_max_ps (zero, _mm256_cvtpd_ps (_mm256_sub_pd (one, p))));
        right = _mm256_mul_pd (_mm256_cvtps_pd (r), g);
        left = _mm256_mul_pd (_mm256_cvtps_pd (l), g);
    }

    /** The gains of four frames in floats, left ones in the low half and right ones in the high
        half: (1 -+ pan) clamped to 0..2, times the gain. */
    template <bool constantGains>
    TARQ_WIDE_INLINE __m256 wideFloatGainsAt (const FrameGains& gains, int i, __m256 constant) noexcept
    {
        if constexpr (constantGains)
            return constant;

        const __m128 p = _mm256_cvtpd_ps (_mm256_loadu_pd (gains.pan + i));
        const __m128 g = _mm256_cvtpd_ps (_mm256_loadu_pd (gains.gain + i));
        const __m256 both = _mm256_insertf128_ps (_mm256_castps128_ps256 (p), p, 1);
        const __m256 sides = _mm256_setr_ps (-1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        const __m256 factor = _mm256_min_ps (_mm256_set1_ps (2.0f),
                                             _mm256_max_ps (_mm256_setzero_ps(),
                                                            _mm256_fmadd_ps (both, sides, _mm256_set1_ps (1.0f))));
        return _mm256_mul_ps (factor, _mm256_insertf128_ps (_mm256_castps128_ps256 (g), g, 1));
    }

    /** Four frames from four left values (low half) and four right values (high half) that
        carry their gains already, stored as frames (or added to the frames there). */
    template <bool adding>
    TARQ_WIDE_INLINE void storeFourScaled (__m256 values, SSE2Frame* out) noexcept
    {
        const __m128 l = _mm256_castps256_ps128 (values), r = _mm256_extractf128_ps (values, 1);
        __m256d first = _mm256_cvtps_pd (_mm_unpacklo_ps (r, l));     // frames 0 and 1, right first
        __m256d second = _mm256_cvtps_pd (_mm_unpackhi_ps (r, l));    // frames 2 and 3

        if constexpr (adding)
        {
            first = _mm256_add_pd (_mm256_loadu_pd (&out[0].right), first);
            second = _mm256_add_pd (_mm256_loadu_pd (&out[2].right), second);
        }

        _mm256_storeu_pd (&out[0].right, first);
        _mm256_storeu_pd (&out[2].right, second);
    }

    /** Four frames from four left and four right values, times the gains (right and left of
        each frame), stored as frames (or added to the frames there). The frames are paired up
        before they are widened, so that the gains of constant ones stay outside the loops. */
    template <bool adding>
    TARQ_WIDE_INLINE void storeFour (__m128 left, __m128 right, __m256d gainRight, __m256d gainLeft,
                                     SSE2Frame* out) noexcept
    {
        const __m256d low = _mm256_unpacklo_pd (gainRight, gainLeft);      // frames 0 and 2
        const __m256d high = _mm256_unpackhi_pd (gainRight, gainLeft);     // frames 1 and 3
        __m256d first = _mm256_mul_pd (_mm256_cvtps_pd (_mm_unpacklo_ps (right, left)), _mm256_permute2f128_pd (low, high, 0x20));
        __m256d second = _mm256_mul_pd (_mm256_cvtps_pd (_mm_unpackhi_ps (right, left)), _mm256_permute2f128_pd (low, high, 0x31));

        if constexpr (adding)
        {
            first = _mm256_add_pd (_mm256_loadu_pd (&out[0].right), first);
            second = _mm256_add_pd (_mm256_loadu_pd (&out[2].right), second);
        }

        _mm256_storeu_pd (&out[0].right, first);
        _mm256_storeu_pd (&out[2].right, second);
    }

    /** The four taps from frame j of the left channel (low half) and of the right (high half). */
    TARQ_WIDE_INLINE __m256 tapsAt (const float* left, const float* right, int j) noexcept
    {
        return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (left + j)), _mm_loadu_ps (right + j), 1);
    }

    TARQ_WIDE_INLINE __m256 lowPairs (__m256 x, __m256 y) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpacklo_pd (_mm256_castps_pd (x), _mm256_castps_pd (y)));
    }

    TARQ_WIDE_INLINE __m256 highPairs (__m256 x, __m256 y) noexcept
    {
        return _mm256_castpd_ps (_mm256_unpackhi_pd (_mm256_castps_pd (x), _mm256_castps_pd (y)));
    }

    /** The Hermite polynomial as four weights of the taps, from the fractions alone (so that
        they are ready when the taps arrive): at f = 0 exactly 0, 1, 0, 0. */
    TARQ_WIDE_INLINE void weightsAt (__m256 f, __m256& w0, __m256& w1, __m256& w2, __m256& w3) noexcept
    {
        const __m256 half = _mm256_set1_ps (0.5f), one = _mm256_set1_ps (1.0f);
        const __m256 f2 = _mm256_mul_ps (f, f);
        // w0 = ((1 - f / 2) f - 1/2) f, w1 = (3/2 f - 5/2) f^2 + 1,
        // w2 = ((2 - 3/2 f) f + 1/2) f, w3 = (f / 2 - 1/2) f^2.
        w0 = _mm256_mul_ps (_mm256_fmsub_ps (_mm256_fnmadd_ps (half, f, one), f, half), f);
        w1 = _mm256_fmadd_ps (_mm256_fmsub_ps (_mm256_set1_ps (1.5f), f, _mm256_set1_ps (2.5f)), f2, one);
        w2 = _mm256_mul_ps (_mm256_fmadd_ps (_mm256_fnmadd_ps (_mm256_set1_ps (1.5f), f, _mm256_set1_ps (2.0f)), f, half), f);
        w3 = _mm256_mul_ps (_mm256_fmsub_ps (half, f, half), f2);
    }

    /** The first tap (the frame before the position's) and the fraction of four positions. */
    TARQ_WIDE_INLINE void splitFour (const double* positions, int* first, float* fraction) noexcept
    {
        const __m256d q = _mm256_loadu_pd (positions);
        const __m256d whole = _mm256_floor_pd (q);
        _mm_store_ps (fraction, _mm256_cvtpd_ps (_mm256_sub_pd (q, whole)));
        _mm_store_si128 ((__m128i*) first, _mm_sub_epi32 (_mm256_cvttpd_epi32 (whole), _mm_set1_epi32 (1)));
    }

    /** Four frames at once, one per lane: the four taps of each frame and channel are loaded
        and turned into four vectors of taps (left of the four frames in the low half, right in
        the high half), and the Hermite polynomial runs on them in floats. */
    template <bool adding>
    TARQ_WIDE_INLINE void interpolateFour (const float* left, const float* right, const int* first,
                                           const float* fraction, __m256 frameGains, SSE2Frame* out) noexcept
    {
        const __m128 f4 = _mm_load_ps (fraction);
        __m256 w0, w1, w2, w3;
        weightsAt (_mm256_insertf128_ps (_mm256_castps128_ps256 (f4), f4, 1), w0, w1, w2, w3);

        const __m256 a = tapsAt (left, right, first[0]), b = tapsAt (left, right, first[1]);
        const __m256 c = tapsAt (left, right, first[2]), d = tapsAt (left, right, first[3]);
        const __m256 ab0 = _mm256_unpacklo_ps (a, b), ab1 = _mm256_unpackhi_ps (a, b);
        const __m256 cd0 = _mm256_unpacklo_ps (c, d), cd1 = _mm256_unpackhi_ps (c, d);
        const __m256 y0 = lowPairs (ab0, cd0), y1 = highPairs (ab0, cd0), y2 = lowPairs (ab1, cd1), y3 = highPairs (ab1, cd1);

        const __m256 value = _mm256_fmadd_ps (y3, w3, _mm256_fmadd_ps (y2, w2, _mm256_fmadd_ps (y1, w1, _mm256_mul_ps (y0, w0))));

        storeFourScaled<adding> (_mm256_mul_ps (value, frameGains), out);
    }

    /** Four frames on whole positions: four consecutive frames forward or backward in one load
        each, else one by one. */
    template <bool adding>
    TARQ_WIDE_INLINE void copyFour (const float* left, const float* right, const double* positions,
                                    __m256d gainRight, __m256d gainLeft, SSE2Frame* out) noexcept
    {
        const __m128i j = _mm256_cvttpd_epi32 (_mm256_loadu_pd (positions));
        const int j0 = _mm_cvtsi128_si32 (j);
        const __m128i up = _mm_add_epi32 (_mm_set1_epi32 (j0), _mm_setr_epi32 (0, 1, 2, 3));
        const __m128i down = _mm_sub_epi32 (_mm_set1_epi32 (j0), _mm_setr_epi32 (0, 1, 2, 3));
        __m128 l, r;

        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (j, up))) == 0xf)
        {
            l = _mm_loadu_ps (left + j0);
            r = _mm_loadu_ps (right + j0);
        }
        else if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (j, down))) == 0xf)
        {
            l = _mm_shuffle_ps (_mm_loadu_ps (left + j0 - 3), _mm_loadu_ps (left + j0 - 3), _MM_SHUFFLE (0, 1, 2, 3));
            r = _mm_shuffle_ps (_mm_loadu_ps (right + j0 - 3), _mm_loadu_ps (right + j0 - 3), _MM_SHUFFLE (0, 1, 2, 3));
        }
        else
        {
            alignas (16) int k[4];
            _mm_store_si128 ((__m128i*) k, j);
            l = _mm_setr_ps (left[k[0]], left[k[1]], left[k[2]], left[k[3]]);
            r = _mm_setr_ps (right[k[0]], right[k[1]], right[k[2]], right[k[3]]);
        }

        storeFour<adding> (l, r, gainRight, gainLeft, out);
    }

    /** Runs the four-frame step over the block; the last frames (fewer than four) go through
        the same step with the last frame repeated, so that no frame depends on where a block
        was split. Interpolation splits the positions of a stretch of frames first, so that the
        loads of the taps do not wait on the arithmetic that finds them. */
    template <bool copy, bool constantGains, bool adding>
    TARQ_WIDE void readWide (const ReadSpan& span, const double* positions, const FrameGains& sharedGains, int n,
                             SSE2Frame* out) noexcept
    {
        const FrameGains gains = sharedGains;     // a copy that no frame written can change
        const float* left = span.left;
        const float* right = span.right;
        const auto constant = gainsOf (gains.constantPan, gains.constantGain);
        const __m256d constantRight = _mm256_set1_pd (constant.right), constantLeft = _mm256_set1_pd (constant.left);
        const __m256 constantFloat = _mm256_setr_ps ((float) constant.left, (float) constant.left, (float) constant.left,
                                                     (float) constant.left, (float) constant.right, (float) constant.right,
                                                     (float) constant.right, (float) constant.right);

        constexpr int stretch = 64;
        alignas (16) int first[stretch];
        alignas (16) float fraction[stretch];
        const int inFours = n & ~3;

        for (int c = 0; c < inFours; c += stretch)
        {
            const int m = juce::jmin (stretch, inFours - c);

            if constexpr (! copy)
                for (int k = 0; k < m; k += 4)
                    splitFour (positions + c + k, first + k, fraction + k);

            for (int k = 0; k < m; k += 4)
            {
                if constexpr (copy)
                {
                    __m256d gainRight = constantRight, gainLeft = constantLeft;
                    wideGainsAt<constantGains> (gains, c + k, gainRight, gainLeft);
                    copyFour<adding> (left, right, positions + c + k, gainRight, gainLeft, out + c + k);
                }
                else
                {
                    interpolateFour<adding> (left, right, first + k, fraction + k,
                                             wideFloatGainsAt<constantGains> (gains, c + k, constantFloat), out + c + k);
                }
            }
        }

        if (inFours < n)
        {
            double q[4], p[4], v[4];
            alignas (16) SSE2Frame frames[4];

            for (int k = 0; k < 4; ++k)
            {
                const int from = juce::jmin (inFours + k, n - 1);
                q[k] = positions[from];
                p[k] = gains.panAt (from);
                v[k] = gains.gainAt (from);
            }

            FrameGains last = gains;
            last.pan = p;
            last.gain = v;
            if constexpr (copy)
            {
                __m256d gainRight = constantRight, gainLeft = constantLeft;
                wideGainsAt<constantGains> (last, 0, gainRight, gainLeft);
                copyFour<false> (left, right, q, gainRight, gainLeft, frames);
            }
            else
            {
                splitFour (q, first, fraction);
                interpolateFour<false> (left, right, first, fraction, wideFloatGainsAt<constantGains> (last, 0, constantFloat),
                                        frames);
            }

            for (int k = 0; k < n - inFours; ++k)
                put<adding> (out[inFours + k], frames[k]);
        }
    }

    /** How far ahead of a steady read head its sample's lines are fetched. */
    constexpr int prefetchFrames = 256;

    /** copyStretchPlain() four frames a step, with the same numbers. */
    template <bool constantGains, bool adding>
    TARQ_WIDE void copyStretchWide (const ReadSpan& span, int j0, bool up, const FrameGains& sharedGains, int r,
                                    int m, SSE2Frame* out) noexcept
    {
        const FrameGains gains = sharedGains;     // a copy that no frame written can change
        const auto constant = gainsOf (gains.constantPan, gains.constantGain);
        const __m256d constantRight = _mm256_set1_pd (constant.right), constantLeft = _mm256_set1_pd (constant.left);
        const float* left = span.left;
        const float* right = span.right;
        int k = 0;

        for (; k + 4 <= m; k += 4)
        {
            __m128 l, rr;

            if (up)
            {
                // Many voices each stream their own sample: the lines a few blocks ahead are
                // asked for now (a prefetch never faults, wherever it points).
                if ((k & 15) == 0)
                {
                    _mm_prefetch ((const char*) (left + j0 + k + prefetchFrames), _MM_HINT_T0);
                    _mm_prefetch ((const char*) (right + j0 + k + prefetchFrames), _MM_HINT_T0);
                }

                l = _mm_loadu_ps (left + j0 + k);
                rr = _mm_loadu_ps (right + j0 + k);
            }
            else
            {
                const __m128 lb = _mm_loadu_ps (left + j0 - k - 3), rb = _mm_loadu_ps (right + j0 - k - 3);
                l = _mm_shuffle_ps (lb, lb, _MM_SHUFFLE (0, 1, 2, 3));
                rr = _mm_shuffle_ps (rb, rb, _MM_SHUFFLE (0, 1, 2, 3));
            }

            __m256d gainRight = constantRight, gainLeft = constantLeft;
            wideGainsAt<constantGains> (gains, r + k, gainRight, gainLeft);
            storeFour<adding> (l, rr, gainRight, gainLeft, out + k);
        }

        copyStretchPlain<adding> (span, up ? j0 + k : j0 - k, up, gains, r + k, m - k, out + k);
    }

    #undef TARQ_WIDE
    #undef TARQ_WIDE_INLINE

    std::atomic<bool> wideAllowed { true };

    bool processorHasAvx2() noexcept
    {
        static const bool has = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        return has && wideAllowed.load (std::memory_order_relaxed);
    }
   #endif

    template <bool adding>
    void copyStretch (const ReadSpan& span, int j0, bool up, const FrameGains& gains, int r, int m,
                      SSE2Frame* out) noexcept
    {
       #if TARQ_SAMPLE_READING_X86
        if (processorHasAvx2())
        {
            if (gains.isConstant())
                copyStretchWide<true, adding> (span, j0, up, gains, r, m, out);
            else
                copyStretchWide<false, adding> (span, j0, up, gains, r, m, out);

            return;
        }
       #endif

        copyStretchPlain<adding> (span, j0, up, gains, r, m, out);
    }

    /** The frames at the positions, interpolated or (copy) read as they lie, on the widest path
        the processor has. */
    template <bool copy, bool adding>
    void readAt (const ReadSpan& span, const double* positions, const FrameGains& gains, int n,
                 SSE2Frame* out) noexcept
    {
       #if TARQ_SAMPLE_READING_X86
        if (processorHasAvx2())
        {
            if (gains.isConstant())
                readWide<copy, true, adding> (span, positions, gains, n, out);
            else
                readWide<copy, false, adding> (span, positions, gains, n, out);

            return;
        }
       #endif

        if constexpr (copy)
        {
            static_assert (! adding, "copies are written");
            copyPlain (span, positions, gains, n, out);
        }
        else
        {
            interpolatePlain<adding> (span, positions, gains, n, out);
        }
    }

    template <bool adding>
    void interpolateStraight (const ReadSpan& span, const double* positions, const FrameGains& gains, int n,
                              SSE2Frame* out) noexcept
    {
        readAt<false, adding> (span, positions, gains, n, out);
    }
}

int SampleReading::read (double& position, bool& forward, const ReadSpan& span, const float* ratios,
                         float constantRatio, const FrameGains& gains, int n, double* positions,
                         std::uint8_t* directions, SSE2Frame* out, bool adding) noexcept
{
    // Unity pitch from a whole frame stays on whole frames (wraps and reflections move by whole
    // frames too): the frames need no interpolation.
    const bool onWholeFrames = ratios == nullptr && constantRatio == 1.0f && position == std::floor (position)
                               && span.crossfade == std::floor (span.crossfade);
    const bool fades = usableCrossfade (span) > 1.0 && Bounds (span).wrap != 0;

    if (onWholeFrames && ! fades)
    {
        // Each stretch between wraps is a run of whole frames: copied as it lies.
        const int produced = walk (position, forward, span, ratios, constantRatio, n, positions, directions,
                                   [&span, &gains, out, adding] (int r, double start, bool up, double, int m)
                                   {
                                       if (adding)
                                           copyStretch<true> (span, (int) start, up, gains, r, m, out + r);
                                       else
                                           copyStretch<false> (span, (int) start, up, gains, r, m, out + r);
                                   });

        if (! adding)
            std::fill (out + produced, out + n, SSE2Frame {});

        return produced;
    }

    const int produced = advance (position, forward, span, ratios, constantRatio, n, positions, directions);

    if (! adding)
    {
        if (fades)
            interpolate (span, positions, directions, gains, produced, out);
        else
            interpolateStraight<false> (span, positions, gains, produced, out);

        std::fill (out + produced, out + n, SSE2Frame {});
    }
    else if (! fades)
    {
        interpolateStraight<true> (span, positions, gains, produced, out);
    }
    else
    {
        // Every frame depends on its own position and gains alone: the cross-fading reading
        // goes through a small block of its own, a stretch at a time.
        constexpr int stretch = 64;
        SSE2Frame frames[stretch];

        for (int c = 0; c < produced; c += stretch)
        {
            const int m = juce::jmin (stretch, produced - c);
            interpolate (span, positions + c, directions + c, from (gains, c), m, frames);

            for (int k = 0; k < m; ++k)
                put<true> (out[c + k], frames[k]);
        }
    }

    return produced;
}

void SampleReading::interpolate (const ReadSpan& span, const double* positions, const std::uint8_t* directions,
                                 const FrameGains& gains, int n, SSE2Frame* out) noexcept
{
    const double l0 = span.loopStart, l1 = span.loopEnd, x = usableCrossfade (span);

    // A cross-fade of one frame would weigh by d / 0: it counts as none.
    if (x <= 1.0)
    {
        interpolateWithoutCrossfade (span, positions, gains, n, out);
        return;
    }

    const bool pingPong = span.mode == 2;
    const int fadeFrames = (int) x;

    // A loop's last frames blend into the frames one period earlier, just before its start,
    // whichever way it is read: the wrap lands where the blend arrived, and the period stays
    // the loop's length.
    const int loopEnd = (int) l1 + 1, period = (int) (l1 + 1.0 - l0), fadeStart = loopEnd - fadeFrames;
    int outside = 0;    // the first frame of the stretch outside the zones not yet written

    for (int i = 0; i < n; ++i)
    {
        const double q = positions[i];
        const int j = (int) std::floor (q);
        int d = 0, u = 0;
        bool inZone = false;

        if (! pingPong)
        {
            if (j >= fadeStart && j < loopEnd)
            {
                d = j - fadeStart;
                u = j - period;
                inZone = true;
            }
        }
        else if (directions[i] != 0)
        {
            if (j > (int) l1 - fadeFrames)
            {
                d = j - ((int) l1 - fadeFrames);
                u = (int) l1 - d;
                inZone = true;
            }
        }
        else if (l0 + x > q)
        {
            d = ((int) l0 + fadeFrames) - j;
            u = (int) l0 + d;
            inZone = true;
        }

        if (! inZone)
            continue;

        if (outside < i)
            interpolateWithoutCrossfade (span, positions + outside, from (gains, outside), i - outside, out + outside);

        outside = i + 1;

        auto y0 = tapAt (span, j - 1), y1 = tapAt (span, j), y2 = tapAt (span, j + 1), y3 = tapAt (span, j + 2);
        const double weight = std::clamp ((double) d / (x - 1.0), 0.0, 1.0);
        auto mix = [weight] (SSE2Frame y, SSE2Frame z)
        {
            return SSE2Frame { (1.0 - weight) * y.right + weight * z.right, (1.0 - weight) * y.left + weight * z.left };
        };

        y0 = mix (y0, tapAt (span, u - 1));
        y1 = mix (y1, tapAt (span, u));
        y2 = mix (y2, tapAt (span, u + 1));
        y3 = mix (y3, tapAt (span, u + 2));

        const auto v = hermite (y0, y1, y2, y3, q - j);
        const auto g = gainsOf (gains.panAt (i), gains.gainAt (i));
        out[i] = { v.right * g.right, v.left * g.left };
    }

    if (outside < n)
        interpolateWithoutCrossfade (span, positions + outside, from (gains, outside), n - outside, out + outside);
}

void SampleReading::interpolateWithoutCrossfade (const ReadSpan& span, const double* positions,
                                                 const FrameGains& gains, int n, SSE2Frame* out) noexcept
{
    interpolateStraight<false> (span, positions, gains, n, out);
}

void SampleReading::copyWithGains (const ReadSpan& span, const double* positions, const FrameGains& gains,
                                   int n, SSE2Frame* out) noexcept
{
    readAt<true, false> (span, positions, gains, n, out);
}

void SampleReading::allowWidePath (bool allowed) noexcept
{
   #if TARQ_SAMPLE_READING_X86
    wideAllowed.store (allowed, std::memory_order_relaxed);
   #else
    juce::ignoreUnused (allowed);
   #endif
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
