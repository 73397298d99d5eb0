// SPDX-License-Identifier: GPL-3.0-or-later
// Tests that move the test display's real pointer and use its keyboard. They run alone: any
// other window on the display could take their events.
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "routing/AudioItemTestTypes.h"
#include "support/RealInput.h"
#include "support/Snapshots.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

// The events go out to the display and come back through the message loop at a time the test does
// not control. Results are therefore waited for and not read right after an action.
TEST (GuiHarness, RealPointerAndKeysReachTheWindow)
{
    if (! test::RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::TestHost host;
    juce::TextButton toggle ("toggle");
    toggle.setClickingTogglesState (true);
    juce::TextEditor editor;
    host.show (toggle, { 20, 20, 80, 30 });
    host.show (editor, { 20, 80, 200, 30 });
    // Passing true asks for the keyboard focus as well, without which typed keys would go to
    // another window.
    host.toFront (true);

    // Positions are relative to the component: (40, 15) is the middle of the 80 x 30 button.
    test::RealInput::moveTo (toggle, { 40, 15 });
    test::RealInput::pressButton();
    test::RealInput::releaseButton();
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return toggle.getToggleState(); }));

    test::RealInput::moveTo (editor, { 20, 15 });
    test::RealInput::pressButton();
    test::RealInput::releaseButton();
    // The focus has to arrive before the first key is sent, or the key would not reach the editor.
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return editor.hasKeyboardFocus (true); }));

    test::RealInput::typeKey (juce::KeyPress ('a'));
    // The key is given as a small b with shift. The capital in "aB" shows that the modifier
    // arrived together with the key.
    test::RealInput::typeKey (juce::KeyPress ('b', juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return editor.getText() == "aB"; })) << editor.getText();
    // The pointer belongs to the display and keeps its place when the host is gone, so it must not
    // be left over the spot where the next test opens its window.
    test::RealInput::parkPointer();
}

namespace
{
    /** A row that drags its item and takes drops, as item rows do. */
    struct DragRow : public juce::Component, public gui::GrandvoDragAndDropTarget
    {
        // The target base takes the component by reference. Component is listed first among the
        // bases, so it is already built when the reference is handed on.
        explicit DragRow (const juce::String& name) : GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this))
        {
            setName (name);
            setComponentID (name);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            // This is called again for each movement of the pointer. Distances that round to 0 do
            // not count as a drag, and the flag keeps a running drag from having its payload
            // refilled.
            if (juce::roundToInt (e.getDistanceFromDragStart()) == 0 || isDragging)
                return;

            auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
            {
                // The payload is one shared object, so it is emptied and filled under its lock,
                // and nothing of an earlier drag stays in it. The block ends before the drag
                // starts, which releases the lock first.
                const juce::ScopedLock sl (payload.lock);
                payload.clear();
                payload.setSourceHistory (core::HistorySource::findHistory (this));
                payload.addAudioItem (item);
                payload.setModifiers (e.mods);
            }
            // If the drag could not start the flag stays false, and the next movement tries again.
            isDragging = payload.startDraggingFrom (this);
        }

        // The release comes to the row where the button went down, even when the pointer is over
        // another row by then, so the source row can clear its own flag.
        void mouseUp (const juce::MouseEvent&) override             { isDragging = false; }

        bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& p) override
        {
            // Items are compared by address, so a row refuses only its own item. A payload without
            // an audio item compares as null and passes, which is why itemsDropped checks its
            // pointer.
            return p.getFirstDraggedObject<routing::AudioItem>() != &item;
        }

        void itemsDropped (int, int, gui::GrandvoTreeItemDragAndDropComponent& p) override
        {
            if (auto* dropped = p.getFirstDraggedObject<test::TestItem>())
                received.add (dropped->getName());
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (gui::TobbelLook::getInstance()->baseColour);
            g.setColour (juce::Colours::white);
            g.drawText (getName(), getLocalBounds(), juce::Justification::centred);
        }

        // Painting after the children keeps the drop areas visible on top of them.
        void paintOverChildren (juce::Graphics& g) override         { paintDropAreas (g); }

        test::TestItem item;
        juce::StringArray received;
        bool isDragging = false;
    };
}

TEST (GuiHarness, ARealDragBetweenTwoRows)
{
    if (! test::RealInput::isAvailable())
        GTEST_SKIP() << "the display has no test extension";

    test::TestHost host;
    DragRow from ("from"), to ("to");
    from.item.setName ("dragged item");
    host.show (from, { 20, 40, 200, 30 });
    host.show (to, { 20, 140, 200, 30 });
    // The two areas halve the 30 pixel row: y 0 to 14 is "before" and 15 to 29 is "after".
    to.addDropArea ("before", { 0, 0, 200, 15 });
    to.addDropArea ("after", { 0, 15, 200, 15 });
    host.toFront (true);

    test::RealInput::moveTo (from, { 100, 15 });
    test::RealInput::pressButton();

    // The pointer goes down in steps of 10, so the source row sees a real movement. At y 110 it is
    // at 150 in the host, already 10 pixels into the target row and over "before"; the move to 22
    // below then changes to "after".
    for (int y = 20; y <= 110; y += 10)
        test::RealInput::moveTo (from, { 100, y });

    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return host.isDragAndDropActive(); }));
    test::RealInput::moveTo (to, { 100, 22 });
    // The result is not used here: if the wait runs out, the checks that follow fail.
    test::RealInput::waitUntil ([&] { return to.getHoveredArea() != nullptr; });
    EXPECT_TRUE (to.isDragActive());
    ASSERT_NE (to.getHoveredArea(), nullptr);
    EXPECT_EQ (to.getHoveredArea()->name, "after");
    // The picture is taken while the button is still held, because the release ends the hover.
    test::Snapshots::savePng (host, "real-drag-mid");

    test::RealInput::releaseButton();
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return ! to.received.isEmpty(); }));
    EXPECT_EQ (to.received, juce::StringArray { "dragged item" });
    // The source row found this history by searching from itself, and the payload still holds it
    // after the drop.
    EXPECT_EQ (gui::GrandvoTreeItemDragAndDropComponent::getInstance()->getHistory(), &host.history);
    EXPECT_TRUE (test::RealInput::waitUntil ([&] { return ! to.isDragActive(); }));
    test::RealInput::parkPointer();
}
