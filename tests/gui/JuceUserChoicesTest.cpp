// SPDX-License-Identifier: GPL-3.0-or-later
// The production service on the test display: boxes are shown for real and closed by the test,
// never through a modal loop.

#include "Tarqlib/gui/JuceUserChoices.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::gui;

namespace
{
    // Returns null when no alert box is open, which the tests also use to prove that a box has
    // closed. They open one box at a time, so the order of the search doesn't matter.
    juce::AlertWindow* findShownAlertWindow()
    {
        for (int i = juce::ModalComponentManager::getInstance()->getNumModalComponents(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
                return alert;

        return nullptr;
    }

    // Presses a button of the alert window as the user would and lets the box close.
    void press (juce::AlertWindow& alert, const juce::String& buttonText)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                if (button->getButtonText() == buttonText)
                {
                    // The click is posted as a message rather than carried out at once, so
                    // messages must be pumped before the box answers.
                    button->triggerClick();
                    tarq::test::pumpMessages (50);
                    // The box may be deleted by now, so the loop over its children must not go on,
                    // and callers must not use the alert after this call.
                    return;
                }

        ADD_FAILURE() << "no button " << buttonText;
    }

    // A window on the test display that has the keyboard focus, as the window of a user's click
    // would: a menu closes at once while no window of the program has it.
    struct FocusedWindow : public juce::Component
    {
        // Messages are pumped before the focus is requested, so the window is really on the
        // display by then, and again afterwards, so the change of focus has arrived before a menu
        // opens.
        FocusedWindow()
        {
            setBounds (50, 50, 200, 100);
            setWantsKeyboardFocus (true);
            addToDesktop (0);
            setVisible (true);
            tarq::test::pumpMessages (50);
            grabKeyboardFocus();
            tarq::test::pumpMessages (50);
        }
    };
}

TEST (JuceUserChoices, AMenuShownAtAComponentAnswersZeroWhenDismissed)
{
    JuceUserChoices choices;
    FocusedWindow target;
    juce::PopupMenu menu;
    menu.addItem (1, "rename");
    menu.addItem (2, "delete");

    juce::Array<int> chosen;
    choices.showMenu (menu, juce::PopupMenu::Options().withTargetComponent (&target), [&chosen] (int id) { chosen.add (id); });
    // The call returns before the user has chosen; the answer comes later through the callback.
    EXPECT_TRUE (chosen.isEmpty());
    tarq::test::pumpMessages (50);

    // Other test programs on the same display may take the focus, which closes the menu first.
    juce::PopupMenu::dismissAllActiveMenus();
    tarq::test::pumpMessages (50);
    // This is an array with the single element 0, not an empty one: the callback must run exactly
    // once, with a value that differs from both item ids.
    EXPECT_EQ (chosen, juce::Array<int> (0));
}

TEST (JuceUserChoices, QuestionsAndPromptsAnswerWithTheButtonPressed)
{
    JuceUserChoices choices;

    // The services answer with nothing, a bool or an enum. Each case turns its answer into a
    // string, so one loop can check them all.
    struct Case { const char* name; std::function<void (std::function<void (juce::String)>)> ask; const char* button; juce::String expected; };
    // The inner callbacks copy the function they report to, because the answer arrives after the
    // call that asked has returned.
    const Case cases[] = {
        { "message closed", [&] (auto seen) { choices.showMessage (MessageKind::error, "load", "broken", [seen] { seen ("closed"); }); }, "OK", "closed" },
        { "ok",     [&] (auto seen) { choices.askOkCancel (MessageKind::info, "clear history", "proceed?", [seen] (bool ok) { seen (ok ? "ok" : "cancel"); }); }, "OK", "ok" },
        { "cancel", [&] (auto seen) { choices.askOkCancel (MessageKind::info, "clear history", "proceed?", [seen] (bool ok) { seen (ok ? "ok" : "cancel"); }); }, "Cancel", "cancel" },
        { "yes",    [&] (auto seen) { choices.askYesNoCancel (MessageKind::question, "save", "first?", [seen] (YesNoCancel a) { seen (juce::String ((int) a)); }); }, "Yes", juce::String ((int) YesNoCancel::yes) },
        { "no",     [&] (auto seen) { choices.askYesNoCancel (MessageKind::question, "save", "first?", [seen] (YesNoCancel a) { seen (juce::String ((int) a)); }); }, "No", juce::String ((int) YesNoCancel::no) },
        { "yes/no cancel", [&] (auto seen) { choices.askYesNoCancel (MessageKind::question, "save", "first?", [seen] (YesNoCancel a) { seen (juce::String ((int) a)); }); }, "Cancel", juce::String ((int) YesNoCancel::cancel) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A list rather than a single string, so that a callback that runs twice fails the
        // comparison.
        juce::StringArray seen;
        c.ask ([&seen] (juce::String s) { seen.add (s); });
        tarq::test::pumpMessages();

        auto* alert = findShownAlertWindow();
        ASSERT_NE (alert, nullptr);
        // The question is on screen but nothing may be answered before a button is pressed.
        EXPECT_TRUE (seen.isEmpty());

        press (*alert, c.button);
        EXPECT_EQ (seen, juce::StringArray (c.expected));
        // The box must be gone before the next case, or the search there could find the old one.
        EXPECT_EQ (findShownAlertWindow(), nullptr);
    }
}

TEST (JuceUserChoices, TheTextPromptAnswersTheEditedTextOrNothing)
{
    JuceUserChoices choices;

    for (const auto* button : { "OK", "Cancel" })
    {
        SCOPED_TRACE (button);
        // The outer optional tells whether the callback ran and the inner one whether it brought a
        // text. A cancelled prompt thus differs from one that never answered.
        std::optional<std::optional<juce::String>> answer;
        choices.askForText ("rename", "name", "Pad 1", [&answer] (std::optional<juce::String> text) { answer = text; });
        tarq::test::pumpMessages();

        auto* alert = findShownAlertWindow();
        ASSERT_NE (alert, nullptr);
        auto* editor = alert->getTextEditor (JuceUserChoices::textEditorName);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getText(), "Pad 1");
        // The text is edited before either button is pressed, so Cancel has to discard a real
        // change.
        editor->setText ("Kick");

        press (*alert, button);
        ASSERT_TRUE (answer.has_value());
        EXPECT_EQ (*answer, juce::String (button) == "OK" ? std::optional<juce::String> ("Kick") : std::nullopt);
    }
}

TEST (JuceUserChoices, ACancelledFileChooserAnswersNothingAndIsDeleted)
{
    // A platform dialog is not one of this program's modal components, so the test could neither
    // find it nor close it.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a platform file dialog would run outside this process";

    JuceUserChoices choices;
    std::optional<std::optional<juce::File>> answer;
    choices.chooseFileToOpen ({ "open preset", tarq::test::getTestUserFolder(), "*.xml" },
                              [&answer] (std::optional<juce::File> file) { answer = file; });
    tarq::test::pumpMessages (50);
    // The service keeps the chooser alive while it is open, and the count drops back to zero once
    // it has answered.
    EXPECT_EQ (choices.getNumOpenFileChoosers(), 1);
    EXPECT_FALSE (answer.has_value());

    // Closes the chooser as a user's cancel would; the answer is then delivered by the message
    // loop.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    tarq::test::pumpMessages (50);
    ASSERT_TRUE (answer.has_value());
    EXPECT_FALSE (answer->has_value());
    EXPECT_EQ (choices.getNumOpenFileChoosers(), 0);
}

TEST (JuceUserChoices, DeletingTheServiceClosesItsFileChoosersUnanswered)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a platform file dialog would run outside this process";

    // Lives outside the inner block, so a callback that came after the service's end would still
    // have a valid flag to set.
    bool called = false;
    {
        JuceUserChoices choices;
        choices.chooseFileToSave ({ "save", tarq::test::getTestUserFolder(), "*.xml" }, [&called] (auto) { called = true; });
        // Lets the chooser open fully, so the end of the block deletes a service with a dialog on
        // screen.
        tarq::test::pumpMessages (50);
    }
    // Gives a late callback the chance to run before the test states that there was none.
    tarq::test::pumpMessages (50);
    EXPECT_FALSE (called);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
