// SPDX-License-Identifier: GPL-3.0-or-later
// The missing-file dialog: its layout and slot, its rows, the folder search off the message
// thread, "ok" and "cancel", and the folders it keeps.

#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/library/gui/LibraryViews.h"
#include "Tarqlib/library/gui/TagomatGUI.h"
#include "Tarqlib/library/gui/VansedFileDialog.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <unistd.h>

using namespace tarq;
using namespace tarq::library;
using test::LibraryTest;
using test::RawDatabase;
using test::settle;
using test::SyntheticInput;
using test::pumpUntil;

namespace
{

    /** A holder that takes any file but text files and records what it was handed. */
    struct Holder : FileReciever
    {
        explicit Holder (juce::File f = {}) : file (f) {}
        bool acceptsFile (const juce::File& f) override     { return ! f.hasFileExtension ("txt"); }
        // "received" keeps every hand-over in order while "file" keeps only the last, so a test
        // can tell "never called" from "called with the same file".
        void setFile (const juce::File& f) override         { received.add (f); file = f; }
        juce::File getFile() const override                 { return file; }
        juce::File file;
        juce::Array<juce::File> received;
    };

    // One list serves the whole process, so its entries, search path and shown dialog outlast a
    // test unless they are cleared.
    VansedFileList& missingFiles()      { return *VansedFileList::getInstance(); }

    /** The dialog the list shows, or null. */
    VansedFileDialog* shownDialog()
    {
        return dynamic_cast<VansedFileDialog*> (missingFiles().getShownDialog());
    }

    // Searches and closings are waited for this long at most.
    constexpr int waitMs = 10000;

    /** The dialog in a host of its own, as the list shows it (the host's "product" slot is
        900 by 500). */
    struct ShownDialog
    {
        // The height of 548 leaves 24 pixels above and 24 below the 500-pixel slot. The views are
        // installed before any dialog is asked for.
        ShownDialog()
        {
            installLibraryViews();
            host.setSize (900, 548);
            test::pumpMessages (5);
        }

        // Takes the dialog out of the slot first and only then drops the entries it lists. A test
        // that has already closed its dialog skips the first step; clearing still matters, because
        // the next test uses the same list.
        ~ShownDialog()
        {
            if (missingFiles().getShownDialog() != nullptr)
                host.showInSlot (nullptr, &missingFiles());

            missingFiles().clear();
            test::pumpMessages (5);
        }

        // Asks for the dialog directly, then pumps so that queued messages are handled before the
        // caller looks at rows or bounds. The result is dereferenced, so this is for tests in
        // which the list really shows a dialog.
        VansedFileDialog& open()
        {
            EXPECT_TRUE (missingFiles().showSearchDialog (&host));
            test::pumpMessages (5);
            return *shownDialog();
        }

        test::TestHost host { 900, 548 };
    };

    // Replaces the whole search path, so an empty array leaves no folders. Googletest's ASSERT
    // macros need a function returning void, and a failure leaves only this helper, not the
    // calling test.
    void setFolders (const juce::Array<juce::File>& folders)
    {
        juce::FileSearchPath path;

        for (auto& folder : folders)
            path.add (folder);

        ASSERT_TRUE (missingFiles().setSearchPath (path).wasOk());
    }

    /** Runs the dialog's search to its end. */
    void search (VansedFileDialog& dialog)
    {
        SyntheticInput::click (dialog.getSearchButton());
        ASSERT_TRUE (pumpUntil ([&] { return ! dialog.getSearch().isSearching(); }, waitMs));
        // The wait ends as soon as the search reports that it has stopped; this further pumping
        // lets messages still queued reach the dialog before the results are read.
        test::pumpMessages (5);
    }

    juce::File touch (const juce::File& file)
    {
        // Creates missing parents as well, so a nested path such as "top/deep/below.wav" can be
        // given in one call.
        file.getParentDirectory().createDirectory();
        test::writeWav (file);
        return file;
    }
}

//==============================================================================
TEST_F (LibraryTest, TheMissingFileDialogLaysOutItsPartsAndFitsTheEditorsSlot)
{
    ShownDialog shown;
    Holder holder;
    missingFiles().addMissing (holder, getScratchFolder().getChildFile ("gone/kick.wav"));

    {
        // Built directly, without the host's slot, so that it has exactly the size set here and
        // the bounds below can be fixed numbers.
        VansedFileDialog dialog (&missingFiles(), missingFiles().getSearchPath());
        dialog.setSize (400, 600);

        struct Case { const char* name; juce::Component* component; juce::Rectangle<int> bounds; };
        // At 400 by 600 the entries take 60 percent of the full height (360), the button row the
        // last 24 (from 576), and the folders what is left: 576 - 360 = 216. Four buttons share
        // the width at 100 each.
        const Case cases[] = {
            { "entries", &dialog.getEntryList(), { 0, 0, 400, 360 } },
            { "folders", &dialog.getFolderList(), { 0, 360, 400, 216 } },
            { "search", &dialog.getSearchButton(), { 0, 576, 100, 24 } },
            { "include subfolders", &dialog.getSubfoldersButton(), { 100, 576, 100, 24 } },
            { "ok", &dialog.getOkButton(), { 200, 576, 100, 24 } },
            { "cancel", &dialog.getCancelButton(), { 300, 576, 100, 24 } },
        };

        for (auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            EXPECT_EQ (c.component->getBounds(), c.bounds);
        }

        EXPECT_EQ (dialog.getSearchButton().getButtonText(), "search");
        EXPECT_EQ (dialog.getSubfoldersButton().getButtonText(), "include subfolders");
        EXPECT_EQ (dialog.getOkButton().getButtonText(), "ok");
        EXPECT_EQ (dialog.getCancelButton().getButtonText(), "cancel");
        EXPECT_TRUE (dialog.getSubfoldersButton().getClickingTogglesState());
    }

    // In the editor's 900 by 500 area it keeps its width and loses 20 pixels at each edge.
    auto& dialog = shown.open();
    auto* backdrop = dialog.getParentComponent();
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->getBounds(), juce::Rectangle<int> (0, 24, 900, 500));
    // The width of 400 fits and is centred: (900 - 400) / 2 = 250. The height of 600 does not fit
    // in 500, so it becomes 500 - 2 * 20 = 460.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (250, 20, 400, 460));
    // The same 60 percent of the smaller height: 460 * 0.6 = 276. The button row still ends at the
    // bottom edge, so the lists give up the height and the buttons stay in view.
    EXPECT_EQ (dialog.getEntryList().getHeight(), 276);
    EXPECT_EQ (dialog.getCancelButton().getBottom(), 460);

    // A large area shows it at its own size.
    EXPECT_EQ (VansedFileList::getDialogBoundsIn ({ 0, 0, 1000, 1000 }), juce::Rectangle<int> (300, 200, 400, 600));
    // An area narrower than the dialog applies the 20-pixel margin to the width too: 336 - 2 * 20
    // = 296.
    EXPECT_EQ (VansedFileList::getDialogBoundsIn ({ 0, 0, 336, 500 }).getWidth(), 296);

    test::pumpMessages (600);       // the backdrop's fade
    test::Snapshots::savePng (shown.host, "missing-file-dialog-slot");
    test::Snapshots::saveDump (shown.host, "missing-file-dialog-slot");
}

TEST_F (LibraryTest, ThreeMissingFilesAddedOneAfterAnotherOpenOneDialogInTheEditorsSlot)
{
    installLibraryViews();
    test::TestHost host (900, 548);
    Tagomat library;
    TagomatGUI browser (&library);
    // The browser gets only 336 of the host's 900 pixels, so the dialog's width tells later which
    // of the two areas it was laid out in.
    host.show (browser, { 0, 24, 336, 500 });
    test::pumpMessages (10);

    Holder holder;
    // Remembers the dialog seen after the first file; the later rounds compare against this
    // pointer to show that no second dialog replaced it.
    juce::Component* first = nullptr;

    for (auto name : { "a.wav", "b.wav", "c.wav" })
    {
        missingFiles().addMissing (holder, getScratchFolder().getChildFile (name));
        // Pumped after each file, not once at the end, so that every addition has its own chance
        // to open a dialog. Nothing in this test calls showSearchDialog: adding the file is what
        // opens it.
        test::pumpMessages (10);

        if (first == nullptr)
            first = missingFiles().getShownDialog();

        EXPECT_NE (first, nullptr);
        EXPECT_EQ (missingFiles().getShownDialog(), first);
    }

    // It shows in the editor's slot (the host's), not in the narrow browser, and lists all three.
    ASSERT_NE (shownDialog(), nullptr);
    EXPECT_EQ (shownDialog()->getParentComponent(), &host.getBackdrop());
    // Laid out inside the browser it would be 296 wide; the full 400 shows that the host's area
    // was used.
    EXPECT_EQ (shownDialog()->getWidth(), 400);
    EXPECT_EQ (shownDialog()->getEntryList().getModel()->getNumRows(), 3);
    // A component for the third row means that the row is really built in the list, beyond being
    // counted by the model.
    EXPECT_NE (shownDialog()->getEntryList().getComponentForRowNumber (2), nullptr);

    // "cancel" forgets them; the dialog closes after the click, through the slot.
    SyntheticInput::click (shownDialog()->getCancelButton());
    EXPECT_EQ (missingFiles().size(), 0);
    ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
    EXPECT_TRUE (holder.received.isEmpty());

    // The list's next filling opens it again.
    missingFiles().addMissing (holder, getScratchFolder().getChildFile ("d.wav"));
    test::pumpMessages (10);
    EXPECT_NE (missingFiles().getShownDialog(), nullptr);
    // The shared list outlives this local host and no ShownDialog tidies up here, so the slot is
    // emptied before the entries go and the host is destroyed.
    host.showInSlot (nullptr, &missingFiles());
    missingFiles().clear();
    test::pumpMessages (10);
}

TEST_F (LibraryTest, TheDialogsSearchTakesOnlyUniqueMatchesInTheFoldersAsAsked)
{
    const auto root = getScratchFolder().getChildFile ("search");
    const auto top = root.getChildFile ("top");
    const auto other = root.getChildFile ("other");
    touch (top.getChildFile ("unique.wav"));
    touch (top.getChildFile ("twice.wav"));
    touch (other.getChildFile ("twice.wav"));
    touch (top.getChildFile ("deep/below.wav"));
    // A folder with an audio file's name: the search has to check that a match is a file, not just
    // compare names.
    other.getChildFile ("afolder.wav").createDirectory();

    // A link inside "top" to "top" itself: the search must end, and finds nothing through it.
    const auto loop = top.getChildFile ("loop");
    // Following this link would lead through top/loop/loop and so on, and would also find
    // "unique.wav" a second time, which would make it ambiguous.
    ASSERT_EQ (::symlink (top.getFullPathName().toRawUTF8(), loop.getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        const char* missing;
        bool subfolders;
        juce::File expected;        // the proposal afterwards; the missing path when unresolved
    };

    // Never created, so a proposal that still points here names no existing file.
    const auto gone = getScratchFolder().getChildFile ("gone");
    const Case cases[] = {
        { "a unique match is taken", "unique.wav", true, top.getChildFile ("unique.wav") },
        { "a name in two folders stays unresolved", "twice.wav", true, gone.getChildFile ("twice.wav") },
        { "below the top level with subfolders", "below.wav", true, top.getChildFile ("deep/below.wav") },
        { "subfolders off: the top level only", "below.wav", false, gone.getChildFile ("below.wav") },
        { "a folder of that name is no match", "afolder.wav", true, gone.getChildFile ("afolder.wav") },
        { "nothing of that name", "none.wav", true, gone.getChildFile ("none.wav") },
    };

    setFolders ({ top, other });
    ShownDialog shown;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Holder holder;
        // The entry's file starts as the missing path and is replaced only when the search finds
        // exactly one match, so comparing it with "expected" covers both outcomes.
        auto* entry = missingFiles().addMissing (holder, gone.getChildFile (c.missing));
        auto& dialog = shown.open();
        EXPECT_EQ (dialog.getFolderList().getFolders().getNumPaths(), 2);
        // Set before the search starts, and without a notification, so each case fixes its own
        // depth whatever state the dialog opened with.
        dialog.getSubfoldersButton().setToggleState (c.subfolders, juce::dontSendNotification);

        search (dialog);
        EXPECT_EQ (entry->getFile(), c.expected);
        EXPECT_TRUE (holder.received.isEmpty());     // nothing reaches the holder before "ok"

        // The row shows the proposal, tinted while it names no file.
        auto* row = dynamic_cast<VansedFileComponent*> (dialog.getEntryList().getComponentForRowNumber (0));
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->getCurrentFile(), c.expected);
        // For "unique.wav" the expected file is on disk, so the row must say true; "twice.wav"
        // keeps its path under "gone", so it must say false.
        EXPECT_EQ (row->showsExistingFile(), c.expected.existsAsFile());

        // The entry was made for this round's holder, so it is dropped before the holder goes out
        // of scope. The next round then starts with an empty list and finds its own entry at row
        // 0.
        shown.host.showInSlot (nullptr, &missingFiles());
        missingFiles().clear();
        test::pumpMessages (5);
    }

    // The link to its own parent was not followed: "top" was searched once, its two sub-folders
    // (the link not among them) once each, "other" and its folder once each.
    {
        Holder holder;
        missingFiles().addMissing (holder, gone.getChildFile ("unique.wav"));
        auto& dialog = shown.open();
        search (dialog);
        // The four are top, top/deep, other and other/afolder.wav: a folder that is no match is
        // still entered. The toggle is not set in this block, so the count also shows that the
        // dialog opened with subfolders included.
        EXPECT_EQ (dialog.getSearch().getNumFoldersSearched(), 4);
    }
}

TEST_F (LibraryTest, StopCancelsTheSearchAndOkDuringASearchStopsItFirst)
{
    // Enough folders that the search is still running when "stop" is clicked.
    const auto root = getScratchFolder().getChildFile ("many");

    for (int i = 0; i < 2000; ++i)
        root.getChildFile ("f" + juce::String (i)).createDirectory();

    touch (root.getChildFile ("f1999/kick.wav"));
    setFolders ({ root });

    ShownDialog shown;
    Holder holder;
    auto* entry = missingFiles().addMissing (holder, getScratchFolder().getChildFile ("gone/kick.wav"));
    // A copy of the path as it was before any search, because the entry's own file is what a
    // search may change.
    const auto missing = entry->getFile();
    auto& dialog = shown.open();

    SyntheticInput::click (dialog.getSearchButton());
    // One button both starts and stops: its text follows the search's state, and the second click
    // below asks the running search to end. The end is then waited for, not assumed.
    EXPECT_TRUE (dialog.getSearch().isSearching());
    EXPECT_EQ (dialog.getSearchButton().getButtonText(), "stop");
    SyntheticInput::click (dialog.getSearchButton());
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.getSearch().isSearching(); }, waitMs));
    EXPECT_EQ (dialog.getSearchButton().getButtonText(), "search");

    // A stopped search hands back nothing, even what it had found.
    EXPECT_EQ (entry->getFile(), missing);

    // "ok" while a search runs: the search stops, nothing found is applied, the list empties.
    SyntheticInput::click (dialog.getSearchButton());
    // Checked before "ok" is clicked, since the rest proves something only if a search is running
    // at that moment. It also shows that a stopped search can be started again.
    ASSERT_TRUE (dialog.getSearch().isSearching());
    SyntheticInput::click (dialog.getOkButton());
    ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
    EXPECT_EQ (missingFiles().size(), 0);
    EXPECT_TRUE (holder.received.isEmpty());
}

TEST_F (LibraryTest, TheMessageLoopKeepsTurningDuringASearchOfTenThousandFolders)
{
    const auto root = getScratchFolder().getChildFile ("tenthousand");

    // Two levels of 100 give 100 * 100 = 10000 inner folders; creating an inner one creates its
    // parent too.
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            root.getChildFile ("a" + juce::String (i)).getChildFile ("b" + juce::String (j)).createDirectory();

    touch (root.getChildFile ("a99/b99/kick.wav"));
    setFolders ({ root });

    ShownDialog shown;
    Holder holder;
    auto* entry = missingFiles().addMissing (holder, getScratchFolder().getChildFile ("gone/kick.wav"));
    auto& dialog = shown.open();

    // The probe's condition refers to the dialog, and the probe is declared last, so it is
    // destroyed before the things it asks about.
    test::MessageLoopProbe probe ([&] { return dialog.getSearch().isSearching(); });

    SyntheticInput::click (dialog.getSearchButton());
    // Started directly after the click, so its event is queued behind the request. Had the search
    // run on the message thread, it would be over by the time the event was handled, and the flag
    // checked below would stay false.
    probe.start();
    ASSERT_TRUE (pumpUntil ([&] { return ! dialog.getSearch().isSearching(); }, waitMs));
    probe.stopTimer();
    test::pumpMessages (5);

    // The root, 100 folders in it and 10000 below them: 10101. Every folder is visited although
    // one file matches, because a match counts only once no second one can turn up.
    EXPECT_EQ (dialog.getSearch().getNumFoldersSearched(), 1 + 100 + 10000);
    EXPECT_EQ (entry->getFile(), root.getChildFile ("a99/b99/kick.wav"));
    EXPECT_TRUE (probe.eventHandledWhileUnderWay);
    // One turn is enough: a higher number would depend on the machine's speed, not on where the
    // search runs.
    EXPECT_GE (probe.turnsWhileUnderWay, 1);
}

TEST_F (LibraryTest, OkHandsBackOnlyTheChangedEntriesAndSearchesOnceCancelKeepsEveryPath)
{
    // Holds "row 1.wav" and "row 2.wav" but no "row 3.wav", so one entry stays unresolved through
    // both parts of the test.
    const auto found = getScratchFolder().getChildFile ("found");
    touch (found.getChildFile ("row 1.wav"));
    touch (found.getChildFile ("row 2.wav"));
    setFolders ({ found });

    // Three listed items whose files have gone; two of them can be found.
    Tagomat library;
    // A second connection to the library's own database file, used to put rows in and read them
    // back without going through the library.
    RawDatabase raw (library.getDatabase().getFile());
    const auto gone = getScratchFolder().getChildFile ("gone");

    for (int id = 1; id <= 3; ++id)
        raw.run ("INSERT INTO data (id,name,path,type) VALUES (?,?,?,'WAV file')",
                 { id, "row " + juce::String (id), gone.getChildFile ("row " + juce::String (id) + ".wav").getFullPathName() });

    // Rows inserted directly do not appear in the results by themselves; a new search has to read
    // them, and settle waits for it.
    library.getResults().restartSearch();
    settle (library);
    ASSERT_EQ (library.getResults().getNumRows(), 3);

    // Checking an item whose file is gone puts it on the missing list. It is a lambda because
    // "cancel" empties that list and the "ok" part has to fill it again.
    auto listAll = [&]
    {
        for (int row = 0; row < 3; ++row)
            library.getResults().getItem (row)->checkExists();
    };

    ShownDialog shown;

    // "cancel" after a successful search: every owner keeps its old path.
    listAll();
    ASSERT_EQ (missingFiles().size(), 3);
    {
        auto& dialog = shown.open();
        search (dialog);
        int resolved = 0;

        // Only entries whose proposal now exists on disk are counted: rows 1 and 2 give 2, row 3
        // adds 0.
        for (int i = 0; i < missingFiles().size(); ++i)
            resolved += missingFiles().getEntry (i)->getFile().existsAsFile() ? 1 : 0;

        EXPECT_EQ (resolved, 2);
        SyntheticInput::click (dialog.getCancelButton());
        ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
        settle (library);
        // All three rows still have paths under "gone", although two entries held a found file
        // when "cancel" was clicked.
        EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE path LIKE ?", { gone.getFullPathName() + "%" }), 3);
    }

    // "ok": the two found rows are relocated, the third is left alone, and one search follows.
    listAll();
    {
        auto& dialog = shown.open();
        search (dialog);
        // Read just before the click, so the searches started earlier in the test do not count.
        // Two relocated rows must add 1 in all, not 1 each.
        const auto searchesBefore = library.getResults().getNumSearchesStarted();
        SyntheticInput::click (dialog.getOkButton());
        EXPECT_EQ (library.getResults().getNumSearchesStarted(), searchesBefore + 1);
        ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
        settle (library);
    }

    EXPECT_EQ (missingFiles().size(), 0);
    const juce::File expected[] = { found.getChildFile ("row 1.wav"), found.getChildFile ("row 2.wav"),
                                    gone.getChildFile ("row 3.wav") };

    // Ids start at 1 and the array at 0, hence id - 1. Matching id and path together would also
    // catch two rows that had received each other's file.
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE id=? AND path=?",
                                 { id, expected[id - 1].getFullPathName() }), 1) << id;
}

TEST_F (LibraryTest, AnEntryWhoseItemARestartDeletedIsSkippedAndClosingAfterOkIsClean)
{
    const auto found = getScratchFolder().getChildFile ("found");
    touch (found.getChildFile ("row 1.wav"));
    setFolders ({ found });

    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    const auto gone = getScratchFolder().getChildFile ("gone/row 1.wav");
    raw.run ("INSERT INTO data (id,name,path,type) VALUES (1,'row 1',?,'WAV file')", { gone.getFullPathName() });
    library.getResults().restartSearch();
    settle (library);
    library.getResults().getItem (0)->checkExists();
    ASSERT_EQ (missingFiles().size(), 1);

    ShownDialog shown;
    auto& dialog = shown.open();
    search (dialog);
    EXPECT_EQ (missingFiles().getEntry (0)->getFile(), found.getChildFile ("row 1.wav"));

    // A new search deletes the item the entry was made for; its row paints nothing.
    library.getResults().restartSearch();
    settle (library);
    // The entry itself stays in the list with its found file, but its target now reads as null
    // instead of pointing at the deleted item.
    EXPECT_EQ (missingFiles().getEntry (0)->getTarget(), nullptr);

    // The entry has a changed file, so "ok" would hand it back if there were still an item to take
    // it.
    SyntheticInput::click (dialog.getOkButton());
    ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
    settle (library);
    // The row keeps its old path: with no target left, nothing wrote the found file to the
    // database.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE path=?", { gone.getFullPathName() }), 1);
}

TEST_F (LibraryTest, TheDialogsRowsAndFoldersAskThroughTheServiceAndTheFoldersAreKept)
{
    const auto folderA = getScratchFolder().getChildFile ("A");
    const auto folderB = getScratchFolder().getChildFile ("B");
    folderA.createDirectory();
    folderB.createDirectory();
    const auto replacement = touch (folderA.getChildFile ("other kick.wav"));
    // Starts from an empty path, so the count of 2 further down comes from the two clicks alone.
    setFolders ({});

    ShownDialog shown;
    Holder holder;
    auto* entry = missingFiles().addMissing (holder, getScratchFolder().getChildFile ("gone/kick.wav"));
    auto& dialog = shown.open();
    auto& folders = dialog.getFolderList();

    // Two folders added through the folder request, the second moved up: "path.xml" has them.
    choices.chooseFile (folderA);
    // The answer is scripted before the click, because the click is what makes the dialog ask for
    // a folder.
    SyntheticInput::click (folders.getAddButton());
    test::pumpMessages (10);
    choices.chooseFile (folderB);
    SyntheticInput::click (folders.getAddButton());
    test::pumpMessages (10);
    EXPECT_EQ (choices.getRequests().back().kind, gui::ScriptedUserChoices::RequestKind::openFolder);
    // The test selects no row itself; B moves up because the folder just added is the one the
    // button acts on.
    SyntheticInput::click (folders.getUpButton());

    // Reads the path again from where it is kept, so the order B, A below is checked against what
    // was saved, not against what the list still had in memory.
    VansedFileList::getInstance()->loadSearchPath();
    ASSERT_EQ (missingFiles().getSearchPath().getNumPaths(), 2);
    EXPECT_EQ (missingFiles().getSearchPath()[0], folderB);
    EXPECT_EQ (missingFiles().getSearchPath()[1], folderA);

    // A row's browse button asks the service; a folder is refused with a message, a file taken.
    auto* row = dynamic_cast<VansedFileComponent*> (dialog.getEntryList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    EXPECT_FALSE (row->showsExistingFile());
    // Other messages may have been shown earlier, so only the difference is checked: refusing the
    // folder adds exactly one.
    const auto messagesBefore = getShownMessages().size();
    choices.chooseFile (folderA);
    SyntheticInput::click (row->getBrowseButton());
    test::pumpMessages (10);
    EXPECT_EQ (entry->getFile(), getScratchFolder().getChildFile ("gone/kick.wav"));
    EXPECT_EQ (getShownMessages().size(), messagesBefore + 1);

    // Fetched again before each use, since a JUCE list may replace or reuse its row components
    // when it refreshes, and an earlier pointer might no longer be this row.
    row = dynamic_cast<VansedFileComponent*> (dialog.getEntryList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    choices.chooseFile (replacement);
    SyntheticInput::click (row->getBrowseButton());
    test::pumpMessages (10);
    EXPECT_EQ (entry->getFile(), replacement);

    row = dynamic_cast<VansedFileComponent*> (dialog.getEntryList().getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->showsExistingFile());
    EXPECT_EQ (row->getCurrentFile(), replacement);

    // "ok" hands it to the holder.
    SyntheticInput::click (dialog.getOkButton());
    ASSERT_TRUE (pumpUntil ([] { return missingFiles().getShownDialog() == nullptr; }, waitMs));
    // Compares the whole record, so the holder must have been called exactly once; the refused
    // folder never reached it.
    EXPECT_EQ (holder.received, juce::Array<juce::File> ({ replacement }));
}
