// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectrumLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace tarq::eq
{

namespace
{
    /** The integral of clamp (t, 0, 1) from 0 to u. */
    inline float rampIntegral (float u) noexcept
    {
        return u <= 0.0f ? 0.0f : (u < 1.0f ? 0.5f * u * u : u - 0.5f);
    }

    /** The part of pixel row `row` of a one pixel wide column that lies below the straight line
        from (0, a) to (1, b), y growing downwards: the integral over the column of
        clamp (row + 1 - y (x), 0, 1). */
    inline float areaBelow (float a, float b, float row) noexcept
    {
        const float u0 = row + 1.0f - a, u1 = row + 1.0f - b;
        const float d = u1 - u0;

        if (std::abs (d) < 1.0e-3f)
            return juce::jlimit (0.0f, 1.0f, 0.5f * (u0 + u1));

        return juce::jlimit (0.0f, 1.0f, (rampIntegral (u1) - rampIntegral (u0)) / d);
    }

    /** The part of pixel row `row` of a one pixel wide column between the lines from
        (0, a - band) to (1, b - band) and from (0, a + band) to (1, b + band): a line's band
        across the column. */
    inline float bandCover (float a, float b, float band, float row) noexcept
    {
        const float d = a - b;

        if (std::abs (d) < 1.0e-3f)
            return areaBelow (a - band, b - band, row) - areaBelow (a + band, b + band, row);

        // Both edges have the same slope, so one division serves them.
        const float u = row + 1.0f;
        const float upper = rampIntegral (u - b + band) - rampIntegral (u - a + band);
        const float lower = rampIntegral (u - b - band) - rampIntegral (u - a - band);
        return juce::jlimit (0.0f, 1.0f, (upper - lower) / d);
    }

    /** A float row position as a row index, kept well inside int. */
    inline int floorRow (float y, int limit) noexcept   { return (int) std::floor (juce::jlimit (-1.0f, (float) limit + 1.0f, y)); }
    inline int ceilRow (float y, int limit) noexcept    { return (int) std::ceil (juce::jlimit (-1.0f, (float) limit + 1.0f, y)); }

    /** Blends the source at a coverage, as the framework's edge-table fills do: a level of 255
        or more is the plain blend, anything below scales the source by level / 256. */
    inline void blendCovered (juce::PixelARGB& dest, const juce::PixelARGB& source, float coverage) noexcept
    {
        const int level = (int) (coverage * 256.0f);

        if (level >= 255)
            dest.blend (source);
        else if (level > 0)
            dest.blend (source, (juce::uint32) level);
    }

    /** A point's y, a y that is not a finite number lying on the bottom edge h. */
    inline float pointY0 (float y, float h) noexcept    { return std::isfinite (y) ? y : h; }

    /** Four premultiplied pixels blended over four others, as PixelARGB::blend does each:
        dest = source + dest x (256 - source alpha) / 256, per component. */
    inline __m128i blendFour (__m128i dest, __m128i source) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i a = _mm_sub_epi32 (_mm_set1_epi32 (256), _mm_srli_epi32 (source, 24));
        a = _mm_packs_epi32 (a, a);                         // a0 a1 a2 a3 a0 a1 a2 a3
        a = _mm_unpacklo_epi16 (a, a);                      // a0 a0 a1 a1 a2 a2 a3 a3
        const __m128i low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (dest, zero), _mm_unpacklo_epi32 (a, a)), 8);
        const __m128i high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (dest, zero), _mm_unpackhi_epi32 (a, a)), 8);
        return _mm_adds_epu8 (_mm_packus_epi16 (low, high), source);
    }

    constexpr int cheapExtraPixels = 2048;      // fewer pixels than a blit of their own costs
}

//==============================================================================
bool SpectrumLayer::begin (juce::Graphics& g, int width, int height)
{
    clip = {};

    if (width <= 0 || height <= 0)
        return false;

    scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int w = juce::jmax (1, juce::roundToInt ((float) width * scale));
    const int h = juce::jmax (1, juce::roundToInt ((float) height * scale));
    const int bands = (w + bandWidth - 1) / bandWidth;

    if (image.isNull() || image.getWidth() != w || image.getHeight() != h)
    {
        image = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
        dirtyTops.assign ((size_t) bands, h);
        bandTops.assign ((size_t) bands, h);
        edges.assign ((size_t) w + 1, 0.0f);
        fullRows.assign ((size_t) w + 4, h);
        blits.reserve ((size_t) bands);
    }
    else
    {
        // Clear what the last paint drew.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

        for (int b = 0; b < bands; ++b)
        {
            const int x0 = b * bandWidth, x1 = std::min (w, x0 + bandWidth);

            for (int r = dirtyTops[(size_t) b]; r < h; ++r)
                std::memset (data.getPixelPointer (x0, r), 0, (size_t) (x1 - x0) * sizeof (juce::PixelARGB));

            dirtyTops[(size_t) b] = h;
        }

        std::fill (bandTops.begin(), bandTops.end(), h);
    }

    viewHeight = height;
    clip = (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
    return ! clip.isEmpty();
}

void SpectrumLayer::end (juce::Graphics& g)
{
    if (image.isNull())
        return;

    std::copy (bandTops.begin(), bandTops.end(), dirtyTops.begin());

    if (clip.isEmpty())
        return;

    // One blit per run of bands, starting at the run's highest drawn row; neighbouring bands
    // join a run while the transparent pixels that adds cost less than a blit of their own.
    blits.clear();
    juce::Rectangle<int> run;
    const int bottom = clip.getBottom();

    for (size_t b = 0; b < bandTops.size(); ++b)
    {
        const int x0 = std::max (clip.getX(), (int) b * bandWidth);
        const int x1 = std::min (clip.getRight(), (int) (b + 1) * bandWidth);
        const int top = std::max (clip.getY(), bandTops[b]);

        if (x1 <= x0 || top >= bottom)
            continue;

        const juce::Rectangle<int> band (x0, top, x1 - x0, bottom - top);

        if (! run.isEmpty() && run.getRight() == x0)
        {
            const int joinedTop = std::min (run.getY(), top);
            const int extra = (run.getY() - joinedTop) * run.getWidth() + (top - joinedTop) * band.getWidth();

            if (extra <= cheapExtraPixels)
            {
                run = run.getUnion (band);
                continue;
            }
        }

        if (! run.isEmpty())
            blits.push_back (run);

        run = band;
    }

    if (! run.isEmpty())
        blits.push_back (run);

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    for (auto& r : blits)
        g.drawImageTransformed (image.getClippedImage (r),
                                juce::AffineTransform::translation ((float) r.getX(), (float) r.getY()).scaled (1.0f / scale));
}

//==============================================================================
void SpectrumLayer::sampleEdges (const float* y, int n, float endY, bool continueToEnd)
{
    const float h = (float) viewHeight;
    auto pointY = [y, n, h, endY, continueToEnd] (int j)
    {
        if (j >= n)
            return continueToEnd ? endY : pointY0 (y[n - 1], h);

        return pointY0 (y[j], h);
    };

    const int last = std::min (clip.getRight(), (int) edges.size() - 1);

    if (scale == 1.0f)
    {
        for (int e = clip.getX(); e <= last; ++e)
            edges[(size_t) e] = pointY (e);

        return;
    }

    for (int e = clip.getX(); e <= last; ++e)
    {
        const float x = (float) e / scale;
        const int j = (int) x;
        const float t = x - (float) j;
        const float a = pointY (j), b = pointY (j + 1);
        edges[(size_t) e] = (a + (b - a) * t) * scale;
    }
}

const juce::Image& SpectrumLayer::tileForScale (const juce::Image& tile)
{
    if (scale == 1.0f && tile.getFormat() == juce::Image::ARGB)
        return tile;

    if (sourceTile != tile || scaledTileScale != scale)
    {
        const int w = juce::jmax (1, juce::roundToInt ((float) tile.getWidth() * scale));
        const int h = juce::jmax (1, juce::roundToInt ((float) tile.getHeight() * scale));
        auto argb = tile.convertedToFormat (juce::Image::ARGB);
        scaledTile = (w == tile.getWidth() && h == tile.getHeight() ? argb : argb.rescaled (w, h))
                         .convertedToFormat (juce::Image::ARGB);
        sourceTile = tile;
        scaledTileScale = scale;
    }

    return scaledTile;
}

void SpectrumLayer::touch (int column, int row) noexcept
{
    auto& top = bandTops[(size_t) (column / bandWidth)];
    top = std::min (top, row);
}

//==============================================================================
void SpectrumLayer::fillUnder (const float* y, int n, const juce::Image& tile)
{
    if (n <= 0 || clip.isEmpty() || ! tile.isValid())
        return;

    prepareTileRows (tileForScale (tile));
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    sampleEdges (y, n, (float) viewHeight, true);

    const int top = clip.getY(), bottom = clip.getBottom();
    const int left = clip.getX();
    const int right = std::min (clip.getRight(), (int) std::ceil ((float) n * scale));
    const auto stride = data.lineStride;

    // The anti-aliased top of each column, one pixel at a time; below it the column is
    // covered, from row fullRows[c] on.
    for (int c = left; c < right; ++c)
    {
        const float a = edges[(size_t) c], b = edges[(size_t) c + 1];
        const int first = std::max (top, floorRow (std::min (a, b), bottom));

        if (first >= bottom)
        {
            fullRows[(size_t) c] = bottom;
            continue;
        }

        const int full = juce::jlimit (first, bottom, ceilRow (std::max (a, b), bottom));
        fullRows[(size_t) c] = full;

        touch (c, first);
        auto* dest = data.getPixelPointer (c, first);
        int ty = first % tileHeight;

        for (int r = first; r < full; ++r, dest += stride)
        {
            blendCovered (*reinterpret_cast<juce::PixelARGB*> (dest), tileRowPixels (ty)[c], areaBelow (a, b, (float) r));
            ty = ty + 1 == tileHeight ? 0 : ty + 1;
        }
    }

    // The covered parts, a row of a band at a time, four pixels at once: a pixel above its
    // column's covered part blends a transparent source, which leaves it as it is.
    for (int x0 = left; x0 < right; x0 += bandWidth)
    {
        const int x1 = std::min (right, x0 + bandWidth);
        const int from = std::max (top, *std::min_element (fullRows.begin() + x0, fullRows.begin() + x1));
        int ty = from % tileHeight;

        for (int r = from; r < bottom; ++r)
        {
            auto* row = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (r));
            const auto* source = tileRowPixels (ty);
            const __m128i below = _mm_set1_epi32 (r + 1);
            int c = x0;

            for (; c + 4 <= x1; c += 4)
            {
                const __m128i covered = _mm_cmpgt_epi32 (below, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (fullRows.data() + c)));
                const __m128i s4 = _mm_and_si128 (covered, _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + c)));
                auto* d = reinterpret_cast<__m128i*> (row + c);
                _mm_storeu_si128 (d, blendFour (_mm_loadu_si128 (d), s4));
            }

            for (; c < x1; ++c)
                if (fullRows[(size_t) c] <= r)
                    row[c].blend (source[c]);

            ty = ty + 1 == tileHeight ? 0 : ty + 1;
        }
    }
}

void SpectrumLayer::prepareTileRows (const juce::Image& tile)
{
    const int width = image.getWidth() + 4;

    if (tile == stripTile && stripWidth == width)
        return;

    const juce::Image::BitmapData tileData (tile, juce::Image::BitmapData::readOnly);
    tileWidth = tileData.width;
    tileHeight = tileData.height;
    tileRows.resize ((size_t) (tileHeight * width));

    for (int ty = 0; ty < tileHeight; ++ty)
        for (int c = 0; c < width; ++c)
            tileRows[(size_t) (ty * width + c)] = *reinterpret_cast<const juce::PixelARGB*> (tileData.getPixelPointer (c % tileWidth, ty));

    stripTile = tile;
    stripWidth = width;
}

void SpectrumLayer::strokeThrough (const float* y, int n, float thickness, juce::Colour colour)
{
    if (n <= 0 || clip.isEmpty() || thickness <= 0.0f)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    sampleEdges (y, n, 0.0f, false);

    const auto pixel = colour.getPixelARGB();
    const float half = 0.5f * thickness * scale;
    const int top = clip.getY(), bottom = clip.getBottom();
    const float h = (float) image.getHeight();
    const int segmentColumns = std::min (clip.getRight(), (int) std::ceil ((float) (n - 1) * scale));
    const int bottomColumns = std::min (clip.getRight(), (int) std::ceil ((float) n * scale));
    const int columns = std::max (segmentColumns, bottomColumns);
    const float firstY = pointY0 (y[0], (float) viewHeight) * scale;

    // The bottom edge's band [h - half, h + half] and the left edge's [-half, half] inside the
    // view.
    auto bottomCover = [h, half] (int r) { return juce::jlimit (0.0f, 1.0f, std::min ((float) r + 1.0f, h) - std::max ((float) r, h - half)); };
    const int bottomFirst = std::max (top, floorRow (h - half, bottom));

    for (int c = clip.getX(); c < columns; ++c)
    {
        const bool onSegment = c < segmentColumns;
        const bool onBottom = c < bottomColumns;
        const float leftCover = juce::jlimit (0.0f, 1.0f, std::min ((float) c + 1.0f, half) - std::max ((float) c, -half));

        float a = 0.0f, b = 0.0f, band = 0.0f;
        int lo = bottom, hi = top;

        if (onSegment)
        {
            a = edges[(size_t) c];
            b = edges[(size_t) c + 1];
            band = half * std::sqrt (1.0f + (b - a) * (b - a));
            lo = floorRow (std::min (a, b) - band, bottom);
            hi = ceilRow (std::max (a, b) + band, bottom);
        }

        if (leftCover > 0.0f)
        {
            lo = std::min (lo, floorRow (firstY, bottom));
            hi = bottom;
        }

        lo = std::max (lo, top);
        hi = std::min (hi, bottom);

        auto coverAt = [&] (int r)
        {
            float cover = onSegment ? bandCover (a, b, band, (float) r) : 0.0f;

            // Where the edges' bands overlap the line's, their coverages add up to full, as
            // overlapping parts of a stroke's outline do in the framework's renderer.
            if (leftCover > 0.0f)
                cover += leftCover * juce::jlimit (0.0f, 1.0f, (float) r + 1.0f - firstY);

            if (onBottom && r >= bottomFirst)
                cover += bottomCover (r);

            return std::min (1.0f, cover);
        };

        auto blendRow = [&] (int r)
        {
            const float cover = coverAt (r);

            if (cover > 0.0f)
            {
                blendCovered (*reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (c, r)), pixel, cover);
                touch (c, r);
            }
        };

        for (int r = lo; r < hi; ++r)
            blendRow (r);

        if (onBottom)
            for (int r = bottomFirst; r < bottom; ++r)
                if (r < lo || r >= hi)
                    blendRow (r);
    }
}

} // namespace tarq::eq
