// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The application-wide look-and-feel: dark grey surfaces, white text, a blue highlight and
    rounded boxes with a soft raised or sunken rim. Views read its sizes and colours directly and
    draw with its helpers; the editor window makes it the desktop's default look.

    Text is drawn in DejaVu Sans (Debian's fonts-dejavu-core), so every machine and the test
    display draw the same glyphs.

    Threading: getInstance() may be called on any thread (creation is guarded); drawing and the
    members belong to the message thread. The members are written only by the constructor.
*/
class TobbelLook : public juce::LookAndFeel_V3,
                   public juce::DeletedAtShutdown
{
public:
    /** The one instance, made on first call. A call made while the look is being built (from
        inside its own construction) answers null instead of recursing. Never null otherwise. */
    static TobbelLook* getInstance();

    ~TobbelLook() override;

    /** Draws the rim and shading of a rounded box (the interior is not filled). Positive depth
        raises the box, zero or negative sinks it; |depth| is the height of the shading bands.
        A negative corner radius means 5; transparent white (0x00ffffff) means baseColour. */
    void drawGradientBox (juce::Graphics& g, float x, float y, float width, float height,
                          float depth, float cornerRadius, juce::Colour colour) const;

    /** Fills a rounded rectangle in the colour, which stays the current colour. A negative corner
        radius means 5. */
    static void fillRoundedBox (juce::Graphics& g, float x, float y, float width, float height,
                                juce::Colour colour, float cornerRadius);

    /** A plain font of min (0.8 × height, 12) in the default typeface; height 0 means rowHeight. */
    juce::Font getFontForHeight (float height) const;

    /** Draws text in textColour inside the area less 2 pixels on each side: turned to read from
        top to bottom when that area is taller than wide, else fitted on as many lines as the
        area has rows. A minimumHorizontalScale other than 1 lets the look choose the font from
        the area; fontHeight >= 0 sets the font's height instead. textColour stays the current
        colour, which callers rely on. */
    void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         juce::Justification justification, float minimumHorizontalScale = 0.0f,
                         float fontHeight = -1.0f) const;

    /** The typeface that the look draws every text with. */
    static constexpr const char* typefaceName = "DejaVu Sans";

    //==============================================================================
    // Sizes and colours, read by every view.
    int rowHeight = 24;                 // one row, control, list entry or toolbar unit
    int widthUnit = 30;                 // the horizontal layout unit
    int gap = 6;                        // spacing between and around controls
    juce::Path comboArrow;              // the rounded down-pointing arrow of combo boxes
    juce::Colour shadeColour;           // drawn over disabled controls
    juce::Colour edgeColour;
    juce::Colour blackColour;
    juce::Colour darkColour;            // window and text-field backgrounds
    juce::Colour baseColour;            // the surface of controls
    juce::Colour lightColour;
    juce::Colour highlightColour;       // selection, toggled buttons, the front tab
    juce::Colour highlightFillColour;   // hover fills
    juce::Colour textColour;
    juce::Colour dimTextColour;         // secondary text

private:
    TobbelLook();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TobbelLook)
};

} // namespace tarq::gui
