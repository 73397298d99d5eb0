// SPDX-License-Identifier: GPL-3.0-or-later
// Analyser curves: the display mapping, a known sine at every phase, painting into an off-screen
// image, held peaks and their resets, NaN peaks and the channel tiles.

#include "support/TestHelpers.h"

#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using routing::SSE2Buffer;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    /** Settings, an analyser with its renderer and the left curve of the output. */
    struct Curve
    {
        // Smoothing is off, so that expected levels can be worked out from single bins, and the
        // curve is switched on, because a disabled one paints nothing. The planning flags are set
        // on the shared wrapper instance, not on this object.
        explicit Curve (double rate = 44100.0, int order = 10)
        {
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            settings.setSampleRate (rate);
            settings.getOrderParameter().setValue (order);
            settings.getSmoothParameter().setValue (0.0);
            renderer.setAnalyzer (&analyser);
            curve.setSettings (&settings);
            curve.getEnabledParameter()->setValue (1.0);
        }

        int size() const        { return settings.getDFTSize(); }

        /** Pushes one transform's worth of left-lane frames. */
        void pushLeft (const std::function<double (int)>& sample)
        {
            // The buffer holds size() frames, one whole transform. The left lane is the second
            // element of each frame; the first is kept silent.
            SSE2Buffer frames (size());
            for (int i = 0; i < frames.getSize(); ++i)
                frames[i] = { 0.0, sample (i) };

            analyser.push (frames);
        }

        // Paints onto a cleared, transparent image, so a non-zero alpha marks what the curve drew.
        // The call also takes in the pushed frames and updates levels and peaks, so tests call it
        // for that effect as well and may ignore the picture.
        juce::Image paint (int w, int h)
        {
            juce::Image image (juce::Image::ARGB, w, h, true);
            juce::Graphics g (image);
            curve.paint (g, w, h, colour);
            return image;
        }

        // The order of these members matters: the analyser and the renderer are given a pointer to
        // the settings, and the curve one to the renderer. Each is built after what it points to
        // and destroyed before it.
        eq::AnalyserSettings settings;
        eq::StereoAnalyzer analyser { &settings };
        eq::StereoAnalyzerRenderer renderer { &settings };
        eq::StereoAnalyzerClientChannel curve { 0, &renderer, "post" };
        juce::Colour colour { 0xff2080c0 };
    };

    /** A flat packed spectrum: magnitude a in every bin. */
    std::vector<float> flatSpectrum (int m, float a)
    {
        std::vector<float> v ((size_t) m, 0.0f);
        // Entries 0 to m / 2 are set and the rest stay zero; for m = 1024 that makes 513 entries
        // of a and 511 zeros.
        for (int k = 0; k <= m / 2; ++k)
            v[(size_t) k] = a;
        return v;
    }

    bool imageIsEmpty (const juce::Image& image)
    {
        // Any alpha above zero counts as drawn, however faint, and the search ends at the first
        // such pixel.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    /** The sum of the alpha values of a column over the rows, in units of full alpha. */
    double columnAlpha (const juce::Image& image, int x, int fromRow, int toRow)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        double sum = 0.0;
        // The range excludes toRow. A line half a pixel thick at alpha 0.6 adds up to about 0.3,
        // whether it lies in one row or is shared between two.
        for (int y = fromRow; y < toRow; ++y)
            sum += data.getPixelColour (x, y).getAlpha() / 255.0;
        return sum;
    }
}

//==============================================================================
TEST (StereoAnalyzerClientChannel, DisplayMapping)
{
    // The axis of a 1001-point view.
    EXPECT_NEAR (eq::StereoAnalyzerClientChannel::getPointFrequency (0, 1001), 22000.0 / 2205.0, 1e-9);
    // The axis is logarithmic and spans a ratio of 2205, so the middle point is the geometric mean
    // of the two ends: 22000 / sqrt(2205), about 468.5 Hz.
    EXPECT_NEAR (eq::StereoAnalyzerClientChannel::getPointFrequency (500, 1001), 22000.0 / std::sqrt (2205.0), 1e-3);
    EXPECT_NEAR (eq::StereoAnalyzerClientChannel::getPointFrequency (500, 1001), 468.5, 0.05);
    EXPECT_NEAR (eq::StereoAnalyzerClientChannel::getPointFrequency (1000, 1001), 22000.0, 1e-6);

    Curve c;
    const int m = c.size();

    // The slope: bin M/2 at -4.5 dB and bin M/4 at -9 dB of the untilted level.
    c.settings.getSlopeParameter().setValue (4.5);
    // A magnitude of 0.01 is 20 log10(0.01) = -40 dB, the untilted level in the two expectations
    // below.
    const auto flat = flatSpectrum (m, 0.01f);
    c.curve.setSpectrum (flat.data(), m);
    c.curve.mapToDisplay (1001, 300);
    // The tilt is the slope times log2(k / M). Bin M/2 gives log2(1/2) = -1 and so -4.5 dB; bin
    // M/4 gives -2 and so -9 dB.
    EXPECT_NEAR (c.curve.getBinLevels()[(size_t) m / 2], -40.0 - 4.5, 1e-4);
    EXPECT_NEAR (c.curve.getBinLevels()[(size_t) m / 4], -40.0 - 9.0, 1e-4);

    // Center 45 and range 60 put -75 dB in the middle.
    c.settings.getSlopeParameter().setValue (0.0);
    c.settings.getCenterParameter().setValue (45.0);
    c.settings.getRangeParameter().setValue (60.0);
    const auto quiet = flatSpectrum (m, (float) std::pow (10.0, -75.0 / 20.0));
    // Without a release of 0 the louder flat spectrum set before would still be held and hide the
    // quiet one.
    c.settings.getReleaseParameter().setValue (0.0);
    c.curve.setSpectrum (quiet.data(), m);
    c.curve.mapToDisplay (1001, 300);
    // The level sits 30 dB below the centre's offset: (75 - 45) / 60 = 0.5 of the height, so y =
    // 150 of 300. The spectrum is flat and untilted, so one point can stand for the curve.
    EXPECT_NEAR (c.curve.getPointY()[400], 150.0f, 1e-3);

    // Release 0 follows the spectrum, release 1 holds the highest value.
    for (double release : { 0.0, 1.0 })
    {
        c.settings.getReleaseParameter().setValue (release);
        // The loud spectrum has to come first: only a fall from it to the quiet one tells the two
        // releases apart.
        c.curve.setSpectrum (flat.data(), m);
        c.curve.setSpectrum (quiet.data(), m);
        EXPECT_FLOAT_EQ (c.curve.getHeldSpectrum()[3], release == 0.0 ? quiet[3] : flat[3]) << release;
    }

    // The fall is per paint: twice the refresh rate, half the time to fall 20 dB.
    c.settings.getReleaseParameter().setValue (0.5);
    const auto silence = flatSpectrum (m, 0.0f);
    // Counts the silent spectra needed to bring bin 3 from its full value to a tenth, which is 20
    // dB, and divides by the rate to get seconds. The loop ends only because a release of 0.5 lets
    // the held value fall.
    auto secondsToFall = [&] (double fps)
    {
        c.settings.getRefreshRateParameter().setValue (fps);
        // The held value is at or below a tenth after the previous run, so this lifts it back to
        // the full level and both runs start alike.
        c.curve.setSpectrum (flat.data(), m);
        int paints = 0;

        while (c.curve.getHeldSpectrum()[3] > flat[3] * 0.1f)
        {
            c.curve.setSpectrum (silence.data(), m);
            ++paints;
        }

        return paints / c.settings.getRefreshRateParameter().getValue();
    };

    // The number of paints is the same at both rates, so the times differ by 40 / 20 = 2 exactly;
    // the tight tolerance would expose a difference of even one paint.
    EXPECT_NEAR (secondsToFall (20.0) / secondsToFall (40.0), 2.0, 1e-9);
}

TEST (StereoAnalyzerClientChannel, ASineShowsItsLevelAtEveryPhase)
{
    constexpr int order = 14;
    constexpr double rate = 44100.0;
    constexpr int width = 1001;

    for (double phase : { 0.0, 0.5 * pi, pi, 1.5 * pi })
    {
        SCOPED_TRACE (phase);
        Curve c (rate, order);
        const int m = c.size();
        // The frequency is moved to the centre of a bin, so a whole number of periods fits the
        // transform. With m = 16384, 5000 Hz falls at 1857.6, giving k = 1858 and hz of about
        // 5001.
        const int k = (int) std::lround (5000.0 * m / rate);
        const double hz = k * rate / m;
        c.pushLeft ([&] (int i) { return 0.5 * std::sin (2.0 * pi * k * i / m + phase); });
        c.paint (width, 300);

        int nearest = 0;
        for (int j = 1; j < width; ++j)
            if (std::abs (eq::StereoAnalyzerClientChannel::getPointFrequency (j, width) - hz)
                < std::abs (eq::StereoAnalyzerClientChannel::getPointFrequency (nearest, width) - hz))
                nearest = j;

        // The bin falls into the nearest point or its neighbour on the far side.
        const auto& levels = c.curve.getPointLevels();
        // On this axis 5 kHz lies near point 808 of 1001, so both neighbours exist.
        const float shown = std::max ({ levels[(size_t) nearest - 1], levels[(size_t) nearest], levels[(size_t) nearest + 1] });
        // A real sine of amplitude 0.5 divides between positive and negative frequencies, leaving
        // a magnitude of 0.25, about -12 dB, to which the slope's tilt for bin k is added. Phase
        // has no part in it, so each pass expects the same level.
        const double expected = 20.0 * std::log10 (0.25) + c.settings.getSlope() * std::log2 ((double) k / m);
        EXPECT_NEAR (shown, expected, 0.1);
    }

    // At 22.05 kHz the points above 11025 Hz lie on the bottom edge; noise is finite everywhere.
    Curve low (22050.0, order);
    low.settings.getSlopeParameter().setValue (0.0);
    // A fixed seed makes the noise the same on each run.
    juce::Random random (5);
    low.pushLeft ([&] (int) { return random.nextDouble() - 0.5; });
    low.paint (width, 300);

    for (int j = 0; j < width; ++j)
    {
        ASSERT_TRUE (std::isfinite (low.curve.getPointLevels()[(size_t) j])) << j;

        if (eq::StereoAnalyzerClientChannel::getPointFrequency (j, width) > 11025.0)
        {
            // Beyond half the sample rate there are no bins, and such points must lie exactly on
            // the bottom edge, y = 300, not merely near it.
            ASSERT_EQ (low.curve.getPointY()[(size_t) j], 300.0f) << j;
        }
        else
        {
            ASSERT_LT (low.curve.getPointY()[(size_t) j], 300.0f) << j;
        }
    }
}

TEST (StereoAnalyzerClientChannel, EveryYIsOnTheViewAtEveryRate)
{
    juce::Random random (6);

    // The rate of -1 is the case without a usable sample rate: the curve must still give finite
    // values, all of them on the bottom edge.
    for (double rate : { -1.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Curve c (rate, 12);
        c.pushLeft ([&] (int i) { return i % 7 == 0 ? 0.9 : random.nextDouble() - 0.5; });
        c.paint (640, 200);

        for (size_t j = 0; j < 640; ++j)
        {
            // The held peaks are checked along with the current curve, since both are mapped to
            // the view and drawn.
            for (float y : { c.curve.getPointY()[j], c.curve.getPeakY()[j] })
            {
                ASSERT_TRUE (std::isfinite (y)) << j;
                ASSERT_GE (y, 0.0f) << j;
                ASSERT_LE (y, 200.0f) << j;
            }

            if (rate < 0.0)
            {
                ASSERT_EQ (c.curve.getPointY()[j], 200.0f);
            }
        }
    }
}

//==============================================================================
TEST (StereoAnalyzerClientChannel, PaintingAreaPeaksAndResets)
{
    constexpr int w = 200, h = 100;
    Curve c;
    const int m = c.size();
    c.settings.getSlopeParameter().setValue (0.0);
    // Release 0 makes the area follow each new spectrum at once, so after silence only the peak
    // line is left to measure.
    c.settings.getReleaseParameter().setValue (0.0);
    c.settings.getCenterParameter().setValue (45.0);
    c.settings.getRangeParameter().setValue (60.0);

    // An impulse has a flat spectrum: -75 dB lies at y = -((-75 + 45) / 60) H = H / 2.
    const double level = std::pow (10.0, -75.0 / 20.0);
    // The height is multiplied by m because a transform scaled by 1 / m spreads a single impulse
    // evenly over the bins, leaving level in each.
    c.pushLeft ([&] (int i) { return i == m / 2 ? level * m : 0.0; });
    auto image = c.paint (w, h);

    for (int x : { 20, 100, 180 })
    {
        int top = 0;
        // Finds the first row from the top with any ink. An empty column ends at h, which fails
        // the expectation below instead of reading past the image.
        while (top < h && juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).getPixelColour (x, top).getAlpha() == 0)
            ++top;

        EXPECT_NEAR (top, h / 2, 1) << x;
    }

    // The sound stops: the area falls to the bottom, the 0.5-pixel peak line stays at 0.6 alpha.
    c.pushLeft ([] (int) { return 0.0; });
    image = c.paint (w, h);
    // Ten rows around the middle take in the whole line wherever its anti-aliasing falls. The sum
    // should be 0.5 * 0.6 = 0.3, and dividing by the thickness gives the alpha back.
    const double peakLine = columnAlpha (image, 100, h / 2 - 5, h / 2 + 5);
    EXPECT_NEAR (peakLine / 0.5, 0.6, 4.0 / 255.0);
    // The last two rows are left out because the fallen curve lies on the bottom edge and may
    // leave ink there.
    EXPECT_EQ (columnAlpha (image, 100, h / 2 + 5, h - 2), 0.0);

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto pixel = data.getPixelColour (100, h / 2);
    // Colours of faint pixels are recovered from values premultiplied by alpha, which loses
    // precision; hence the wide tolerance of 8.
    EXPECT_NEAR (pixel.getRed(), c.colour.getRed(), 8);
    EXPECT_NEAR (pixel.getBlue(), c.colour.getBlue(), 8);

    // A reset request clears the line once; a later range change keeps the peaks.
    c.settings.requestPeakReset();
    test::pumpMessages (10);
    image = c.paint (w, h);
    EXPECT_LT (columnAlpha (image, 100, h / 2 - 5, h / 2 + 5), 0.01);

    // The reset has emptied the peaks, so they are built up again: an impulse is painted, then
    // silence, which leaves the peaks above the current curve.
    c.pushLeft ([&] (int i) { return i == m / 2 ? level * m : 0.0; });
    c.paint (w, h);
    c.pushLeft ([] (int) { return 0.0; });
    c.paint (w, h);
    // Plain auto makes a copy here, not a reference; otherwise the comparison below could compare
    // the levels with themselves.
    const auto held = c.curve.getPeakLevels();
    // Range affects only how levels map to y, so the peaks, which are kept as levels, have to be
    // identical afterwards.
    c.settings.getRangeParameter().setValue (50.0);
    test::pumpMessages (10);
    c.paint (w, h);
    EXPECT_EQ (c.curve.getPeakLevels(), held);

    // A disabled curve, or one without a renderer, leaves the image alone.
    c.curve.getEnabledParameter()->setValue (0.0);
    EXPECT_TRUE (imageIsEmpty (c.paint (w, h)));

    eq::StereoAnalyzerClientChannel orphan (2, nullptr, "pre");
    orphan.setSettings (&c.settings);
    orphan.getEnabledParameter()->setValue (1.0);
    juce::Image untouched (juce::Image::ARGB, w, h, true);
    {
        // The inner scope ends the Graphics before the image's pixels are read.
        juce::Graphics g (untouched);
        orphan.paint (g, w, h, c.colour);
    }
    EXPECT_TRUE (imageIsEmpty (untouched));
    EXPECT_EQ (orphan.getEnabledParameter()->getName(), "enabledmidpre");
    EXPECT_EQ (orphan.getEnabledParameter()->getStyleName(), "c_mid");
}

TEST (StereoAnalyzerClientChannel, NaNPeaksRecover)
{
    Curve c;
    const int m = c.size();
    auto spectrum = flatSpectrum (m, 0.01f);
    // One NaN goes into the entries that flatSpectrum fills and one into those it leaves at zero,
    // so both halves of the packed spectrum are covered.
    spectrum[5] = std::nanf ("");
    spectrum[m / 2 + 7] = std::nanf ("");
    c.curve.setSpectrum (spectrum.data(), m);
    c.curve.mapToDisplay (500, 100);

    // This spectrum is quieter than the first, 0.001 against 0.01. Ordered comparisons with NaN
    // are false, so a peak replaced only when the new level is greater would stay NaN for good;
    // the points hit by a NaN must take the new level instead.
    const auto finite = flatSpectrum (m, 0.001f);
    c.curve.setSpectrum (finite.data(), m);
    c.curve.mapToDisplay (500, 100);

    for (size_t j = 0; j < 500; ++j)
    {
        // A level only has to be a number, so minus infinity would pass here, but the y drawn from
        // it must be finite.
        ASSERT_FALSE (std::isnan (c.curve.getPeakLevels()[j])) << j;
        ASSERT_TRUE (std::isfinite (c.curve.getPeakY()[j])) << j;
    }
}

TEST (StereoAnalyzerClientChannel, ChannelTiles)
{
    const juce::Colour colour (0xff3060a0);
    // The mark on a tile is fully opaque and the ground around it has alpha 0.8 * 255 = 204; each
    // probe below states which of the two its pixel belongs to.
    const int full = 255, tile = juce::roundToInt (0.8 * 255);

    struct Probe { int kind, x, y, alpha; };
    const Probe probes[] = {
        { 0, 5, 5, full }, { 0, 0, 0, full }, { 0, 7, 0, tile }, { 0, 3, 0, tile },
        { 1, 4, 5, full }, { 1, 9, 0, full }, { 1, 2, 0, tile },
        { 2, 4, 3, full }, { 2, 5, 7, full }, { 2, 0, 2, full }, { 2, 2, 5, tile }, { 2, 7, 5, tile },
        { 3, 3, 4, full }, { 3, 6, 5, full }, { 3, 5, 9, full }, { 3, 5, 2, tile }, { 3, 5, 7, tile },
        { 4, 0, 0, tile }, { 4, 5, 5, tile }, { 4, 9, 9, tile },
    };

    for (auto& p : probes)
    {
        const auto icon = eq::createChannelIcon (p.kind, colour);
        ASSERT_EQ (icon.getWidth(), 10);
        ASSERT_EQ (icon.getHeight(), 10);
        EXPECT_NEAR (icon.getPixelAt (p.x, p.y).getAlpha(), p.alpha, 2) << p.kind << " at " << p.x << ", " << p.y;
    }

    // A colour change redraws the curve's tile.
    eq::StereoAnalyzerClientChannel curve (3, nullptr, "post");
    // The red of 255 belongs to the colour a curve starts with. It differs clearly from the 0x30
    // set next, so an icon that was not redrawn would fail the last check.
    EXPECT_EQ (curve.getIcon().getPixelAt (5, 5).getRed(), 255);
    curve.setColour (colour);
    EXPECT_EQ (curve.getColour(), colour);
    EXPECT_NEAR (curve.getIcon().getPixelAt (5, 5).getRed(), colour.getRed(), 2);
}

TEST (StereoAnalyzerClientChannel, TheScaledFillTileHatchesAnAreaAsTheTileAtHalfOpacityDoes)
{
    // A wavy area over a dark ground, hatched once with each channel's tile at half opacity and
    // once with its scaled tile at full opacity: most pixels alike, none more than two steps of
    // 255 apart (the renderer rounds the two ways a little differently).
    juce::Path area;
    area.startNewSubPath (300.0f, 120.0f);
    area.lineTo (0.0f, 120.0f);

    for (int x = 0; x < 300; ++x)
        area.lineTo ((float) x, 60.0f + 40.0f * std::sin ((float) x * 0.05f));

    area.closeSubPath();

    for (int kind = 0; kind < 5; ++kind)
    {
        const auto tile = eq::createChannelIcon (kind, juce::Colour (0xffd04020));
        juce::Image halfOpacity (juce::Image::ARGB, 300, 120, true), scaled (juce::Image::ARGB, 300, 120, true);

        for (auto* image : { &halfOpacity, &scaled })
        {
            juce::Graphics g (*image);
            // The ground is opaque, so the result is opaque too and comparing red, green and blue
            // below is enough.
            g.fillAll (juce::Colour (0xff202428));

            // The two ways must not be combined: the scaled tile already carries the half opacity,
            // so drawing it at 0.5 as well would halve it twice.
            if (image == &halfOpacity)
                g.setTiledImageFill (tile, 0, 0, 0.5f);
            else
                g.setTiledImageFill (eq::createFillTile (tile), 0, 0, 1.0f);

            g.fillPath (area);
        }

        int differing = 0, largest = 0;

        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 300; ++x)
            {
                const auto a = halfOpacity.getPixelAt (x, y), b = scaled.getPixelAt (x, y);
                // The largest difference of the three components, so one channel being off is not
                // averaged away by the others.
                const int step = juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                             std::abs (a.getBlue() - b.getBlue()));
                differing += step != 0 ? 1 : 0;
                largest = juce::jmax (largest, step);
            }

        EXPECT_LE (largest, 2) << kind;
        // Fewer than a quarter of the 36000 pixels, 9000, may differ at all, and the check before
        // it limits how far each may be off.
        EXPECT_LT (differing, 300 * 120 / 4) << kind;
    }
}
