// SPDX-License-Identifier: GPL-3.0-or-later
// Text drawn by the look keeps a contrast of at least 4.5:1 with what lies behind it.

#include "Tarqlib/gui/TobbelLook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using tarq::gui::TobbelLook;

namespace
{
    // Each test reads from and draws with this one shared object, so a colour or setting changed
    // on it here would carry over into the tests that run later.
    TobbelLook& look()  { return *TobbelLook::getInstance(); }

    // Checked with EXPECT_GE, so a contrast of exactly 4.5 passes.
    constexpr double minimumContrast = 4.5;

    /** The relative luminance of an opaque colour, as readability guidelines define it. */
    double luminance (juce::Colour c)
    {
        // Undoes the sRGB curve of one 0..255 channel to get linear light: 255 gives 1.0, while
        // 41, the red of the window's dark colour, gives only about 0.022. Alpha is not looked at,
        // so a translucent colour has to be overlaid on its background before it is measured.
        auto channel = [] (juce::uint8 value)
        {
            const auto v = value / 255.0;
            // Near black the curve is a straight line: 10 / 255 is 0.039 and is divided by 12.92,
            // 11 / 255 is 0.043 and takes the power.
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        // The weights add up to 1, so black answers 0 and white 1, and contrast() stays between 1
        // and 21.
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        // Putting the lighter colour on top makes the order of the arguments irrelevant. The 0.05
        // keeps the divisor above zero: white and black give 1.05 / 0.05 = 21, two equal colours
        // give 1.
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** The contrast of drawn text with what is behind it: the drawing is made twice over the
        background, with the text and with none, and the highest contrast of a pixel the text
        changed with the same pixel without it is answered (that of the text's solid strokes). */
    double drawnContrast (juce::Colour background, int w, int h,
                          const std::function<void (juce::Graphics&, const juce::String&)>& draw,
                          const juce::String& text)
    {
        // Both pictures come from the same steps, so the string handed to draw is the only
        // difference between them.
        auto picture = [&] (const juce::String& shown)
        {
            // RGB without alpha gives opaque pixels, as luminance() needs. The memory is not
            // cleared (false), so fillAll must cover the whole image before draw, or the two
            // pictures could differ where no text is.
            juce::Image image (juce::Image::RGB, w, h, false);
            juce::Graphics g (image);
            g.fillAll (background);
            draw (g, shown);
            return image;
        };

        // The empty string is drawn last. A draw function that stores the text in a component
        // therefore leaves that component empty.
        const auto with = picture (text), without = picture ({});
        // 1.0 is the contrast of equal colours, so text that leaves no mark answers 1.0 and misses
        // the minimum.
        double highest = 1.0;

        // Pixels the text did not touch contribute exactly 1.0 and need no test of their own.
        // Antialiased edges are blends with a lower contrast, which is why the maximum is taken
        // and not an average.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                highest = juce::jmax (highest, contrast (with.getPixelAt (x, y), without.getPixelAt (x, y)));

        return highest;
    }
}

// Compares colour values only and draws nothing. Whether a widget really uses its pair is left to
// the tests below that paint.
TEST (TobbelLookContrast, EveryTextColourOfTheLookReadsOnTheSurfacesItIsDrawnOn)
{
    auto& l = look();
    const auto id = [&l] (int colourId) { return l.findColour (colourId); };
    // The highlight fill is translucent (alpha 0x33, a fifth), so it is blended first: base red 82
    // moves a fifth of the way to 74, about 80, and blue 80 towards 168, about 98.
    const auto hovered = l.baseColour.overlaidWith (l.highlightFillColour);

    struct Pair { const char* what; juce::Colour text, behind; };
    // Each row pairs a text colour with the opaque colour behind it, and translucent layers are
    // overlaid in the order they are painted. The selected effect's row gets the half-transparent
    // highlight twice: red 41 becomes about 57, then about 66. White on the full highlight colour
    // reaches about 4.6, so a slightly lighter highlight would fail.
    const Pair pairs[] = {
        { "text on the window", l.textColour, l.darkColour },
        { "text on controls", l.textColour, l.baseColour },
        { "text on a hovered control", l.textColour, hovered },
        { "text on the selection and toggled buttons", l.textColour, l.highlightColour },
        { "an effect's row in its chain", l.textColour, l.darkColour.overlaidWith (l.highlightColour.withAlpha (0.5f)) },
        { "the selected effect's row", l.textColour,
          l.darkColour.overlaidWith (l.highlightColour.withAlpha (0.5f)).overlaidWith (l.highlightColour.withAlpha (0.5f)) },
        { "dim text on the window", l.dimTextColour, l.darkColour },
        { "dim text on controls", l.dimTextColour, l.baseColour },
        { "labels", id (juce::Label::textColourId), l.darkColour },
        { "list rows", id (juce::ListBox::textColourId), l.darkColour },
        { "text editors", id (juce::TextEditor::textColourId), l.darkColour },
        { "text editors on controls", id (juce::TextEditor::textColourId), l.baseColour },
        { "combo boxes", id (juce::ComboBox::textColourId), l.baseColour },
        { "slider boxes", id (juce::Slider::textBoxTextColourId), l.darkColour },
        { "toggle buttons", id (juce::ToggleButton::textColourId), l.baseColour },
        { "text buttons", id (juce::TextButton::textColourOffId), l.baseColour },
        { "text buttons on", id (juce::TextButton::textColourOnId), l.highlightColour },
        { "popup menus", id (juce::PopupMenu::textColourId), l.baseColour },
        { "popup menu headers", id (juce::PopupMenu::headerTextColourId), l.baseColour },
        { "the item under the mouse in a menu", id (juce::PopupMenu::highlightedTextColourId),
          id (juce::PopupMenu::highlightedBackgroundColourId) },
        { "alert windows", id (juce::AlertWindow::textColourId), l.darkColour },
        { "file names in a file chooser", id (juce::DirectoryContentsDisplayComponent::textColourId), l.darkColour },
        { "the chosen file name", id (juce::DirectoryContentsDisplayComponent::highlightedTextColourId),
          id (juce::DirectoryContentsDisplayComponent::highlightColourId) },
        { "a file chooser's title", id (juce::FileChooserDialogBox::titleTextColourId), l.darkColour },
        { "a file chooser's path box", id (juce::FileBrowserComponent::currentPathBoxTextColourId), l.baseColour },
        { "a file chooser's file name box", id (juce::FileBrowserComponent::filenameBoxTextColourId), l.darkColour },
        { "tooltips", id (juce::TooltipWindow::textColourId), id (juce::TooltipWindow::backgroundColourId) },
    };

    for (const auto& pair : pairs)
    {
        // Names the row in a failure. EXPECT lets the loop go on, so one run reports all the pairs
        // that fall short.
        SCOPED_TRACE (pair.what);
        EXPECT_GE (contrast (pair.text, pair.behind), minimumContrast)
            << pair.text.toDisplayString (true) << " on " << pair.behind.toDisplayString (true);
    }
}

// Shows that drawLabel uses the colour set on the label: the look's white text on this pale yellow
// would have a contrast of under 1.1.
TEST (TobbelLookContrast, ALabelWithAColourOfItsOwnIsDrawnInIt)
{
    // The standalone window's notice "Audio input is muted to avoid feedback loop": black on pale
    // yellow, as the framework gives it.
    juce::Label notice ("notification", "Audio input is muted to avoid feedback loop");
    notice.setColour (juce::Label::textColourId, juce::Colours::black);
    notice.setSize (300, 24);
    // Builds a draw function for one label. It keeps a reference, so the label must outlive it,
    // and it puts the text into the label itself because drawLabel takes no string.
    const auto drawLabel = [] (juce::Label& label)
    {
        return [&label] (juce::Graphics& g, const juce::String& text)
        {
            label.setText (text, juce::dontSendNotification);
            look().drawLabel (g, label);
        };
    };
    // getText() answers a copy, so the text to draw stays the same although drawing the second
    // picture empties the label.
    EXPECT_GE (drawnContrast (juce::Colours::lightgoldenrodyellow, 300, 24, drawLabel (notice), notice.getText()),
               minimumContrast);

    // A label of the look's own is white on the window.
    juce::Label own ("name", "Kick");
    // No colour is set on this label, which covers the other case of drawLabel.
    own.setSize (300, 24);
    EXPECT_GE (drawnContrast (look().darkColour, 300, 24, drawLabel (own), "Kick"), minimumContrast);
}

TEST (TobbelLookContrast, FileChooserRowsMenuBarsAndTabsAreDrawnReadably)
{
    // The thread is never started and no directory is set, because the rows are drawn directly and
    // the list only has to exist. The contents refer to the thread and the list to the contents,
    // so this order of declaration destroys the users first.
    juce::TimeSliceThread thread ("contrast test files");
    juce::DirectoryContentsList files (nullptr, thread);
    juce::FileListComponent list (files);
    // Colours looked up through the list now come from this look.
    list.setLookAndFeel (&look());

    for (const auto selected : { false, true })
    {
        SCOPED_TRACE (selected ? "a chosen file" : "a file");
        const auto row = [&list, selected] (juce::Graphics& g, const juce::String& name)
        {
            // Size and time are empty and no icon is passed, so the name is the only text.
            // Whatever else the row paints, such as the fill of a chosen file, is in both pictures
            // and counts as the background.
            look().drawFileBrowserRow (g, 300, 24, {}, name, nullptr, {}, {}, false, selected, 0, list);
        };
        EXPECT_GE (drawnContrast (look().darkColour, 300, 24, row, "36 Kick.wav"), minimumContrast);
    }

    // Detached once the rows are drawn, so the list does not refer to the shared look when it is
    // destroyed.
    list.setLookAndFeel (nullptr);

    juce::MenuBarComponent bar;

    for (const auto hovered : { false, true })
    {
        SCOPED_TRACE (hovered ? "a menu bar item under the mouse" : "a menu bar item");
        const auto item = [&bar, hovered] (juce::Graphics& g, const juce::String& text)
        {
            // Only the mouse-over flag varies. The menu counts as closed in both rounds.
            look().drawMenuBarItem (g, 80, 24, 0, text, hovered, false, false, bar);
        };
        EXPECT_GE (drawnContrast (look().darkColour, 80, 24, item, "Options"), minimumContrast);
    }

    juce::TabbedButtonBar tabs (juce::TabbedButtonBar::TabsAtTop);
    tabs.setSize (200, 24);
    tabs.addTab ("front", juce::Colours::grey, -1);
    tabs.addTab ("behind", juce::Colours::grey, -1);
    // An insert index of -1 appends, so index 0 is "front" and is made the current tab. The names
    // chosen by index in the loop rely on this.
    tabs.setCurrentTabIndex (0);

    for (int index = 0; index < 2; ++index)
    {
        SCOPED_TRACE (index == 0 ? "the front tab" : "a tab behind");
        auto* tab = tabs.getTabButton (index);
        // Replaces the bounds the bar's own layout gave the button, so that it fills the 80 by 24
        // picture.
        tab->setSize (80, 24);
        const auto draw = [tab] (juce::Graphics& g, const juce::String& text)
        {
            // drawTabButton reads its text from the button, so the string goes there first. The
            // button ends up empty after each measurement.
            tab->setButtonText (text);
            look().drawTabButton (*tab, g, false, false);
        };
        EXPECT_GE (drawnContrast (look().darkColour, 80, 24, draw, index == 0 ? "front" : "behind"), minimumContrast);
    }
}
