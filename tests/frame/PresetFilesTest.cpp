// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/frame/PresetChange.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include "frame/PresetTestOwner.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <thread>
#include <unistd.h>

using tarq::core::TarqHistory;
using tarq::frame::Preset;
using tarq::frame::PresetList;
using tarq::frame::PresetListBase;
using tarq::gui::ScriptedUserChoices;
using tarq::test::PresetOwner;
using tarq::test::writePresetFile;
using tarq::test::writeTextFile;

namespace
{
    // Walks the menu depth first, because the iterator stays on one level by default. An item that
    // has a sub-menu is searched but not compared itself, so its own id cannot hide a preset's.
    // The returned pointer refers into the menu and must not outlive it.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int itemId)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.subMenu != nullptr)
            {
                if (auto* found = findItem (*item.subMenu, itemId))
                    return found;
            }
            else if (item.itemID == itemId)
            {
                return &item;
            }
        }

        return nullptr;
    }

    // The icon's name can be read back because the provider installed in SetUp stores it as the
    // drawable's component ID. A null item and an item without an image both give "(none)", so
    // callers may pass the result of findItem unchecked.
    juce::String iconOf (const juce::PopupMenu::Item* item)
    {
        return item != nullptr && item->image != nullptr ? item->image->getComponentID() : juce::String ("(none)");
    }

    // Joins text and icon of each top-level item, for example "user:user". Sub-menus are not
    // entered.
    juce::StringArray topLevelTexts (const juce::PopupMenu& menu)
    {
        juce::StringArray texts;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().text + ":" + iconOf (&it.getItem()));

        return texts;
    }

    // Reduces paths to names and sorts them without regard to case, so expected lists do not
    // depend on the scan order. "Init.XML" thus sorts between "c.xml" and "truncated.xml".
    juce::StringArray fileNames (const juce::StringArray& paths)
    {
        juce::StringArray names;

        for (auto& p : paths)
            names.add (juce::File (p).getFileName());

        names.sort (true);
        return names;
    }

    /** A component whose ancestor guards the shown object with a lock. */
    struct LockedView : public juce::Component, public tarq::core::LockSource
    {
        LockedView()                                { addAndMakeVisible (child); }
        juce::CriticalSection& getLock() override   { return lock; }

        juce::CriticalSection lock;
        juce::Component child;
    };

    /** Whether another thread finds the lock taken. */
    bool isHeldElsewhere (juce::CriticalSection& lock)
    {
        bool entered = false;
        // The attempt needs a thread of its own: a juce::CriticalSection is re-entrant, so
        // tryEnter would succeed on the thread that already holds it. The probe gives the lock
        // back at once if it got it, and join() finishes before the result is read.
        std::thread probe ([&] { entered = lock.tryEnter(); if (entered) lock.exit(); });
        probe.join();
        return ! entered;
    }

    /** Lets every write of this process beyond a few bytes fail, as a full disk does. */
    struct ScopedFileSizeLimit
    {
        explicit ScopedFileSizeLimit (rlim_t bytes)
        {
            getrlimit (RLIMIT_FSIZE, &previous);
            // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it turns
            // that into an ordinary write error, so this must happen before the limit is lowered.
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            rlimit limit = previous;
            // Just the soft limit is lowered. The hard limit keeps its value, so the destructor
            // can raise the soft one again without privileges.
            limit.rlim_cur = bytes;
            setrlimit (RLIMIT_FSIZE, &limit);
        }

        ~ScopedFileSizeLimit()
        {
            // Undone in reverse order: the signal gets its old handler back once the low limit no
            // longer applies.
            setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        rlimit previous {};
        void (*previousHandler) (int) = nullptr;
    };

    // Members are built in the order of their declaration and destroyed in reverse. The scripted
    // choices therefore outlive the scope that is given them, and the list outlives its owner. All
    // of them already exist when SetUp runs.
    class PresetFilesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folders are cleared before and after each test, so a file left by one test, even
            // one that was broken off, cannot show up in another's scan or menu.
            tarq::test::clearDataFolders();
            // Hands out an empty drawable tagged with the requested icon name, which lets iconOf
            // check the choice of icon without real artwork.
            PresetListBase::setMenuIconProvider ([] (const juce::String& name)
            {
                auto icon = std::make_unique<juce::DrawableText>();
                icon->setComponentID (name);
                return std::unique_ptr<juce::Drawable> (std::move (icon));
            });
        }

        void TearDown() override
        {
            // The provider is static state shared by all preset lists, so it is reset here rather
            // than left for later tests.
            PresetListBase::setMenuIconProvider (nullptr);
            tarq::test::clearDataFolders();
        }

        // The name may be a relative path such as "deep/inner/p.xml", and it also works for files
        // that do not exist yet.
        juce::File user (const juce::String& name) const      { return list.getUserFolder().getChildFile (name); }
        juce::File factory (const juce::String& name) const   { return list.getFactoryFolder().getChildFile (name); }

        void makeCurrent (const juce::File& file)
        {
            // Applies the file without a history, so this step cannot be undone. A failing ASSERT
            // leaves just this helper, not the calling test, which would go on with the old
            // current preset.
            ASSERT_NE (list.setCurrentPreset (list.createPresetFromFile (file.getFullPathName()), nullptr, 1), nullptr);
        }

        ScriptedUserChoices choices;
        tarq::gui::ScopedUserChoices scope { choices };
        PresetList<Preset> list { "Thing", "things", "Vrom" };
        PresetOwner owner { list };
    };

    /** The same fixture for the cases that run threads (their own label in the test runs). */
    using PresetFilesThreads = PresetFilesTest;
}

TEST_F (PresetFilesTest, FoldersLieBelowTheDataFoldersAndNamesCannotLeaveThem)
{
    const auto userMaker = tarq::core::ProductInfo::getUserMakerFolder();
    const auto factoryMaker = tarq::core::ProductInfo::getCommonMakerFolder();

    struct Case { const char* folder; const char* subFolder; const char* expected; };

    // The sub-folder goes in front of the folder, so "pad" with "Vrom" gives "Vrom/pad". Steps
    // such as "." and ".." are dropped instead of followed: "a/./../b" becomes "a/b", not "b". A
    // leading slash is dropped too, and so are characters not allowed in file names, which turns
    // "x:y*?" into "xy".
    for (auto c : { Case { "Vrom/presets", "", "Vrom/presets" }, Case { "pad", "Vrom", "Vrom/pad" },
                    Case { "../../evil/presets", "", "evil/presets" }, Case { "/etc/presets", "..", "etc/presets" },
                    Case { "a/./../b", "", "a/b" }, Case { "x:y*?", "", "xy" }, Case { "..", "../..", "" } })
    {
        SCOPED_TRACE (c.folder);
        PresetList<Preset> l ("Thing", c.folder, c.subFolder);
        EXPECT_EQ (l.getUserFolder(), userMaker.getChildFile (c.expected));
        EXPECT_EQ (l.getFactoryFolder(), factoryMaker.getChildFile (c.expected));
        EXPECT_TRUE (l.getUserDefaultFile().isAChildOf (userMaker));
        EXPECT_EQ (l.getInitFile(), factoryMaker.getChildFile (c.expected).getChildFile ("init.xml"));
    }
}

TEST_F (PresetFilesTest, FilesAreRecognisedByTheirRootAndAnyCaseOfXml)
{
    // The type may stand in a "type" attribute, in a "typename" attribute under any root, or in
    // the root's tag name itself, and its case does not matter. The JSON file has a matching root
    // but the wrong extension. The truncated file counts because its root is enough for
    // recognition; whether it can be loaded is decided later.
    writeTextFile (user ("a.xml"), "<preset type='thing' presetName='a'/>");
    writeTextFile (user ("b.xml"), "<effect typename='THING' name='b'><x/></effect>");
    writeTextFile (user ("c.xml"), "<Thing name='c'/>");
    writeTextFile (user ("Init.XML"), "<preset type='Thing' name='init'/>");
    writeTextFile (user ("preset.json"), "<preset type='Thing' name='json'/>");
    writeTextFile (user ("foreign.xml"), "<preset type='Other' name='foreign'/>");
    writeTextFile (user ("nonsense.xml"), "this is not XML");
    writeTextFile (user ("truncated.xml"), "<preset type='Thing' name='truncated' value='1'><pad level='0.5'/><pa");

    EXPECT_EQ (fileNames (list.getPresetFiles()),
               juce::StringArray ({ "a.xml", "b.xml", "c.xml", "Init.XML", "truncated.xml" }));

    PresetList<Preset> pads ("VromPad", "pad", "Vrom");
    writeTextFile (pads.getUserFolder().getChildFile ("p.xml"), "<vrompad name='p'/>");
    EXPECT_EQ (fileNames (pads.getPresetFiles()), juce::StringArray ({ "p.xml" }));
    EXPECT_TRUE (pads.isPresetFileOfType (pads.getUserFolder().getChildFile ("p.xml")));
}

TEST_F (PresetFilesTest, UserFilesComeFirstAndNextAfterTheLastUserFileIsTheFirstFactoryFile)
{
    // Each value equals the file's base name, so owner.value later shows which file was applied.
    for (auto name : { "u1", "u2" })
        writePresetFile (user (juce::String (name) + ".xml"), "Thing", name, name);

    for (auto name : { "f1", "f2" })
        writePresetFile (factory (juce::String (name) + ".xml"), "Thing", name, name);

    juce::PopupMenu menu;
    juce::StringArray files;
    list.buildPresetMenu (menu, files);

    ASSERT_EQ (files.size(), 4);
    // The menu shows the factory folder first while the file array starts with the user files.
    // Item ids therefore follow the array, not the position in the menu.
    EXPECT_EQ (topLevelTexts (menu), juce::StringArray ({ "factory:logo", "user:user" }));

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (juce::File (files[i]).getParentDirectory(), i < 2 ? list.getUserFolder() : list.getFactoryFolder());
        // An item's id is its index in the file array plus one, since JUCE uses 0 for a menu
        // closed without a choice. Here ids 1 and 2 are the user files, 3 and 4 the factory files.
        auto* item = findItem (menu, i + 1);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->text, juce::File (files[i]).getFileNameWithoutExtension());
        EXPECT_TRUE (item->isEnabled);
        EXPECT_FALSE (item->isTicked);
    }

    // Index 1 is the last user file, so the step to index 2 crosses from the user folder to the
    // factory folder.
    makeCurrent (juce::File (files[1]));
    EXPECT_TRUE (list.hasNextPreset());
    EXPECT_EQ (list.getNextPresetFile(), files[2]);
    EXPECT_EQ (list.getPreviousPresetFile(), files[0]);
    ASSERT_TRUE (list.loadNextPreset (nullptr));
    EXPECT_EQ (owner.value, juce::File (files[2]).getFileNameWithoutExtension());
    EXPECT_EQ (list.getLastFile(), files[2]);

    // At either end the list does not wrap around: loading a neighbour returns false there.
    makeCurrent (juce::File (files[3]));
    EXPECT_FALSE (list.hasNextPreset());
    EXPECT_EQ (list.getNextPresetFile(), "");
    EXPECT_FALSE (list.loadNextPreset (nullptr));
    EXPECT_TRUE (list.hasPreviousPreset());

    makeCurrent (juce::File (files[0]));
    EXPECT_FALSE (list.hasPreviousPreset());
    EXPECT_FALSE (list.loadPreviousPreset (nullptr));

    // A last file that is no longer among the preset files has no neighbours.
    juce::File (files[0]).deleteFile();
    EXPECT_FALSE (list.hasPreviousPreset());
    EXPECT_FALSE (list.hasNextPreset());
}

TEST_F (PresetFilesTest, SubFoldersBecomeSubMenusOnlyWhenTheyHoldPresets)
{
    // The preset lies two folders deep, so both "deep" and "inner" must appear. The "foreign"
    // folder holds a preset of another type and a text file; neither counts, so the folder is left
    // out.
    writePresetFile (user ("deep/inner/p.xml"), "Thing", "p");
    writeTextFile (user ("foreign/x.xml"), "<preset type='Other'/>");
    writeTextFile (user ("foreign/readme.txt"), "hello");

    // The answer is scripted before the menu opens and takes effect in deliverPendingAnswers, as
    // the answer to a real asynchronous menu would.
    choices.dismissMenu();
    list.showPresetMenu (nullptr, nullptr);
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    // The factory folder does not exist: its sub-menu is still offered, empty.
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(),
               juce::StringArray ({ "factory", "user", "user > deep", "user > deep > inner", "user > deep > inner > p" }));
    EXPECT_EQ (choices.getRequests()[0].findMenuEntry ("user > deep > inner > p")->itemId, 1);
    EXPECT_EQ (owner.told.size(), 0);
}

TEST_F (PresetFilesThreads, TheMenuAppliesTheChoiceUndoablyUnderTheShownObjectsLock)
{
    const auto file = writePresetFile (factory ("warm.xml"), "Thing", "Warm", "warm");
    TarqHistory history;
    LockedView view;
    bool wasLocked = false;

    struct LockProbe : tarq::frame::PresetListListener
    {
        void presetChanged (PresetListBase*, const juce::XmlElement&, TarqHistory*, int) override
        {
            *wasLocked = isHeldElsewhere (*lock);
        }

        juce::CriticalSection* lock;
        bool* wasLocked;
    } probe;

    // The probe's pointers must be set before it is added as a listener, because presetChanged
    // dereferences them. It is removed again before it goes out of scope, as the list outlives it.
    probe.lock = &view.lock;
    probe.wasLocked = &wasLocked;
    list.addListener (&probe);

    choices.chooseItem ("factory > Warm");
    // The child is no LockSource itself, so the lock has to be found through its parent.
    // presetChanged runs inside the change, and the separate thread in isHeldElsewhere then finds
    // the lock taken.
    list.showPresetMenu (&history, &view.child);
    EXPECT_EQ (owner.value, "start");  // nothing happens before the answer
    choices.deliverPendingAnswers();
    list.removeListener (&probe);

    EXPECT_EQ (owner.value, "warm");
    EXPECT_TRUE (wasLocked);
    EXPECT_FALSE (isHeldElsewhere (view.lock));
    EXPECT_EQ (list.getCurrentPresetLabel(), "Warm");
    EXPECT_EQ (list.getLastFile(), file.getFullPathName());
    EXPECT_EQ (history.getUndoDescription(), "change preset");

    // Undo restores the owner's value and also the earlier state of the list, in which there was
    // no current preset.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (owner.value, "start");
    EXPECT_EQ (list.getCurrentPreset(), nullptr);
    EXPECT_TRUE (choices.getProblems().isEmpty());
}

TEST_F (PresetFilesTest, TheMenuChangesNothingWhenDismissedOrWhenTheEditorHasGone)
{
    writePresetFile (user ("a.xml"), "Thing", "a", "a");
    TarqHistory history;

    choices.dismissMenu();
    list.showPresetMenu (&history, nullptr);
    choices.deliverPendingAnswers();
    EXPECT_EQ (owner.value, "start");

    auto view = std::make_unique<LockedView>();
    choices.chooseItem (1);
    list.showPresetMenu (&history, &view->child);
    // The component goes away between showing the menu and the answer. The choice of item 1 is
    // valid in itself, so the unchanged owner and empty history show that the answer was dropped
    // because of the missing view.
    view.reset();
    choices.deliverPendingAnswers();

    EXPECT_EQ (owner.value, "start");
    EXPECT_EQ (list.getCurrentPreset(), nullptr);
    EXPECT_FALSE (history.canUndo());
}

TEST_F (PresetFilesTest, WithoutAHistoryTheMenuHandsTheChosenPresetOverUnapplied)
{
    const auto file = writePresetFile (user ("setup.xml"), "Thing", "setup", "s");
    std::unique_ptr<Preset> chosen;

    choices.chooseItem ("user > setup");
    // The callback receives ownership of the preset. The list does not make it current and the
    // owner's value stays "start", so applying it is left to the caller.
    list.showPresetMenu (nullptr, nullptr, [&] (std::unique_ptr<Preset> p) { chosen = std::move (p); });
    choices.deliverPendingAnswers();

    ASSERT_NE (chosen, nullptr);
    EXPECT_EQ (chosen->getFile(), file.getFullPathName());
    EXPECT_EQ (chosen->getStringAttribute ("value"), "s");
    EXPECT_EQ (owner.value, "start");
    EXPECT_EQ (list.getCurrentPreset(), nullptr);
}

TEST_F (PresetFilesTest, SavingLeadWritesLeadXmlWithItsNameAndMakesItTheLastFile)
{
    owner.value = "lead sound";
    Preset* saved = nullptr;
    // The name is chosen without an extension, and the file becomes "Lead.xml". The preset's name
    // comes from the file name, while its value comes from the owner's present state.
    choices.chooseFile (list.getUserFolder().getChildFile ("Lead"));
    list.savePresetAs ([&] (Preset* p) { saved = p; });
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& request = choices.getRequests()[0];
    EXPECT_EQ (request.kind, ScriptedUserChoices::RequestKind::saveFile);
    EXPECT_EQ (request.title, "save preset");
    EXPECT_EQ (request.wildcard, "*.xml");
    EXPECT_TRUE (request.warnAboutOverwriting);
    EXPECT_EQ (request.start, list.getUserFolder());

    const auto lead = user ("Lead.xml");
    ASSERT_TRUE (lead.existsAsFile());
    EXPECT_TRUE (lead.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto root = juce::parseXML (lead);
    EXPECT_EQ (root->getStringAttribute ("presetName"), "Lead");
    EXPECT_EQ (root->getStringAttribute ("type"), "Thing");
    EXPECT_EQ (root->getStringAttribute ("value"), "lead sound");

    ASSERT_NE (saved, nullptr);
    // The callback gets a plain pointer to the preset that the list now holds as current, so the
    // caller must not delete it.
    EXPECT_EQ (saved, list.getCurrentPreset());
    EXPECT_EQ (list.getCurrentPresetLabel(), "Lead");
    EXPECT_EQ (list.getLastFile(), lead.getFullPathName());
    EXPECT_TRUE (list.matchesLastFile());  // the file's name is no part of the owner's state

    // The next save starts at the current preset's file; another extension becomes ".xml".
    choices.clearRequests();
    choices.chooseFile (list.getUserFolder().getChildFile ("Bass.txt"));
    list.savePresetAs();
    choices.deliverPendingAnswers();
    EXPECT_EQ (choices.getRequests()[0].start, lead);
    EXPECT_TRUE (user ("Bass.xml").existsAsFile());
    EXPECT_FALSE (user ("Bass.txt").exists());
}

TEST_F (PresetFilesTest, SavingWithoutASourceOrWithTheDialogCancelledChangesNothing)
{
    choices.cancel();
    list.savePresetAs();
    choices.deliverPendingAnswers();
    EXPECT_EQ (list.getCurrentPreset(), nullptr);
    EXPECT_EQ (list.getUserFolder().getNumberOfChildFiles (juce::File::findFiles), 0);

    PresetList<Preset> sourceless ("Thing", "things", "Vrom");
    // Clearing the earlier request makes the next check speak for this list alone. No owner is
    // attached to it, so there is no state to save, and no dialog is even opened.
    choices.clearRequests();
    sourceless.savePresetAs();
    EXPECT_TRUE (choices.getRequests().empty());
    EXPECT_EQ (sourceless.savePreset (user ("x.xml")), nullptr);
    EXPECT_FALSE (user ("x.xml").exists());
}

TEST_F (PresetFilesTest, TheInitFileIsTheLastFileUntilAnotherIsChosenAndItsMarkFollowsTheState)
{
    // The value "start" equals the owner's initial value, so the owner's state matches the init
    // file at first and the item can show as "checked".
    const auto init = writePresetFile (factory ("init.xml"), "Thing", "Init", "start");
    writePresetFile (factory ("other.xml"), "Thing", "Other", "other");

    EXPECT_EQ (list.getLastFile(), init.getFullPathName());
    EXPECT_TRUE (list.hasNextPreset() || list.hasPreviousPreset());

    // Marks need a current preset; one made in memory has no file, so the init file stays last.
    list.setCurrentPreset (std::make_unique<Preset> (*list.createPresetFromFile (init.getFullPathName())), nullptr, 1);
    EXPECT_EQ (list.getLastFile(), init.getFullPathName());

    const auto initId = list.getPresetFiles().indexOf (init.getFullPathName()) + 1;
    // With two files the ids are 1 and 2, and their order is not assumed: if init has id 1, the
    // other is 3 - 1 = 2, and the reverse.
    const auto otherId = 3 - initId;
    juce::StringArray files;
    juce::PopupMenu menu;
    list.buildPresetMenu (menu, files);
    EXPECT_EQ (iconOf (findItem (menu, initId)), "checked");
    EXPECT_EQ (iconOf (findItem (menu, otherId)), "(none)");

    // The answer is kept until the list is told of a change.
    juce::ChangeBroadcaster ownerChanges;
    ownerChanges.addChangeListener (&list);
    // The owner is edited without telling the list, so the menu built next still shows the earlier
    // answer.
    owner.value = "edited";
    juce::PopupMenu stale;
    juce::StringArray staleFiles;
    list.buildPresetMenu (stale, staleFiles);
    EXPECT_EQ (iconOf (findItem (stale, initId)), "checked");

    ownerChanges.sendChangeMessage();
    // sendChangeMessage is asynchronous. Without pumping the message loop the list would not have
    // heard of the change and the mark would still be "checked".
    tarq::test::pumpMessages();
    juce::PopupMenu fresh;
    juce::StringArray freshFiles;
    list.buildPresetMenu (fresh, freshFiles);
    EXPECT_EQ (iconOf (findItem (fresh, initId)), "semiChecked");
    EXPECT_FALSE (list.checkInitPreset());
    ownerChanges.removeChangeListener (&list);
}

TEST_F (PresetFilesTest, TheDefaultFileIsTheUserDefaultElseTheFactoryDefaultElseTheFirstFileFound)
{
    EXPECT_EQ (list.findDefaultPresetFile(), juce::File());
    EXPECT_FALSE (list.hasDefaultPresetOfType());

    // The search goes into sub-folders when no default file exists. The steps below add files of
    // rising priority, so their order matters: each new file must displace the one found before.
    const auto only = writePresetFile (factory ("sub/only.xml"), "Thing", "only");
    EXPECT_EQ (list.findDefaultPresetFile(), only);
    EXPECT_FALSE (list.hasDefaultPresetOfType());

    writePresetFile (user ("mine.xml"), "Thing", "mine");
    EXPECT_EQ (list.findDefaultPresetFile(), user ("mine.xml"));

    // A default file is found by its name, so one of type "Other" still wins over "mine.xml". Only
    // hasDefaultPresetOfType looks at the type.
    const auto factoryDefault = writePresetFile (factory ("default.xml"), "Other", "fd");
    EXPECT_EQ (list.findDefaultPresetFile(), factoryDefault);
    EXPECT_FALSE (list.hasDefaultPresetOfType());  // of another type

    const auto userDefault = writePresetFile (user ("default.xml"), "Thing", "ud");
    EXPECT_EQ (list.findDefaultPresetFile(), userDefault);
    EXPECT_TRUE (list.hasDefaultPresetOfType());
}

TEST_F (PresetFilesTest, AFailedSaveKeepsTheOldFileTellsTheUserAndChangesNothing)
{
    const auto old = writePresetFile (user ("Lead.xml"), "Thing", "Lead", "old");
    makeCurrent (old);
    const auto oldText = old.loadFileAsString();
    owner.value = "new";
    // Delivers the change messages still pending from makeCurrent, which the counters below would
    // otherwise take for effects of the failed saves.
    tarq::test::pumpMessages();

    const auto readOnly = user ("locked");
    readOnly.createDirectory();
    const auto lockedOld = writePresetFile (readOnly.getChildFile ("Lead.xml"), "Thing", "Lead", "old");
    readOnly.setReadOnly (true);
    // Some users, such as root, may write in a read-only folder. Creating a probe file finds this
    // out, and the case is skipped if it succeeds.
    const bool permissionsHold = ! readOnly.getChildFile ("probe").create();

    struct Case { const char* name; juce::File target; juce::File keeps; bool applies; bool limitFileSize; };
    // "keeps" names the file that must survive unchanged and is a null file where there is none.
    // "applies" skips cases the system cannot provide, such as a missing /proc. In the last case
    // "taken" becomes "taken.xml", the name of an existing folder.
    const Case cases[] = {
        { "folder nobody may write", juce::File ("/proc/Lead.xml"), {}, juce::File ("/proc").isDirectory(), false },
        { "read-only folder", lockedOld, lockedOld, permissionsHold, false },
        { "the write breaks off", old, old, true, true },
        { "a folder in the file's place", user ("taken"), {}, true, false },
    };

    user ("taken.xml").createDirectory();
    // The file inside keeps the folder from being empty, so it cannot simply be removed to make
    // room for the preset.
    writeTextFile (user ("taken.xml/inside"), "x");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        if (! c.applies)
            continue;

        const auto keptText = c.keeps.existsAsFile() ? c.keeps.loadFileAsString() : juce::String();
        tarq::test::ChangeCounter changes (list);
        choices.clearRequests();
        Preset* saved = nullptr;

        {
            // The limit covers the save alone. It holds for the whole process, so it must end
            // before the test harness or later cases write anything.
            std::unique_ptr<ScopedFileSizeLimit> limit;

            if (c.limitFileSize)
                limit = std::make_unique<ScopedFileSizeLimit> (40);

            saved = list.savePreset (c.target);
        }

        // The message names the path really written to, with its extension replaced, not the one
        // passed in.
        const auto target = c.target.withFileExtension ("xml");
        EXPECT_EQ (saved, nullptr);
        EXPECT_EQ (list.getCurrentPresetLabel(), "Lead");
        EXPECT_EQ (list.getCurrentPreset()->getStringAttribute ("value"), "old");
        EXPECT_EQ (list.getLastFile(), old.getFullPathName());
        EXPECT_EQ (changes.pumpAndCount(), 0);

        if (c.keeps != juce::File())
        {
            EXPECT_EQ (c.keeps.loadFileAsString(), keptText);
        }

        ASSERT_EQ (choices.getRequests().size(), 1u);
        EXPECT_EQ (choices.getRequests()[0].kind, ScriptedUserChoices::RequestKind::message);
        EXPECT_EQ (choices.getRequests()[0].messageKind, tarq::gui::MessageKind::error);
        EXPECT_TRUE (choices.getRequests()[0].text.startsWith ("could not write: " + target.getFullPathName()))
            << choices.getRequests()[0].text;
    }

    // Write permission is needed again so that TearDown can delete the folder's contents.
    readOnly.setReadOnly (false);
    EXPECT_EQ (old.loadFileAsString(), oldText);
    // The search is not recursive and counts files alone, so the folders "locked" and "taken.xml"
    // do not matter and "Lead.xml" is the one file expected.
    EXPECT_EQ (user ("").findChildFiles (juce::File::findFiles, false).size(), 1);  // no temporary file left
}

TEST_F (PresetFilesTest, MissingTruncatedOrForeignFilesAreRefusedWithAMessageAndChangeNothing)
{
    const auto good = writePresetFile (user ("good.xml"), "Thing", "Good", "good");
    const auto truncated = writeTextFile (user ("truncated.xml"), "<preset type='Thing' presetName='Broken' value='bad'><pad level='0.5'/><pa");
    const auto vanishing = writePresetFile (user ("vanishing.xml"), "Thing", "Vanishing", "bad");
    // This file lies outside the list's folders, so the scan does not find it and it can be
    // reached just by its path.
    const auto foreign = writeTextFile (tarq::test::getTestUserFolder().getChildFile ("foreign.xml"), "<preset type='Other' value='bad'/>");
    TarqHistory history;

    enum class Way { menu, neighbour, load };
    struct Case { const char* name; juce::File file; Way way; };

    for (const auto& c : { Case { "truncated from the menu", truncated, Way::menu },
                           Case { "missing from the menu", vanishing, Way::menu },
                           Case { "truncated as the neighbour", truncated, Way::neighbour },
                           Case { "foreign through the load button", foreign, Way::load },
                           Case { "missing through the load button", user ("gone.xml"), Way::load } })
    {
        SCOPED_TRACE (c.name);
        const auto files = list.getPresetFiles();
        const auto at = files.indexOf (c.file.getFullPathName());
        // Picks a file next to the bad one, whatever the scan order. With "truncated.xml" at index
        // 1 the neighbour is index 0 and the test steps forward; at index 0 it steps back from
        // index 1. For files not in the list the index is -1 and this value goes unused.
        const auto neighbour = juce::File (at > 0 ? files[at - 1] : files[at + 1]);
        makeCurrent (c.way == Way::neighbour ? neighbour : good);
        const auto currentLabel = list.getCurrentPresetLabel();
        const auto lastFile = list.getLastFile();
        // Set after makeCurrent, so the value differs from that of every preset file here and any
        // applied preset would show.
        owner.value = "mine";
        owner.told.clear();
        history.clearUndoHistory();
        choices.clearRequests();
        tarq::test::pumpMessages();
        tarq::test::ChangeCounter changes (list);

        if (c.way == Way::menu)
        {
            // The id comes from the position in the scan made above, so no file may be added or
            // removed before the menu is shown.
            choices.chooseItem (at + 1);
            list.showPresetMenu (&history, nullptr);

            if (c.file == vanishing)
                vanishing.deleteFile();  // between showing the menu and the choice

            choices.deliverPendingAnswers();
        }
        else if (c.way == Way::neighbour)
        {
            EXPECT_FALSE (at > 0 ? list.loadNextPreset (&history) : list.loadPreviousPreset (&history));
        }
        else
        {
            history.beginNewTransaction ("change preset");
            // The history takes ownership of the action and deletes it when it fails. It must not
            // keep the failed change as an undo step, which canUndo checks below.
            EXPECT_FALSE (history.perform (new PresetListBase::UndoablePresetChange (list, c.file.getFullPathName())));
        }

        const auto& requests = choices.getRequests();
        ASSERT_FALSE (requests.empty());
        // The menu route records the menu itself as a request first, so the error is the last
        // entry rather than the only one.
        const auto& message = requests.back();
        EXPECT_EQ (message.kind, ScriptedUserChoices::RequestKind::message);
        EXPECT_EQ (message.messageKind, tarq::gui::MessageKind::error);
        EXPECT_TRUE (message.text.contains (c.file.getFullPathName())) << message.text;
        EXPECT_EQ (owner.value, "mine");
        EXPECT_TRUE (owner.told.isEmpty());
        EXPECT_EQ (list.getCurrentPresetLabel(), currentLabel);
        EXPECT_EQ (list.getLastFile(), lastFile);
        EXPECT_FALSE (history.canUndo());
        EXPECT_EQ (changes.pumpAndCount(), 0);
    }
}

TEST_F (PresetFilesTest, ScansDoNotFollowFolderLinksSoALoopEnds)
{
    const auto preset = writePresetFile (user ("a/p.xml"), "Thing", "p");
    ASSERT_TRUE (list.getUserFolder().createSymbolicLink (user ("a/loop"), true));
    // Together with "a/loop" this gives two cycles: one link leads back to the user folder, the
    // other to its parent, which contains the user folder again.
    ASSERT_TRUE (list.getUserFolder().getParentDirectory().createSymbolicLink (user ("up"), true));
    // Makes sure the link really leads to a folder; otherwise the scan would pass without having
    // met a loop.
    ASSERT_TRUE (user ("a/loop").isDirectory());

    // A scan that followed the links would list the same preset again under paths such as
    // "a/loop/a/p.xml", so exactly one path is expected.
    EXPECT_EQ (list.getPresetFiles(), juce::StringArray ({ preset.getFullPathName() }));
    EXPECT_EQ (list.findDefaultPresetFile(), preset);
}
