// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/Analyser.h"
#include "Tarqlib/eq/SpectrumLayer.h"
#include "Tarqlib/eq/StereoAnalyzer.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarq::eq
{

/** The 10 x 10 tile that fills an area in a channel's pattern: the colour at 0.8 of its alpha,
    with lines 2 pixels thick in the colour itself. Kind 0 (left) falling diagonals, 1 (right)
    rising diagonals, 2 (mid) vertical and 3 (side) horizontal lines 5 pixels apart; any other
    kind is the plain tile. */
juce::Image createChannelIcon (int kind, const juce::Colour& colour);

/** The tile with which an area is hatched: a channel tile at half opacity, ready to be drawn at
    full opacity. */
juce::Image createFillTile (const juce::Image& tile);

/** One channel (left, right, mid or side) of a StereoAnalyzerRenderer's spectra, drawn as a
    hatched area under the current level with a thin line of the held peaks.

    Each paint takes the renderer's spectra and lets the held spectrum fall by release^0.1 (a
    rise is taken at once), so the fall time follows the refresh rate of the view. The levels
    are mapped onto a logarithmic axis from 22000 / 2205 Hz to 22000 Hz across the view: each
    point takes the loudest bin since the previous point (a point narrower than a bin, the
    cosine-interpolated level at its frequency), in dB with the settings' tilt of slope x
    log2 (k / M) per bin index k of an M-point transform; the peaks hold the highest levels; y
    runs from -center dB at the top to -center - range dB at the bottom, and both curves are
    smoothed across the points.

    The level of bin k is the magnitude of the packed pair of the spectra (sqrt (Re^2 + Im^2) for
    bins 1 to M/2 - 1, |Re| for bins 0 and M/2), not the signed value of element k: a steady
    sine so shows its level at any phase. Points above half the sample rate have no bin and lie
    on the bottom edge, and so does every point before the tap has a rate. A level that is not a
    number never becomes a held peak (a peak that is not a number takes the next level), and a
    y that is not a finite number is drawn at the bottom.

    The held peaks reset when the view width or the transform size changes, and once per peak
    reset request of the settings (their reset count).

    Threading: [message thread] only; no paint allocates once the arrays have their sizes.
*/
class StereoAnalyzerClientChannel : public AnalyzerClient
{
public:
    /** The channel's curve of the renderer's spectra; the switch is "enabled" + channel name +
        suffix ("enabledmidpost"), off, styled "c_" + channel name. */
    StereoAnalyzerClientChannel (int channelIndex, StereoAnalyzerRenderer* renderer, const juce::String& suffix);
    ~StereoAnalyzerClientChannel() override;

    static juce::String getChannelName (int channelIndex);

    bool drawsSpectrum() const override                     { return true; }

    /** A spectrum size other than the settings' transform size, or a new peak reset request,
        clears the held peaks. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Takes the packed values of one channel (count = the transform size M): the held bin
        magnitudes (M/2 + 1 of them) rise at once and fall by the release factor. */
    void setSpectrum (const float* values, int count) override;

    /** Nothing while the switch is off, or without renderer, spectra or settings. */
    void paint (juce::Graphics& g, int width, int height, const juce::Colour& colour) override;
    void paintInto (SpectrumLayer& layer, int width, int height, const juce::Colour& colour) override;

    /** Redraws the tile in the new colour, then stores it. */
    void setColour (juce::Colour newColour) override;

    void resetPeaks();

    /** The display points of the last paint (or mapToDisplay()): levels in dB and y in pixels. */
    void mapToDisplay (int width, int height);
    const std::vector<float>& getPointLevels() const noexcept   { return pointLevels; }
    const std::vector<float>& getPeakLevels() const noexcept    { return peakLevels; }
    const std::vector<float>& getPointY() const noexcept        { return pointY; }
    const std::vector<float>& getPeakY() const noexcept         { return peakY; }

    /** The bin levels in dB, tilt included, of the last mapping. */
    const std::vector<float>& getBinLevels() const noexcept     { return binLevels; }

    /** The held bin magnitudes. */
    const std::vector<float>& getHeldSpectrum() const noexcept  { return spectrum; }

    /** The frequency of display point j of a view `points` wide. */
    static double getPointFrequency (int j, int points);

    StereoAnalyzerRenderer* getRenderer() const             { return renderer.get(); }
    const juce::Image& getIcon() const noexcept             { return icon; }

private:
    juce::WeakReference<StereoAnalyzerRenderer> renderer;
    std::vector<float> spectrum, binLevels, pointLevels, peakLevels, pointY, peakY;
    std::vector<float> binTilt, pointRatio;     // kept between paints (see mapToDisplay)
    int tiltSize = 0;
    double tiltRate = 0.0, pointsRate = 0.0;
    float tiltSlope = 0.0f;
    juce::Image icon, fillTile;
    SpectrumLayer ownLayer;     // for a paint straight onto a context
    int transformSize = 0;
    int seenPeakResets = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoAnalyzerClientChannel)
};

} // namespace tarq::eq
