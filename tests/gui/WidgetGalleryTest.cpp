// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the framework's widgets drawn by the look ("snapshots/widgets.png"), with its dump.
#include "Tarqlib/gui/TobbelLook.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    /** Paints what the look draws without a live widget: tick boxes and a menu bar whose second
        item is open. */
    struct Drawn : public juce::Component
    {
        // The look's drawing functions are called directly here, as none of these shapes has a
        // live widget in the gallery. The first tick box is ticked and the second is not, and both
        // are enabled.
        void paint (juce::Graphics& g) override
        {
            auto& look = *gui::TobbelLook::getInstance();
            look.drawTickBox (g, *this, 5.0f, 0.0f, 24.0f, 24.0f, true, true, false, false);
            look.drawTickBox (g, *this, 35.0f, 0.0f, 24.0f, 24.0f, false, true, false, false);

            const char* items[] = { "file", "edit", "view" };

            for (int i = 0; i < 3; ++i)
            {
                // The saved state is restored at the end of each pass. Without it the origins
                // would add up, putting the second item at 80 + 140 = 220 instead of 140, and its
                // clip would not overlap the first one, so it would not be drawn.
                juce::Graphics::ScopedSaveState save (g);
                g.setOrigin (80 + i * 60, 0);
                g.reduceClipRegion (0, 0, 60, 24);
                g.setColour (look.textColour);
                look.drawMenuBarItem (g, 60, 24, i, items[i], false, i == 1, false, bar);
            }
        }

        // Serves as the menu bar argument that drawMenuBarItem requires. It gets no model and is
        // not added as a child, so it does not appear in the picture itself.
        juce::MenuBarComponent bar;
    };

    struct Gallery : public juce::Component
    {
        // Places the widgets at fixed pixel positions inside 620 x 430. Moving or resizing one
        // changes what the test compares with its stored expectation, and a new widget needs free
        // space here.
        Gallery()
        {
            const char* buttonIds[] = { "normal", "toggled", "disabled", "toggled-disabled", "connected" };

            for (int i = 0; i < 5; ++i)
            {
                // The array takes ownership and add() hands back the pointer. The buttons start at
                // 10, 100, 190, 280 and 370, so the last one ends at 454, just before the toggle
                // at 460.
                auto* b = buttons.add (new juce::TextButton (buttonIds[i]));
                b->setComponentID (buttonIds[i]);
                addAndMakeVisible (b);
                b->setBounds (10 + i * 90, 10, 84, 28);
            }

            // The indices below follow the order of buttonIds, so reordering the names would put
            // these states on the wrong buttons.
            buttons[1]->setToggleState (true, juce::dontSendNotification);
            buttons[2]->setEnabled (false);
            buttons[3]->setToggleState (true, juce::dontSendNotification);
            buttons[3]->setEnabled (false);
            // Connected edges are a drawing flag for the look. The button keeps its bounds and the
            // 6-pixel gap to its neighbour.
            buttons[4]->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

            toggle.setComponentID ("toggle");
            addAndMakeVisible (toggle);
            toggle.setBounds (460, 10, 84, 28);

            drawn.setComponentID ("drawn");
            addAndMakeVisible (drawn);
            drawn.setBounds (10, 50, 300, 24);

            combo.setComponentID ("combo");
            // Items are selected by id, not by position, and 0 is reserved by JUCE for "nothing
            // selected", so the ids start at 1.
            combo.addItem ("first choice", 1);
            combo.setSelectedId (1);
            addAndMakeVisible (combo);
            combo.setBounds (320, 50, 140, 24);

            comboOff.setComponentID ("comboOff");
            comboOff.addItem ("disabled", 1);
            comboOff.setSelectedId (1);
            comboOff.setEnabled (false);
            addAndMakeVisible (comboOff);
            comboOff.setBounds (470, 50, 140, 24);

            const char* labelIds[] = { "label", "outlined", "editable", "disabledLabel" };

            for (int i = 0; i < 4; ++i)
            {
                auto* l = labels.add (new juce::Label (labelIds[i], labelIds[i]));
                l->setComponentID (labelIds[i]);
                addAndMakeVisible (l);
                l->setBounds (10 + i * 110, 86, 100, 24);
            }

            // The colour is set on this one label, so the look and the other labels keep theirs.
            labels[1]->setColour (juce::Label::outlineColourId, juce::Colours::white);
            labels[2]->setEditable (true);
            labels[3]->setEnabled (false);

            rotary.setComponentID ("rotary");
            rotary.setName ("drive");
            // The range comes before the value because setValue() limits the value to the range in
            // force.
            rotary.setRange (0.0, 10.0, 1.0);
            rotary.setValue (6.0);
            addAndMakeVisible (rotary);
            rotary.setBounds (460, 80, 70, 36);

            tabs.setComponentID ("tabs");
            // An index of -1 appends the tab. The current index counts from 0, so 1 brings
            // "sounds" to the front.
            tabs.addTab ("pads", juce::Colours::grey, -1);
            tabs.addTab ("sounds", juce::Colours::grey, -1);
            tabs.addTab ("effects", juce::Colours::grey, -1);
            tabs.setCurrentTabIndex (1);
            addAndMakeVisible (tabs);
            tabs.setBounds (10, 124, 300, 24);

            properties.setComponentID ("properties");
            // The plain array does not own the rows. addSection() takes them over, and the panel
            // deletes them.
            juce::Array<juce::PropertyComponent*> rows;
            rows.add (new juce::TextPropertyComponent (juce::Value (juce::var ("Kick")), "name", 20, false));
            rows.add (new juce::BooleanPropertyComponent (juce::Value (juce::var (true)), "loop", "on"));
            properties.addSection ("pad", rows);
            addAndMakeVisible (properties);
            properties.setBounds (10, 160, 300, 100);

            vertical.setComponentID ("vertical");
            vertical.setRangeLimits (0.0, 100.0);
            // The second argument is a size, not an end: this thumb covers 20 to 50, and the
            // horizontal one 50 to 75. The limits must be set first, since a new range is fitted
            // into the current limits, which start out as 0 to 1.
            vertical.setCurrentRange (20.0, 30.0);
            addAndMakeVisible (vertical);
            vertical.setBounds (320, 124, 24, 136);

            horizontal.setComponentID ("horizontal");
            horizontal.setRangeLimits (0.0, 100.0);
            horizontal.setCurrentRange (50.0, 25.0);
            addAndMakeVisible (horizontal);
            horizontal.setBounds (352, 236, 250, 24);

            header.setComponentID ("header");
            // Column ids must be unique and above 0. The two columns take 200 of the 250 pixels,
            // which leaves a stretch of header without a column in the picture.
            header.addColumn ("name", 1, 120);
            header.addColumn ("rating", 2, 80);
            addAndMakeVisible (header);
            header.setBounds (352, 124, 250, 24);

            resizer.setComponentID ("resizer");
            addAndMakeVisible (resizer);
            resizer.setBounds (352, 160, 250, 8);

            alert.setComponentID ("alert");
            alert.addButton ("ok", 1);
            // As a child, the alert is drawn into the gallery's picture instead of opening a
            // desktop window. Its bounds come last because addButton() lays the window out and
            // sizes it itself.
            addAndMakeVisible (alert);
            alert.setBounds (10, 270, 360, 150);

            setSize (620, 430);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (gui::TobbelLook::getInstance()->darkColour);
        }

        juce::OwnedArray<juce::TextButton> buttons;
        juce::ToggleButton toggle { "toggle" };
        Drawn drawn;
        juce::ComboBox combo, comboOff;
        juce::OwnedArray<juce::Label> labels;
        juce::Slider rotary { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
        juce::TabbedButtonBar tabs { juce::TabbedButtonBar::TabsAtTop };
        juce::PropertyPanel properties;
        juce::ScrollBar vertical { true }, horizontal { false };
        juce::TableHeaderComponent header;
        // Must be declared before the resizer bar, which keeps its address and has to be destroyed
        // first. It holds no items, as the bar is here just to be drawn.
        juce::StretchableLayoutManager layout;
        juce::StretchableLayoutResizerBar resizer { &layout, 0, false };
        juce::AlertWindow alert { "alert", "a message in the alert box", juce::MessageBoxIconType::NoIcon };
    };
}

TEST (WidgetGallery, PicturesTheWidgetsInTheLook)
{
    test::TestHost host (640, 450);
    Gallery gallery;
    host.show (gallery, gallery.getBounds());
    // The pointer rests on the rotary slider before the picture is taken, so the picture and the
    // dump record that slider with the mouse over it.
    test::SyntheticInput::move (gallery.rotary, test::SyntheticInput::centreOf (gallery.rotary));

    EXPECT_TRUE (test::Snapshots::savePng (gallery, "widgets").existsAsFile());
    test::Snapshots::saveDump (gallery, "widgets");

    // The picture and the dump are written before this comparison, and the checks are EXPECTs, so
    // a mismatch still leaves both files to look at.
    const auto mismatches = test::Snapshots::checkExpectation (
        gallery, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("widgets.json"), "widgets-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::SyntheticInput::leaveWindow (gallery);
}
