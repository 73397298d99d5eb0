// SPDX-License-Identifier: GPL-3.0-or-later
// The curves' own rasteriser against the framework's path renderer drawing the same hatched areas
// and peak lines, over a table of curve shapes, with a clip, at a display scale of 2, and across
// paints of one layer.

#include "Tarqlib/eq/SpectrumLayer.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace tarq;

namespace
{
    // Width is both the view's width in pixels and the number of points in a curve, so point j
    // lies at x = j and the last one at 299, one short of the right edge.
    constexpr int width = 300, height = 120;
    // An alpha of 153 out of 255 is 0.6, so what lies under the line shows through and the order
    // of drawing matters.
    const juce::Colour lineColour = juce::Colour (0xff2080c0).withAlpha ((juce::uint8) 153);
    const juce::Colour background (0xff181c20);

    struct Shape
    {
        const char* name;
        // Gives the y of point j, measured downwards from the top of the view; it may lie outside
        // the view or be NaN.
        std::function<float (int)> y;
    };

    // The clip test takes the rough spectrum by its position, shapes[3], so a shape inserted
    // before it changes the curve that test paints.
    const Shape shapes[] = {
        { "flat on a row edge", [] (int) { return 60.0f; } },
        { "flat inside a row", [] (int) { return 60.4f; } },
        { "a gentle slope", [] (int j) { return 20.0f + 80.0f * (float) j / width; } },
        { "a rough spectrum", [] (int j) { return 70.0f + 25.0f * std::sin (0.37f * (float) j) * std::sin (0.051f * (float) j) + 8.0f * std::sin (2.3f * (float) j); } },
        { "spikes", [] (int j) { return j % 7 == 0 ? 5.0f : 100.0f; } },
        { "above the top", [] (int j) { return -30.0f + 0.5f * (float) j; } },
        { "not a number here and there", [] (int j) { return j % 13 == 0 ? std::numeric_limits<float>::quiet_NaN() : 50.0f + 0.1f * (float) j; } },
        { "on the bottom edge", [] (int) { return (float) height; } },
    };

    std::vector<float> pointsOf (const Shape& shape)
    {
        std::vector<float> y ((size_t) width);
        for (int j = 0; j < width; ++j)
            y[(size_t) j] = shape.y (j);
        return y;
    }

    juce::Image tile()
    {
        // Built on the first call and then shared: a juce::Image is a reference-counted handle, so
        // the returned copies refer to the same pixels.
        static const auto t = eq::createFillTile (eq::createChannelIcon (2, juce::Colour (0xff2080c0)));
        return t;
    }

    // One picture to draw, passed unchanged to both renderers. The curves are borrowed pointers
    // whose vectors must outlive the Drawing; a null one leaves that part out. The clip is in view
    // units, before the scale.
    struct Drawing
    {
        const std::vector<float>* area = nullptr;
        const std::vector<float>* line = nullptr;
        float scale = 1.0f;
        juce::Rectangle<int> clip { 0, 0, width, height };
    };

    // The order counts. The background is filled before the clip is set, so it also covers the
    // pixels outside the clip, which the clip test relies on. The scale comes before the clip, so
    // at scale 2 a clip of 120 by 70 units covers 240 by 140 pixels.
    juce::Graphics& prepare (juce::Graphics& g, const Drawing& d)
    {
        g.fillAll (background);
        g.addTransform (juce::AffineTransform::scale (d.scale));
        g.reduceClipRegion (d.clip);
        return g;
    }

    juce::Image canvas (const Drawing& d)
    {
        // Sized in physical pixels: 300 by 120 at scale 1, 600 by 240 at scale 2.
        return juce::Image (juce::Image::ARGB, juce::roundToInt (width * d.scale), juce::roundToInt (height * d.scale), true);
    }

    /** The path the curves used to be drawn with: from the bottom right corner along the bottom
        edge, then through the points (a y that is not a number on the bottom edge). */
    juce::Path pathThrough (const std::vector<float>& y)
    {
        const float w = (float) width, h = (float) height;
        juce::Path p;
        // The path is left open. A stroke therefore includes the bottom edge and the left side but
        // has no segment from the last point, at x = 299, back to the corner at x = 300; the
        // caller closes it for a fill.
        p.startNewSubPath (w, h);
        p.lineTo (0.0f, h);
        for (int j = 0; j < width; ++j)
            p.lineTo ((float) j, std::isfinite (y[(size_t) j]) ? y[(size_t) j] : h);
        return p;
    }

    /** The two paths as the framework draws them: the peak line stroked, then the area filled. */
    juce::Image framework (const Drawing& d)
    {
        auto image = canvas (d);
        juce::Graphics g (image);
        prepare (g, d);

        if (d.line != nullptr)
        {
            g.setColour (lineColour);
            // Stroked before the fill, as in layered(), because both are blended and swapping them
            // in one place would change the pixels where they overlap.
            g.strokePath (pathThrough (*d.line), juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        if (d.area != nullptr)
        {
            auto level = pathThrough (*d.area);
            level.closeSubPath();
            g.setTiledImageFill (tile(), 0, 0, 1.0f);
            g.fillPath (level);
        }

        return image;
    }

    // Draws the same picture through the layer: begin, the line, the area, then end. When begin
    // returns false nothing is drawn or ended and the bare background comes back. The layer
    // belongs to the caller, so a test can paint with it repeatedly or look at its image
    // afterwards.
    juce::Image layered (const Drawing& d, eq::SpectrumLayer& layer)
    {
        auto image = canvas (d);
        juce::Graphics g (image);
        prepare (g, d);

        if (layer.begin (g, width, height))
        {
            if (d.line != nullptr)
                layer.strokeThrough (d.line->data(), width, 0.5f, lineColour);

            if (d.area != nullptr)
                layer.fillUnder (d.area->data(), width, tile());

            layer.end (g);
        }

        return image;
    }

    juce::Image layered (const Drawing& d)
    {
        // A new layer for each picture, so nothing can carry over from an earlier paint.
        eq::SpectrumLayer layer;
        return layered (d, layer);
    }

    struct Difference
    {
        int largest = 0;            // of any component of any pixel, in levels of 255
        double meanOnEdges = 0.0;   // over the pixels that differ at all
        double ink = 1.0;           // the drawn light of the first over the second's
    };

    // Walks the pixels of a and reads b at the same places, so b must be at least as large as a.
    Difference compare (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        Difference d;
        double sum = 0.0, inkA = 0.0, inkB = 0.0;
        int differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto pa = da.getPixelColour (x, y), pb = db.getPixelColour (x, y);
                const int diff = std::max ({ std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                             std::abs (pa.getBlue() - pb.getBlue()), std::abs (pa.getAlpha() - pb.getAlpha()) });
                d.largest = std::max (d.largest, diff);
                // The background's own 24 + 28 + 32 = 84 is taken off each pixel, so untouched
                // pixels add nothing and only the light of the curves is summed.
                inkA += pa.getRed() + pa.getGreen() + pa.getBlue() - background.getRed() - background.getGreen() - background.getBlue();
                inkB += pb.getRed() + pb.getGreen() + pb.getBlue() - background.getRed() - background.getGreen() - background.getBlue();

                if (diff > 0)
                {
                    sum += diff;
                    ++differing;
                }
            }

        d.meanOnEdges = differing > 0 ? sum / differing : 0.0;
        // Two pictures without ink count as equal, 1.0; ink in the first alone gives 0.0, which
        // fails an expectation near 1.
        d.ink = inkB != 0.0 ? inkA / inkB : (inkA == 0.0 ? 1.0 : 0.0);
        return d;
    }
}

//==============================================================================
TEST (SpectrumLayer, AreasAndLinesLookAsTheFrameworksPathsOfTheSameCurves)
{
    for (auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        const auto y = pointsOf (shape);

        // Inside an area the pixels are the same; on its anti-aliased edge within rounding.
        Drawing area;
        area.area = &y;
        const auto fill = compare (layered (area), framework (area));
        EXPECT_LE (fill.largest, 2);
        EXPECT_NEAR (fill.ink, 1.0, 0.005);

        // A half-pixel line spreads its light over the same pixels, the joins a little apart.
        Drawing line;
        line.line = &y;
        const auto stroke = compare (layered (line), framework (line));
        EXPECT_LE (stroke.largest, 40);
        EXPECT_NEAR (stroke.ink, 1.0, 0.08);

        Drawing both;
        both.area = both.line = &y;
        // The limit is that of the line alone, since the line's joins allow more difference than
        // the area's edge.
        EXPECT_LE (compare (layered (both), framework (both)).largest, 40);
    }
}

TEST (SpectrumLayer, AtADisplayScaleOfTwoTheCurvesHaveTheScreensPixels)
{
    for (auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        const auto y = pointsOf (shape);
        Drawing d;
        d.area = d.line = &y;
        d.scale = 2.0f;
        // Declared here rather than inside layered() so that the size of its image can be checked
        // after the paint.
        eq::SpectrumLayer layer;
        const auto ours = layered (d, layer);
        EXPECT_EQ (layer.getImage().getWidth(), 2 * width);
        EXPECT_EQ (layer.getImage().getHeight(), 2 * height);

        const auto difference = compare (ours, framework (d));
        EXPECT_LE (difference.largest, 60);
        EXPECT_NEAR (difference.ink, 1.0, 0.02);
    }
}

TEST (SpectrumLayer, APaintDrawsOnlyInsideTheClipAndLeavesNothingOfTheLastOne)
{
    const auto high = pointsOf (shapes[3]);
    // A flat curve at y = 100 fills only rows below the part, which covers rows 11 to 80. Inside
    // the part the expected picture is therefore plain background, and ink found there would be
    // left over from the high curves, whose y starts at about 37.
    std::vector<float> low ((size_t) width, 100.0f);
    const juce::Rectangle<int> part (37, 11, 120, 70);

    Drawing whole, clipped;
    whole.area = whole.line = clipped.area = clipped.line = &low;
    clipped.clip = part;
    const auto fresh = layered (whole);

    // One layer paints the high curves, then the low ones: first everywhere, then in a part.
    eq::SpectrumLayer layer;
    Drawing first;
    first.area = first.line = &high;
    // The picture is discarded; the call is made to leave the high curves in the layer before the
    // low ones are painted.
    layered (first, layer);
    EXPECT_EQ (compare (layered (whole, layer), fresh).largest, 0);

    // The high curves again, because the paint above has replaced them and the clipped paint needs
    // something to clear.
    layered (first, layer);
    const auto inPart = layered (clipped, layer);
    const juce::Image::BitmapData a (inPart, juce::Image::BitmapData::readOnly), b (fresh, juce::Image::BitmapData::readOnly);
    int wrongInside = 0, touchedOutside = 0;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (part.contains (x, y))
                wrongInside += a.getPixelColour (x, y) != b.getPixelColour (x, y);
            else
                touchedOutside += a.getPixelColour (x, y) != background;
        }

    EXPECT_EQ (wrongInside, 0);
    EXPECT_EQ (touchedOutside, 0);
}
