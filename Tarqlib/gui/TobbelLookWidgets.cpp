// SPDX-License-Identifier: GPL-3.0-or-later
// How the look draws the framework's widgets: one dark surface, white text, the blue highlight
// and the raised or sunken rim of drawGradientBox everywhere.
#include "TobbelLook.h"

#include "IconButton.h"
#include "SVGIcon.h"

#include "Tarqlib/core/NumberText.h"

namespace tarq::gui
{

namespace
{
    // The match in drawGradientBox covers all four channels. Another transparent colour is taken
    // as a real one and, since its alpha is kept, gives an invisible rim.
    const juce::Colour defaultColour (0x00ffffff);   // drawGradientBox's stand-in for baseColour

    // Without an icon set the answer is an empty path. fitInto leaves that alone and filling it
    // draws nothing, so callers need no check of their own.
    juce::Path iconPath (const juce::String& id)
    {
        if (auto* icons = SVGIcon::getInstance())
            return icons->getPath (id);

        return {};
    }

    // Scales the path in place, keeping its proportions, and centres it in the area. A path
    // without width or height has no scale to fit by and stays as it is.
    void fitInto (juce::Path& path, juce::Rectangle<float> area)
    {
        if (! path.getBounds().isEmpty())
            path.applyTransform (path.getTransformToScaleToFit (area, true, juce::Justification::centred));
    }
}

//==============================================================================
void TobbelLook::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar&, int width, int height,
                                      int buttonDirection, bool, bool isMouseOver, bool isButtonDown)
{
    g.setColour (textColour);
    juce::Path arrow;

    // Direction 0 points up and 2 points down. Directions 1 (right) and 3 (left) leave the path
    // empty, so those buttons show the frame alone.
    if (buttonDirection == 0)
        arrow.addTriangle ((float) (width / 2), 0.0f, (float) width, (float) height, 0.0f, (float) height);
    else if (buttonDirection == 2)
        arrow.addTriangle (0.0f, 0.0f, (float) (width / 2), (float) height, (float) width, 0.0f);

    if (! arrow.isEmpty())
    {
        // Rounding trims the tips and so shrinks the bounds. Fitting comes second so that the
        // rounded shape, not the sharp one, fills the area: 20 x 20 at (2, 2) in a 24 x 24 button.
        arrow = arrow.createPathWithRoundedCorners (5.0f);
        fitInto (arrow, { 2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f });

        if (isButtonDown || isMouseOver)
            g.fillPath (arrow);
        else
            g.strokePath (arrow, juce::PathStrokeType (1.0f));
    }

    // The frame comes last because drawGradientBox replaces the current fill with its gradients;
    // an arrow drawn after it would lose textColour.
    drawGradientBox (g, 0.0f, 0.0f, (float) width, (float) height, 10.0f, -1.0f, defaultColour);
}

void TobbelLook::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                bool isScrollbarVertical, int thumbStart, int thumbSize, bool, bool)
{
    // darker (0.4) divides each channel by 1.4, so the red of baseColour, 82, becomes 58 and the
    // track stays darker than the thumb. fillAll covers the whole clip region, not just the
    // rectangle passed in.
    g.fillAll (baseColour.darker (0.4f));
    // Depth 0 takes the sunken branch without a shading band, which leaves only a rim, dark at the
    // top and lighter at the bottom.
    drawGradientBox (g, (float) x, (float) y, (float) width, (float) height, 0.0f, -1.0f, defaultColour);

    // thumbStart and thumbSize run along the bar's axis; across it the thumb takes the full track.
    // The shading bands are limited to the thumb's height, so one 8 pixels high gets bands of 8
    // instead of 10.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x, thumbStart, width, thumbSize)
                                           : juce::Rectangle<int> (thumbStart, y, thumbSize, height);
    const auto t = thumb.toFloat();
    fillRoundedBox (g, t.getX(), t.getY(), t.getWidth(), t.getHeight(), baseColour, -1.0f);
    drawGradientBox (g, t.getX(), t.getY(), t.getWidth(), t.getHeight(), 10.0f, -1.0f, defaultColour);
}

// The bar's width and its buttons' length are both one row, which makes the end buttons square (24
// x 24). Change them together to keep the arrows' proportions.
int TobbelLook::getDefaultScrollbarWidth()                   { return rowHeight; }
int TobbelLook::getScrollbarButtonSize (juce::ScrollBar&)    { return rowHeight; }

//==============================================================================
void TobbelLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // The background colour passed in is ignored: the toggle state alone picks the fill, so a
    // colour set on a single button has no effect here.
    g.setColour (button.getToggleState() ? highlightColour : baseColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (edgeColour);

    // Only sides flagged as connected to a neighbour get a line, marking the joint between grouped
    // buttons. The far sides are drawn at w - 1 and h - 1 because a line at w or h would fall
    // mostly outside the button.
    if (button.isConnectedOnBottom())  g.drawLine (0.0f, h - 1.0f, w, h - 1.0f, 1.0f);
    if (button.isConnectedOnTop())     g.drawLine (0.0f, 0.0f, w, 0.0f, 1.0f);
    if (button.isConnectedOnLeft())    g.drawLine (0.0f, 0.0f, 0.0f, h, 1.0f);
    if (button.isConnectedOnRight())   g.drawLine (w - 1.0f, 0.0f, w - 1.0f, h, 1.0f);
}

void TobbelLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // A scale of 0 lets drawFittedText choose the font from the area. For an 80 x 24 button the
    // inner area is 76 x 20, the font is min (0.8 x 20, 12) = 12 and 20 / 24 rounds to one line. A
    // button taller than wide gets its text turned.
    drawFittedText (g, button.getButtonText(), { 0.0f, 0.0f, w, h }, juce::Justification::centred, 0.0f, -1.0f);

    // Being disabled wins over hovering, so a disabled button never lights up. Both tints must
    // follow the text in order to cover it.
    if (! button.isEnabled())
        g.fillAll (shadeColour);
    else if (isMouseOver)
        fillRoundedBox (g, 0.0f, 0.0f, w, h, highlightFillColour, -1.0f);

    // The sign of the depth makes the press visible: -10 sinks the box, 10 raises it.
    drawGradientBox (g, 0.0f, 0.0f, w, h, isButtonDown ? -10.0f : 10.0f, -1.0f, defaultColour);
}

void TobbelLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    // There is no tick box: the on state shows as the highlight fill chosen in
    // drawButtonBackground, which ignores the baseColour passed here. The rim stays raised even
    // while the button is pressed.
    drawButtonBackground (g, button, baseColour, isMouseOver, isButtonDown);
    drawFittedText (g, button.getButtonText(), { 0.0f, 0.0f, w, h }, juce::Justification::centred, 0.0f, -1.0f);
    drawGradientBox (g, 0.0f, 0.0f, w, h, 10.0f, -1.0f, defaultColour);

    if (isMouseOver)
        fillRoundedBox (g, 0.0f, 0.0f, w, h, highlightFillColour, -1.0f);
}

void TobbelLook::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                              bool ticked, bool, bool, bool)
{
    g.setColour (textColour);
    auto box = iconPath (ticked ? "checked" : "empty");
    // The icon is moved 5 pixels to the left, not widened: with x = 4 and w = 20 its area runs
    // from -1 to 19.
    fitInto (box, { x - 5.0f, y, w, h });
    g.fillPath (box);
}

void TobbelLook::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool isMouseOver, bool isButtonDown)
{
    // The stock drawing paints the background and the image, so the rim has to follow it or be
    // covered.
    juce::LookAndFeel_V3::drawDrawableButton (g, button, isMouseOver, isButtonDown);
    drawGradientBox (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(),
                     isButtonDown ? -10.0f : 10.0f, -1.0f, defaultColour);
}

//==============================================================================
void TobbelLook::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // An opaque component promises to paint every pixel, so it gets a square fill. A rounded one
    // would leave the corners unpainted, which only a non-opaque editor may do.
    if (editor.isOpaque())
    {
        g.fillAll (darkColour);
    }
    else
    {
        g.setColour (baseColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
    }

    drawGradientBox (g, 0.0f, 0.0f, (float) width, (float) height, -10.0f, -1.0f, defaultColour);
}

void TobbelLook::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // JUCE calls this after the editor's content is painted, so the rim lies over the text as
    // well. With the same band already in the background, the shade at the top edge adds up from
    // 10% to 19%.
    drawGradientBox (g, 0.0f, 0.0f, (float) width, (float) height, -10.0f, -1.0f, defaultColour);
}

void TobbelLook::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                               juce::TextLayout& textLayout)
{
    g.fillAll (darkColour);
    textLayout.draw (g, textArea.toFloat());
    drawGradientBox (g, 0.0f, 0.0f, (float) alert.getWidth(), (float) alert.getHeight(), 10.0f, -1.0f, defaultColour);
}

//==============================================================================
void TobbelLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (baseColour);
    drawGradientBox (g, 0.0f, 0.0f, (float) width, (float) height, 10.0f, -1.0f, defaultColour);
}

void TobbelLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                    bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                    const juce::String& text, const juce::String& shortcutKeyText,
                                    const juce::Drawable* icon, const juce::Colour* itemTextColour)
{
    // The stock drawing reads the PopupMenu colour ids that the constructor sets, so items follow
    // the look from there. The last parameter is not called textColour here because that would
    // hide the member.
    juce::LookAndFeel_V3::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             text, shortcutKeyText, icon, itemTextColour);
}

juce::Font TobbelLook::getPopupMenuFont()
{
    // 15 is where 0.8 x height reaches the cap of 12 in getFontForHeight; a larger value would
    // give the same font.
    return getFontForHeight (15.0f);
}

void TobbelLook::drawMenuBarBackground (juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll (baseColour);
}

void TobbelLook::drawMenuBarItem (juce::Graphics& g, int width, int height, int, const juce::String& itemText,
                                  bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent&)
{
    // An open menu keeps its title highlighted after the mouse has moved down into the menu.
    g.fillAll (isMouseOverItem || isMenuOpen ? highlightColour : baseColour);
    g.setColour (textColour);
    g.drawFittedText (itemText, 1, 1, width - 2, height - 2, juce::Justification::centred, 2);
    // The outline uses the textColour set for the title; the text's inset of 1 pixel keeps it
    // clear of this line.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 1.0f);
}

//==============================================================================
void TobbelLook::drawComboBox (juce::Graphics& g, int, int, bool isButtonDown,
                               int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // fitInto transforms in place, so it must work on a copy: comboArrow is shared by every combo
    // box.
    auto arrow = comboArrow;
    fitInto (arrow, juce::Rectangle<int> (buttonX + 1, buttonY + 1, buttonW - 2, buttonH - 2).toFloat());
    g.setColour (textColour);
    g.fillPath (arrow);

    // While pressed, the same shape is painted again in black over the first fill.
    if (isButtonDown)
    {
        g.setColour (blackColour);
        g.fillPath (arrow);
    }

    // Hovering tints only the arrow's area, whereas the disabled shade below covers everything.
    // The rim comes last so that neither dulls it.
    if (box.isMouseOverOrDragging())
    {
        g.setColour (highlightFillColour);
        g.fillRect (buttonX, buttonY, buttonW, buttonH);
    }

    if (! box.isEnabled())
        g.fillAll (shadeColour);

    drawGradientBox (g, (float) buttonX, (float) buttonY, (float) buttonW, (float) buttonH, 10.0f, -1.0f, defaultColour);
}

//==============================================================================
void TobbelLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label whose text colour is fully transparent is meant to be unseen (JUCE's alert windows
    // keep their message in one for screen readers).
    if (label.getCurrentTextEditor() != nullptr || label.findColour (juce::Label::textColourId).isTransparent())
        return;

    const auto w = (float) label.getWidth();
    const auto h = (float) label.getHeight();

    // A colour given to the label itself was chosen for what lies behind it (JUCE's standalone
    // window has a black notice on pale yellow); the others draw in textColour.
    const auto colour = label.isColourSpecified (juce::Label::textColourId)
                            ? label.findColour (juce::Label::textColourId) : textColour;

    if (label.getMinimumHorizontalScale() == 1.0f)
        g.setFont (label.getFont());

    // The label's font height overrides a size chosen from the area, and the text is drawn in a
    // plain font of that height. At scale 1 the line count comes from that font: a label 24 high
    // has 20 inside, and 20 / 15 rounds to one line. At other scales rowHeight is the divisor.
    drawFittedText (g, label.getText(), { 0.0f, 0.0f, w, h }, label.getJustificationType(),
                    label.getMinimumHorizontalScale(), label.getFont().getHeight(), colour);

    // A rim marks a read-only label whose outline colour is visible; a label that a click can turn
    // into an editor gets none.
    if (! label.isEditableOnSingleClick() && ! label.isEditableOnDoubleClick()
         && ! label.findColour (juce::Label::outlineColourId).isTransparent())
        drawGradientBox (g, 0.0f, 0.0f, w, h, 10.0f, -1.0f, defaultColour);

    if (! label.isEnabled())
        fillRoundedBox (g, 0.0f, 0.0f, w, h, shadeColour, -1.0f);
}

//==============================================================================
juce::String TobbelLook::getRotarySliderText (const juce::Slider& slider, bool isMouseOverOrDragging)
{
    // At rest the box serves as its own caption, so a slider without a name shows no text until
    // the mouse is over it.
    if (! isMouseOverOrDragging)
        return slider.getName();

    const auto interval = slider.getInterval();
    // An interval of 0 means continuous values and must not pass as whole, hence the separate
    // test. Intervals of 1 or 2 give no decimals; 0.5 and 0 give two. The tolerance absorbs
    // rounding errors in computed intervals.
    const auto isWhole = interval != 0.0 && std::abs (interval - std::round (interval)) <= 0.005;
    return core::toFixedText (slider.getValue(), isWhole ? 0 : 2);
}

void TobbelLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float, float, float,
                                   juce::Slider& slider)
{
    const juce::Rectangle<float> box ((float) x, (float) y, (float) width, (float) height);
    g.drawRect (box, 1.0f);

    // The glow grows with the distance from the reference, here the slider's minimum.
    const auto reference = slider.getMinimum();
    // The glow is full at three quarters of the range: from 0 to 100 the span is 75, so 30 gives
    // an alpha of 0.4 and 75 or more gives 1. The lower limit of 0.0001 prevents a division by
    // zero when minimum and maximum are equal.
    const auto span = juce::jmax ((slider.getMaximum() - reference) * 0.75, 0.0001);
    // This works on the value itself, not on the proportional position passed in, so a skewed
    // slider still glows linearly with its value.
    const auto glow = juce::jlimit (0.0, 1.0, std::abs ((slider.getValue() - reference) / span));
    g.setColour (juce::Colour (0xffff0000).withAlpha ((float) glow));
    g.fillRect (box);

    g.setColour (juce::Colours::black);
    g.drawFittedText (getRotarySliderText (slider, slider.isMouseOverOrDragging()), x, y, width, height,
                      juce::Justification::centred, 2);

    if (! slider.isEnabled())
    {
        g.setColour (shadeColour);
        g.fillRect (box);
        g.setColour (juce::Colours::black);
    }
}

//==============================================================================
void TobbelLook::fillResizableWindowBackground (juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                juce::ResizableWindow&)
{
    g.fillAll (darkColour);
}

void TobbelLook::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                             int, int, const juce::Image*, bool)
{
    g.fillAll (baseColour);
    // The title is centred over the whole bar; the title space, the icon and the left-alignment
    // flag passed in are not used.
    drawFittedText (g, window.getName(), { 0.0f, 0.0f, (float) w, (float) h }, juce::Justification::centred, 0.0f, -1.0f);
    drawGradientBox (g, 0.0f, 0.0f, (float) w, (float) h, 10.0f, -1.0f, defaultColour);
}

juce::Button* TobbelLook::createDocumentWindowButton (int buttonType)
{
    // The caller takes ownership of the returned button, so each call must make a new one.
    if (buttonType == juce::DocumentWindow::closeButton)
        return new IconButton ("close");

    // Any type other than close and minimise is treated as maximise. These two are text buttons
    // and get their looks from drawButtonBackground and drawButtonText.
    auto* button = new juce::TextButton (buttonType == juce::DocumentWindow::minimiseButton ? "-" : "O");
    button->setTooltip (buttonType == juce::DocumentWindow::minimiseButton ? "minimize" : "maximize");
    return button;
}

//==============================================================================
int TobbelLook::getTabButtonSpaceAroundImage()  { return 0; }
// Without overlap the tabs meet edge to edge, which suits their square fill: an overlap would let
// one tab paint over its neighbour's rim.
int TobbelLook::getTabButtonOverlap (int)       { return 0; }

void TobbelLook::drawTabButton (juce::TabBarButton& tab, juce::Graphics& g, bool, bool)
{
    const auto w = tab.getWidth();
    const auto h = tab.getHeight();
    g.setColour (tab.getToggleState() ? highlightColour : baseColour);
    g.fillRect (0, 0, w, h);
    g.setColour (textColour);
    // A tab 24 high gets the capped size of 12, one 10 high gets 8. The text is drawn by Graphics
    // directly, not by the look's helper, so it is never turned in a narrow tab.
    g.setFont (getFontForHeight ((float) h));
    g.drawFittedText (tab.getButtonText(), 0, 0, w, h, juce::Justification::centred, 1);
    drawGradientBox (g, 0.0f, 0.0f, (float) w, (float) h, 10.0f, -1.0f, defaultColour);
}

//==============================================================================
void TobbelLook::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                 int width, int height)
{
    // The sign before the name is the only mark of the open state.
    drawFittedText (g, (isOpen ? "- " : "+ ") + name, { 0.0f, 0.0f, (float) width, (float) height },
                    juce::Justification::centredLeft, 0.0f, -1.0f);
    g.setColour (textColour);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

// Deliberately empty override: the base class would fill the row with its own background colour,
// whereas this lets the panel behind show through.
void TobbelLook::drawPropertyComponentBackground (juce::Graphics&, int, int, juce::PropertyComponent&) {}

void TobbelLook::drawPropertyComponentLabel (juce::Graphics& g, int width, int height, juce::PropertyComponent& component)
{
    drawFittedText (g, component.getName(), { 0.0f, 0.0f, (float) component.getWidth(), (float) component.getHeight() },
                    juce::Justification::centredLeft, 0.0f, -1.0f);
    g.setColour (textColour);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

juce::Rectangle<int> TobbelLook::getPropertyComponentContentPosition (juce::PropertyComponent& component)
{
    // The content takes the right third. Subtracting the same rounded third keeps it flush with
    // the right edge: a width of 100 gives x = 67 and a width of 33.
    const auto w = component.getWidth();
    return { w - w / 3, 0, w / 3, component.getHeight() };
}

//==============================================================================
void TobbelLook::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& columnName,
                                        int, int width, int height, bool, bool, int)
{
    // Neither the mouse state nor the column flags are used, so a header looks the same whatever
    // the sort order.
    g.setColour (textColour);
    g.drawFittedText (columnName, 0, 0, width, height, juce::Justification::centredLeft, 1);
}

void TobbelLook::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool,
                                                  bool isMouseOver, bool isMouseDragging)
{
    // Dragging is tested first because the mouse is usually over the bar as well. The hover colour
    // has an alpha of only 0.2 and replaces baseColour, so what lies behind the bar shows through
    // while hovering.
    const auto colour = isMouseDragging ? highlightColour : isMouseOver ? highlightFillColour : baseColour;
    fillRoundedBox (g, 0.0f, 0.0f, (float) w, (float) h, colour, -1.0f);
    drawGradientBox (g, 0.0f, 0.0f, (float) w, (float) h, 10.0f, -1.0f, defaultColour);
}

} // namespace tarq::gui
