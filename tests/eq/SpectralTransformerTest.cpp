// SPDX-License-Identifier: GPL-3.0-or-later
// The linear-phase filter measured: a pure delay of exactly 3h - 1 frames at every order,
// block size and rate; the response of two cookbook bands in level and phase; the L/R and M/S
// matrices; a new order or a first filter crossfaded from what sounded before, never a silent
// gap; late workers and hops on the calling thread giving the same output; denormals flushed on
// the workers; plans made on the planning thread while messages go on; edits from the message
// thread while a feeding thread renders; bad input; allocation; texts; and threads and plans
// only where they are needed.

#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/eq/BiquadPeakEQCoeffs.h"
#include "Tarqlib/eq/SpectralTransformer.h"
#include "Tarqlib/eq/dsp/SpectralFilter.h"
#include "Tarqlib/gui/Translate.h"

#include "fx/FxTestHelpers.h"
#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using namespace tarq;
using test::makeNoise;
using eq::SpectralTransformer;
using routing::SSE2Buffer;
using routing::SSE2Frame;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    /** Block lengths: a fixed length, or (0) random lengths from 1 to 3000 with a fixed seed. */
    std::vector<int> blockLengths (int blockSize, int count = 4000)
    {
        if (blockSize > 0)
            return { blockSize };

        juce::Random random (42);
        std::vector<int> lengths ((size_t) count);

        for (auto& l : lengths)
            l = 1 + random.nextInt (3000);

        return lengths;
    }

    /** The input through the transformer in blocks of the given lengths (cycled). */
    SSE2Buffer render (SpectralTransformer& t, const SSE2Buffer& input, const std::vector<int>& lengths)
    {
        SSE2Buffer output (input.getSize()), block (*std::max_element (lengths.begin(), lengths.end()));

        for (int position = 0, b = 0; position < input.getSize(); ++b)
        {
            const int n = std::min (lengths[(size_t) b % lengths.size()], input.getSize() - position);
            block.setSize (n);
            std::copy (input.getFrames() + position, input.getFrames() + position + n, block.getFrames());
            t.process (block);
            std::copy (block.getFrames(), block.getFrames() + n, output.getFrames() + position);
            position += n;
        }

        return output;
    }

    /** The largest difference between output[t] and input[t - delay] (0 before the input
        starts) over the whole run. */
    double delayError (const SSE2Buffer& output, const SSE2Buffer& input, int delay)
    {
        double worst = 0.0;

        for (int t = 0; t < output.getSize(); ++t)
        {
            const SSE2Frame expected = t >= delay ? input[t - delay] : SSE2Frame {};
            worst = std::max ({ worst, std::abs (output[t].right - expected.right), std::abs (output[t].left - expected.left) });
        }

        return worst;
    }

    /** The largest difference between output[t] and input[t - delay] over [from, to). */
    double delayErrorBetween (const SSE2Buffer& output, const SSE2Buffer& input, int delay, int from, int to)
    {
        double worst = 0.0;

        for (int t = std::max (from, delay); t < std::min (to, output.getSize()); ++t)
            worst = std::max ({ worst, std::abs (output[t].right - input[t - delay].right),
                                std::abs (output[t].left - input[t - delay].left) });

        return worst;
    }

    /** The largest change from one frame to the next, left lane. */
    double largestStep (const SSE2Buffer& b, int from = 1)
    {
        double worst = 0.0;

        for (int t = std::max (1, from); t < b.getSize(); ++t)
            worst = std::max (worst, std::abs (b[t].left - b[t - 1].left));

        return worst;
    }

    /** The longest run of silent frames over [from, to). */
    int longestSilence (const SSE2Buffer& b, int from, int to)
    {
        int longest = 0, run = 0;

        for (int t = from; t < std::min (to, b.getSize()); ++t)
        {
            run = b[t].left == 0.0 && b[t].right == 0.0 ? run + 1 : 0;
            longest = std::max (longest, run);
        }

        return longest;
    }

    /** A slow sine on both lanes: the frame-to-frame steps of a continuous output stay tiny. */
    SSE2Buffer slowSine (int frames, double cyclesPerFrame = 1.0 / 4410.0)
    {
        SSE2Buffer b (frames);

        for (int i = 0; i < frames; ++i)
        {
            const double v = 0.5 * std::sin (2.0 * pi * cyclesPerFrame * i);
            b[i] = { v, v };
        }

        return b;
    }

    /** Fills the gains from a function of frequency at a rate. */
    struct FunctionSource : public SpectralTransformer::Source
    {
        FunctionSource (double rate, std::function<SpectralTransformer::BinGains (double)> f)
            : sampleRate (rate), gainsAt (std::move (f)) {}

        void fillResponse (const SpectralTransformer::Response& response) override
        {
            ++fills;
            fillFromGains (response, sampleRate, gainsAt);
        }

        double sampleRate;
        std::function<SpectralTransformer::BinGains (double)> gainsAt;
        int fills = 0;
    };

    /** A peak of +12 dB at 1 kHz (Q 1) and a low shelf of -12 dB at 200 Hz. */
    struct TwoBands
    {
        explicit TwoBands (double rate)
        {
            set (peak, eq::peak, 1000.0, 12.0, rate);
            set (shelf, eq::lowShelf, 200.0, -12.0, rate);
        }

        static void set (eq::BiquadPeakEQCoeffs& band, int type, double hz, double db, double rate)
        {
            band.prepare (rate);
            band.getTypeParameter().setValue (type);
            band.getFrequencyParameter().setValue (band.getFrequencyParameter().frequencyToValue (hz));
            band.getGainParameter().setValue (db / band.getGainRangeDb());
            band.getWidthParameter().setValue (0.0);
        }

        double magnitude (double hz) const      { return peak.getMagnitude (hz) * shelf.getMagnitude (hz); }

        eq::BiquadPeakEQCoeffs peak, shelf;
    };

    FunctionSource twoBandSource (const TwoBands& bands, double rate)
    {
        return FunctionSource (rate, [&bands] (double hz)
        {
            const double g = bands.magnitude (hz);
            return SpectralTransformer::BinGains { g, g, 1.0, 1.0 };
        });
    }

    /** Level (dB) and phase (degrees) of a steady sine of hz through the transformer relative
        to the input delayed by the latency, over the second half of a two-second render. */
    std::pair<double, double> sineThrough (SpectralTransformer& t, double rate, double hz)
    {
        const int total = (int) (2.0 * rate);
        const int latency = t.getLatencySamples();
        const double w = 2.0 * pi * hz / rate;
        SSE2Buffer input (total);

        for (int i = 0; i < total; ++i)
            input[i] = { 0.5 * std::sin (w * i), 0.5 * std::sin (w * i) };

        const auto out = render (t, input, { 512 });
        std::complex<double> measured, expected;

        for (int i = total / 2; i < total; ++i)
        {
            const std::complex<double> e (std::cos (w * i), -std::sin (w * i));
            measured += out[i].left * e;
            expected += input[i - latency].left * e;
        }

        const auto ratio = measured / expected;
        return { 20.0 * std::log10 (std::abs (ratio)), std::arg (ratio) * 180.0 / pi };
    }

    class SpectralTransformerTest : public ::testing::Test
    {
    protected:
        eq::FFTWrapper wrapper { eq::FFTWrapper::estimatePlanningFlags };
    };
}

TEST_F (SpectralTransformerTest, OrderParameterAndTexts)
{
    SpectralTransformer t (&wrapper);
    auto& order = t.getOrderParameter();
    EXPECT_EQ (order.getName(), "order");
    EXPECT_EQ (order.getDisplayText(), "DFT size eq");
    EXPECT_EQ (order.getShortText(), gui::Translate::getInstance()->translate ("Ommatavel", "dftFilter"));
    EXPECT_EQ (order.getMinimum(), 10.0);
    EXPECT_EQ (order.getMaximum(), 16.0);
    EXPECT_EQ (order.getValue(), 13.0);
    EXPECT_TRUE (order.isInteger());

    juce::StringArray options;
    for (auto* o : order.getOptions())
        options.add (o->getName());

    EXPECT_EQ (options.joinIntoString (","), "1024,2048,4096,8192,16384,32768,65536");
    EXPECT_EQ (eq::FFTRenderer().getThreadName(), "fft");

    EXPECT_EQ (t.getTransformLength(), 8192);
    EXPECT_EQ (t.getHopLength(), 4096);
    EXPECT_EQ (t.getLatencySamples(), 12287);
    order.setValue (12.0);
    EXPECT_EQ (t.getLatencySamples(), 6143);

    // Owners add their oversampling exponent; the working order stops at 18.
    order.setValue (16.0);
    t.setOrderOffset (6);
    EXPECT_EQ (t.getWorkingOrder(), 18);
    EXPECT_EQ (t.getLatencySamples(), 3 * (1 << 17) - 1);
}

TEST_F (SpectralTransformerTest, ThreadsAndPlansOnlyWhileEnabled)
{
    {
        SpectralTransformer idle (&wrapper);
        idle.setBlockSize (512);
        idle.getOrderParameter().setValue (11.0);
        EXPECT_EQ (idle.getNumRunningWorkers(), 0);
        EXPECT_EQ (wrapper.getNumPlannedOrders(), 0);

        // Disabled, it passes the block as it is, with no delay.
        const auto input = makeNoise (300, 0.5, 3);
        EXPECT_EQ (delayError (render (idle, input, { 300 }), input, 0), 0.0);
    }

    SpectralTransformer t (&wrapper);
    t.getOrderParameter().setValue (14.0);
    t.setEnabled (true);
    EXPECT_EQ (t.getNumRunningWorkers(), SpectralTransformer::numRenderers);
    EXPECT_TRUE (wrapper.hasPlansFor (14));
    EXPECT_EQ (wrapper.getNumPlannedOrders(), 1);

    t.setEnabled (false);
    EXPECT_EQ (t.getNumRunningWorkers(), 0);
}

TEST (SpectralTransformerSource, GainLayout)
{
    // 16 bins at 16 kHz: bin k at k kHz, bin N/2 at 8 kHz, and the imaginary parts mirrored.
    constexpr int n = 16;
    SSE2Frame lr[n], ms[n];
    SpectralTransformer::Source::fillFromGains ({ lr, ms, n }, 16000.0, [] (double hz)
    {
        return SpectralTransformer::BinGains { hz, -hz, 2.0 * hz, 3.0 * hz };
    });

    for (int k = 0; k <= n / 2; ++k)
    {
        SCOPED_TRACE (k);
        EXPECT_EQ (lr[k].right, 1000.0 * k);
        EXPECT_EQ (lr[k].left, -1000.0 * k);
        EXPECT_EQ (ms[k].right, 2000.0 * k);
        EXPECT_EQ (ms[k].left, 3000.0 * k);

        if (k > 0 && k < n / 2)
        {
            EXPECT_EQ (lr[n / 2 + k].right, lr[k].right);
            EXPECT_EQ (ms[n / 2 + k].left, ms[k].left);
        }
    }
}

TEST_F (SpectralTransformerTest, AnEditThatBuildsANewFilterNeverHoldsTheSoundingOne)
{
    // A fill that waits until the test lets it go: the new filter is built meanwhile.
    struct SlowSource : public SpectralTransformer::Source
    {
        void fillResponse (const SpectralTransformer::Response&) override
        {
            entered.signal();
            release.wait (10000);
        }

        juce::WaitableEvent entered, release;
    } slow;

    SpectralTransformer t (&wrapper);
    t.getOrderParameter().setValue (10.0);
    t.setEnabled (true);

    const auto signal = makeNoise (118 * 256, 0.5, 3);
    SSE2Buffer output (signal.getSize()), block (256);
    std::thread editor;

    for (int start = 0; start < signal.getSize(); start += 256)
    {
        if (start == 10240)
        {
            t.setSource (&slow);
            editor = std::thread ([&] { t.restart(); });
            ASSERT_TRUE (slow.entered.wait (10000));
        }

        std::copy (signal.getFrames() + start, signal.getFrames() + start + 256, block.getFrames());
        const test::ScopedLockWaitCounter waits;
        t.process (block);
        EXPECT_EQ (waits.getCount(), 0);
        std::copy (block.getFrames(), block.getFrames() + 256, output.getFrames() + start);

        if (start == 20480)
        {
            slow.release.signal();
            editor.join();
        }
    }

    // The old filter sounded on while the new one was built, and the new one (flat too) took
    // over without a gap.
    EXPECT_LT (delayError (output, signal, t.getLatencySamples()), 1.0e-12);
    EXPECT_EQ (t.getUnfilteredBlockCount(), 0);
    t.setSource (nullptr);
}

TEST_F (SpectralTransformerTest, ANewOrderCrossfadesFromTheOldFilterToTheNewOne)
{
    for (int blockSize : { 256, 0 })
    {
        SCOPED_TRACE (blockSize);
        SpectralTransformer t (&wrapper);
        t.getOrderParameter().setValue (11.0);
        t.setEnabled (true);
        const int oldLatency = t.getLatencySamples();

        // A new order while the filter sounds; at order 12 the new output is whole after its
        // latency, a transform and a hop, and the crossfade takes one hop.
        const int change = 20000, newLatency = 3 * 2048 - 1, whole = newLatency + 4096 + 2048, fade = 2048;
        const auto signal = slowSine (change + whole + fade + 20000);
        const auto lengths = blockLengths (blockSize);
        SSE2Buffer output (signal.getSize()), block (*std::max_element (lengths.begin(), lengths.end()));
        int position = 0;

        for (int b = 0; position < signal.getSize(); ++b)
        {
            int n = std::min (lengths[(size_t) b % lengths.size()], signal.getSize() - position);

            if (position < change)
                n = std::min (n, change - position);
            else if (position == change)
                t.getOrderParameter().setValue (12.0);

            block.setSize (n);
            std::copy (signal.getFrames() + position, signal.getFrames() + position + n, block.getFrames());
            t.process (block);
            std::copy (block.getFrames(), block.getFrames() + n, output.getFrames() + position);
            position += n;
        }

        EXPECT_EQ (t.getLatencySamples(), newLatency);
        EXPECT_LT (delayErrorBetween (output, signal, oldLatency, 0, change + whole), 1.0e-12);
        EXPECT_LT (delayErrorBetween (output, signal, newLatency, change + whole + fade, output.getSize()), 1.0e-12);

        // Never a silent frame once the first filter spoke, never a jump.
        EXPECT_EQ (longestSilence (output, oldLatency + 1, output.getSize()), 0);
        EXPECT_LT (largestStep (output, oldLatency + 1), 2.0e-3);
    }
}

TEST_F (SpectralTransformerTest, AFilterEnabledWhileAudioPassesCrossfadesFromTheUnfilteredSound)
{
    // Without a plan of its length yet the filter lets the audio pass, then crossfades into
    // its own output once that is whole.
    eq::FFTWrapper measuring { eq::FFTWrapper::defaultPlanningFlags, 0.02 };
    measuring.holdPlanningForTesting (true);

    SpectralTransformer t (&measuring);
    t.getOrderParameter().setValue (10.0);
    t.setEnabled (true);
    EXPECT_TRUE (t.isWaitingForPlan());

    const int latency = t.getLatencySamples(), whole = latency + 1024 + 512, fade = 512;
    const auto signal = slowSine (469 * 128);
    SSE2Buffer output (signal.getSize()), block (128);
    int planned = -1;

    for (int start = 0; start < signal.getSize(); start += 128)
    {
        if (start == 4096)
            measuring.holdPlanningForTesting (false);

        // The timer that looks for the plan runs on the message thread.
        if (start >= 4096 && planned < 0)
        {
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! t.isWaitingForPlan(); }, 20000));
            planned = start;
        }

        std::copy (signal.getFrames() + start, signal.getFrames() + start + 128, block.getFrames());
        t.process (block);
        std::copy (block.getFrames(), block.getFrames() + 128, output.getFrames() + start);
    }

    EXPECT_EQ (t.getUnfilteredBlockCount(), planned / 128);
    EXPECT_LT (delayErrorBetween (output, signal, 0, 0, planned + whole), 1.0e-12);
    EXPECT_LT (delayErrorBetween (output, signal, latency, planned + whole + fade, output.getSize()), 1.0e-12);
    EXPECT_EQ (longestSilence (output, 1, output.getSize()), 0);
}

TEST_F (SpectralTransformerTest, AFallbackSoundsUntilTheFilterIsWholeAndIsCrossfadedFrom)
{
    SpectralTransformer t (&wrapper);
    t.getOrderParameter().setValue (10.0);
    t.setEnabled (true);
    EXPECT_TRUE (t.wantsFallback());

    const int latency = t.getLatencySamples(), whole = latency + 1024 + 512, fade = 512;
    const auto signal = slowSine (20000);
    SSE2Buffer output (signal.getSize()), block (100), other (100);

    for (int start = 0; start < signal.getSize(); start += 100)
    {
        std::copy (signal.getFrames() + start, signal.getFrames() + start + 100, block.getFrames());

        // What the owner sounded without the filter: here half the input.
        for (int i = 0; i < 100; ++i)
            other[i] = { 0.5 * block[i].right, 0.5 * block[i].left };

        t.process (block.getFrames(), 100, t.wantsFallback() ? other.getFrames() : nullptr);
        std::copy (block.getFrames(), block.getFrames() + 100, output.getFrames() + start);
    }

    EXPECT_FALSE (t.wantsFallback());

    for (int i = 0; i < whole - 100; ++i)
        ASSERT_NEAR (output[i].left, 0.5 * signal[i].left, 1.0e-12) << i;

    EXPECT_LT (delayErrorBetween (output, signal, latency, whole + fade + 100, output.getSize()), 1.0e-12);
    EXPECT_LT (largestStep (output), 2.0e-3);
}

TEST_F (SpectralTransformerTest, PureDelayAtEveryOrderAndBlockSize)
{
    for (int order : { 10, 12, 13, 16 })
    {
        for (int blockSize : { 1, 17, 512, 4096, 0 })
        {
            SCOPED_TRACE (juce::String (order) + ", blocks " + juce::String (blockSize));
            SpectralTransformer t (&wrapper);
            t.getOrderParameter().setValue (order);
            t.setBlockSize (blockSize);
            t.setEnabled (true);

            const int h = t.getHopLength();
            const int latency = t.getLatencySamples();
            EXPECT_EQ (latency, 3 * h - 1);

            // Impulses just before, at and after hop boundaries and in the middle of a hop.
            SSE2Buffer impulses (latency + 6 * h);
            for (int p : { 0, h - 1, 2 * h, 3 * h + 1, 4 * h + h / 2 })
                impulses[p] = { 1.0, -1.0 };

            EXPECT_LT (delayError (render (t, impulses, blockLengths (blockSize)), impulses, latency), 1.0e-12);

            const auto signal = makeNoise (latency + 3 * h, 0.5, 3);
            EXPECT_LT (delayError (render (t, signal, blockLengths (blockSize)), signal, latency), 1.0e-12);
        }
    }
}

TEST_F (SpectralTransformerTest, PureDelayAtEveryRateWithFlatGainsFromASource)
{
    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        FunctionSource flat (rate, [] (double) { return SpectralTransformer::BinGains {}; });
        SpectralTransformer t (&wrapper);
        t.getOrderParameter().setValue (12.0);
        t.setSource (&flat);
        t.setEnabled (true);
        EXPECT_GE (flat.fills, 1);

        const auto signal = makeNoise (t.getLatencySamples() + 5000, 0.5, (juce::int64) rate);
        EXPECT_LT (delayError (render (t, signal, { 480 }), signal, t.getLatencySamples()), 1.0e-12);
        t.setSource (nullptr);
    }
}

TEST_F (SpectralTransformerTest, TwoCookbookBandsInLevelAndPhase)
{
    constexpr double rate = 44100.0;
    const TwoBands bands (rate);
    auto source = twoBandSource (bands, rate);

    for (int order : { 12, 13 })
    {
        SpectralTransformer t (&wrapper);
        t.getOrderParameter().setValue (order);
        t.setSource (&source);
        t.setEnabled (true);

        for (double hz : { 40.0, 100.0, 200.0, 500.0, 1000.0, 1234.5, 3000.0, 10000.0, 15000.0 })
        {
            SCOPED_TRACE (juce::String (order) + ": " + juce::String (hz) + " Hz");
            const auto [levelDb, phaseDegrees] = sineThrough (t, rate, hz);
            EXPECT_NEAR (levelDb, 20.0 * std::log10 (bands.magnitude (hz)), 0.05);
            EXPECT_NEAR (phaseDegrees, 0.0, 0.1);
        }

        t.setSource (nullptr);
    }
}

TEST_F (SpectralTransformerTest, LeftRightAndMidSideMatrices)
{
    struct Case { const char* name; SpectralTransformer::BinGains g; SSE2Frame (*expected) (SSE2Frame); };

    const Case cases[] = {
        { "right halved", { 0.5, 1.0, 1.0, 1.0 }, [] (SSE2Frame f) { return SSE2Frame { 0.5 * f.right, f.left }; } },
        { "side 0", { 1.0, 1.0, 0.0, 1.0 }, [] (SSE2Frame f) { return SSE2Frame { 0.5 * (f.right + f.left), 0.5 * (f.right + f.left) }; } },
        { "mid 0", { 1.0, 1.0, 1.0, 0.0 }, [] (SSE2Frame f) { return SSE2Frame { 0.5 * (f.right - f.left), 0.5 * (f.left - f.right) }; } },
        { "all 1", {}, [] (SSE2Frame f) { return f; } },
    };

    const auto input = makeNoise (20000, 0.5, 9);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FunctionSource source (48000.0, [g = c.g] (double) { return g; });
        SpectralTransformer t (&wrapper);
        t.getOrderParameter().setValue (10.0);
        t.setSource (&source);
        t.setEnabled (true);

        SSE2Buffer expected (input.getSize());
        for (int i = 0; i < input.getSize(); ++i)
            expected[i] = c.expected (input[i]);

        EXPECT_LT (delayError (render (t, input, { 333 }), expected, t.getLatencySamples()), 1.0e-12);
        t.setSource (nullptr);
    }
}

TEST_F (SpectralTransformerTest, LateWorkersAndTheCallingThreadGiveTheSameOutput)
{
    constexpr double rate = 44100.0;
    const TwoBands bands (rate);
    auto source = twoBandSource (bands, rate);
    const auto input = makeNoise (40 * 2048, 0.5, 11);

    auto renderWith = [&] (bool hold, bool callingThread, int blockSize, int& late)
    {
        SpectralTransformer t (&wrapper);
        t.getOrderParameter().setValue (12.0);
        t.setSource (&source);
        t.setComputeOnCallingThread (callingThread);
        t.setEnabled (true);
        t.holdWorkersForTesting (hold);
        auto out = render (t, input, { blockSize });
        late = t.getLateHopCount();
        t.holdWorkersForTesting (false);
        t.setSource (nullptr);
        return out;
    };

    int lateFree = 0, lateHeld = 0, lateCalling = 0;
    const auto freeRunning = renderWith (false, false, 256, lateFree);
    const auto held = renderWith (true, false, 256, lateHeld);
    const auto callingThread = renderWith (false, true, 256, lateCalling);

    EXPECT_LT (delayError (held, freeRunning, 0), 1.0e-12);
    EXPECT_LT (delayError (callingThread, freeRunning, 0), 1.0e-12);
    EXPECT_GE (lateHeld, 35);
    EXPECT_EQ (lateCalling, 0);

    // Blocks longer than a hop leave the workers no time: the same output.
    for (int blockSize : { 4096, 8192 })
    {
        SCOPED_TRACE (blockSize);
        int late = 0;
        EXPECT_LT (delayError (renderWith (false, false, blockSize, late), freeRunning, 0), 1.0e-12);
    }

    // And it is the filtered signal, not silence.
    double energy = 0.0;
    for (int i = input.getSize() / 2; i < input.getSize(); ++i)
        energy += held[i].left * held[i].left;

    EXPECT_GT (energy, 1.0);
}

TEST_F (SpectralTransformerTest, AWorkerFlushesDenormalsAsTheAudioThreadDoes)
{
    // A decayed tail: every frame subnormal. A worker that kept them would hand back 8192 of
    // 8192 subnormal frames (and take many times as long over them); it hands back zeros.
    constexpr int order = 13, n = 1 << order;
    eq::SpectralGains gains;
    gains.resize (n);
    const std::atomic<const eq::ComplexTransform*> transform { &wrapper.getComplexTransform (order) };

    eq::FFTRenderer worker;
    worker.prepare (n, &transform, &gains);
    worker.start();

    const double tiny = 1.0e-310;
    ASSERT_EQ (std::fpclassify (tiny), FP_SUBNORMAL);

    for (int i = 0; i < n; ++i)
        worker.getInput()[i] = { tiny, -tiny };

    worker.submit();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return worker.getState() == eq::FFTRenderer::done; }, 20000));

    int subnormal = 0;

    for (int i = 0; i < n; ++i)
        subnormal += (std::fpclassify (worker.getOutput()[i].right) == FP_SUBNORMAL ? 1 : 0)
                   + (std::fpclassify (worker.getOutput()[i].left) == FP_SUBNORMAL ? 1 : 0);

    EXPECT_EQ (subnormal, 0);
    worker.stop();
}

TEST_F (SpectralTransformerTest, BadInputComesOutAsSilence)
{
    SpectralTransformer t (&wrapper);
    t.getOrderParameter().setValue (10.0);
    t.setEnabled (true);

    auto input = makeNoise (8000, 0.5, 5);
    const double inf = std::numeric_limits<double>::infinity();
    input[100] = { std::nan (""), 0.25 };
    input[700] = { inf, -inf };
    input[1500] = { -0.5, inf };

    const auto out = render (t, input, { 512 });
    SSE2Buffer cleaned (input.getSize());
    std::copy (input.getFrames(), input.getFrames() + input.getSize(), cleaned.getFrames());
    cleaned[100] = cleaned[700] = cleaned[1500] = {};

    EXPECT_LT (delayError (out, cleaned, t.getLatencySamples()), 1.0e-12);
}

TEST_F (SpectralTransformerTest, ProcessAllocatesNothing)
{
    const auto input = makeNoise (3 * 8192, 0.5, 6);

    for (bool callingThread : { false, true })
    {
        for (int blockSize : { 1, 17, 512, 4096, 0 })
        {
            SCOPED_TRACE (juce::String (blockSize) + (callingThread ? ", calling thread" : ", workers"));
            SpectralTransformer t (&wrapper);
            t.getOrderParameter().setValue (11.0);
            t.setComputeOnCallingThread (callingThread);
            t.setEnabled (true);

            const auto lengths = blockLengths (blockSize, 200);
            SSE2Buffer block (4096);
            long allocations = 0;

            {
                const test::ScopedAllocationCounter counter;

                for (int position = 0, b = 0; position < input.getSize(); ++b)
                {
                    const int n = std::min (lengths[(size_t) b % lengths.size()], input.getSize() - position);
                    block.setSize (n);
                    t.process (block);
                    position += n;
                }

                allocations = counter.getCount();
            }

            EXPECT_EQ (allocations, 0);
        }
    }
}

TEST_F (SpectralTransformerTest, EditsWhileAThreadRenders)
{
    constexpr double rate = 44100.0;
    const TwoBands bands (rate);
    auto source = twoBandSource (bands, rate);

    auto t = std::make_unique<SpectralTransformer> (&wrapper);
    t->getOrderParameter().setValue (10.0);
    t->setSource (&source);
    t->setEnabled (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread feeder ([&]
    {
        juce::Random random (1);
        SSE2Buffer block (2048);

        while (! stop.load())
        {
            block.setSize (1 + random.nextInt (2048));

            for (int i = 0; i < block.getSize(); ++i)
                block[i] = { random.nextDouble() - 0.5, random.nextDouble() - 0.5 };

            t->process (block);
            ++blocks;
        }
    });

    juce::Random random (2);

    for (int edit = 0; edit < 60; ++edit)
    {
        switch (edit % 4)
        {
            case 0:  t->getOrderParameter().setValue (10 + random.nextInt (4)); break;
            case 1:  t->setBlockSize (1 + random.nextInt (4096)); break;
            case 2:  t->setEnabled (false); break;
            default: t->setEnabled (true); break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // A last edit, then the feeder stops and the transformer goes while a worker may still be
    // in its job.
    t->setEnabled (true);
    std::this_thread::sleep_for (std::chrono::milliseconds (5));
    stop = true;
    feeder.join();
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GE (t->getNumRunningWorkers(), SpectralTransformer::numRenderers);

    // After an order change the old filter sounds on until the new one's output is whole, then
    // a crossfade; after it, the input delayed by the new latency, through the gains filled
    // again for the new order (a crossfade the stress left running ends first).
    const int fillsBefore = source.fills;
    t->getOrderParameter().setValue (12.0);
    EXPECT_GT (source.fills, fillsBefore);

    const auto signal = makeNoise (100000, 0.5, 8);
    source.gainsAt = [] (double) { return SpectralTransformer::BinGains {}; };
    t->updateResponse();
    const auto settled = render (*t, signal, { 100 });
    EXPECT_LT (delayErrorBetween (settled, signal, 6143, 70000, settled.getSize()), 1.0e-12);

    source.gainsAt = [&bands] (double hz) { const double g = bands.magnitude (hz); return SpectralTransformer::BinGains { g, g, 1.0, 1.0 }; };
    t->updateResponse();
    const auto [levelDb, phaseDegrees] = sineThrough (*t, rate, 1000.0);
    EXPECT_NEAR (levelDb, 20.0 * std::log10 (bands.magnitude (1000.0)), 0.05);
    EXPECT_NEAR (phaseDegrees, 0.0, 0.1);

    // Destroyed mid-job: a job is running on a worker right now.
    t->holdWorkersForTesting (false);
    SSE2Buffer block (t->getHopLength());
    t->process (block);
    t->setSource (nullptr);
    t.reset();
}

TEST_F (SpectralTransformerTest, GainsAlikeInBothLanesFilterAsTheFullMatrixDoes)
{
    // The same response twice: once alike in both lanes (one factor per bin), once with the
    // left gains a rounding step away, which takes the full M/S and L/R matrix. Both filter
    // the same frames to the same result within rounding.
    constexpr int order = 10, n = 1 << order;
    const auto& transform = wrapper.getComplexTransform (order);
    eq::SpectralGains alike, apart;
    alike.resize (n);
    apart.resize (n);

    const auto fillWith = [] (double leftScale)
    {
        return [leftScale] (eq::SpectralGains::Set& set)
        {
            for (int k = 0; k <= n / 2; ++k)
            {
                const double g = 0.5 + 0.4 * std::sin (0.05 * k), q = 1.25 - 0.5 * std::cos (0.02 * k);
                set.lr.getFrames()[k] = { g, g * leftScale };
                set.ms.getFrames()[k] = { q, q };
            }

            for (int k = 1; k < n / 2; ++k)
            {
                set.lr.getFrames()[n / 2 + k] = set.lr.getFrames()[k];
                set.ms.getFrames()[n / 2 + k] = set.ms.getFrames()[k];
            }
        };
    };

    alike.publish (fillWith (1.0));
    apart.publish (fillWith (1.0 + std::ldexp (1.0, -50)));

    const eq::SpectralGains::Reader alikeReader (alike), apartReader (apart);
    EXPECT_TRUE (alikeReader.get().isUniform);
    EXPECT_FALSE (apartReader.get().isUniform);

    const auto noise = makeNoise (n, 0.5, 31);
    eq::FFTBuffer in, work, outAlike, outApart;

    for (auto* b : { &in, &work, &outAlike, &outApart })
        b->reset (n);

    std::copy (noise.getFrames(), noise.getFrames() + n, in.getFrames());
    eq::spectralfilter::filter (transform, in, work, outAlike, alikeReader.get());
    eq::spectralfilter::filter (transform, in, work, outApart, apartReader.get());

    double largest = 0.0, difference = 0.0;

    for (int i = 0; i < n; ++i)
    {
        largest = std::max ({ largest, std::abs (outAlike[i].left), std::abs (outAlike[i].right) });
        difference = std::max ({ difference, std::abs (outAlike[i].left - outApart[i].left),
                                 std::abs (outAlike[i].right - outApart[i].right) });
    }

    EXPECT_GT (largest, 0.1);
    EXPECT_LT (difference, 1.0e-13);
}
