// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the icon sheet and of the look's boxes and icon buttons, kept as a test artefact
// ("snapshots/icon-gallery.png") with its component dump.
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    // The grid's measures are shared by the constructor, which sizes the component, and by paint,
    // so the two can't drift apart. One column takes 24 + 104 + 8 = 136 pixels, which makes the
    // gallery 6 * 136 + 8 = 824 wide.
    constexpr int cell = 24;
    constexpr int labelWidth = 104;
    constexpr int columns = 6;
    constexpr int rowStep = 30;

    /** Every icon of the sheet in a labelled grid, then raised, sunken and flat boxes, then icon
        buttons in each of their states. */
    struct IconGallery : public juce::Component
    {
        IconGallery()
        {
            ids = gui::SVGIcon::getInstance()->getIconIds();
            // Rounds up so that a part-filled last row gets its space: 101 icons give 106 / 6 = 17
            // rows and a grid height of 8 + 17 * 30 = 518.
            const auto gridRows = (ids.size() + columns - 1) / columns;
            gridHeight = 8 + gridRows * rowStep;

            const char* names[] = { "button-off", "button-on", "button-over", "button-pressed", "button-inactive" };

            for (int i = 0; i < 5; ++i)
            {
                auto* b = buttons.add (new gui::IconButton ("power"));
                b->setComponentID (names[i]);
                // The array owns the buttons; adding them as children only shows them.
                addAndMakeVisible (b);
                b->setBounds (8 + i * 120, gridHeight + 60, 32, 32);
            }

            // The indices follow the names above. On and inactive are set here, while over and
            // pressed need the mouse and are left to the test.
            buttons[1]->setToggleStateSilently (true);
            buttons[4]->setActive (false);
            // The 120 pixels below the grid hold the boxes, from 8 to 48, and the buttons, from 60
            // to 92.
            setSize (columns * (cell + labelWidth + 8) + 8, gridHeight + 120);
        }

        void paint (juce::Graphics& g) override
        {
            auto& look = *gui::TobbelLook::getInstance();
            auto& icons = *gui::SVGIcon::getInstance();
            g.fillAll (look.darkColour);

            for (int i = 0; i < ids.size(); ++i)
            {
                // Icons fill the grid row by row: number 7 falls in column 1 of row 1, at x = 8 +
                // 136 = 144 and y = 8 + 30 = 38.
                const auto x = 8 + (i % columns) * (cell + labelWidth + 8);
                const auto y = 8 + (i / columns) * rowStep;
                gui::TobbelLook::fillRoundedBox (g, (float) x, (float) y, (float) cell, (float) cell, look.baseColour, 3.0f);

                // An id without a drawable leaves its cell empty but keeps its label, so the gap
                // can be seen in the picture. The icon is 20 pixels wide and sits 2 pixels in,
                // centred in its cell of 24.
                if (auto icon = icons.createIcon (ids[i], cell - 4, look.textColour))
                    icon->drawAt (g, (float) x + 2.0f, (float) y + 2.0f, 1.0f);

                look.drawFittedText (g, ids[i], { (float) x + cell + 2.0f, (float) y, (float) labelWidth, (float) cell },
                                     juce::Justification::centredLeft, 1.0f, 11.0f);
            }

            const char* boxNames[] = { "raised", "sunken", "flat" };
            // Runs parallel to the names above: a positive depth is raised, a negative one sunken,
            // and zero flat.
            const float depths[] = { 10.0f, -10.0f, 0.0f };

            for (int i = 0; i < 3; ++i)
            {
                const auto x = 8.0f + (float) i * 120.0f;
                const auto y = (float) gridHeight + 8.0f;
                // The plain box goes first, since the gradient is drawn over it.
                gui::TobbelLook::fillRoundedBox (g, x, y, 100.0f, 40.0f, look.baseColour, -1.0f);
                look.drawGradientBox (g, x, y, 100.0f, 40.0f, depths[i], -1.0f, juce::Colour (0x00ffffff));
                look.drawFittedText (g, boxNames[i], { x, y, 100.0f, 40.0f }, juce::Justification::centred, 1.0f, 12.0f);
            }

            const char* stateNames[] = { "off", "on", "over", "pressed", "inactive" };

            // Each label starts 4 pixels after its button, at 8 + 32 + 4 = 44, and ends at 124,
            // just before the next button at 128.
            for (int i = 0; i < 5; ++i)
                look.drawFittedText (g, stateNames[i], { 44.0f + (float) i * 120.0f, (float) gridHeight + 60.0f, 80.0f, 32.0f },
                                     juce::Justification::centredLeft, 1.0f, 12.0f);
        }

        // Read once in the constructor, so the height and the painted grid rest on the same list.
        juce::StringArray ids;
        int gridHeight = 0;
        juce::OwnedArray<gui::IconButton> buttons;
    };
}

TEST (IconGallery, PicturesEveryIconBoxAndButtonState)
{
    test::TestHost host (800, 800);
    IconGallery gallery;
    // The host's first size is only provisional; the gallery knows its height once it has counted
    // the icons, and the host is then fitted to it.
    host.setSize (gallery.getWidth(), gallery.getHeight());
    host.show (gallery, gallery.getLocalBounds());
    // Guards against a sheet that failed to load, which would give a small but otherwise valid
    // picture.
    EXPECT_GT (gallery.ids.size(), 100);

    test::SyntheticInput::move (*gallery.buttons[2], test::SyntheticInput::centreOf (*gallery.buttons[2]));
    // The press is held while the picture and the dump are made and is released only at the end of
    // the test.
    test::SyntheticInput::press (*gallery.buttons[3], test::SyntheticInput::centreOf (*gallery.buttons[3]));

    // Picture and dump are saved before the comparison, so they are there to look at when it
    // fails.
    const auto png = test::Snapshots::savePng (gallery, "icon-gallery");
    test::Snapshots::saveDump (gallery, "icon-gallery");
    EXPECT_TRUE (png.existsAsFile());

    // The expected layout comes from a folder that the build defines. The result lists the
    // differences, and an empty list means a match.
    const auto mismatches = test::Snapshots::checkExpectation (
        gallery, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("icon-gallery.json"), "icon-gallery-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    test::SyntheticInput::release (*gallery.buttons[3], test::SyntheticInput::centreOf (*gallery.buttons[3]));
}
