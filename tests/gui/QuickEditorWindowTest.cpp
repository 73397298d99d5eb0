// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/QuickEditorWindow.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/TarqHistory.h"

#include "routing/RoutingNodeTestTypes.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::QuickEditorWindow;

namespace
{
    // The name is set through setName, the same call the rename below uses, so a window opened for
    // the object finds a name at once.
    struct Named : public core::SimpleNamableObject
    {
        explicit Named (const juce::String& n)  { setName (n); }
    };

    // The component is returned without an owner. A window opened with it takes it over: it is
    // deleted together with the window, so a test deletes it only to see what that does.
    juce::Component* editor (int w, int h)
    {
        auto* c = new juce::Component();
        c->setSize (w, h);
        return c;
    }

    /** Closes what a test left open, so the next one starts with no window. */
    struct QuickEditorWindowTest : public ::testing::Test
    {
        // The test body's locals are gone by now, so a window still open here may have outlived
        // its object. Closing comes before pumping, so that whatever the closing leaves to the
        // message loop is done before the next test.
        ~QuickEditorWindowTest() override
        {
            QuickEditorWindow::closeAllWindows();
            test::pumpMessages();
        }
    };
}

TEST_F (QuickEditorWindowTest, SizesTitlesAndRenames)
{
    Named object ("Kick");
    auto* tiny = editor (0, 0);
    auto* sized = editor (300, 200);
    auto* first = QuickEditorWindow::open (&object, tiny, nullptr);
    auto* second = QuickEditorWindow::open (&object, sized, nullptr);

    // An editor without a size is given 100 x 100, while the other keeps its own 300 x 200.
    EXPECT_EQ (tiny->getBounds().getWidth(), 100);
    EXPECT_EQ (tiny->getHeight(), 100);
    EXPECT_EQ (first->getContentComponent(), tiny);
    EXPECT_EQ (sized->getWidth(), 300);
    EXPECT_EQ (sized->getHeight(), 200);
    EXPECT_EQ (first->getName(), "Kick");

    // Without a provider: a visible desktop window.
    EXPECT_TRUE (second->isOnDesktop());
    EXPECT_TRUE (second->isVisible());

    object.setName ("Snare");
    // The new name is looked for only after the loop has run, so this test does not promise that
    // titles change inside setName.
    test::pumpMessages();
    EXPECT_EQ (first->getName(), "Snare");
    EXPECT_EQ (second->getName(), "Snare");

    // The newest window of the object is the one brought to the front.
    EXPECT_TRUE (QuickEditorWindow::bringToFrontFor (&object));
    // The last index is the front of the order: with two windows open that is index 1, the one
    // opened second.
    EXPECT_EQ (QuickEditorWindow::getWindow (QuickEditorWindow::getNumWindows() - 1), second);
    EXPECT_FALSE (QuickEditorWindow::bringToFrontFor (nullptr));

    // Safe pointers are taken before the closing, because the raw ones dangle once the loop has
    // deleted the windows.
    juce::Component::SafePointer<juce::Component> a (first), b (second), editorA (tiny);
    QuickEditorWindow::closeWindowsFor (&object);
    // A closed window leaves the count at once, but its deletion is only checked after the loop
    // has run.
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 0);
    test::pumpMessages();
    EXPECT_EQ (a, nullptr);
    EXPECT_EQ (b, nullptr);
    EXPECT_EQ (editorA, nullptr);
}

TEST_F (QuickEditorWindowTest, DeletingTheEditorClosesEveryWindowOfItsObject)
{
    Named object ("Kick"), other ("Hat");
    auto* shown = editor (120, 80);
    juce::Component::SafePointer<juce::Component> first (QuickEditorWindow::open (&object, shown, nullptr));
    juce::Component::SafePointer<juce::Component> second (QuickEditorWindow::open (&object, editor (50, 50), nullptr));
    juce::Component::SafePointer<juce::Component> unrelated (QuickEditorWindow::open (&other, editor (50, 50), nullptr));

    // The deleted editor belongs to the first window only, yet the second closes too because both
    // were opened for the same object. Of three windows the one for "Hat" remains.
    delete shown;
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 1);
    test::pumpMessages();
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (second, nullptr);
    EXPECT_NE (unrelated, nullptr);
}

TEST_F (QuickEditorWindowTest, AWindowWhoseObjectIsGoneChangesNothing)
{
    auto object = std::make_unique<Named> ("Kick");
    auto* window = QuickEditorWindow::open (object.get(), editor (60, 60), nullptr);
    // After the reset this pointer is only an address to look windows up by and must not be
    // dereferenced. The window is still found by it, although getObject already gives null.
    const core::NamableObject* key = object.get();
    object.reset();
    EXPECT_EQ (window->getObject(), nullptr);
    // The title keeps the last name it was given, so nothing has to be read from the dead object.
    EXPECT_EQ (window->getName(), "Kick");

    QuickEditorWindow::closeWindowsFor (key);
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 0);
}

TEST_F (QuickEditorWindowTest, InsideAnEditorTheWindowIsCentredOverIt)
{
    test::TestHost host (600, 400);
    juce::Component near;
    host.show (near, { 10, 10, 20, 20 });
    Named object ("Kick");
    // The small component only leads to the host. The window becomes the host's child and is
    // centred on the host, at (300, 200), not on the component, whose centre is at (20, 20).
    auto* window = QuickEditorWindow::open (&object, editor (200, 100), &near);

    EXPECT_EQ (window->getParentComponent(), &host);
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds().getCentre(), host.getLocalBounds().getCentre());
    EXPECT_TRUE (host.getLocalBounds().contains (window->getBounds()));
}

TEST_F (QuickEditorWindowTest, ARoutingNodeInTheTrashClosesItsWindows)
{
    test::TestNodeList list;
    core::TarqHistory history;
    auto& node = list.add ("node");
    juce::Component::SafePointer<juce::Component> window (QuickEditorWindow::open (&node, editor (60, 60), nullptr));

    // The list still holds the node's place in this test and nobody closes the window by hand:
    // moving the node to the trash is enough to close it.
    node.moveToTrash (&history);
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 0);
    test::pumpMessages();
    EXPECT_EQ (window, nullptr);
}

TEST_F (QuickEditorWindowTest, AClosedWindowWaitingForTheLoopIsStillDeletedWithTheRest)
{
    // An object's windows close from its trash notice or its destructor, and are deleted from
    // the message loop. When the loop runs no more (the program shuts down, the plug-in goes),
    // they go with the rest: a closed window is never left behind.
    Named object ("Comp");
    juce::Component::SafePointer<QuickEditorWindow> window (QuickEditorWindow::open (&object, editor (50, 50), nullptr));
    ASSERT_NE (window, nullptr);

    QuickEditorWindow::closeWindowsFor (&object);
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 0);
    // Closed means hidden and no longer counted, but the object still exists because the loop has
    // not run since.
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (window->isVisible());

    // The window goes inside this call, with no pumping, though getNumWindows no longer counted
    // it. Closed windows therefore have to be tracked until they are deleted.
    QuickEditorWindow::closeAllWindows();
    EXPECT_EQ (window, nullptr);

    // The loop's own deletion then finds nothing left to do.
    test::pumpMessages();
    EXPECT_EQ (QuickEditorWindow::getNumWindows(), 0);
}
