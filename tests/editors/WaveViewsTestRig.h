// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/AudioDataOverviewImage.h"
#include "Tarqlib/sampler/AudioDataPart.h"

#include "sampler/SamplerTestHelpers.h"
#include "support/TestHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tarq::test
{

/** An overview of a file that notes every band it is asked to draw, and draws it. Its source is
    set once it is whole: a thread started from the base's constructor would race the derived
    class's construction. */
class SpyOverview : public sampler::AudioDataOverviewImage
{
public:
    struct Call
    {
        juce::Rectangle<int> area;
        double start = 0.0, end = 0.0;
        int channel = 0;
    };

    explicit SpyOverview (const juce::File& file)   { setSource (file, nullptr); }

    void paintOverview (juce::Graphics& g, int x, int y, int width, int height,
                        double startFraction, double endFraction, int channel) override
    {
        calls.push_back ({ { x, y, width, height }, startFraction, endFraction, channel });
        AudioDataOverviewImage::paintOverview (g, x, y, width, height, startFraction, endFraction, channel);
    }

    std::vector<Call> calls;
};

/** A part loaded (on the calling thread) from a file, with its overview computed. */
inline std::unique_ptr<sampler::AudioDataPart> loadPart (const juce::File& file)
{
    auto part = std::make_unique<sampler::AudioDataPart> (file);
    part->reload();

    if (auto* overview = part->getOverviewImage())
        overview->waitUntilComplete (tarq::test::mustHappenWithinMs);

    return part;
}

/** A component painted, children included, into an image of its size. */
inline juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** How many pixels of the area are (nearly) white. */
inline int countWhite (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (p.getAlpha() > 200 && p.getRed() > 200 && p.getGreen() > 200 && p.getBlue() > 200)
                ++n;
        }

    return n;
}

} // namespace tarq::test
