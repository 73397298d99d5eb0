// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/MiniHistoryGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqCommandTarget.h"

#include "routing/AudioItemTestTypes.h"
#include "support/SyntheticInput.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::MiniHistoryGUI;

namespace
{
    /** An action that notes whether the lock was held, seen from another thread, when it ran. */
    struct LockCheckingAction : public juce::UndoableAction
    {
        LockCheckingAction (juce::CriticalSection& l, int& undoneUnderLock) : lock (l), count (undoneUnderLock) {}

        // Does nothing but report success; an undo manager does not keep an action whose perform()
        // returns false.
        bool perform() override     { return true; }

        bool undo() override
        {
            // A juce::CriticalSection can be entered again by the thread that holds it, so trying
            // it from this thread would succeed either way. That is why the helper looks from
            // another thread.
            count += test::isLockHeld (lock) ? 1 : 0;
            return true;
        }

        juce::CriticalSection& lock;
        int& count;
    };
}

TEST (MiniHistoryGUI, TheButtonsNameTheStepsTheyWouldUndoAndRedo)
{
    test::TestHost host;
    MiniHistoryGUI panel (host.history);
    host.show (panel, { 10, 10, 96, 24 });

    EXPECT_FALSE (panel.getUndoButton().isEnabled());
    EXPECT_FALSE (panel.getRedoButton().isEnabled());
    // With nothing to undo, the step's name after the prefix is empty.
    EXPECT_EQ (panel.getUndoButton().getButtonText(), "undo: ");
    EXPECT_EQ (panel.getRedoButton().getButtonText(), "redo: ");
    EXPECT_EQ (panel.getUndoButton().getComponentID(), "UndoButton");
    EXPECT_EQ (panel.getRedoButton().getComponentID(), "RedoButton");

    test::TestItemList list;
    // The transaction's name is what the button shows after its prefix, so it has to be set before
    // the step is recorded.
    host.history.beginNewTransaction ("add item");
    ASSERT_NE (list.addNewItem (&host.history), nullptr);
    // The panel follows the history by messages: without pumping, the buttons would still show the
    // state before the step.
    test::pumpMessages();
    EXPECT_TRUE (panel.getUndoButton().isEnabled());
    EXPECT_EQ (panel.getUndoButton().getButtonText(), "undo: add item");
    EXPECT_EQ (panel.getUndoButton().getTooltip(), "undo: add item");

    test::SyntheticInput::click (panel.getUndoButton());
    test::pumpMessages();
    EXPECT_EQ (list.getNumItems(), 0);
    EXPECT_FALSE (panel.getUndoButton().isEnabled());
    EXPECT_TRUE (panel.getRedoButton().isEnabled());
    EXPECT_EQ (panel.getRedoButton().getButtonText(), "redo: add item");

    test::SyntheticInput::click (panel.getRedoButton());
    test::pumpMessages();
    EXPECT_EQ (list.getNumItems(), 1);

    // Side by side when wide, redo on top when square or tall.
    EXPECT_EQ (panel.getUndoButton().getBounds(), juce::Rectangle<int> (0, 0, 48, 24));
    EXPECT_EQ (panel.getRedoButton().getBounds(), juce::Rectangle<int> (48, 0, 48, 24));
    // A square counts as tall: the height of 40 is split into two rows of 20, and redo comes
    // first, unlike in the wide layout.
    panel.setSize (40, 40);
    EXPECT_EQ (panel.getRedoButton().getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (panel.getUndoButton().getBounds(), juce::Rectangle<int> (0, 20, 40, 20));
}

TEST (MiniHistoryGUI, ClearAsksFirstAndEmptiesTheHistoryAndItsTrash)
{
    test::TestHost host;
    MiniHistoryGUI panel (host.history);
    host.show (panel, { 10, 10, 96, 24 });
    gui::ScriptedUserChoices choices;
    // While this scope lives, questions go to the scripted choices instead of a dialog. It is
    // declared after them and so ends before they are destroyed.
    gui::ScopedUserChoices scope (choices);

    test::TestItemList list;
    host.history.beginNewTransaction ("add item");
    list.addNewItem (&host.history);
    // Undoing the addition moves the new item into the trash and leaves a redo step, which gives
    // the clear button two things to empty.
    host.history.undo();
    ASSERT_EQ (host.history.getTrashList().getNumItems(), 1);

    // The answer is queued before the question is asked, and reaches the panel with
    // deliverPendingAnswers().
    choices.cancel();
    panel.buttonClicked (&panel.getClearButton());
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::okCancel);
    EXPECT_EQ (choices.getRequests()[0].title, "clear history");
    EXPECT_EQ (choices.getRequests()[0].text, "after this you can not undo or redo anything! procceed?");
    // Cancelling must leave both alone: the item in the trash and the redo step that needs it.
    EXPECT_EQ (host.history.getTrashList().getNumItems(), 1);
    EXPECT_TRUE (host.history.canRedo());

    choices.answerOk();
    panel.buttonClicked (&panel.getClearButton());
    choices.deliverPendingAnswers();
    // The redo step and the trash have to go together, since redoing would need the item from the
    // trash.
    EXPECT_EQ (host.history.getTrashList().getNumItems(), 0);
    EXPECT_FALSE (host.history.canRedo());
    test::pumpMessages();
    EXPECT_FALSE (panel.getRedoButton().isEnabled());
}

TEST (MiniHistoryGUI, UndoAndRedoHoldTheLockAboveThePanel)
{
    test::TestHost host;
    MiniHistoryGUI panel (host.history);
    host.show (panel, { 10, 10, 96, 24 });

    int undoneUnderLock = 0;
    host.history.beginNewTransaction ("edit");
    // The history takes over the action, while the counter stays with the test and is passed by
    // reference.
    host.history.perform (new LockCheckingAction (host.lock, undoneUnderLock));
    test::pumpMessages();

    test::SyntheticInput::click (panel.getUndoButton());
    // Exactly one: undo() ran a single time, and the host's lock was held by the panel while it
    // did.
    EXPECT_EQ (undoneUnderLock, 1);
}

TEST (MiniHistoryGUI, AStepThatExchangesItsObjectsUnderTheirOwnLocksLeavesTheLockAboveThePanelAlone)
{
    // A list that exchanges its items under a lock of its own, as the audio items' lists do.
    struct SelfLockingList : core::SimpleOwnedList
    {
        // This answer is what makes the panel leave its lock alone. It is a promise that the list
        // guards the exchange itself, so a list without a lock of its own must not give it.
        bool movesWithoutCallersLock() const override       { return true; }
    };

    struct WatchedItem : core::ListItem, core::SimpleNamableObject
    {
        explicit WatchedItem (juce::CriticalSection& l) : lock (l) {}

        // Called for each move, which makes it the place to see whether the panel held the lock at
        // that moment.
        void listChanged (core::List*) override
        {
            ++listChanges;
            movedUnderLock += test::isLockHeld (lock) ? 1 : 0;
        }

        juce::CriticalSection& lock;
        int listChanges = 0, movedUnderLock = 0;
    };

    test::TestHost host;
    MiniHistoryGUI panel (host.history);
    host.show (panel, { 10, 10, 96, 24 });

    SelfLockingList list;
    auto* item = new WatchedItem (host.lock);
    host.history.beginNewTransaction ("add item");
    // The list owns the item from here on; the raw pointer is kept to read its counters.
    item->moveToList (&list, -1, &host.history);
    test::pumpMessages();
    ASSERT_EQ (list.getNumItems(), 1);

    // Undo puts the new item into the trash, redo brings it back: neither holds the lock.
    test::SyntheticInput::click (panel.getUndoButton());
    EXPECT_EQ (list.getNumItems(), 0);
    // The redo button has to be enabled before it can be clicked, and that happens when messages
    // run.
    test::pumpMessages();
    test::SyntheticInput::click (panel.getRedoButton());
    EXPECT_EQ (list.getNumItems(), 1);
    // Three moves: the addition, the undo into the trash and the redo back into the list.
    EXPECT_EQ (item->listChanges, 3);
    EXPECT_EQ (item->movedUnderLock, 0);

    // A step whose list does not say so still runs under the lock.
    core::SimpleOwnedList plain;
    auto* other = new WatchedItem (host.lock);
    host.history.beginNewTransaction ("add other");
    other->moveToList (&plain, -1, &host.history);
    test::pumpMessages();
    test::SyntheticInput::click (panel.getUndoButton());
    // The test made the addition without taking the lock, so it adds nothing. The one counted move
    // is the undo from the panel.
    EXPECT_EQ (other->movedUnderLock, 1);
    // The lists are declared after the host and so are destroyed before its history. Clearing
    // drops the steps while the lists they refer to still exist.
    host.history.clearUndoHistory();
}

TEST (MiniHistoryGUI, OffersUndoAndRedoCommandsWithoutKeys)
{
    test::TestHost host;
    MiniHistoryGUI panel (host.history);
    host.show (panel, { 10, 10, 96, 24 });

    juce::Array<juce::CommandID> ids;
    panel.getAllCommands (ids);
    // The ids are fixed numbers which menus or key mappings may refer to, so the test spells them
    // out.
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 200, 201 }));
    EXPECT_EQ (panel.getNextCommandTarget(), nullptr);

    for (auto [id, name, description] : { std::tuple { 200, "undo", "undo last action" }, std::tuple { 201, "redo", "redo last action" } })
    {
        juce::ApplicationCommandInfo info (id);
        panel.getCommandInfo (id, info);
        EXPECT_EQ (info.shortName, name);
        EXPECT_EQ (info.description, description);
        EXPECT_EQ (info.categoryName, "edit");
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());
        // The history is empty at this point, and still neither command is reported as disabled.
        EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    }

    test::TestItemList list;
    host.history.beginNewTransaction ("add item");
    list.addNewItem (&host.history);
    test::pumpMessages();
    // The result says that the command was handled; the effect is the same as a click on the
    // button.
    EXPECT_TRUE (panel.perform (juce::ApplicationCommandTarget::InvocationInfo (200)));
    test::pumpMessages();
    EXPECT_EQ (list.getNumItems(), 0);
    EXPECT_TRUE (panel.perform (juce::ApplicationCommandTarget::InvocationInfo (201)));
    test::pumpMessages();
    EXPECT_EQ (list.getNumItems(), 1);
    // An id that is not its own has to be refused, so that another target can be tried for it.
    EXPECT_FALSE (panel.perform (juce::ApplicationCommandTarget::InvocationInfo (9)));
}

TEST (TarqCommandTarget, TheCommandTableAndTheDefaultInfo)
{
    struct Case { int id; const char* name; const char* description; const char* category; juce::KeyPress key; };
    // JUCE's commandModifier is the Command key on macOS and Ctrl elsewhere, so the table holds on
    // all platforms.
    const auto ctrl = juce::ModifierKeys::commandModifier;

    const Case table[] =
    {
        { 3, "remove", "removes the currently selected items", "edit", juce::KeyPress (juce::KeyPress::deleteKey) },
        { 4, "select all", "selects all items in current editor", "edit", juce::KeyPress ('a', ctrl, 0) },
        { 5, "save", "saves content of selected editor", "file", juce::KeyPress ('s', ctrl, 0) },
        { 6, "save as", "saves content of selected editor, always prompting for file", "file",
          juce::KeyPress ('s', ctrl | juce::ModifierKeys::shiftModifier, 0) },
        { 7, "new", "blanks the currently selected editor", "file", juce::KeyPress ('n', ctrl, 0) },
        { 8, "open", "loads content for selected editor from file", "file", juce::KeyPress ('o', ctrl, 0) },
        { 12, "quit", "quit", "file", juce::KeyPress ('q', ctrl, 0) },
        { 13, "preferences", "edit preferences", "file", juce::KeyPress ('p', ctrl, 0) },
        { 15, "toggle fullscreen", "toggles fusslcreen", "view", juce::KeyPress (juce::KeyPress::F11Key) },
    };

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.id);
        juce::ApplicationCommandInfo info (c.id);
        gui::TarqCommandTarget::fillCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, c.category);
        EXPECT_EQ (info.flags, 0);
        // Stops here on a mismatch, as the next line reads the first entry.
        ASSERT_EQ (info.defaultKeypresses.size(), 1);
        EXPECT_EQ (info.defaultKeypresses[0], c.key);
    }

    // Ids outside the table, undo and redo among them, are left alone.
    for (auto id : { 1, 9, 10, 11, 14, 200 })
    {
        juce::ApplicationCommandInfo info (id);
        gui::TarqCommandTarget::fillCommandInfo (id, info);
        EXPECT_TRUE (info.shortName.isEmpty());
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    }

    // Without a next target a command is disabled; inside one the parent answers.
    struct Target : public juce::Component, public gui::TarqCommandTarget
    {
        // Added out of numeric order on purpose of the check below: getAllCommands() has to keep
        // the order of the list rather than sort it.
        Target()                                                            { commands.add (4); commands.add (3); }
        bool perform (const InvocationInfo&) override                       { return false; }
    };

    struct Parent : public juce::Component, public gui::TarqCommandTarget
    {
        // Answers from the table itself and asks nobody further, which ends the search that a
        // child's default getCommandInfo() starts.
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override  { fillCommandInfo (id, info); }
        bool perform (const InvocationInfo&) override                       { return false; }
    };

    Target alone;
    juce::Array<juce::CommandID> ids;
    alone.getAllCommands (ids);
    EXPECT_EQ (ids, (juce::Array<juce::CommandID> { 4, 3 }));
    juce::ApplicationCommandInfo info (4);
    // No parent component means no next target, so the default can just mark the command as
    // disabled.
    alone.getCommandInfo (4, info);
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    Parent parent;
    Target child;
    parent.addAndMakeVisible (child);
    // The next target is found through the component hierarchy; nothing connects the two apart
    // from adding the child.
    EXPECT_EQ (child.getNextCommandTarget(), &parent);
    juce::ApplicationCommandInfo fromParent (4);
    child.getCommandInfo (4, fromParent);
    // Target fills in nothing by itself, so the name must have come from the parent's table entry
    // for id 4.
    EXPECT_EQ (fromParent.shortName, "select all");
    EXPECT_EQ (fromParent.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}
