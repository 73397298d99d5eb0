// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoAnalyzerClientChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarq::eq
{

namespace
{
    // Turns one channel's packed transform values into a hatched curve and a line of held peaks. A
    // paint fetches the renderer's spectra, folds them into the held bin magnitudes, maps those to
    // one level per pixel column and hands the resulting y positions to the layer. The order
    // matters: the mapping reads what setSpectrum() last stored, and the peaks build on the levels
    // of earlier mappings. The hatching tiles are made beforehand, on construction and on a colour
    // change.
    constexpr float lowestLevel = std::numeric_limits<float>::lowest();
    constexpr double topFrequency = 22000.0;
}

//==============================================================================
juce::Image createChannelIcon (int kind, const juce::Colour& colour)
{
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    g.setColour (colour.withMultipliedAlpha (0.8f));
    g.fillAll();
    g.setColour (colour);

    // Lines run past the tile or lie on its edge so that repeated tiles join up: the vertical
    // lines at x = 0 and x = 10 each leave one pixel inside, and two neighbouring tiles make the
    // full 2 from them.
    static constexpr float lines[4][3][4] = {
        { { -10, -10, 20, 20 }, { 0, -10, 20, 10 }, { -10, 0, 10, 20 } },
        { { -10, 20, 20, -10 }, { -10, 10, 10, -10 }, { 0, 20, 20, 0 } },
        { { 5, 0, 5, 10 }, { 0, 0, 0, 10 }, { 10, 0, 10, 10 } },
        { { 0, 5, 10, 5 }, { 0, 0, 10, 0 }, { 0, 10, 10, 10 } },
    };

    if (kind >= 0 && kind < 4)
        for (auto& l : lines[kind])
            g.drawLine (l[0], l[1], l[2], l[3], 2.0f);

    return image;
}

juce::Image createFillTile (const juce::Image& tile)
{
    // A tiled fill at half opacity scales every pixel by 129 / 256 as it blends it (the
    // renderer's own rule for an opacity of 0.5); the tile scaled that way once, drawn at full
    // opacity, gives the same pixels inside the area without the per-pixel scaling.
    juce::Image scaled = tile.convertedToFormat (juce::Image::ARGB).createCopy();
    const juce::Image::BitmapData pixels (scaled, juce::Image::BitmapData::readWrite);

    // The conversion to ARGB makes the cast valid, and the copy keeps the caller's icon unscaled.
    // Pixels are premultiplied, so one factor scales alpha and colour together: an alpha of 255
    // becomes 255 * 129 / 256 = 128.
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->multiplyAlpha (128);

    return scaled;
}

//==============================================================================
StereoAnalyzerClientChannel::StereoAnalyzerClientChannel (int index, StereoAnalyzerRenderer* rendererToShow,
                                                          const juce::String& suffix)
    : AnalyzerClient (index),
      renderer (rendererToShow)
{
    const auto channelName = getChannelName (index);
    enabled = std::make_unique<core::OnOffParameter> ("enabled" + channelName + suffix, false);
    enabled->setStyleName ("c_" + channelName);

    icon = createChannelIcon (index, juce::Colours::white);
    fillTile = createFillTile (icon);
    SimpleColorableObject::setColour (juce::Colours::white);

    if (rendererToShow != nullptr)
        setSettings (rendererToShow->getSettings());
}

StereoAnalyzerClientChannel::~StereoAnalyzerClientChannel()
{
    setSettings (nullptr);
}

juce::String StereoAnalyzerClientChannel::getChannelName (int index)
{
    // One index picks the name, the spectrum channel and the icon pattern, so this order must stay
    // in step with both.
    static const char* const names[] = { "left", "right", "mid", "side" };
    return index >= 0 && index < 4 ? names[index] : "";
}

void StereoAnalyzerClientChannel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* s = getSettings();

    if (s == nullptr)
        return;

    // Comparing a count with the last one seen lets each channel notice a request by itself;
    // several requests between two callbacks clear the peaks once.
    const int resets = s->getPeakResetCount();

    if (transformSize != s->getDFTSize() || resets != seenPeakResets)
        resetPeaks();

    seenPeakResets = resets;
}

void StereoAnalyzerClientChannel::resetPeaks()
{
    std::fill (peakLevels.begin(), peakLevels.end(), lowestLevel);
}

void StereoAnalyzerClientChannel::setColour (juce::Colour newColour)
{
    // Compared before the store below, after which the old colour is no longer there to compare
    // with.
    if (newColour != getColour())
    {
        icon = createChannelIcon (getChannelIndex(), newColour);
        fillTile = createFillTile (icon);
    }

    SimpleColorableObject::setColour (newColour);
}

//==============================================================================
void StereoAnalyzerClientChannel::setSpectrum (const float* values, int count)
{
    auto* s = getSettings();

    if (s == nullptr)
        return;

    const int m = s->getDFTSize();
    const int bins = m / 2 + 1;

    // Under a new size the old bins stand for other frequencies, so nothing is carried over.
    if (transformSize != m)
    {
        transformSize = m;
        spectrum.assign ((size_t) bins, 0.0f);
        resetPeaks();
    }

    const float d = (float) s->getReleaseFactor();
    const int n = std::min (m, count);
    const int half = m / 2;

    for (int k = 0; k < bins; ++k)
    {
        // The magnitude of bin k from the packed pair (Re at k, Im at M/2 + k).
        float v = 0.0f;

        // With M = 8, bin 1 pairs elements 1 and 5, while bins 0 and 4 have a real part only. When
        // fewer values than M arrive, a bin without its imaginary part uses |Re|, and a bin
        // without either falls towards 0.
        if (k < n)
        {
            // Spectra of audio are far from the float range's ends, so the plain root needs none
            // of hypot's care against overflow.
            if (k == 0 || k == half || half + k >= n)
                v = std::abs (values[k]);
            else
                v = std::sqrt (values[k] * values[k] + values[half + k] * values[half + k]);
        }

        auto& held = spectrum[(size_t) k];
        // With d = 0.9, a held 1 and a new 0 give 0.9. As v is the first argument, std::max
        // returns it when the held value is NaN, so such a bin recovers with the next finite
        // value.
        held = std::max (v, d * held + (1.0f - d) * v);
    }
}

double StereoAnalyzerClientChannel::getPointFrequency (int j, int points)
{
    constexpr double ratio = 2205.0;
    const float exponent = points > 1 ? (float) j / (float) (points - 1) : 0.0f;
    // Point 0 lies at 22000 / 2205, about 9.98 Hz, and the last at 22000 Hz; each step between
    // multiplies the frequency by the same factor. A single point takes the low end.
    return std::pow (ratio, (double) exponent) / ratio * topFrequency;
}

void StereoAnalyzerClientChannel::mapToDisplay (int width, int height)
{
    auto* s = getSettings();

    if (s == nullptr || width <= 0)
        return;

    const auto w = (size_t) width;

    // The size of one array stands for all four, which are resized together. The peaks go too,
    // since point j now means another frequency.
    if (pointLevels.size() != w)
    {
        pointLevels.assign (w, 0.0f);
        peakLevels.assign (w, lowestLevel);
        pointY.assign (w, 0.0f);
        peakY.assign (w, 0.0f);
    }

    const double fs = s->getSampleRate();
    const double nyq = fs * 0.5;
    // The size the held spectrum was filled for, not the settings' current one, so that m and bins
    // agree even if the settings have changed since.
    const int m = transformSize;
    const int bins = (int) spectrum.size();
    const float slope = (float) s->getSlope();
    static const double ln2 = std::log (2.0);

    // The NaN levels set here are skipped by the peak update below, so peaks already held survive.
    if (fs <= 0.0 || m < 2 || bins < 2)
    {
        // No rate yet: nothing to place; every point lies on the bottom edge.
        std::fill (pointLevels.begin(), pointLevels.end(), std::numeric_limits<float>::quiet_NaN());
    }
    else
    {
        // The tilt of each bin and the frequency of each point depend only on the transform
        // size, the rate, the slope and the width: made again only when one of them changes.
        if (tiltSize != m || tiltRate != fs || tiltSlope != slope || (int) binTilt.size() != bins)
        {
            binTilt.resize ((size_t) bins);
            const float k = (float) (slope * std::log (nyq) / ln2);

            for (int i = 0; i < bins; ++i)
            {
                // Half the rate cancels out for i > 0, leaving -slope * log2 (i / m): with slope 3
                // and i = m / 4 the bin is lowered by 6 dB. Bin 0 has no logarithm, so its t is 0
                // and it is lowered by the whole of k.
                const float t = i == 0 ? 0.0f : (float) (slope * std::log ((double) i / m * nyq) / ln2);
                binTilt[(size_t) i] = k - t;
            }

            tiltSize = m;
            tiltRate = fs;
            tiltSlope = slope;
        }

        if (pointsRate != fs || pointRatio.size() != w)
        {
            pointRatio.resize (w);

            for (int j = 0; j < width; ++j)
                pointRatio[(size_t) j] = (float) (getPointFrequency (j, width) / nyq);

            pointsRate = fs;
        }

        binLevels.resize ((size_t) bins);

        // The floor of 1e-15 puts silence at -300 dB before the tilt instead of minus infinity.
        for (int i = 0; i < bins; ++i)
            binLevels[(size_t) i] = 20.0f * std::log10 (std::max (spectrum[(size_t) i], 1e-15f)) - binTilt[(size_t) i];

        const double binsPerUnit = 0.5 * m;     // bin index per frequency relative to nyq
        float prev = 0.0f;

        for (int j = 0; j < width; ++j)
        {
            const float f = pointRatio[(size_t) j];
            float v = std::numeric_limits<float>::quiet_NaN();

            if (f > 1.0f)
            {
                v = lowestLevel;    // above half the rate: no bin
            }
            else
            {
                // Rounding outwards lets neighbouring points share a bin: from 3.2 to 3.4 the
                // range is bin 3 alone, and the next point starts at bin 3 again. The end is
                // exclusive.
                const int k0 = (int) std::floor (prev * binsPerUnit);
                const int k1 = std::min (bins, (int) std::ceil (f * binsPerUnit));

                for (int b = k0; b < k1; ++b)
                {
                    const float level = binLevels[(size_t) b];

                    if (! std::isnan (level) && (std::isnan (v) || level > v))
                        v = level;
                }

                if (std::isnan (v))
                {
                    const double p = (bins - 1) * (double) f;
                    const int i0 = juce::jlimit (0, bins - 1, (int) p);
                    const int i1 = juce::jlimit (0, bins - 1, i0 + 1);
                    // The weight eases from 0 on bin i0 to 1 at the next: p = 10.25 gives about
                    // 0.15, p = 10.5 gives 0.5.
                    const double weight = (1.0 - std::cos (juce::MathConstants<double>::pi * (p - (int) p))) * 0.5;
                    v = (float) (binLevels[(size_t) i1] * weight + (1.0 - weight) * binLevels[(size_t) i0]);
                }
            }

            pointLevels[(size_t) j] = v;
            prev = f;
        }
    }

    for (size_t j = 0; j < w; ++j)
    {
        const float level = pointLevels[j];
        auto& peak = peakLevels[j];

        if (! std::isnan (level) && (std::isnan (peak) || level > peak))
            peak = level;
    }

    const float center = (float) s->getCenter();
    const float range = (float) s->getRange();
    const float h = (float) height;

    auto toY = [center, range, h] (float level)
    {
        // With center 10, range 80 and a height of 400, -10 dB gives y = 0, -50 dB gives 200 and
        // -90 dB gives 400. The lowest float ends at the bottom whether the product overflows or
        // is limited.
        const float y = -((level + center) / range) * h;
        return std::isfinite (y) ? juce::jlimit (0.0f, h, y) : h;
    };

    for (size_t j = 0; j < w; ++j)
    {
        pointY[j] = toY (pointLevels[j]);
        peakY[j] = toY (peakLevels[j]);
    }

    // Only the pixel positions are smoothed; the peaks in dB keep being compared with unsmoothed
    // levels.
    s->smooth (pointY.data(), width);
    s->smooth (peakY.data(), width);
}

void StereoAnalyzerClientChannel::paint (juce::Graphics& g, int width, int height, const juce::Colour& colour)
{
    // The channel is painted into the layer whatever begin() returns, so the held levels and peaks
    // advance either way.
    const bool drawing = ownLayer.begin (g, width, height);
    paintInto (ownLayer, width, height, colour);

    if (drawing)
        ownLayer.end (g);
}

void StereoAnalyzerClientChannel::paintInto (SpectrumLayer& layer, int width, int height, const juce::Colour& colour)
{
    // Leaving before getSpectra() means that a channel switched off asks for no transform and its
    // held spectrum stands still.
    if (enabled == nullptr || enabled->getValue() == 0.0)
        return;

    auto* r = renderer.get();

    if (r == nullptr)
        return;

    const auto& spectra = r->getSpectra();

    if (spectra.getNumChannels() <= getChannelIndex() || getChannelIndex() < 0)
        return;

    setSpectrum (spectra.getReadPointer (getChannelIndex()), spectra.getNumSamples());

    // setSpectrum() returns silently without settings, so they are checked again here before the
    // mapping.
    if (getSettings() == nullptr || spectrum.empty() || width <= 0)
        return;

    mapToDisplay (width, height);

    // The held peaks as a thin line, then the hatched area under the current levels over it.
    const auto lineColour = colour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (colour.getAlpha() * 0.6f)));
    layer.strokeThrough (peakY.data(), width, 0.5f, lineColour);
    // The tile has the colour given to setColour(); the colour passed to this paint affects the
    // peak line only.
    layer.fillUnder (pointY.data(), width, fillTile);
}

} // namespace tarq::eq
