// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/TobbelLook.h"

#include <gtest/gtest.h>

#include <set>

using tarq::gui::TobbelLook;

namespace
{
    // The tests here read fields of this shared object and call its drawing methods, but set
    // nothing on it.
    TobbelLook& look()  { return *TobbelLook::getInstance(); }

    /** A software renderer that notes the fonts, glyph lines and transforms of what it draws. */
    struct SpyContext : public juce::LowLevelGraphicsSoftwareRenderer
    {
        // Every override passes its call on to the renderer, so the image is painted as usual and
        // a test can check both the notes and the pixels.
        explicit SpyContext (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void setFont (const juce::Font& f) override
        {
            // Kept because drawGlyph receives only a glyph number and a transform, not the font in
            // use.
            font = f;
            juce::LowLevelGraphicsSoftwareRenderer::setFont (f);
        }

        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            glyphHeights.insert (font.getHeight());
            // The vertical translation is the glyph's baseline. Rounding makes glyphs of one line
            // fall on the same entry, 20.0 and 20.1 both on 20, so the size of the set is the
            // number of lines.
            baselines.insert (juce::roundToInt (t.getTranslationY()));
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
        }

        void addTransform (const juce::AffineTransform& t) override
        {
            // mat01 is 0 for a pure move or scale and 1 or -1 for a quarter turn, so 0.5 separates
            // the two and abs accepts either direction.
            if (std::abs (t.mat01) > 0.5f)
                wasTurned = true;

            juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
        }

        juce::Font font;
        // Sets keep distinct values: one entry means that all glyphs had the same height, none
        // that nothing was drawn.
        std::set<float> glyphHeights;
        std::set<int> baselines;
        // Stays true once set, so each case needs a spy of its own.
        bool wasTurned = false;
    };

    // Longer than the areas used below can hold in one line, so the height of the area decides the
    // number of lines and not the text.
    const juce::String longText = "a long text that needs more than one line to fit into its area";

    // Cleared to transparent, so an alpha of 0 later means that nothing was painted at that pixel.
    juce::Image blank (int w, int h)
    {
        return juce::Image (juce::Image::ARGB, w, h, true);
    }
}

TEST (TobbelLook, ColourTableSizesAndFrameworkColours)
{
    // Expected values are packed as alpha, red, green, blue: 0x334a78a8 is the highlight colour at
    // alpha 51 of 255, a fifth.
    struct Case { const char* name; juce::Colour actual; juce::uint32 expected; };
    const Case cases[] = {
        { "shade", look().shadeColour, 0xbf292928 },     { "edge", look().edgeColour, 0xffc0c0c0 },
        { "black", look().blackColour, 0xff000000 },     { "dark", look().darkColour, 0xff292928 },
        { "base", look().baseColour, 0xff525150 },       { "light", look().lightColour, 0xffa4a2a0 },
        { "highlight", look().highlightColour, 0xff4a78a8 },
        { "highlightFill", look().highlightFillColour, 0x334a78a8 },
        { "text", look().textColour, 0xffffffff },       { "dimText", look().dimTextColour, 0xffcccccc },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.actual.getARGB(), c.expected);
    }

    EXPECT_EQ (look().rowHeight, 24);
    EXPECT_EQ (look().widthUnit, 30);
    EXPECT_EQ (look().gap, 6);
    EXPECT_FALSE (look().comboArrow.isEmpty());

    // Fully transparent, so what lies behind a list shows between its rows.
    EXPECT_EQ (look().findColour (juce::ListBox::backgroundColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (look().findColour (juce::ListBox::textColourId), look().textColour);
    EXPECT_EQ (look().findColour (juce::TextEditor::highlightColourId), look().highlightColour);
    EXPECT_EQ (look().findColour (juce::PopupMenu::highlightedBackgroundColourId), look().highlightColour);
    EXPECT_EQ (look().findColour (juce::PopupMenu::headerTextColourId), look().textColour);

    // look() depends on this: one and the same object on every call.
    EXPECT_EQ (TobbelLook::getInstance(), TobbelLook::getInstance());
}

TEST (TobbelLook, DrawsWithDejaVuSans)
{
    const auto typeface = look().getTypefaceForFont (look().getFontForHeight (0.0f));
    // ASSERT, not EXPECT, because the next statement dereferences the pointer.
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), juce::String (TobbelLook::typefaceName));
}

TEST (TobbelLook, FontForHeight)
{
    struct Case { float asked, expected; };

    // The font gets 0.8 of the height asked for: 10 gives 8, 15 gives 12, 5 gives 4. Asking for 0
    // means the default of 12, not a font without height.
    for (auto c : { Case { 0.0f, 12.0f }, Case { 10.0f, 8.0f }, Case { 15.0f, 12.0f }, Case { 5.0f, 4.0f } })
    {
        SCOPED_TRACE (c.asked);
        const auto font = look().getFontForHeight (c.asked);
        EXPECT_FLOAT_EQ (font.getHeight(), c.expected);
        EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    }
}

TEST (TobbelLook, FittedTextUsesAsManyLinesAsTheAreaHasRows)
{
    struct Case { float height; size_t lines; };

    // 46 is less than two rows of 24, yet two lines are expected, so rounding height / 24 down
    // would give one line too few there. 60 stays at two lines.
    for (auto c : { Case { 30.0f, 1 }, Case { 46.0f, 2 }, Case { 60.0f, 2 } })
    {
        SCOPED_TRACE (c.height);
        auto image = blank (200, 100);
        // New for each case, as baselines noted for one height would add to the count of the next.
        SpyContext spy (image);
        juce::Graphics g (spy);
        look().drawFittedText (g, longText, { 0.0f, 0.0f, 160.0f, c.height }, juce::Justification::centred);
        EXPECT_EQ (spy.baselines.size(), c.lines);
        // At 160 wide even the tallest of these areas, 60, is wider than tall, so the text must
        // stay level.
        EXPECT_FALSE (spy.wasTurned);
    }
}

TEST (TobbelLook, FittedTextTurnsOnlyInAreasTallerThanWide)
{
    struct Case { float w, h; bool turned; };

    // The square is the boundary case: equal sides do not turn, only a height greater than the
    // width does.
    for (auto c : { Case { 20.0f, 100.0f, true }, Case { 100.0f, 100.0f, false }, Case { 100.0f, 20.0f, false } })
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        auto image = blank (120, 120);
        SpyContext spy (image);
        juce::Graphics g (spy);
        look().drawFittedText (g, "turn", { 0.0f, 0.0f, c.w, c.h }, juce::Justification::centred);
        // The spy tells that a rotation was asked for. The search for ink below tells that it
        // reached the pixels.
        EXPECT_EQ (spy.wasTurned, c.turned);

        // The ink of a turned word is taller than wide.
        const auto ink = image.getBounds().toFloat();
        // The limits start inside out, so the first inked pixel sets all four. Without ink, bottom
        // stays -1 and top 120, which the assertion after the loop catches.
        int top = image.getHeight(), bottom = -1, left = image.getWidth(), right = -1;

        // Pixels with an alpha of 64 or less are passed over, so faint antialiased edges do not
        // stretch the measured extent.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 64)
                {
                    top = juce::jmin (top, y);  bottom = juce::jmax (bottom, y);
                    left = juce::jmin (left, x); right = juce::jmax (right, x);
                }

        ASSERT_GE (bottom, top) << ink.toString();
        EXPECT_EQ (bottom - top > right - left, c.turned);
    }
}

TEST (TobbelLook, FittedTextFontHeightAndColourAfterwards)
{
    auto image = blank (200, 100);
    SpyContext spy (image);
    juce::Graphics g (spy);
    // Red is set beforehand so that the white found at the end can only come from a colour change
    // inside drawFittedText.
    g.setColour (juce::Colours::red);
    look().drawFittedText (g, "small text", { 0.0f, 0.0f, 160.0f, 60.0f }, juce::Justification::centred, 0.0f, 8.0f);

    ASSERT_FALSE (spy.glyphHeights.empty());
    // The last argument is the height of the glyphs as it stands: 8 gives 8, not the 6.4 that the
    // 0.8 of getFontForHeight would make of it.
    EXPECT_EQ (spy.glyphHeights, std::set<float> { 8.0f });

    // Drawing that follows uses the text colour.
    g.fillRect (190, 90, 5, 5);
    // Inside the 5 by 5 square at (190, 90) and outside the 160 by 60 text area, so no glyph can
    // have coloured it.
    EXPECT_EQ (image.getPixelAt (192, 92).getARGB(), 0xffffffffu);
}

TEST (TobbelLook, GradientBoxColourRule)
{
    // The sheen along the top of a raised box shows the colour used: transparent white means the
    // base colour, any other colour (transparent or not) is used as it is.
    struct Case { const char* name; juce::Colour colour; bool expectGrey; };

    // The first two colours both have alpha 0 and differ only in red, green and blue, so a rule
    // that looked at the alpha alone would fail the second case.
    for (auto c : { Case { "transparent white", juce::Colour (0x00ffffff), true },
                    Case { "transparent red", juce::Colour (0x00ff0000), false },
                    Case { "red", juce::Colour (0xffff0000), false } })
    {
        SCOPED_TRACE (c.name);
        auto image = blank (40, 40);
        {
            // The inner scope ends the Graphics before the pixels are read.
            juce::Graphics g (image);
            look().drawGradientBox (g, 0.0f, 0.0f, 40.0f, 40.0f, 10.0f, 5.0f, c.colour);
        }

        // Half way across, clear of the corners of radius 5, and two pixels down: below the rim
        // but within the band of depth 10.
        const auto sheen = image.getPixelAt (20, 2);
        // The colour of a pixel with hardly any alpha says little, so the sheen has to be there
        // before its hue is judged.
        EXPECT_GT (sheen.getAlpha(), 20);
        // Grey here means red and blue less than 20 apart: the light colour has 164 and 160, red
        // has 255 and 0.
        EXPECT_EQ (std::abs ((int) sheen.getRed() - (int) sheen.getBlue()) < 20, c.expectGrey) << sheen.toString();

        if (c.expectGrey)
        {
            // Pixels are stored premultiplied in 8 bits, so red read back from a faint pixel is
            // coarse. At alpha 38, for example, one stored step is about 7, hence the tolerance.
            EXPECT_NEAR (sheen.getRed(), look().lightColour.getRed(), 6);
        }

        // Between the bands the interior is not painted, and the bottom band is a dark shadow.
        EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (20, 37).getAlpha(), 20);
    }
}

TEST (TobbelLook, GradientBoxBandsAreLimitedToTheBoxHeight)
{
    // A 4-pixel box with depth 10 (or -10): both bands span the box alone. Row 2 of the box (at
    // y 10..14) shows the blend the limited bands give; unlimited bands would be far darker.
    struct Case { float depth; float expectedAlpha; };
    // The opacity of two layers painted over each other: what shows through is the product of what
    // each lets through.
    const auto blended = [] (float shadow, float sheen) { return 1.0f - (1.0f - shadow) * (1.0f - sheen); };

    // The centre of the checked row is 2.5 pixels into the 4-pixel box. Raised: the shadow is 0.2
    // * 0.625 = 0.125 and the sheen 0.2 * 0.375 = 0.075, together 1 - 0.875 * 0.925 = 0.19, an
    // alpha of about 49. Sunken: 0.1 * 0.375 = 0.0375, an alpha of about 10.
    for (auto c : { Case { 10.0f, blended (0.2f * 2.5f / 4.0f, 0.2f * (1.0f - 2.5f / 4.0f)) },
                    Case { -10.0f, 0.1f * (1.0f - 2.5f / 4.0f) } })
    {
        SCOPED_TRACE (c.depth);
        auto image = blank (40, 20);
        {
            juce::Graphics g (image);
            look().drawGradientBox (g, 0.0f, 10.0f, 40.0f, 4.0f, c.depth, 0.0f, juce::Colour (0x00ffffff));
        }

        EXPECT_NEAR (image.getPixelAt (20, 12).getAlpha(), c.expectedAlpha * 255.0f, 8.0f);
        // Rows outside the box, which covers 10 to 14. Bands of the full depth 10 would reach up
        // to 4 and down to 20 and so touch both.
        EXPECT_EQ (image.getPixelAt (20, 5).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (20, 16).getAlpha(), 0);
    }
}

TEST (TobbelLook, FlatGradientBoxHasARimAndNoBand)
{
    auto image = blank (40, 40);
    {
        juce::Graphics g (image);
        look().drawGradientBox (g, 0.0f, 0.0f, 40.0f, 40.0f, 0.0f, 5.0f, juce::Colour (0x00ffffff));
    }

    EXPECT_GT (image.getPixelAt (20, 0).getAlpha(), 60);
    EXPECT_GT (image.getPixelAt (20, 39).getAlpha(), 60);
    // The raised box shows its sheen in this row. With depth 0 it must be empty, which tells the
    // rim from a band.
    EXPECT_EQ (image.getPixelAt (20, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);

    // Sunken: dark along the top, light along the bottom.
    EXPECT_LT (image.getPixelAt (20, 0).getBrightness(), image.getPixelAt (20, 39).getBrightness());
}

TEST (TobbelLook, FillRoundedBoxLeavesItsColourCurrent)
{
    auto image = blank (30, 30);
    juce::Graphics g (image);
    // A negative radius selects the default. With 5, even the inner corner of pixel (0, 0) is 5.7
    // from the arc's centre at (5, 5), so that pixel stays wholly empty.
    TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, 30.0f, 30.0f, juce::Colours::green, -1.0f);
    EXPECT_EQ (image.getPixelAt (15, 15), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);  // rounded by the default radius 5
    // No colour is set in between, and the pixel was empty before, so green there shows which
    // colour was left current.
    g.fillRect (0, 0, 1, 1);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::green);
}
