// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI test harness tests itself: input reaches components as the user's does, and dumps are
// compared with expectation files.
#include "Tarqlib/gui/IconButton.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    /** Notes the mouse and key events it receives. */
    struct Recorder : public juce::Component
    {
        // Without this JUCE gives the component no keyboard focus when it is clicked.
        Recorder()  { setWantsKeyboardFocus (true); }

        void mouseDown (const juce::MouseEvent& e) override         { log.add ("down " + describe (e)); }
        void mouseDrag (const juce::MouseEvent& e) override         { log.add ("drag " + describe (e)); }
        void mouseUp (const juce::MouseEvent& e) override           { log.add ("up " + describe (e)); }
        void mouseDoubleClick (const juce::MouseEvent& e) override  { log.add ("double " + describe (e)); }
        void mouseEnter (const juce::MouseEvent&) override          { log.add ("enter"); }
        void mouseExit (const juce::MouseEvent&) override           { log.add ("exit"); }

        // Logs the vertical amount and the Ctrl key but no position, so the expected entry is just
        // "wheel 0.5 ctrl".
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& w) override
        {
            log.add ("wheel " + juce::String (w.deltaY) + (e.mods.isCtrlDown() ? " ctrl" : ""));
        }

        // Returning true marks the key as used. It then goes no further up the parents, and
        // pressKey() can report that it was taken.
        bool keyPressed (const juce::KeyPress& key) override
        {
            log.add ("key " + key.getTextDescription());
            return true;
        }

        // Adds only what sets the event apart: a plain first click is just "40,40", and the second
        // click of a double click is "40,40 clicks 2".
        static juce::String describe (const juce::MouseEvent& e)
        {
            juce::String text;
            text << e.x << "," << e.y;

            if (e.mods.isShiftDown())        text << " shift";
            if (e.mods.isRightButtonDown())  text << " right";
            if (e.getNumberOfClicks() > 1)   text << " clicks " << e.getNumberOfClicks();

            return text;
        }

        juce::StringArray log;
    };

    /** A small tree: a panel with a toggled icon button, a label, and a wrapper without an ID
        around a component with one. */
    struct SmallTree : public juce::Component
    {
        SmallTree()
        {
            setComponentID ("root");
            panel.setComponentID ("panel");
            ok.setComponentID ("ok");
            name.setComponentID ("name");
            deep.setComponentID ("deep");
            ok.setTooltip ("confirm");
            ok.setToggleState (true, juce::dontSendNotification);
            name.setText ("Kick", juce::dontSendNotification);
            deep.setEnabled (false);

            addAndMakeVisible (panel);
            panel.addAndMakeVisible (ok);
            panel.addAndMakeVisible (name);
            panel.addAndMakeVisible (wrapper);
            // addChildComponent() leaves the component hidden, unlike addAndMakeVisible(), so the
            // dump must show it as not visible. The wrapper has no ID, so the path to this
            // component is "panel/deep".
            wrapper.addChildComponent (deep);

            setSize (200, 100);
            panel.setBounds (10, 10, 180, 80);
            // Relative to the panel. With the panel at 10, 10 the button lands at 14, 14 in the
            // root, and that is how the dump gives its bounds.
            ok.setBounds (4, 4, 24, 24);
            name.setBounds (32, 4, 100, 24);
            wrapper.setBounds (0, 40, 180, 40);
            deep.setBounds (5, 5, 30, 30);
        }

        juce::Component panel, wrapper, deep;
        gui::IconButton ok { "checked" };
        juce::Label name;
    };

    // The folder comes from a macro set by the build, so the files are found whatever the working
    // directory.
    juce::File expected (const juce::String& name)
    {
        return juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile (name + ".json");
    }
}

TEST (GuiHarness, DumpMatchesItsExpectationFile)
{
    SmallTree tree;
    const auto mismatches = test::Snapshots::checkExpectation (tree, expected ("harness-tree"), "harness-tree");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    const auto dump = test::Snapshots::dumpTree (tree);
    // Class names are written in full with their namespaces, so renaming or moving SmallTree
    // changes this string.
    EXPECT_EQ (dump["class"].toString(), "(anonymous namespace)::SmallTree");
    // Children are listed in the order they were added: the panel is the root's first child and
    // the icon button is the panel's.
    EXPECT_EQ (dump["children"][0]["children"][0]["class"].toString(), "tarq::gui::IconButton");
}

TEST (GuiHarness, AMismatchNamesTheComponentAndTheField)
{
    SmallTree tree;
    const auto folder = test::Snapshots::getFolder();
    // Removes what an earlier run may have left, so the files found at the end were written by
    // this run.
    folder.getChildFile ("harness-mismatch.json").deleteFile();
    folder.getChildFile ("harness-mismatch.png").deleteFile();

    const auto file = juce::File::createTempFile (".json");
    // One field is wrong on purpose, as the button is toggled on, and one component does not
    // exist. The bounds and the hidden state are right. The label is left out altogether, and that
    // must not count as a mismatch.
    file.replaceWithText (R"({ "components": {
        "panel/ok": { "toggled": false, "bounds": [14, 14, 24, 24] },
        "panel/deep": { "visible": false },
        "panel/gone": { "visible": true } } })");

    const auto mismatches = test::Snapshots::checkExpectation (tree, file, "harness-mismatch");
    file.deleteFile();

    ASSERT_EQ (mismatches.size(), 2) << mismatches.joinIntoString ("\n");
    EXPECT_EQ (mismatches[0], "component 'panel/ok': field 'toggled' is true, expected false");
    EXPECT_EQ (mismatches[1], "component 'panel/gone' not found");
    EXPECT_TRUE (folder.getChildFile ("harness-mismatch.json").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("harness-mismatch.png").existsAsFile());

    // A file that cannot be read comes back as a single mismatch entry, so the caller needs no
    // separate error path.
    const auto unreadable = test::Snapshots::checkExpectation (tree, folder.getChildFile ("no-such-file.json"), "harness-missing");
    ASSERT_EQ (unreadable.size(), 1);
    EXPECT_TRUE (unreadable[0].startsWith ("cannot read the expectation file"));
}

TEST (GuiHarness, SyntheticMouseAndKeysArriveAsFrameworkEvents)
{
    test::TestHost host;
    Recorder recorder;
    // The recorder sits at 50, 50 in the host, but the positions sent below and those logged are
    // relative to the recorder.
    host.show (recorder, { 50, 50, 100, 100 });

    SyntheticInput::move (recorder, { 10.0f, 10.0f });
    // Two steps from 10,10 to 30,20 give one drag at the midpoint 20,15 and one at the end.
    SyntheticInput::dragFromTo (recorder, { 10.0f, 10.0f }, { 30.0f, 20.0f },
                                juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 2);
    SyntheticInput::click (recorder, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    // The new position is far from the click before it, so the count starts again at one. The
    // double-click event itself comes last, after the second release.
    SyntheticInput::doubleClick (recorder, { 40.0f, 40.0f });
    SyntheticInput::wheel (recorder, { 40.0f, 40.0f }, 0.5f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (SyntheticInput::pressKey (recorder, juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    SyntheticInput::leaveWindow (recorder);

    const juce::StringArray expectedLog {
        "enter",
        "down 10,10 shift", "drag 20,15 shift", "drag 30,20 shift", "up 30,20 shift",
        "down 5,5 right", "up 5,5 right",
        "down 40,40", "up 40,40", "down 40,40 clicks 2", "up 40,40 clicks 2", "double 40,40 clicks 2",
        "wheel 0.5 ctrl", "key ctrl + Z", "exit"
    };
    // Comparing joined text makes a failure print both sequences whole, which shows a missing or
    // misplaced event at once.
    EXPECT_EQ (recorder.log.joinIntoString (" | "), expectedLog.joinIntoString (" | "));
    // No call here asks for the focus directly; it comes from the clicks. The false means the
    // recorder itself must have it, not a child.
    EXPECT_TRUE (recorder.hasKeyboardFocus (false));
}
