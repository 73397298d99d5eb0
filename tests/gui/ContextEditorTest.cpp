// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/ContextEditorSource.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::gui;
using tarq::test::pumpMessages;

namespace
{
    /** A model object with a context editor: a label that names it. */
    struct Item : public ContextEditorSource
    {
        explicit Item (juce::String n) : name (std::move (n)) {}

        std::unique_ptr<juce::Component> createContextEditor() override
        {
            // The count tells a test whether an editor was kept or built again, which the label's
            // text alone cannot show.
            ++numEditorsCreated;
            auto label = std::make_unique<juce::Label>();
            label->setText (name, juce::dontSendNotification);
            return label;
        }

        juce::String getContextName() const override  { return "item"; }

        juce::String name;
        int numEditorsCreated = 0;
    };

    /** Stands for the editor window: the manager's owner for the views below it. */
    struct Window : public juce::Component,
                    public ContextEditorManager::Source
    {
        explicit Window (ContextEditorManager& m) : manager (m)    { setSize (300, 200); }
        ContextEditorManager* getContextEditorManager() override   { return &manager; }
        ContextEditorManager& manager;
    };

    /** A frame's context machinery, an editor window with one view, and a context editor area. */
    struct ContextEditors : public ::testing::Test
    {
        // A click pushes onto the manager's active scene, so one has to be active before a test
        // starts. Both the view and the area are children of the window, which is where a click's
        // search for the manager ends.
        ContextEditors()
        {
            defaultScene.makeActive();
            window.addAndMakeVisible (view);
            window.addAndMakeVisible (area);
            area.setSize (200, 100);
        }

        juce::String shownName()
        {
            // The area follows the manager through change messages, so these must be delivered
            // before its editor is read. Tests also call this function just to let the area catch
            // up.
            pumpMessages();
            // The cast gives null for an empty area too, which is then reported as "(none)".
            auto* label = dynamic_cast<juce::Label*> (area.getEditorComponent());
            return label != nullptr ? label->getText() : juce::String ("(none)");
        }

        // Names come in stack order, with the top of the scene last. The cast assumes that every
        // source is an Item, as it is in these tests.
        juce::StringArray sceneNames (const ContextEditorManagerScene& scene)
        {
            juce::StringArray names;

            for (auto* s : scene.getSources())
                names.add (dynamic_cast<Item*> (s)->name);

            return names;
        }

        // The manager is declared first and so destroyed last, after the items, the area, the
        // window and the default scene that point to it.
        ContextEditorManager manager;
        ContextEditorManagerScene defaultScene { &manager };
        Window window { manager };
        juce::Component view;
        ContextEditor area { &manager };
        Item a { "A" }, b { "B" }, c { "C" };
    };
}

TEST_F (ContextEditors, ClickingTheSameObjectTwiceBuildsItsEditorOnce)
{
    EXPECT_EQ (shownName(), "(none)");

    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");
    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");

    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("A"));
    // The second click found A on top already, so the area kept the editor it had.
    EXPECT_EQ (a.numEditorsCreated, 1);
    EXPECT_EQ (area.getEditorComponent()->getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_TRUE (a.isCurrentContext());
}

TEST_F (ContextEditors, ClickingABAKeepsBThenAAndRebuildsAsEditor)
{
    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");
    b.mouseDown (&view);
    EXPECT_EQ (shownName(), "B");
    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");

    // A is moved to the top instead of being listed twice: [A], then [A, B], then [B, A].
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("B", "A"));
    // A's first editor was dropped when B's replaced it, so coming back to A builds a second one.
    EXPECT_EQ (a.numEditorsCreated, 2);
    EXPECT_EQ (area.getNumChildComponents(), 1);
}

TEST_F (ContextEditors, ARealMouseEventUsesThePressedComponent)
{
    juce::Component row;
    view.addAndMakeVisible (row);
    a.attachTo (row);

    const auto now = juce::Time::getCurrentTime();
    // The event names the row as the component it happened on. From there the search goes up
    // through the view to the window, which provides the manager.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &row, &row, now, {}, now, 1, false);
    a.mouseDown (press);
    EXPECT_EQ (shownName(), "A");
    // The row is a local and goes before the fixture's items, so the link is undone while both
    // still exist.
    a.detachFrom (row);
}

TEST_F (ContextEditors, AClickBelowNoManagerOwnerDoesNothing)
{
    juce::Component loose, child;
    loose.addAndMakeVisible (child);

    // The search goes up from the child through its parent and finds no owner of a manager. The
    // source then stays unbound and nothing is pushed.
    a.mouseDown (&child);
    // The cast selects the overload that takes a component, not the one that takes a mouse event.
    a.mouseDown (static_cast<juce::Component*> (nullptr));
    EXPECT_EQ (a.getScene(), nullptr);
    EXPECT_TRUE (defaultScene.isEmpty());

    a.mouseDown (&window);      // the window itself is not examined, only what is above it
    EXPECT_TRUE (defaultScene.isEmpty());
}

TEST_F (ContextEditors, RemovingTheTopShowsTheOneBelowAndTheLastLeavesTheAreaEmpty)
{
    a.mouseDown (&view);
    b.mouseDown (&view);
    EXPECT_EQ (shownName(), "B");

    defaultScene.remove (&b);
    EXPECT_EQ (shownName(), "A");

    defaultScene.remove (&a);
    EXPECT_EQ (shownName(), "(none)");
    EXPECT_EQ (area.getNumChildComponents(), 0);
    // In an empty scene, null counts as the top.
    EXPECT_TRUE (defaultScene.isTop (nullptr));
}

TEST_F (ContextEditors, RemovingAnAbsentSourceStillNotifiesButKeepsTheEditor)
{
    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");
    auto* editor = area.getEditorComponent();

    // Messages that are still waiting are delivered first, so the counter sees only what the
    // removal sends.
    pumpMessages();
    tarq::test::ChangeCounter counter (manager);
    defaultScene.remove (&c);
    EXPECT_EQ (counter.pumpAndCount(), 1);
    // The notification makes the area look again, but A is still on top, so the same editor object
    // stays.
    EXPECT_EQ (area.getEditorComponent(), editor);
    EXPECT_EQ (a.numEditorsCreated, 1);
}

TEST_F (ContextEditors, TrashAndUndoRestoreOnlyWhatWasOnTop)
{
    a.mouseDown (&view);
    b.mouseDown (&view);

    // B is on top when it goes to the trash: undo brings it back on top.
    EXPECT_TRUE (b.removeFromContext());
    EXPECT_EQ (shownName(), "A");
    b.restoreContext();
    EXPECT_EQ (shownName(), "B");

    // A is below: it comes back to nothing.
    EXPECT_FALSE (a.removeFromContext());
    // The removal returned false because A was not on top, so no mark was set and there is nothing
    // to restore.
    a.restoreContext();
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("B"));

    // restoreContext consumes the mark.
    EXPECT_TRUE (b.removeFromContext());
    b.restoreContext();
    b.restoreContext();
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("B"));
}

TEST_F (ContextEditors, WithoutAnActiveSceneTheAreaKeepsItsEditor)
{
    a.mouseDown (&view);
    EXPECT_EQ (shownName(), "A");

    // Having no active scene differs from having an empty one. Here the area keeps its last
    // editor, while an active empty scene clears it.
    manager.setActiveStack (nullptr);
    EXPECT_EQ (shownName(), "A");

    b.mouseDown (&view);        // nowhere to push to
    EXPECT_EQ (shownName(), "A");
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("A"));
}

TEST_F (ContextEditors, ClickingAfterAnotherSceneBecameActiveMovesTheBinding)
{
    ContextEditorManagerScene padScene (&manager);
    a.mouseDown (&view);
    EXPECT_EQ (a.getScene(), &defaultScene);

    padScene.makeActive();
    EXPECT_EQ (shownName(), "(none)");      // the pad's scene is empty

    a.mouseDown (&view);
    // Each click looks up the active scene again, so the source's binding moves to the pad's
    // scene. Its entry in the default scene stays.
    EXPECT_EQ (a.getScene(), &padScene);
    EXPECT_EQ (shownName(), "A");

    b.mouseDown (&view);
    defaultScene.makeActive();              // the default scene kept its own list
    // B was pushed onto the pad's scene only, so the default scene still has A on top.
    EXPECT_EQ (shownName(), "A");
    EXPECT_EQ (sceneNames (padScene), juce::StringArray ("A", "B"));
}

TEST_F (ContextEditors, ActivatingTheActiveSceneAgainSendsNothing)
{
    // Setting up the fixture has sent changes of its own. They are flushed here so that they are
    // not counted.
    pumpMessages();
    tarq::test::ChangeCounter counter (manager);
    defaultScene.makeActive();
    EXPECT_EQ (counter.pumpAndCount(), 0);

    ContextEditorManagerScene other (&manager);
    other.makeActive();
    EXPECT_EQ (counter.pumpAndCount(), 1);
}

TEST_F (ContextEditors, ARowPlacedInTheEditorBindsWithoutPushingAndRestoresATrashedTop)
{
    ContextEditorManagerScene padScene (&manager);
    juce::Component row;
    a.attachTo (row);

    // Being added below the window is enough to bind the attached source to the active scene.
    // Nothing is pushed, so building a list of rows does not change the editor shown.
    view.addAndMakeVisible (row);
    EXPECT_EQ (a.getScene(), &defaultScene);
    EXPECT_TRUE (defaultScene.isEmpty());

    a.show();
    EXPECT_EQ (shownName(), "A");

    // Deleted (to the trash) while on top, its row is rebuilt for the undo.
    view.removeChildComponent (&row);
    EXPECT_TRUE (a.removeFromContext());
    EXPECT_EQ (shownName(), "(none)");
    // The active scene changes between the removal and the undo. The restored source goes to the
    // scene that is active when its row returns, not to the one it was removed from.
    padScene.makeActive();
    view.addAndMakeVisible (row);

    EXPECT_EQ (a.getScene(), &padScene);
    EXPECT_EQ (sceneNames (padScene), juce::StringArray ("A"));
    EXPECT_EQ (shownName(), "A");
    a.detachFrom (row);
}

TEST_F (ContextEditors, RemovingFromContextClearsEveryScene)
{
    ContextEditorManagerScene padScene (&manager);
    a.mouseDown (&view);                    // on the default scene
    padScene.makeActive();
    a.mouseDown (&view);                    // and on the pad's

    EXPECT_TRUE (a.removeFromContext());
    EXPECT_TRUE (padScene.isEmpty());
    EXPECT_TRUE (defaultScene.isEmpty());   // so the default scene never shows a trashed object

    defaultScene.makeActive();
    EXPECT_EQ (shownName(), "(none)");
}

TEST_F (ContextEditors, ADestroyedSourceLeavesEveryScene)
{
    ContextEditorManagerScene padScene (&manager);
    auto doomed = std::make_unique<Item> ("D");
    juce::Component row;
    doomed->attachTo (row);

    // The clicks leave [A, D] in the default scene and [D] in the pad's scene, so D must leave a
    // scene that is active and one that is not.
    a.mouseDown (&view);
    doomed->mouseDown (&view);
    padScene.makeActive();
    doomed->mouseDown (&view);
    EXPECT_EQ (shownName(), "D");

    doomed.reset();
    EXPECT_TRUE (padScene.isEmpty());
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("A"));
    EXPECT_EQ (shownName(), "(none)");

    view.addAndMakeVisible (row);           // its row no longer calls the destroyed object
    defaultScene.makeActive();
    EXPECT_EQ (shownName(), "A");
}

TEST_F (ContextEditors, ABoundSourceShowsAgainWithShow)
{
    // This binds the source by hand, much as a placed row would. Binding alone pushes nothing;
    // show() does that.
    a.setScene (&defaultScene);
    a.setManager (&manager);
    EXPECT_TRUE (defaultScene.isEmpty());

    a.show();
    EXPECT_EQ (shownName(), "A");

    b.pushToStack (nullptr);                // unbound: nowhere to go
    EXPECT_EQ (sceneNames (defaultScene), juce::StringArray ("A"));
    // B has no scene of its own, so the manager's active scene receives it.
    b.showInManager (&manager);
    EXPECT_EQ (shownName(), "B");
}

TEST (ContextEditorLifetime, ScenesManagersAndAreasMayGoInAnyOrder)
{
    // Owning pointers let the test destroy the parts in an order that the fixture's members could
    // not have.
    auto manager = std::make_unique<ContextEditorManager>();
    auto scene = std::make_unique<ContextEditorManagerScene> (manager.get());
    auto area = std::make_unique<ContextEditor> (manager.get());
    Item a ("A");

    scene->makeActive();
    a.pushToStack (scene.get());
    pumpMessages();
    EXPECT_NE (area->getEditorComponent(), nullptr);

    scene.reset();                          // the active scene goes: no active scene, editor kept
    EXPECT_EQ (manager->getActiveScene(), nullptr);
    EXPECT_TRUE (manager->getScenes().isEmpty());
    // Even an explicit update keeps the editor, since there is no active scene to take a new one
    // from.
    area->update();
    EXPECT_NE (area->getEditorComponent(), nullptr);

    auto orphan = std::make_unique<ContextEditorManagerScene> (manager.get());
    a.pushToStack (orphan.get());
    manager.reset();                        // scenes and areas outlive the manager
    // The scene has lost its manager, so pushing and removing must work on its own list with
    // nobody to notify.
    orphan->push (&a);
    orphan->remove (&a);
    area.reset();
    orphan.reset();

    // An area may be built without a manager and then stays empty.
    ContextEditor withoutManager (nullptr);
    EXPECT_EQ (withoutManager.getEditorComponent(), nullptr);
}
