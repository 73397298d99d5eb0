// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/JuceUserChoices.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::gui;
using Kind = ScriptedUserChoices::RequestKind;

namespace
{
    // One menu with each sort of entry the tests need: enabled, disabled, ticked, a header, a
    // separator and a sub-menu. Ids are unique across both levels and never 0, because 0 is the
    // answer of a dismissed menu. The sub-menu is copied in, so the local one may go.
    juce::PopupMenu makePadMenu()
    {
        juce::PopupMenu factory;
        factory.addItem (11, "kick");
        // The false disables the item: it is shown but cannot be chosen.
        factory.addItem (12, "snare", false);

        juce::PopupMenu menu;
        menu.addSectionHeader ("pad");
        menu.addItem (1, "rename");
        // The two flags are enabled and ticked, in that order.
        menu.addItem (2, "locked", true, true);
        menu.addSeparator();
        menu.addSubMenu ("factory", factory);
        menu.addItem (3, "clear", false);
        return menu;
    }

    // One kind of request, with the script that answers it and the answer its callback must see.
    struct Case
    {
        const char* name;
        // Runs before the request, since answers are queued ahead of the questions they are for.
        std::function<void (ScriptedUserChoices&)> script;
        // Makes the request and passes the answer on as text, so that kinds with quite different
        // callbacks fit into one table.
        std::function<void (UserChoices&, std::function<void (juce::String)>)> ask;
        juce::String expected;
    };

    // Each asking function takes the base class, so the same cases run through the installed
    // service as well as on an object passed directly. A new kind of request needs one function
    // here and a row for each way it can be answered.
    std::vector<Case> makeCases()
    {
        auto menu = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            // The callback keeps its own copy of "seen", because it runs after this function has
            // returned.
            c.showMenu (makePadMenu(), [seen] (int id) { seen (juce::String (id)); });
        };
        auto okCancel = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            c.askOkCancel (MessageKind::info, "clear history", "proceed?", [seen] (bool ok) { seen (ok ? "ok" : "cancel"); });
        };
        auto yesNo = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            c.askYesNoCancel (MessageKind::warning, "save", "save first?", [seen] (YesNoCancel a)
            {
                // Three outcomes need two tests: what is neither yes nor no is the cancelled
                // answer.
                seen (a == YesNoCancel::yes ? "yes" : a == YesNoCancel::no ? "no" : "cancel");
            });
        };
        auto text = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            // The prefix keeps an empty text apart from a cancelled prompt: the first gives "text
            // ", the second "none".
            c.askForText ("rename", "name", "Pad 1", [seen] (std::optional<juce::String> t) { seen (t ? "text " + *t : "none"); });
        };
        auto open = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            c.chooseFileToOpen ({ "open preset", juce::File ("/tmp"), "*.xml" },
                                [seen] (std::optional<juce::File> f) { seen (f ? f->getFullPathName() : "none"); });
        };
        auto save = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            c.chooseFileToSave ({ "save", {}, "*.xml" },
                                [seen] (std::optional<juce::File> f) { seen (f ? f->getFullPathName() : "none"); });
        };
        auto message = [] (UserChoices& c, std::function<void (juce::String)> seen)
        {
            c.showMessage (MessageKind::error, "load", "Could not read it.", [seen] { seen ("closed"); });
        };

        // Each row holds a name, the scripted answer, the request and the expected text. An item
        // can be chosen by id, by its own text or by its path through the menus: "kick" and
        // "factory > kick" both lead to id 11. The message row scripts nothing, because a message
        // takes no answer from the script.
        return {
            { "item by id",        [] (auto& s) { s.chooseItem (1); },              menu,     "1" },
            { "item in sub-menu",  [] (auto& s) { s.chooseItem ("factory > kick"); }, menu,   "11" },
            { "item by text",      [] (auto& s) { s.chooseItem ("kick"); },         menu,     "11" },
            { "menu dismissed",    [] (auto& s) { s.dismissMenu(); },               menu,     "0" },
            { "menu cancelled",    [] (auto& s) { s.cancel(); },                    menu,     "0" },
            { "ok",                [] (auto& s) { s.answerOk(); },                  okCancel, "ok" },
            { "ok cancelled",      [] (auto& s) { s.cancel(); },                    okCancel, "cancel" },
            { "yes",               [] (auto& s) { s.answerYes(); },                 yesNo,    "yes" },
            { "no",                [] (auto& s) { s.answerNo(); },                  yesNo,    "no" },
            { "yes/no cancelled",  [] (auto& s) { s.cancel(); },                    yesNo,    "cancel" },
            { "typed",             [] (auto& s) { s.typeText ("Kick"); },           text,     "text Kick" },
            { "typed empty",       [] (auto& s) { s.typeText ({}); },               text,     "text " },
            { "text cancelled",    [] (auto& s) { s.cancel(); },                    text,     "none" },
            { "file opened",       [] (auto& s) { s.chooseFile (juce::File ("/tmp/a.xml")); }, open, "/tmp/a.xml" },
            { "open cancelled",    [] (auto& s) { s.cancel(); },                    open,     "none" },
            { "file saved",        [] (auto& s) { s.chooseFile (juce::File ("/tmp/b.xml")); }, save, "/tmp/b.xml" },
            { "message",           [] (auto&) {},                                   message,  "closed" },
        };
    }
}

// The order is what counts here: the script is filled, the request is made, the callback has not
// run yet, and only the message loop brings the answer. Code that relies on getting its answer
// inside the call would fail with this service.
TEST (ScriptedUserChoices, EveryKindIsAnsweredLaterThroughTheMessageQueue)
{
    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.name);
        // Each case gets a new service, so the counts below start from zero and no answer is left
        // over from the case before.
        ScriptedUserChoices choices;
        ScopedUserChoices scope (choices);
        c.script (choices);

        juce::StringArray seen;
        // Asking through getCurrent, and not through the local object, also checks that the scope
        // has installed it.
        c.ask (UserChoices::getCurrent(), [&seen] (juce::String s) { seen.add (s); });

        EXPECT_TRUE (seen.isEmpty()) << "answered inside the request";
        EXPECT_EQ (choices.getNumPendingAnswers(), 1);

        tarq::test::pumpMessages();
        EXPECT_EQ (seen, juce::StringArray (c.expected));
        EXPECT_EQ (choices.getNumPendingAnswers(), 0);
        // The scripted answer must be used up, as one left over would go to the next request.
        EXPECT_EQ (choices.getNumScriptedAnswersLeft(), 0);
        EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
        ASSERT_EQ (choices.getRequests().size(), 1u);
        EXPECT_FALSE (choices.getRequests()[0].wasAnsweredByDefault);
    }
}

// Having no answer ready counts as a cancelled dialog, not as a mistake in the script. The request
// is marked as answered by default and no problem is reported, so a test that must not run out of
// answers has to check that mark itself.
TEST (ScriptedUserChoices, AnEmptyScriptCancelsAndRecordsIt)
{
    for (const auto& c : makeCases())
    {
        SCOPED_TRACE (c.name);
        ScriptedUserChoices choices;
        juce::StringArray seen;
        c.ask (choices, [&seen] (juce::String s) { seen.add (s); });
        // Delivers at once without the message loop, so no scope and no pumping are needed here.
        choices.deliverPendingAnswers();

        ASSERT_EQ (choices.getRequests().size(), 1u);
        const auto& request = choices.getRequests()[0];

        if (request.kind == Kind::message)
        {
            EXPECT_EQ (seen, juce::StringArray ("closed"));     // messages need no answer
            EXPECT_FALSE (request.wasAnsweredByDefault);
        }
        else
        {
            // These texts must match what the callbacks in makeCases give for a cancelled request,
            // so change both together.
            const auto cancelled = request.kind == Kind::menu ? "0" : request.kind == Kind::okCancel || request.kind == Kind::yesNoCancel ? "cancel" : "none";
            EXPECT_EQ (seen, juce::StringArray (cancelled));
            EXPECT_TRUE (request.wasAnsweredByDefault);
        }

        EXPECT_TRUE (choices.getProblems().isEmpty());
    }
}

// The requests are recorded when they are made, so they can be read before an answer is delivered.
// The index into the list follows the order of the calls. Null callbacks are allowed, which suits
// a test that looks only at the questions.
TEST (ScriptedUserChoices, RecordsWhatTheUserWasShown)
{
    ScriptedUserChoices choices;
    juce::Component target;
    target.setBounds (10, 20, 30, 40);

    choices.showMenu (makePadMenu(), juce::PopupMenu::Options().withTargetComponent (&target), nullptr);
    choices.showMenu (makePadMenu(), juce::PopupMenu::Options().withTargetScreenArea ({ 100, 200, 1, 1 }), nullptr);
    choices.showMessage (MessageKind::warning, "load", "The file is empty.");
    choices.askOkCancel (MessageKind::info, "clear history", "proceed?", nullptr);
    choices.askForText ("rename", "new name", "Pad 1", nullptr);
    // The last member of the request is the overwrite warning. It is turned off here so that the
    // check below sees the value passed in.
    choices.chooseFileToSave ({ "save", juce::File ("/tmp/x"), "*.xml", nullptr, false }, nullptr);

    // This refers to the list inside the service, so it must not be used after clearRequests
    // further down.
    const auto& r = choices.getRequests();
    ASSERT_EQ (r.size(), 6u);

    EXPECT_EQ (r[0].kind, Kind::menu);
    // The menu is flattened from top to bottom. A sub-menu's own entry comes before its items,
    // which carry its text as a prefix. The header is listed and the separator is not.
    EXPECT_EQ (r[0].getMenuTexts(), juce::StringArray ({ "pad", "rename", "locked", "factory", "factory > kick", "factory > snare", "clear" }));
    EXPECT_EQ (r[0].targetComponent.getComponent(), &target);
    EXPECT_TRUE (r[0].findMenuEntry ("pad")->isSectionHeader);
    EXPECT_TRUE (r[0].findMenuEntry ("locked")->isTicked);
    EXPECT_TRUE (r[0].findMenuEntry ("factory")->hasSubMenu);
    // An entry of a sub-menu is also found by its own text, without the path.
    EXPECT_FALSE (r[0].findMenuEntry ("snare")->isEnabled);
    EXPECT_FALSE (r[0].findMenuEntry ("clear")->isEnabled);
    EXPECT_EQ (r[0].findMenuEntry ("factory > kick")->itemId, 11);
    // An unknown text gives null, so look-ups by a text that may be missing need a check before
    // they are dereferenced.
    EXPECT_EQ (r[0].findMenuEntry ("hihat"), nullptr);
    EXPECT_EQ (r[1].targetScreenArea, juce::Rectangle<int> (100, 200, 1, 1));
    EXPECT_EQ (r[1].targetComponent.getComponent(), nullptr);

    EXPECT_EQ (r[2].kind, Kind::message);
    EXPECT_EQ (r[2].messageKind, MessageKind::warning);
    EXPECT_EQ (r[2].title, "load");
    EXPECT_EQ (r[2].text, "The file is empty.");

    EXPECT_EQ (r[3].kind, Kind::okCancel);
    EXPECT_EQ (r[3].text, "proceed?");
    // Nothing has been delivered yet, so the answer is fixed when the request is made and delivery
    // only hands it to the callback.
    EXPECT_EQ (r[3].answer, "cancel");

    EXPECT_EQ (r[4].kind, Kind::text);
    EXPECT_EQ (r[4].text, "new name");
    EXPECT_EQ (r[4].initialText, "Pad 1");

    EXPECT_EQ (r[5].kind, Kind::saveFile);
    EXPECT_EQ (r[5].start, juce::File ("/tmp/x"));
    EXPECT_EQ (r[5].wildcard, "*.xml");
    EXPECT_FALSE (r[5].warnAboutOverwriting);

    choices.clearRequests();
    EXPECT_TRUE (choices.getRequests().empty());
    // Clearing the records does not stand in for delivery: answers still waiting are run here, and
    // those with a null callback must be passed over without a call.
    choices.deliverPendingAnswers();
}

// An answer that does not fit is not kept for a later request. It is used up, the request is
// cancelled, and one problem is noted, so a slip in a script shows up in getProblems and not as a
// wrong choice.
TEST (ScriptedUserChoices, AnswersThatDoNotFitCancelAndAreReported)
{
    struct Mismatch { const char* name; std::function<void (ScriptedUserChoices&)> script; };

    // The cases cover a wrong kind of answer, ids and texts the menu lacks, and entries that exist
    // but cannot be chosen: disabled items, a sub-menu's own entry and a header.
    for (const auto& m : { Mismatch { "OK for a menu",      [] (auto& s) { s.answerOk(); } },
                           Mismatch { "unknown item id",    [] (auto& s) { s.chooseItem (99); } },
                           Mismatch { "unknown item text",  [] (auto& s) { s.chooseItem ("hihat"); } },
                           Mismatch { "disabled item",      [] (auto& s) { s.chooseItem (3); } },
                           Mismatch { "disabled by text",   [] (auto& s) { s.chooseItem ("snare"); } },
                           Mismatch { "sub-menu itself",    [] (auto& s) { s.chooseItem ("factory"); } },
                           Mismatch { "section header",     [] (auto& s) { s.chooseItem ("pad"); } } })
    {
        SCOPED_TRACE (m.name);
        ScriptedUserChoices choices;
        m.script (choices);

        // Starting from -1 tells a callback that never ran from one that was given 0 for a
        // cancelled menu.
        int chosen = -1;
        choices.showMenu (makePadMenu(), [&chosen] (int id) { chosen = id; });
        choices.deliverPendingAnswers();

        EXPECT_EQ (chosen, 0);
        EXPECT_EQ (choices.getProblems().size(), 1);
        EXPECT_TRUE (choices.getProblems()[0].contains ("menu")) << choices.getProblems()[0];
    }

    // A typed text meant for a later prompt is used up by the question it meets.
    ScriptedUserChoices choices;
    choices.typeText ("Kick");
    // Empty until the callback runs, so a cancelled answer, which is false, differs from no answer
    // at all.
    std::optional<bool> answer;
    choices.askOkCancel (MessageKind::question, "delete", "sure?", [&answer] (bool ok) { answer = ok; });
    choices.deliverPendingAnswers();
    EXPECT_EQ (answer, std::optional<bool> (false));
    ASSERT_EQ (choices.getProblems().size(), 1);
    // The report quotes the title of the question, which leads to the request that met the wrong
    // answer.
    EXPECT_TRUE (choices.getProblems()[0].contains ("\"delete\"")) << choices.getProblems()[0];
}

// An item can carry its own action besides its id. The callback runs first and the action second,
// so code that does work in both has to allow for that order.
TEST (ScriptedUserChoices, AChosenItemRunsItsActionAfterTheCallback)
{
    juce::StringArray order;
    juce::PopupMenu menu;
    juce::PopupMenu::Item item ("purge");
    // The id must not be 0, or choosing the item would look like dismissing the menu.
    item.itemID = 1;
    item.action = [&order] { order.add ("action"); };
    menu.addItem (item);

    ScriptedUserChoices choices;
    // The calls can be chained, and the answers are used in the order they were added: the first
    // menu chooses the item, the second is dismissed. The second therefore adds "callback 0" and
    // no further "action".
    choices.chooseItem ("purge").dismissMenu();
    choices.showMenu (menu, [&order] (int id) { order.add ("callback " + juce::String (id)); });
    choices.showMenu (menu, [&order] (int id) { order.add ("callback " + juce::String (id)); });
    tarq::test::pumpMessages();

    EXPECT_EQ (order, juce::StringArray ({ "callback 1", "action", "callback 0" }));
}

// One delivery runs only what was waiting when it began. The prompt asked inside the menu's
// callback has its answer queued behind that, so it needs another round, and chains of dialogs
// need one round for each step.
TEST (ScriptedUserChoices, DeliveringRunsTheWaitingAnswersOnceAndInOrder)
{
    ScriptedUserChoices choices;
    choices.chooseItem (1).typeText ("Kick");

    juce::StringArray seen;
    // The callback asks again through the same service while its answers are being delivered, so
    // delivery has to cope with its queue growing.
    choices.showMenu (makePadMenu(), [&] (int id)
    {
        seen.add ("menu " + juce::String (id));
        // The dash would show that the prompt had been cancelled, had the scripted "Kick" not
        // reached it.
        choices.askForText ("rename", "name", "Pad 1", [&] (std::optional<juce::String> t) { seen.add ("text " + t.value_or ("-")); });
    });
    choices.showMessage (MessageKind::info, "note", "hello", [&] { seen.add ("message"); });

    choices.deliverPendingAnswers();
    EXPECT_EQ (seen, juce::StringArray ({ "menu 1", "message" }));     // not the prompt asked meanwhile
    EXPECT_EQ (choices.getNumPendingAnswers(), 1);

    tarq::test::pumpMessages();                                         // the posted messages find nothing twice
    // Both ways of delivery work on the same queue, so "menu 1" and "message" do not appear again
    // when their posted messages arrive.
    EXPECT_EQ (seen, juce::StringArray ({ "menu 1", "message", "text Kick" }));
}

// The message posted for the answer can outlive the service. It must then notice that the service
// is gone and leave the callback alone, as the objects that the callback refers to may be gone as
// well.
TEST (ScriptedUserChoices, ADeletedServiceAnswersNothing)
{
    bool called = false;
    {
        ScriptedUserChoices choices;
        choices.answerOk();
        choices.askOkCancel (MessageKind::info, "t", "m", [&called] (bool) { called = true; });
    }
    // Only here does the posted message arrive, after the block has destroyed the service.
    tarq::test::pumpMessages();
    EXPECT_FALSE (called);
}

TEST (UserChoices, ScopesInstallAndRestoreTheService)
{
    // Without a scope the service is the JUCE one, and repeated calls give the same object, so its
    // address can be compared at the end.
    auto* production = &UserChoices::getCurrent();
    EXPECT_NE (dynamic_cast<JuceUserChoices*> (production), nullptr);
    EXPECT_EQ (&UserChoices::getCurrent(), production);

    // Both outlive the scopes, so their requests can still be read once the scopes have ended.
    ScriptedUserChoices outerChoices, innerChoices;
    {
        ScopedUserChoices outer (outerChoices);
        EXPECT_EQ (&UserChoices::getCurrent(), &outerChoices);
        {
            // Scopes nest: each puts back the service it found, so they have to end in the reverse
            // order of their start, which the blocks ensure.
            ScopedUserChoices inner (innerChoices);
            EXPECT_EQ (&UserChoices::getCurrent(), &innerChoices);
            UserChoices::getCurrent().showMessage (MessageKind::info, "inner", "x");
        }
        EXPECT_EQ (&UserChoices::getCurrent(), &outerChoices);
    }
    EXPECT_EQ (&UserChoices::getCurrent(), production);

    // A request goes to the innermost service alone and is not passed on to the outer one.
    EXPECT_EQ (innerChoices.getRequests().size(), 1u);
    EXPECT_TRUE (outerChoices.getRequests().empty());
    // Runs the answer still waiting for the message while the service that holds it is alive, so
    // nothing is left in the queue for the next test.
    tarq::test::pumpMessages();
}
