// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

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
        the area; fontHeight >= 0 sets the font's height instead. textColour (or the colour
        given) stays the current colour, which callers rely on. */
    void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                         juce::Justification justification, float minimumHorizontalScale = 0.0f,
                         float fontHeight = -1.0f, std::optional<juce::Colour> colour = std::nullopt) const;

    /** The text a rotary slider box shows: while the mouse is over it or drags it, the value with
        no decimals when the interval is (within 0.005) a whole number other than 0, else with
        two; otherwise the slider's component name. */
    static juce::String getRotarySliderText (const juce::Slider& slider, bool isMouseOverOrDragging);

    //==============================================================================
    // The framework's widgets, drawn in the look's colours (the rest stay as LookAndFeel_V3 draws them).
    void drawScrollbarButton (juce::Graphics&, juce::ScrollBar&, int width, int height, int buttonDirection,
                              bool isScrollbarVertical, bool isMouseOver, bool isButtonDown) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;
    int getScrollbarButtonSize (juce::ScrollBar&) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool isMouseOver, bool isButtonDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar,
                                juce::MenuBarComponent&) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                          juce::MenuBarComponent&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The reference value of the box's glow is the slider's minimum. */
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&,
                                        juce::ResizableWindow&) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;

    int getTabButtonSpaceAroundImage() override;
    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

    void drawPropertyPanelSectionHeader (juce::Graphics&, const juce::String& name, bool isOpen,
                                         int width, int height) override;
    void drawPropertyComponentBackground (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    void drawPropertyComponentLabel (juce::Graphics&, int width, int height, juce::PropertyComponent&) override;
    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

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
