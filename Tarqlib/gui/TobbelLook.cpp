// SPDX-License-Identifier: GPL-3.0-or-later
#include "TobbelLook.h"

#include "GuardedInstance.h"

#include <cmath>

namespace tarq::gui
{

namespace
{
    /** Brightness x k: to hue, saturation and brightness, the brightness multiplied and capped at
        1, and back with the alpha kept. The way back nudges the hue sector by 1e-5 before it
        splits it, which decides the ties of grey-ish colours (0xff525150 x 0.5 is 0xff292928);
        the look's colour table is defined by that rule, so it is kept here. */
    juce::Colour multipliedBrightness (juce::Colour colour, float k)
    {
        float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
        colour.getHSB (hue, saturation, brightness);
        const auto v = juce::jlimit (0.0f, 255.0f, juce::jmin (1.0f, brightness * k) * 255.0f);
        const auto intV = (juce::uint8) juce::roundToInt (v);
        const auto alpha = colour.getAlpha();

        if (saturation <= 0.0f)
            return juce::Colour (intV, intV, intV, alpha);

        const auto s = juce::jmin (1.0f, saturation);
        const auto h = (hue - std::floor (hue)) * 6.0f + 0.00001f;
        const auto f = h - std::floor (h);
        const auto x = (juce::uint8) juce::roundToInt (v * (1.0f - s));
        const auto rising = (juce::uint8) juce::roundToInt (v * (1.0f - s * (1.0f - f)));
        const auto falling = (juce::uint8) juce::roundToInt (v * (1.0f - s * f));

        if (h < 1.0f)  return juce::Colour (intV, rising, x, alpha);
        if (h < 2.0f)  return juce::Colour (falling, intV, x, alpha);
        if (h < 3.0f)  return juce::Colour (x, intV, rising, alpha);
        if (h < 4.0f)  return juce::Colour (x, falling, intV, alpha);
        if (h < 5.0f)  return juce::Colour (rising, x, intV, alpha);
        return juce::Colour (intV, x, falling, alpha);
    }

    GuardedInstance<TobbelLook>& lookInstance()
    {
        static GuardedInstance<TobbelLook> instance;
        return instance;
    }
}

TobbelLook* TobbelLook::getInstance()
{
    return lookInstance().get ([]
    {
        // The desktop must exist before the look: objects deleted at shutdown go in the reverse
        // order of their creation, and the look takes itself off the desktop when it goes.
        juce::Desktop::getInstance();
        return new TobbelLook();
    });
}

TobbelLook::TobbelLook()
{
    gap = 6;
    rowHeight = 24;
    widthUnit = 30;

    baseColour = juce::Colour (0xff525150);
    lightColour = multipliedBrightness (baseColour, 2.0f);
    darkColour = multipliedBrightness (baseColour, 0.5f);
    shadeColour = darkColour.withAlpha (0.75f);
    blackColour = juce::Colour (0xff000000);
    edgeColour = multipliedBrightness (juce::Colour (0xff808080), 1.5f);
    // Text keeps a contrast of at least 4.5:1 with every surface it is drawn on: white on the
    // selection blue, the dim text on the controls' surface.
    highlightColour = juce::Colour (0xff4a78a8);
    highlightFillColour = highlightColour.withAlpha (0.2f);
    textColour = juce::Colour (0xffffffff);
    dimTextColour = multipliedBrightness (textColour, 0.8f);

    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, highlightColour);
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, highlightColour);
    setColour (juce::PopupMenu::highlightedTextColourId, textColour);
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::headerTextColourId, textColour);

    // The framework's own widgets (file choosers, alert windows, editors, boxes) draw their text
    // in these over the look's dark surfaces; LookAndFeel_V3 has them black.
    for (const auto id : { (int) juce::Label::textColourId, (int) juce::TextEditor::textColourId,
                           (int) juce::AlertWindow::textColourId, (int) juce::ComboBox::textColourId,
                           (int) juce::Slider::textBoxTextColourId, (int) juce::ToggleButton::textColourId,
                           (int) juce::TextButton::textColourOffId, (int) juce::TextButton::textColourOnId,
                           (int) juce::DirectoryContentsDisplayComponent::textColourId,
                           (int) juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
                           (int) juce::FileChooserDialogBox::titleTextColourId,
                           (int) juce::FileBrowserComponent::currentPathBoxTextColourId,
                           (int) juce::FileBrowserComponent::filenameBoxTextColourId })
        setColour (id, textColour);

    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, highlightColour);

    juce::Path arrow;
    arrow.startNewSubPath (0.0f, 0.0f);
    arrow.lineTo (7.5f, 15.0f);
    arrow.lineTo (15.0f, 0.0f);
    arrow.closeSubPath();
    comboArrow = arrow.createPathWithRoundedCorners (5.0f);

    // Without the font installed JUCE keeps its own choice of sans-serif typeface.
    if (juce::Font::findAllTypefaceNames().contains (typefaceName))
        setDefaultSansSerifTypefaceName (typefaceName);
}

TobbelLook::~TobbelLook()
{
    // Deleted at shutdown while it may still be the desktop's default: stop being it first, so
    // that components left over are told. A plug-in module may shut down from a thread that is
    // not its message thread; the desktop's weak reference then simply lets go.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread()
        && &juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    lookInstance().clear (this);
}

//==============================================================================
void TobbelLook::drawGradientBox (juce::Graphics& g, float x, float y, float width, float height,
                                  float depth, float cornerRadius, juce::Colour colour) const
{
    const auto c = colour == juce::Colour (0x00ffffff) ? baseColour : colour;
    const auto r = cornerRadius < 0.0f ? 5.0f : cornerRadius;

    const auto dark = multipliedBrightness (c, 0.5f);
    const auto mid = multipliedBrightness (c, 1.5f);
    const auto light = multipliedBrightness (c, 2.0f);
    const juce::Rectangle<float> box (x, y, width, height);
    const auto d = juce::jmin (std::abs (depth), height);

    if (depth > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient (mid, 0.0f, y, dark, 0.0f, y + height, false));
        g.drawRoundedRectangle (box, r, 1.0f);

        if (d > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (dark.withAlpha (0.0f), 0.0f, y + height - d,
                                                     dark.withAlpha (0.2f), 0.0f, y + height, false));
            g.fillRoundedRectangle (box, r);

            g.setGradientFill (juce::ColourGradient (light.withAlpha (0.2f), 0.0f, y,
                                                     light.withAlpha (0.0f), 0.0f, y + d, false));
            g.fillRoundedRectangle (box, r);
        }
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (mid, 0.0f, y + height, dark, 0.0f, y, false));
        g.drawRoundedRectangle (box, r, 1.0f);

        // A flat (zero-depth) box has a rim and no band; a band of no height is not drawn at all.
        if (d > 0.0f)
        {
            g.setGradientFill (juce::ColourGradient (dark.withAlpha (0.1f), 0.0f, y,
                                                     dark.withAlpha (0.0f), 0.0f, y + d, false));
            g.fillRoundedRectangle (box, r);
        }
    }
}

void TobbelLook::fillRoundedBox (juce::Graphics& g, float x, float y, float width, float height,
                                 juce::Colour colour, float cornerRadius)
{
    g.setColour (colour);
    g.fillRoundedRectangle (x, y, width, height, cornerRadius < 0.0f ? 5.0f : cornerRadius);
}

juce::Font TobbelLook::getFontForHeight (float height) const
{
    const auto h = height == 0.0f ? (float) rowHeight : height;
    return juce::Font (juce::jmin (0.8f * h, 12.0f), juce::Font::plain);
}

void TobbelLook::drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 juce::Justification justification, float minimumHorizontalScale,
                                 float fontHeight, std::optional<juce::Colour> colour) const
{
    const auto a = area.reduced (2.0f);

    if (minimumHorizontalScale != 1.0f)
        g.setFont (getFontForHeight (juce::jmin (a.getWidth(), a.getHeight())));

    if (fontHeight >= 0.0f)
        g.setFont (juce::Font (fontHeight, juce::Font::plain));

    g.setColour (colour.value_or (textColour));

    if (a.getHeight() > a.getWidth())
    {
        // Turned a quarter clockwise, so the text reads from top to bottom.
        const auto turn = juce::AffineTransform::translation (a.getWidth(), 0.0f)
                              .rotated (juce::MathConstants<float>::halfPi, a.getWidth(), 0.0f)
                              .translated (area.getWidth() / 4.0f, 0.0f);
        g.addTransform (turn);
        g.drawText (text, (int) a.getX(), (int) a.getY(), (int) a.getHeight(), (int) a.getWidth(),
                    justification, true);
        g.addTransform (turn.inverted());
        return;
    }

    auto lines = a.getHeight() / (float) rowHeight;

    if (minimumHorizontalScale == 1.0f)
        lines = a.getHeight() / g.getCurrentFont().getHeight();

    g.drawFittedText (text, a.getSmallestIntegerContainer(), justification,
                      juce::roundToInt (lines), minimumHorizontalScale);
}

} // namespace tarq::gui
