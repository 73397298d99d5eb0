// SPDX-License-Identifier: GPL-3.0-or-later
// How the look draws the framework's widgets, checked on pixels of painted images.
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using tarq::gui::TobbelLook;

namespace
{
    // The widgets under test borrow this shared object, and picture() takes it off them again.
    TobbelLook& look()  { return *TobbelLook::getInstance(); }

    /** The component painted on its own with the look. */
    juce::Image picture (juce::Component& c)
    {
        // The snapshot needs no window, only a component that already has its size. The look is
        // removed afterwards so that the component does not refer to it when destroyed. A look the
        // caller had set is gone as well.
        c.setLookAndFeel (&look());
        auto image = c.createComponentSnapshot (c.getLocalBounds());
        c.setLookAndFeel (nullptr);
        return image;
    }

    // Compares each channel on its own, leaving room for rounding in blends. Alpha is ignored, so
    // an unpainted pixel counts as near to black.
    bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
    }

    // Red alone serves as brightness because the text and arrows looked for are white or grey. The
    // maximum finds the few solid pixels of a thin glyph, where an average would mostly show the
    // background.
    int brightestRed (const juce::Image& image, juce::Rectangle<int> area)
    {
        int best = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());

        return best;
    }

    // Looks at alpha and not at colour, so black paint also counts as something drawn.
    bool isBlank (const juce::Image& image, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;

        return true;
    }
}

TEST (TobbelLookWidgets, AToggledButtonIsBlueWithWhiteTextAndShadedWhenDisabled)
{
    juce::TextButton button ("OK");
    button.setSize (80, 30);
    button.setToggleState (true, juce::dontSendNotification);

    const auto on = picture (button);
    // Left of the centred text at half height, so the plain fill is sampled.
    EXPECT_TRUE (near (on.getPixelAt (6, 15), look().highlightColour)) << on.getPixelAt (6, 15).toString();
    EXPECT_GT (brightestRed (on, { 30, 8, 20, 14 }), 240);      // the text

    button.setEnabled (false);
    const auto off = picture (button);
    // The shade is drawn over the finished button. At alpha 0xbf a quarter of the blue shows
    // through: (74, 120, 168) becomes about (49, 61, 72).
    EXPECT_TRUE (near (off.getPixelAt (6, 15), look().highlightColour.overlaidWith (look().shadeColour)))
        << off.getPixelAt (6, 15).toString();
    // The shade covers the text too: white comes down to about 41 + 214 / 4 = 95.
    EXPECT_LT (brightestRed (off, { 30, 8, 20, 14 }), 120);

    // Enabled again first, otherwise the shade would lie over the base colour compared next.
    button.setEnabled (true);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (near (picture (button).getPixelAt (6, 15), look().baseColour));
}

TEST (TobbelLookWidgets, AScrollBarHasNoButtonsAndADarkTrackUnderARaisedThumb)
{
    juce::ScrollBar bar (true);
    // A scroll bar asks its look whether it has buttons, and these would be child components, so
    // the look must be in place before the children are counted.
    bar.setLookAndFeel (&look());
    bar.setSize (24, 200);
    bar.setRangeLimits (0.0, 100.0);
    // A quarter of the range on a bar 200 high gives a thumb from 0 to 50: y 25 is its middle and
    // y 150 bare track.
    bar.setCurrentRange (0.0, 25.0);
    EXPECT_EQ (bar.getNumChildComponents(), 0);
    bar.setLookAndFeel (nullptr);

    const auto image = picture (bar);
    const auto track = image.getPixelAt (12, 150);
    const auto thumb = image.getPixelAt (12, 25);
    EXPECT_TRUE (near (track, juce::Colour (0xff3a3939))) << track.toString();
    EXPECT_TRUE (near (thumb, look().baseColour)) << thumb.toString();
    EXPECT_LT (track.getBrightness(), thumb.getBrightness());
    EXPECT_EQ (look().getDefaultScrollbarWidth(), 24);
}

TEST (TobbelLookWidgets, ADisabledComboBoxStillShowsItsArrowUnderTheShade)
{
    juce::ComboBox box;
    // The item is added but not selected, so no text disturbs the background sample at (10, 12).
    box.addItem ("one", 1);
    box.setSize (120, 24);
    box.setEnabled (false);

    const auto image = picture (box);
    const auto arrowArea = juce::Rectangle<int> (96, 4, 24, 16);
    const auto background = image.getPixelAt (10, 12).getRed();
    // The two limits belong together: the arrow must stand out from the background, yet stay dark
    // enough to lie under the shade, where even white would be only about 95.
    EXPECT_GT (brightestRed (image, arrowArea), background + 25);
    EXPECT_LT (brightestRed (image, arrowArea), 140);
}

TEST (TobbelLookWidgets, LabelsBeingEditedPaintNothingAndTransparentOutlinesGiveNoRim)
{
    // A rim would show in these two rows, while the text is looked for further down, from y 4.
    const juce::Rectangle<int> topRows (0, 0, 100, 2);

    struct Case { const char* name; bool editing; juce::Colour outline; bool expectRim; };

    for (auto c : { Case { "plain", false, juce::Colours::transparentBlack, false },
                    Case { "hidden text", false, juce::Colours::transparentBlack, false },
                    Case { "outlined", false, juce::Colours::white, true },
                    Case { "editing", true, juce::Colours::white, false } })
    {
        SCOPED_TRACE (c.name);
        // Declared before the label, so the label is destroyed first and the host it is shown in
        // outlives it.
        tarq::test::TestHost host;
        juce::Label label ("label", "Kick");
        label.setColour (juce::Label::outlineColourId, c.outline);
        // The case is picked by its name, so renaming it in the table would turn it into a second
        // "plain" case.
        const auto isHidden = juce::String (c.name) == "hidden text";

        if (isHidden)
            label.setColour (juce::Label::textColourId, juce::Colours::transparentBlack);
        host.show (label, { 10, 10, 100, 24 });

        if (c.editing)
        {
            label.setEditable (true);
            label.showEditor();
            // Without an open editor the blank image expected below would prove nothing about
            // editing.
            ASSERT_NE (label.getCurrentTextEditor(), nullptr);
        }

        // drawLabel paints straight into this image. The editor is a child component and does not
        // appear, so what is seen is the label's own drawing.
        juce::Image image (juce::Image::ARGB, 100, 24, true);
        {
            juce::Graphics g (image);
            look().drawLabel (g, label);
        }

        EXPECT_EQ (! isBlank (image, topRows), c.expectRim);

        // With transparent text or during editing the whole image must stay empty. Otherwise the
        // text has to be nearly white in the rows between the rims.
        if (c.editing || isHidden)
            EXPECT_TRUE (isBlank (image, image.getBounds()));
        else
            EXPECT_GT (brightestRed (image, { 0, 4, 100, 16 }), 200);
    }
}

TEST (TobbelLookWidgets, AnOpenMenuBarItemIsInTheSelectionColour)
{
    juce::MenuBarComponent bar;
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    {
        juce::Graphics g (image);
        // The flags are mouse over the item, menu open, mouse over the bar: only the open menu is
        // set.
        look().drawMenuBarItem (g, 60, 20, 0, "file", false, true, false, bar);
    }
    // Not red: white text on red falls short of a readable contrast.
    EXPECT_EQ (image.getPixelAt (4, 4), look().highlightColour);

    {
        // Drawn over the first picture without clearing it, so the base colour appears only if a
        // closed item paints its background opaquely.
        juce::Graphics g (image);
        look().drawMenuBarItem (g, 60, 20, 0, "file", false, false, false, bar);
    }
    EXPECT_EQ (image.getPixelAt (4, 4), look().baseColour);
}

TEST (TobbelLookWidgets, PropertyRowsGiveTheEditorTheRightThird)
{
    juce::TextPropertyComponent row (juce::Value (juce::var ("Kick")), "name", 20, false);

    struct Case { int width; juce::Rectangle<int> expected; };

    // A width that does not divide by three: 100 / 3 is 33.3, the editor gets 33 and starts at 67,
    // so name and editor together still fill the row.
    for (auto c : { Case { 90, { 60, 0, 30, 24 } }, Case { 100, { 67, 0, 33, 24 } } })
    {
        SCOPED_TRACE (c.width);
        row.setSize (c.width, 24);
        EXPECT_EQ (look().getPropertyComponentContentPosition (row), c.expected);
    }
}

TEST (TobbelLookWidgets, WindowButtons)
{
    struct Case { int type; const char* text; const char* tooltip; };

    // The framework's constants for minimise, maximise and close are 1, 2 and 4. The 3 equals none
    // of them and still gives a maximise button, not null.
    for (auto c : { Case { juce::DocumentWindow::minimiseButton, "-", "minimize" },
                    Case { juce::DocumentWindow::maximiseButton, "O", "maximize" },
                    Case { 3, "O", "maximize" } })
    {
        SCOPED_TRACE (c.type);
        // The look hands over a raw pointer that the caller owns, hence the unique_ptr.
        std::unique_ptr<juce::Button> button (look().createDocumentWindowButton (c.type));
        auto* text = dynamic_cast<juce::TextButton*> (button.get());
        ASSERT_NE (text, nullptr);
        EXPECT_EQ (text->getButtonText(), c.text);
        EXPECT_EQ (text->getTooltip(), c.tooltip);
    }

    std::unique_ptr<juce::Button> close (look().createDocumentWindowButton (juce::DocumentWindow::closeButton));
    // Unlike the others the close button is an IconButton, so it is identified by its icon's name
    // and not by a text.
    auto* icon = dynamic_cast<tarq::gui::IconButton*> (close.get());
    ASSERT_NE (icon, nullptr);
    EXPECT_EQ (icon->getIconName(), "close");
}

TEST (TobbelLookWidgets, RotaryBoxText)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setName ("gain");

    struct Case { double interval; const char* hovered; };

    // An interval of 1 shows no decimals. A fractional interval, or 0 for a continuous range,
    // shows two.
    for (auto c : { Case { 1.0, "3" }, Case { 0.5, "3.00" }, Case { 0.0, "3.00" } })
    {
        SCOPED_TRACE (c.interval);
        slider.setRange (0.0, 10.0, c.interval);
        // Set after the range, because a slider limits its value to the range and interval in
        // force.
        slider.setValue (3.0, juce::dontSendNotification);
        EXPECT_EQ (TobbelLook::getRotarySliderText (slider, true), c.hovered);
        // Without the mouse over it the box shows the slider's name, whatever the value or
        // interval.
        EXPECT_EQ (TobbelLook::getRotarySliderText (slider, false), "gain");
    }
}
