// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/sampler/dsp/SampleReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tarq::sampler::dsp;
using tarq::routing::SSE2Frame;

namespace
{
    constexpr int dataFrames = 600, margin = 32, renderFrames = 2000;

    /** Two channels of distinct tones, with the silent margins that a read span promises. */
    struct Data
    {
        Data() : left ((size_t) (dataFrames + 2 * margin)), right ((size_t) (dataFrames + 2 * margin))
        {
            for (int i = 0; i < dataFrames; ++i)
            {
                left[(size_t) (i + margin)] = (float) (0.9 * std::sin (0.071 * i) + 0.05 * std::sin (1.3 * i));
                right[(size_t) (i + margin)] = (float) (0.7 * std::cos (0.043 * i + 0.4));
            }
        }

        std::vector<float> left, right;
    };

    struct Case
    {
        const char* name;
        double ratio;           // the pitch ratio; negative: per frame, around its size
        int mode;               // 0 one-shot, 1 loop, 2 ping-pong
        double loopStart, loopEnd, crossfade;
        double start;
        bool forward;
        bool perFrameGains;
    };

    double ratioAt (const Case& c, int frame)
    {
        return c.ratio >= 0.0 ? c.ratio : (double) (float) (-c.ratio * (1.0 + 0.45 * std::sin (0.013 * frame)));
    }

    double panAt (int frame)    { return 1.3 * std::sin (0.021 * frame); }     // beyond +-1 at times: clamped
    double gainAt (int frame)   { return 0.6 + 0.35 * std::cos (0.017 * frame); }

    constexpr double constantPan = -0.35, constantGain = 0.8;

    /** A plain, frame-by-frame reading of the same span: one position moved by the ratio of each
        frame and wrapped at once (frames l0 to l1 are read; a loop's period is l1 + 1 - l0), taps
        blended in the cross-fade zones (a loop's last frames with the ones a period earlier, a
        ping-pong's with their mirror images), the Hermite polynomial and the gains in doubles. */
    struct Reference
    {
        std::vector<SSE2Frame> frames;
        double position = 0.0;
        bool forward = true;
        int read = 0;
    };

    Reference readPlainly (const Data& data, const Case& c)
    {
        const float* left = data.left.data() + margin;
        const float* right = data.right.data() + margin;
        const double l0 = c.loopStart, l1 = c.loopEnd, period = l1 + 1.0 - l0;
        const double x = c.mode == 1 ? std::min (c.crossfade, l0) : c.crossfade;    // none before frame 0
        auto tap = [&] (int j) { return SSE2Frame { (double) right[j], (double) left[j] }; };

        Reference r;
        r.frames.resize (renderFrames);
        r.position = c.start;
        r.forward = c.forward;

        for (int i = 0; i < renderFrames; ++i)
        {
            // Wrap until inside: a loop moves by its length, a ping-pong reflects at either end.
            for (;;)
            {
                if (r.forward && r.position >= l1 + 1.0 && c.mode == 1)
                    r.position -= period;
                else if (! r.forward && r.position < l0 && c.mode == 1)
                    r.position += period;
                else if (r.forward && r.position >= l1 && c.mode == 2)
                {
                    r.position = l1 - (r.position - l1) - x;
                    r.forward = false;
                }
                else if (! r.forward && r.position < l0 && c.mode == 2)
                {
                    r.position = l0 + (l0 - r.position) + x;
                    r.forward = true;
                }
                else
                    break;
            }

            if (c.mode == 0 && (r.forward ? r.position >= l1 + 1.0 : r.position < l0))
                break;

            const double q = r.position;
            const int j = (int) std::floor (q);
            SSE2Frame y[4] = { tap (j - 1), tap (j), tap (j + 1), tap (j + 2) };

            if (c.mode != 0 && x > 1.0)
            {
                const int fade = (int) x;
                int d = -1, u = 0;

                if (c.mode == 1 && j >= (int) l1 + 1 - fade && j <= (int) l1)
                {
                    d = j - ((int) l1 + 1 - fade);
                    u = j - (int) period;
                }
                else if (c.mode == 2 && r.forward && j > (int) l1 - fade)
                {
                    d = j - ((int) l1 - fade);
                    u = (int) l1 - d;
                }
                else if (c.mode == 2 && ! r.forward && l0 + x > q)
                {
                    d = ((int) l0 + fade) - j;
                    u = (int) l0 + d;
                }

                if (d >= 0)
                {
                    const double w = std::clamp (d / (x - 1.0), 0.0, 1.0);

                    for (int k = 0; k < 4; ++k)
                    {
                        const auto z = tap (u - 1 + k);
                        y[k] = { (1.0 - w) * y[k].right + w * z.right, (1.0 - w) * y[k].left + w * z.left };
                    }
                }
            }

            const double f = q - j;
            auto hermite = [f] (double a0, double a1, double a2, double a3)
            {
                return a1 + 0.5 * f * (a2 - a0 + f * (2.0 * a0 - 5.0 * a1 + 4.0 * a2 - a3 + f * (3.0 * (a1 - a2) + a3 - a0)));
            };

            const double pan = c.perFrameGains ? panAt (i) : constantPan;
            const double gain = c.perFrameGains ? gainAt (i) : constantGain;
            const double toRight = std::clamp ((double) (float) (1.0 + pan), 0.0, 2.0) * gain;
            const double toLeft = std::clamp ((double) (float) (1.0 - pan), 0.0, 2.0) * gain;
            r.frames[(size_t) i] = { hermite (y[0].right, y[1].right, y[2].right, y[3].right) * toRight,
                                     hermite (y[0].left, y[1].left, y[2].left, y[3].left) * toLeft };

            r.position += r.forward ? ratioAt (c, i) : -ratioAt (c, i);
            ++r.read;
        }

        return r;
    }

    /** What a bus holds before a voice adds itself in. */
    SSE2Frame busFrameAt (int frame)    { return { 0.25 * std::sin (0.3 * frame), -0.5 + 0.001 * frame }; }

    /** The voice's reading in blocks of blockSize, with its scratch; adding, into frames that
        hold busFrameAt. */
    Reference readInBlocks (const Data& data, const Case& c, int blockSize, bool adding = false)
    {
        ReadSpan span;
        span.left = data.left.data() + margin;
        span.right = data.right.data() + margin;
        span.loopStart = c.loopStart;
        span.loopEnd = c.loopEnd;
        span.crossfade = c.crossfade;
        span.mode = c.mode;
        span.wrapMode = c.mode;

        std::vector<double> positions ((size_t) blockSize), pan ((size_t) blockSize), gain ((size_t) blockSize);
        std::vector<float> ratios ((size_t) blockSize);
        std::vector<std::uint8_t> directions ((size_t) blockSize);

        Reference r;
        r.frames.resize (renderFrames);
        r.position = c.start;
        r.forward = c.forward;

        if (adding)
            for (int i = 0; i < renderFrames; ++i)
                r.frames[(size_t) i] = busFrameAt (i);

        for (int done = 0; done < renderFrames; done += blockSize)
        {
            const int n = std::min (blockSize, renderFrames - done);

            for (int i = 0; i < n; ++i)
            {
                ratios[(size_t) i] = (float) ratioAt (c, done + i);
                pan[(size_t) i] = panAt (done + i);
                gain[(size_t) i] = gainAt (done + i);
            }

            FrameGains gains;

            if (c.perFrameGains)
            {
                gains.pan = pan.data();
                gains.gain = gain.data();
            }
            else
            {
                gains.constantPan = constantPan;
                gains.constantGain = constantGain;
            }

            r.read += SampleReading::read (r.position, r.forward, span, c.ratio >= 0.0 ? nullptr : ratios.data(),
                                           (float) c.ratio, gains, n, positions.data(), directions.data(),
                                           r.frames.data() + done, adding);
        }

        return r;
    }

    /** Runs the body on the wide path and on the portable one (each where the processor has
        it), leaving the wide path allowed. */
    template <typename Body>
    void onBothPaths (Body&& body)
    {
        struct AllowWide
        {
            ~AllowWide()    { SampleReading::allowWidePath (true); }
        } restore;

        for (const bool wide : { true, false })
        {
            SampleReading::allowWidePath (wide);
            SCOPED_TRACE (wide ? "wide path" : "portable path");
            body();
        }
    }

    // Ratios are floats on the voice's side: the table holds values that floats carry exactly,
    // or per-frame ratios that the reference rounds the same way.
    const Case cases[] = {
        { "unity one-shot",                1.0,      0, 0, 599, 0, 0, true, false },
        { "unity one-shot, gains",         1.0,      0, 0, 599, 0, 0, true, true },
        { "unity reversed",                1.0,      0, 0, 599, 0, 599, false, false },
        { "unity loop",                    1.0,      1, 100, 400, 0, 0, true, true },
        { "unity ping-pong",               1.0,      2, 100, 400, 0, 20, true, false },
        { "unity loop with cross-fade",    1.0,      1, 100, 400, 40, 0, true, true },
        { "pitched one-shot",              0.6875,   0, 0, 599, 0, 0.25, true, true },
        { "pitched loop",                  1.37109375, 1, 50, 500, 0, 3.5, true, false },
        { "pitched loop, gains",           1.37109375, 1, 50, 500, 0, 3.5, true, true },
        { "pitched reversed loop",         0.9140625, 1, 50, 500, 0, 499.75, false, true },
        { "pitched ping-pong",             1.5078125, 2, 80, 520, 0, 10.0, true, true },
        { "ping-pong with cross-fade",     1.25,     2, 80, 520, 30, 10.0, true, false },
        { "loop with cross-fade",          0.8046875, 1, 80, 520, 64, 10.0, true, true },
        { "reversed loop with cross-fade", 1.1015625, 1, 80, 520, 64, 590.0, false, true },
        { "unity reversed cross-fade",     1.0,      1, 100, 400, 40, 599, false, false },
        { "cross-fade beyond the start",   0.9453125, 1, 20, 420, 90, 0, true, false },
        { "per-frame pitch loop",         -1.2,      1, 40, 560, 0, 0, true, true },
        { "per-frame pitch ping-pong",    -2.7,      2, 40, 560, 25, 0, true, false },
        { "very high pitch loop",          37.25,    1, 100, 300, 0, 0, true, true },
        { "pitch beyond the loop",         513.5,    1, 100, 300, 0, 0, true, false },
        { "very high pitch ping-pong",     91.75,    2, 100, 300, 10, 0, true, true },
    };
}

// Within 1e-6 of the plain double-precision reading: the wide paths compute the taps' weights
// and, where they interpolate, the frames' gains in floats (a few 1e-7 of full scale at worst
// here), everything else as the reference does.
// The portable path runs too, wherever the processor has the wide one.
TEST (SampleReading, FastPathsMatchAPlainReadingInEveryBlockSize)
{
    const Data data;
    constexpr double tolerance = 1.0e-6;

    onBothPaths ([&]
    {
        for (const auto& c : cases)
        {
            const auto expected = readPlainly (data, c);

            for (const int blockSize : { 1, 7, 256 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
                const auto got = readInBlocks (data, c, blockSize);

                ASSERT_EQ (got.read, expected.read);
                EXPECT_EQ (got.forward, expected.forward);
                // Positions do not drift: the read head after 2000 frames is where the plain one is.
                EXPECT_NEAR (got.position, expected.position, 1.0e-9);

                double worst = 0.0;
                int at = 0;

                for (int i = 0; i < renderFrames; ++i)
                {
                    const double e = std::max (std::abs (got.frames[(size_t) i].right - expected.frames[(size_t) i].right),
                                               std::abs (got.frames[(size_t) i].left - expected.frames[(size_t) i].left));

                    if (e > worst)
                    {
                        worst = e;
                        at = i;
                    }
                }

                EXPECT_LE (worst, tolerance) << "at frame " << at;

                // Unity pitch from a whole frame reads the frames themselves.
                if (c.ratio == 1.0 && c.crossfade == 0.0)
                {
                    EXPECT_EQ (worst, 0.0);
                }
            }
        }
    });
}

// A voice adding itself into a bus gives the bus exactly what writing the frames aside and
// adding them would, on every path, and leaves the frames after a one-shot's end as they were.
TEST (SampleReading, AddingIntoABusGivesTheFramesThatWritingThemAsideGives)
{
    const Data data;

    onBothPaths ([&]
    {
        for (const auto& c : cases)
        {
            for (const int blockSize : { 1, 7, 256 })
            {
                SCOPED_TRACE (testing::Message() << c.name << ", blocks of " << blockSize);
                const auto written = readInBlocks (data, c, blockSize);
                const auto added = readInBlocks (data, c, blockSize, true);

                ASSERT_EQ (added.read, written.read);
                EXPECT_EQ (added.position, written.position);
                EXPECT_EQ (added.forward, written.forward);

                for (int i = 0; i < renderFrames; ++i)
                {
                    const auto bus = busFrameAt (i);
                    const auto voice = i < written.read ? written.frames[(size_t) i] : SSE2Frame {};
                    ASSERT_EQ (added.frames[(size_t) i].right, bus.right + voice.right) << "frame " << i;
                    ASSERT_EQ (added.frames[(size_t) i].left, bus.left + voice.left) << "frame " << i;
                }
            }
        }
    });
}
