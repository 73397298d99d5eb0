// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarq::eq
{

/** An off-screen picture of analyser curves, drawn by a rasteriser of its own and put onto a
    graphics context in one go.

    The curves of a view are polylines with one point per view column (x = 0, 1, 2, ... in view
    units). Filled and stroked as paths, each one costs an edge table and a blend of every pixel
    under it through the tiled fill's per-pixel lookup. Here the coverage of each pixel comes
    straight from its column's top edge (the exact area under a straight line across the pixel),
    the fully covered run of a column is blended without any coverage at all, and the picture
    reaches the context once per paint, only below the highest pixel drawn.

    The layer has the context's pixel scale, so curves stay sharp on a scaled display. At a scale
    of 1 its pixels are those of the framework's renderer for the same paths, within a few levels
    of 255 on the anti-aliased edges: inside an area they are the same.

    A paint is begin(), any number of fillUnder() and strokeThrough(), then end() on the same
    context. Only the part of the view inside the context's clip is drawn.

    Threading: [message thread]. Nothing allocates once the layer has its size, apart from the
    framework's own bookkeeping for the blit.
*/
class SpectrumLayer
{
public:
    /** Starts a picture of a view width x height for the context. False when no part of the view
        is inside the context's clip: then there is nothing to draw or end. */
    bool begin (juce::Graphics& g, int width, int height);

    /** Fills the area enclosed by the view's bottom edge, the polyline through (j, y[j]) for
        j = 0 .. n - 1, and a line from its last point to the bottom right corner (n, height),
        with the tile repeated from the view's origin, drawn at full opacity. A y that is not a
        finite number lies on the bottom edge. */
    void fillUnder (const float* y, int n, const juce::Image& tile);

    /** Draws a line `thickness` wide (in view units) through (j, y[j]) for j = 0 .. n - 1, with
        the view's bottom edge from (n, height) to (0, height) and its left edge up to the first
        point, in the colour. */
    void strokeThrough (const float* y, int n, float thickness, juce::Colour colour);

    /** Puts what was drawn since begin() onto the context, at full opacity. */
    void end (juce::Graphics& g);

    /** The picture of the last paint, at the context's pixel scale. */
    const juce::Image& getImage() const noexcept        { return image; }

    /** The columns of a band: end() blits each band (or run of bands) from its highest drawn
        row down. */
    static constexpr int bandWidth = 32;

private:
    /** The curve's y at physical column edge c (0 .. columns), in physical pixels: the
        polyline through the points, continued to endY at x = n. */
    void sampleEdges (const float* y, int n, float endY, bool continueToEnd);
    const juce::Image& tileForScale (const juce::Image& tile);
    void touch (int column, int row) noexcept;

    /** The tile's rows repeated across the layer's width (and four pixels more), so that any
        four neighbouring pixels of the pattern lie next to each other. */
    void prepareTileRows (const juce::Image& tile);
    const juce::PixelARGB* tileRowPixels (int ty) const noexcept    { return tileRows.data() + (size_t) (ty * stripWidth); }

    juce::Image image;
    juce::Rectangle<int> clip;          // in the layer's pixels
    float scale = 1.0f;
    int viewHeight = 0;
    std::vector<float> edges;           // y of each physical column edge
    std::vector<int> bandTops, dirtyTops;
    std::vector<juce::Rectangle<int>> blits;
    juce::Image sourceTile, scaledTile;
    float scaledTileScale = 0.0f;
    std::vector<juce::PixelARGB> tileRows;
    juce::Image stripTile;
    int stripWidth = 0, tileWidth = 1, tileHeight = 1;
    std::vector<int> fullRows;          // the first fully covered row of each column
};

} // namespace tarq::eq
