// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryTestHelpers.h"

#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/library/ManagedFile.h"
#include "Tarqlib/library/MissingFileSearch.h"
#include "Tarqlib/library/VansedFile.h"

#include "support/TestHelpers.h"

#include <cstdlib>

using namespace tarq;
using namespace tarq::library;
using tarq::test::LibraryTest;
using tarq::test::RawDatabase;
using tarq::test::settle;

namespace
{
    /** A holder that records the files it is handed. */
    struct Holder : FileReciever
    {
        // Refusing one extension gives the tests a file that exists and that the target still
        // won't take.
        bool acceptsFile (const juce::File& f) override     { return ! f.hasFileExtension ("txt"); }
        void setFile (const juce::File& f) override         { received.add (f); }
        juce::Array<juce::File> received;
    };

    /** Hands every item to the list of what it was handed. */
    struct RecordingHandler : routing::TaggedItemHandler
    {
        bool canHandle (const routing::TaggedItemBase&) const override  { return true; }
        void handle (routing::TaggedItemBase& item) override            { handled.add (item.getFilePath()); }
        juce::StringArray handled;
    };

    /** Points a data folder elsewhere for one scope. */
    struct ScopedFolder
    {
        ScopedFolder (const char* variable, const juce::File& folder) : name (variable)
        {
            // The old value is copied into a String before setenv runs, because the pointer that
            // getenv returned may not outlive the change.
            if (auto* old = std::getenv (variable))
                previous = old;

            setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
        }

        // The value is put back when the scope ends, so later tests find their own folders again.
        // Scopes for different variables can be nested.
        ~ScopedFolder()     { setenv (name, previous.toRawUTF8(), 1); }

        const char* name;
        juce::String previous;
    };

    juce::File pathFile (const juce::File& folder)   { return folder.getChildFile (VansedFileList::searchPathFileName); }

    /** Library tests whose shared missing-file list starts empty, with no "path.xml" anywhere;
        the list is made again for every test, as at a start of the program. */
    class MissingFiles : public LibraryTest
    {
    protected:
        void SetUp() override
        {
            LibraryTest::SetUp();
            // The list goes before its files are deleted, so whatever it does while going can't
            // leave a "path.xml" behind. The next getInstance() then starts without folders.
            VansedFileList::deleteInstance();
            pathFile (test::getTestUserFolder()).deleteFile();
            pathFile (test::getTestFactoryFolder()).deleteFile();
        }

        void TearDown() override
        {
            // The same order as in SetUp, and before the base class takes down the rest.
            VansedFileList::deleteInstance();
            pathFile (test::getTestUserFolder()).deleteFile();
            pathFile (test::getTestFactoryFolder()).deleteFile();
            LibraryTest::TearDown();
        }

        /** The shared list as a new start of the program finds it. */
        static VansedFileList& restart()
        {
            // Deleting the instance makes each reference taken before invalid, so tests have to
            // use the one returned here.
            VansedFileList::deleteInstance();
            return *VansedFileList::getInstance();
        }

        static juce::StringArray folderNames (const juce::FileSearchPath& path)
        {
            // Just the last part of each path is kept, in the order of the search path, so results
            // can be compared without the scratch folder's location.
            juce::StringArray names;

            for (int i = 0; i < path.getNumPaths(); ++i)
                names.add (path[i].getFileName());

            return names;
        }

        juce::File makeFolder (const juce::String& name)
        {
            auto f = getScratchFolder().getChildFile (name);
            f.createDirectory();
            return f;
        }
    };
}

//==============================================================================
TEST_F (MissingFiles, AnEntryProposesFilesAndItsTargetTakesOneOnlyWhenConfirmed)
{
    Holder holder;
    const auto missing = getScratchFolder().getChildFile ("Kick.wav");
    auto& list = *VansedFileList::getInstance();
    // The holder is the entry's target: it decides which files are acceptable and receives the
    // chosen one when the list is confirmed.
    auto* entry = list.addMissing (holder, missing);
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getPath(), missing.getFullPathName());

    const auto found = getScratchFolder().getChildFile ("found.wav");
    test::writeWav (found);
    const auto notes = getScratchFolder().getChildFile ("notes.txt");
    notes.replaceWithText ("x");

    // A folder, a missing file and a file the target refuses are not taken.
    EXPECT_FALSE (entry->acceptsFile (getScratchFolder()));
    EXPECT_FALSE (entry->acceptsFile (getScratchFolder().getChildFile ("none.wav")));
    EXPECT_FALSE (entry->acceptsFile (notes));
    EXPECT_TRUE (entry->acceptsFile (found));

    {
        // The counter adds up over the whole scope, so a repeated 1 below means that no further
        // message came.
        test::ChangeCounter changes (*entry);
        entry->setFile (found);
        EXPECT_EQ (changes.pumpAndCount(), 1);
        entry->setFile (found);
        EXPECT_EQ (changes.pumpAndCount(), 1);

        // Letter case makes another file here, so the change is real.
        const auto upper = getScratchFolder().getChildFile ("FOUND.wav");
        // The entry takes this proposal without looking at the disk. On a file system that ignores
        // letter case the two names are equal and nothing changes, hence the two expected counts.
        entry->setFile (upper);
        EXPECT_EQ (changes.pumpAndCount(), juce::File::areFileNamesCaseSensitive() ? 2 : 1);
        // The proposal is set back, because the confirmation below must hand over "found.wav".
        entry->setFile (found);
    }

    // Until confirm() is called, a proposal stays in the entry and the target hears nothing of it.
    EXPECT_TRUE (holder.received.isEmpty());
    const auto outcome = list.confirm();
    EXPECT_EQ (outcome.relocated, 1);
    ASSERT_EQ (holder.received.size(), 1);
    EXPECT_EQ (holder.received[0], found);
    // A relocated entry leaves the list, so a second confirmation would have nothing to hand over.
    EXPECT_EQ (list.size(), 0);
}

TEST_F (MissingFiles, TheSameMissingFileOfTheSameTargetIsListedOnce)
{
    Holder a, b;
    auto& list = *VansedFileList::getInstance();
    const auto lost = getScratchFolder().getChildFile ("lost.wav");
    test::ChangeCounter changes (list);

    // An entry is identified by its target together with its path. Of the calls below, the same
    // file for b and another file for a make new entries; repeats give back the first one.
    auto* first = list.addMissing (a, lost);
    EXPECT_EQ (list.addMissing (a, lost), first);
    // A ready-made entry gets the same treatment: the list has taken ownership of it, and answers
    // with the entry that it already holds.
    EXPECT_EQ (list.add (std::make_unique<VansedFile> (&a, lost)), first);
    EXPECT_NE (list.addMissing (b, lost), first);
    EXPECT_NE (list.addMissing (a, getScratchFolder().getChildFile ("other.wav")), first);
    EXPECT_EQ (list.add (nullptr), nullptr);

    EXPECT_EQ (list.size(), 3);
    EXPECT_EQ (changes.pumpAndCount(), 1);  // the three additions come as one message
    // The target a has "lost.wav" and "other.wav"; the third entry is b's.
    EXPECT_EQ (list.getEntriesFor (a).size(), 2);
}

TEST_F (MissingFiles, APreviewedItemWithoutItsFileIsListedOnceAndRelocatedKeepingItsRow)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    const auto gone = getScratchFolder().getChildFile ("it's gone; really.wav");
    raw.run ("INSERT INTO data (id,name,type,path) VALUES (7,'hit','WAV file',?)", { gone.getFullPathName() });

    RecordingHandler previews;
    library.addItemType (std::make_unique<TaggedWAVFile>(), &previews);

    // The item is declared after the library and so is destroyed before it, while the library it
    // points to still exists.
    TaggedItem item (&library, 7, 0.0, "WAV file");
    // The check itself puts the missing file on the list. The five previews and views that follow
    // must not add to it.
    EXPECT_FALSE (item.checkExists());

    for (int i = 0; i < 5; ++i)
    {
        item.preview();
        item.createUIComponent();
    }

    EXPECT_EQ (previews.handled.size(), 5);     // the attempt is still made

    auto& list = *VansedFileList::getInstance();
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list.getEntry (0)->getMissingFile(), gone);
    // The item is the target of its own entry, so the confirmation hands the found file straight
    // to it and it can change its row.
    EXPECT_EQ (list.getEntry (0)->getTarget(), &item);

    // The user finds it under a name as hostile as the old one.
    const auto found = getScratchFolder().getChildFile ("moved 'x'; DROP TABLE data;.wav");
    test::writeWav (found);
    list.getEntry (0)->setFile (found);
    EXPECT_EQ (list.confirm().relocated, 1);
    // The row is read after the library has settled, so the change has reached the file by then.
    settle (library);

    EXPECT_EQ (item.getId(), 7);
    EXPECT_EQ (item.getFilePath(), found.getFullPathName());
    // One line with id 7 shows that the row was updated in place and that no second row was added.
    EXPECT_EQ (raw.text ("SELECT id,path FROM data"), "7|" + found.getFullPathName());
    EXPECT_TRUE (item.checkExists());
    EXPECT_EQ (list.size(), 0);
}

TEST_F (MissingFiles, ConfirmingAfterASearchDeletedTheItemsSkipsTheirEntries)
{
    Tagomat library;
    RawDatabase raw (library.getDatabase().getFile());
    test::writeRows (raw, 3);       // paths "/s/N.wav", which do not exist
    library.getResults().restartSearch();
    settle (library);
    ASSERT_EQ (library.getResults().getNumRows(), 3);

    // Each check lists one missing file with a result item as its target. These items belong to
    // the results and not to the list.
    for (int row = 0; row < 3; ++row)
        library.getResults().getItem (row)->checkExists();

    Holder alive;
    auto& list = *VansedFileList::getInstance();
    list.addMissing (alive, getScratchFolder().getChildFile ("alive.wav"));
    ASSERT_EQ (list.size(), 4);

    // Each entry gets a file that exists, so the one reason left for skipping an entry is that its
    // target is gone.
    for (int i = 0; i < list.size(); ++i)
    {
        const auto found = getScratchFolder().getChildFile ("found" + juce::String (i) + ".wav");
        test::writeWav (found);
        list.getEntry (i)->setFile (found);
    }

    // The results' items are deleted by the new search: their entries have no target any more.
    library.getResults().restartSearch();
    settle (library);

    const auto outcome = list.confirm();
    // The entries must notice that their items were deleted and must not call them. Of the 4
    // entries, 3 are skipped and the holder's is carried out.
    EXPECT_EQ (outcome.skipped, 3);
    EXPECT_EQ (outcome.relocated, 1);
    EXPECT_EQ (alive.received.size(), 1);
    // Skipping leaves the rows alone: all three still have the path that they started with.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE path LIKE '/s/%'"), 3);
}

TEST_F (MissingFiles, ThreeSearchFoldersSurviveARestartInTheirOrder)
{
    EXPECT_EQ (VansedFileList::getInstance()->getSearchPath().getNumPaths(), 0);   // no "path.xml"

    juce::FileSearchPath folders;

    // The names are deliberately not in alphabetical order, so a list that gets sorted on the way
    // to or from the file would be noticed.
    for (auto name : { "zeta", "alpha", "mid" })
        folders.add (makeFolder (name));

    ASSERT_TRUE (VansedFileList::getInstance()->setSearchPath (folders).wasOk());

    // Written at once, before any shutdown.
    std::unique_ptr<juce::XmlElement> root;
    // The file is read here directly, while the first list still lives, which shows that
    // setSearchPath() itself writes it.
    ASSERT_TRUE (core::readXmlFile (core::ProductInfo::getCommonFileForReading ("path.xml"), root).wasOk());
    EXPECT_EQ (root->getTagName(), "paths");
    ASSERT_EQ (root->getNumChildElements(), 3);
    EXPECT_EQ (root->getChildElement (0)->getStringAttribute ("path"), folders[0].getFullPathName());

    EXPECT_EQ (folderNames (restart().getSearchPath()), juce::StringArray ({ "zeta", "alpha", "mid" }));
}

TEST_F (MissingFiles, UnusableEntriesAreSkippedAndAFileThatDoesNotParseIsKeptUntilTheFoldersChange)
{
    const auto folder = makeFolder ("samples");
    const auto file = getScratchFolder().getChildFile ("file.wav");
    test::writeWav (file);

    // Of the six elements just the first and the last are usable. The others have no path, a
    // relative path, a file in place of a folder, or the wrong tag.
    juce::XmlElement root ("paths");
    root.createNewChildElement ("path")->setAttribute ("path", folder.getFullPathName());
    root.createNewChildElement ("path");                                               // no path
    root.createNewChildElement ("path")->setAttribute ("path", "relative/folder");
    root.createNewChildElement ("path")->setAttribute ("path", file.getFullPathName());    // a file
    root.createNewChildElement ("other")->setAttribute ("path", folder.getFullPathName());
    root.createNewChildElement ("path")->setAttribute ("path", getScratchFolder().getChildFile ("unplugged").getFullPathName());
    ASSERT_TRUE (core::writeXmlFile (root, pathFile (test::getTestFactoryFolder())).wasOk());

    auto& list = restart();
    // The folder "unplugged" does not exist and is kept all the same: a drive that is away for a
    // while must not cost the user the setting.
    EXPECT_EQ (folderNames (list.getSearchPath()), juce::StringArray ({ "samples", "unplugged" }));
    // Skipped entries are no problem of loading; that text is for a file that can't be parsed, as
    // below.
    EXPECT_TRUE (list.getLoadProblem().isEmpty());

    // A damaged file gives no folders and stays as it is through a shutdown.
    const auto damaged = pathFile (test::getTestFactoryFolder());
    // The closing tag lacks its last bracket, so the whole file fails to parse and not just one
    // entry.
    ASSERT_TRUE (damaged.replaceWithText ("<paths><path path=\"/x\"></paths"));
    EXPECT_EQ (restart().getSearchPath().getNumPaths(), 0);
    EXPECT_TRUE (VansedFileList::getInstance()->getLoadProblem().isNotEmpty());
    // This ends the list that met the damaged file, so the comparison below also covers what such
    // a list does as it goes.
    restart();
    EXPECT_EQ (damaged.loadFileAsString(), "<paths><path path=\"/x\"></paths");

    // The user's change replaces it.
    juce::FileSearchPath folders;
    folders.add (folder);
    // An explicit change may overwrite the damaged file, since the user has now said which folders
    // count.
    ASSERT_TRUE (VansedFileList::getInstance()->setSearchPath (folders).wasOk());
    EXPECT_EQ (folderNames (restart().getSearchPath()), juce::StringArray ({ "samples" }));
}

TEST_F (MissingFiles, TheFactoryFileIsTheDefaultAndAReadOnlyFactoryFolderSendsTheWriteToTheUser)
{
    const auto factoryFolder = makeFolder ("factory");
    juce::XmlElement root ("paths");
    root.createNewChildElement ("path")->setAttribute ("path", factoryFolder.getFullPathName());
    ASSERT_TRUE (core::writeXmlFile (root, pathFile (test::getTestFactoryFolder())).wasOk());
    // There is no user file yet, so the folders come from the factory copy.
    EXPECT_EQ (folderNames (restart().getSearchPath()), juce::StringArray ({ "factory" }));

    // A write that cannot succeed is answered with a message that names the file; the folders
    // stay in use.
    {
        const auto blocked = getScratchFolder().getChildFile ("blocked");
        // A plain file stands where the path needs a folder, so nothing can be created below it.
        // Both data folders are pointed there, which leaves the list no place to fall back to.
        ASSERT_TRUE (blocked.replaceWithText ("a file where a folder should be"));
        const ScopedFolder factory ("TARQ_FACTORY_DIR", blocked.getChildFile ("Tarq"));
        const ScopedFolder user ("TARQ_USER_DIR", blocked.getChildFile ("user"));

        juce::FileSearchPath folders;
        folders.add (makeFolder ("one"));
        const auto written = VansedFileList::getInstance()->setSearchPath (folders);
        EXPECT_TRUE (written.failed());
        EXPECT_TRUE (written.getErrorMessage().contains ("path.xml"));
        // The failed write does not undo the setting: the folder stays in use in this list.
        EXPECT_EQ (VansedFileList::getInstance()->getSearchPath().getNumPaths(), 1);
    }

    ASSERT_TRUE (test::getTestFactoryFolder().setReadOnly (true));

    // For some accounts, such as root, a read-only folder can still be written to. The fallback to
    // the user's folder can't be seen there, so this part is left out.
    if (! test::getTestFactoryFolder().hasWriteAccess())
    {
        juce::FileSearchPath folders;
        folders.add (makeFolder ("mine"));
        EXPECT_TRUE (VansedFileList::getInstance()->setSearchPath (folders).wasOk());
        EXPECT_TRUE (pathFile (test::getTestUserFolder()).existsAsFile());
        // The factory copy still names "factory", so reading back "mine" shows that the user's
        // file is preferred.
        EXPECT_EQ (folderNames (restart().getSearchPath()), juce::StringArray ({ "mine" }));
    }

    // The folder has to be writable again before TearDown, which deletes the factory's "path.xml",
    // and before the tests that follow.
    test::getTestFactoryFolder().setReadOnly (false);

    // A user copy comes first from then on.
    juce::XmlElement mine ("paths");
    mine.createNewChildElement ("path")->setAttribute ("path", makeFolder ("user copy").getFullPathName());
    ASSERT_TRUE (core::writeXmlFile (mine, pathFile (test::getTestUserFolder())).wasOk());
    EXPECT_EQ (folderNames (restart().getSearchPath()), juce::StringArray ({ "user copy" }));
}

TEST_F (MissingFiles, TheDialogIsShownOnceInTheSlotAndItsRowsComeFromTheInstalledFactory)
{
    struct Host : juce::Component
    {
        // The provider is built from the store, so the store has to be declared first; members are
        // initialised in the order of their declaration.
        gui::LayoutStore store;
        gui::LayoutSlotProvider provider { store, *this };
    } host;

    host.setSize (1000, 1000);
    auto& list = *VansedFileList::getInstance();
    int made = 0;

    // The factory is static and captures a local by reference, so it has to be removed again
    // before this test returns.
    VansedFileList::setDialogFactory ([&made] (VansedFileList&)
    {
        ++made;
        return std::make_unique<juce::Label> ("dialog");
    });
    VansedFileList::setRowFactory ([] (VansedFile& entry) { return std::make_unique<juce::Label> ("row", entry.getPath()); });

    EXPECT_FALSE (list.showSearchDialog (&host.provider));     // no entries
    Holder holder;
    list.addMissing (holder, getScratchFolder().getChildFile ("a.wav"));
    // Without a provider there is no slot to show the dialog in. The call reports false, and the
    // entry stays listed for a later try.
    EXPECT_FALSE (list.showSearchDialog (nullptr));

    EXPECT_TRUE (list.showSearchDialog (&host.provider));
    ASSERT_NE (list.getShownDialog(), nullptr);
    EXPECT_EQ (host.store.getComponent(), list.getShownDialog());

    // Another announcement while it shows neither closes nor stacks it.
    list.addMissing (holder, getScratchFolder().getChildFile ("b.wav"));
    EXPECT_FALSE (list.showSearchDialog (&host.provider));
    // The refused call must not even build a second dialog, so the factory has run once.
    EXPECT_EQ (made, 1);
    EXPECT_EQ (host.store.getComponent(), list.getShownDialog());

    EXPECT_EQ (list.getNumRows(), 2);
    // As in juce::ListBoxModel, the component passed in belongs to the call, which reuses or
    // deletes it. The returned one belongs to the caller.
    auto* row = list.refreshComponentForRow (1, false, new juce::Label());
    ASSERT_NE (dynamic_cast<juce::Label*> (row), nullptr);
    EXPECT_EQ (dynamic_cast<juce::Label*> (row)->getText(), getScratchFolder().getChildFile ("b.wav").getFullPathName());
    // There are two entries, so row 2 is past the end. The call takes the old row component back
    // and returns none.
    EXPECT_EQ (list.refreshComponentForRow (2, false, row), nullptr);

    // The slot is emptied while the host and its store are still alive, so the list isn't left
    // with a dialog in a host that is gone.
    host.provider.showInSlot (nullptr, &list);
    VansedFileList::setDialogFactory (nullptr);
    VansedFileList::setRowFactory (nullptr);
}

TEST (ManagedFile, IsAReplaceableFileThatAnnouncesEverySetting)
{
    ManagedFile file;
    EXPECT_EQ (file.getFile(), juce::File());
    test::ChangeCounter changes (file);

    // The calls go through the interface, which is how a dialog or a drop target would reach the
    // file.
    FileReciever& holder = file;
    const auto picture = test::getTestUserFolder().getChildFile ("picture.png");
    // The picture isn't created by this test; a managed file takes the path without asking for an
    // existing file.
    EXPECT_TRUE (holder.acceptsFile (picture));
    holder.setFile (picture);
    EXPECT_EQ (changes.pumpAndCount(), 1);
    // Unlike a missing-file entry, setting the same file again is announced again, so listeners
    // can reload a picture whose contents have changed under the same name.
    holder.setFile (picture);
    EXPECT_EQ (changes.pumpAndCount(), 2);
    EXPECT_EQ (holder.getFile(), picture);
}

//==============================================================================
namespace
{
    /** The folder search's own thread, started, stopped and deleted from the message thread. */
    class MissingFileSearchThreads : public LibraryTest {};
}

TEST_F (MissingFileSearchThreads, StopRestartAndGoWhileTheyRun)
{
    // Folders of ten, three levels: 1,111 folders, a file "hit.wav" in the deepest of them.
    const auto root = getScratchFolder().getChildFile ("tree");

    // createDirectory() makes missing parents too, so the innermost folders bring the two levels
    // above them along.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            for (int k = 0; k < 10; ++k)
                root.getChildFile (juce::String (i)).getChildFile (juce::String (j)).getChildFile (juce::String (k)).createDirectory();

    // The file lies in the last branch by name, so a walk that stops early is likely to miss it.
    const auto hit = root.getChildFile ("9/9/9/hit.wav");
    hit.replaceWithText ("x");

    // The rounds take turns: 0, 3, 6 and so on run to the end, 1, 4, 7 destroy the search while it
    // works, and 2, 5, 8 cancel it.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        MissingFileSearch search;
        int finished = 0;
        bool wasStopped = false;
        MissingFileSearch::Found found;

        ASSERT_TRUE (search.start ({ "hit.wav" }, { root }, true, [&] (const MissingFileSearch::Found& f, bool cancelled)
        {
            ++finished;
            wasStopped = cancelled;
            found = f;
        }));
        // One object runs one search at a time: a second start before the first has told its
        // result is refused and leaves the first as it was.
        EXPECT_FALSE (search.start ({ "hit.wav" }, { root }, true, {}));

        if (round % 3 == 1)
        {
            // Gone while its thread walks: nothing is told afterwards.
            continue;
        }

        // A cancelled search still calls back, once, with the flag set and nothing found, so the
        // owner can tidy up in one place.
        if (round % 3 == 2)
            search.cancel();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        // The result comes through the message loop, so waiting without handling messages would
        // run into the 20 second limit.
        while (search.isSearching() && juce::Time::getMillisecondCounter() < deadline)
            test::pumpMessages (2);

        // One call and no more: 0 would mean that the limit was reached, and 2 that a result was
        // told twice.
        ASSERT_EQ (finished, 1);
        EXPECT_EQ (wasStopped, round % 3 == 2);

        if (wasStopped)
        {
            EXPECT_TRUE (found.empty());
        }
        else
        {
            ASSERT_EQ (found.count ("hit.wav"), 1u);
            // Results are kept under the name that was asked for, each with a list of places,
            // because one name may turn up in several folders.
            EXPECT_EQ (found["hit.wav"], juce::Array<juce::File> ({ hit }));
            EXPECT_EQ (search.getNumFoldersSearched(), 1 + 10 + 100 + 1000);
        }
    }
}
