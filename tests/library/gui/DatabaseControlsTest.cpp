// SPDX-License-Identifier: GPL-3.0-or-later
// The library's database rows in the settings panel: "create DB", the "db" file row and the
// undoable change of a file behind both.

#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/library/LibrarySchema.h"
#include "Tarqlib/library/gui/DatabaseControls.h"
#include "Tarqlib/library/gui/LibraryViews.h"

#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

using namespace tarq;
using namespace tarq::library;
using test::LibraryTest;
using test::RawDatabase;
using test::settle;
using test::SyntheticInput;

namespace
{
    /** A database file of ours, with the library's tables and one row. */
    juce::File makeLibraryDatabase (const juce::File& file)
    {
        RawDatabase raw (file);

        // The tables are made from the schema's own create texts, so this file follows the
        // library's definitions when they change. The test relies on that when it expects the file
        // to be accepted.
        for (auto& table : LibrarySchema::getTables())
            raw.run (table.createText);

        raw.run ("INSERT INTO data (name,path,type) VALUES ('kick','/s/kick.wav','WAV file')");
        return file;
    }

    /** Another program's SQLite file that has a table named like ours. */
    juce::File makeOtherProgramsDatabase (const juce::File& file)
    {
        RawDatabase raw (file);
        // The table is called data but has key and value where the library's has name, path and
        // type. The name of the table alone must therefore not make the file pass as a library
        // database.
        raw.run ("CREATE TABLE data (key TEXT, value BLOB)");
        raw.run ("INSERT INTO data VALUES ('a', 'b')");
        return file;
    }

    // One description stands for one undoable step, so the size is the number of steps that can
    // still be undone; 0 means that nothing was kept.
    int undoSteps (core::TarqHistory& history)
    {
        return history.getUndoDescriptions().size();
    }

    /** The rows that the library gives its settings panel, owned. */
    struct PanelRows
    {
        // Takes over the raw pointers that the library hands out. A PanelRows is declared after
        // its Tagomat, so the rows are deleted while the library still exists.
        explicit PanelRows (Tagomat& library)
        {
            for (auto* row : library.getPropertyComponents())
                rows.add (row);
        }

        // Returns the first row whose dynamic type is Row or derives from it, or nullptr if there
        // is none. The result still belongs to this object.
        template <typename Row>
        Row* find() const
        {
            for (auto* row : rows)
                if (auto* found = dynamic_cast<Row*> (row))
                    return found;

            return nullptr;
        }

        juce::OwnedArray<juce::PropertyComponent> rows;
    };
}

TEST_F (LibraryTest, TheLibrarysSettingsSectionHoldsItsFourRowsInOrder)
{
    installLibraryViews();
    Tagomat library;
    EXPECT_EQ (library.getPropertySectionName(), "Tagomat");
    PanelRows panel (library);

    juce::StringArray names;

    // The names are gathered in panel order and compared as one array, so a missing, extra or
    // swapped row fails the test.
    for (auto* row : panel.rows)
        names.add (row->getName());

    EXPECT_EQ (names, juce::StringArray ({ "cols", "rows", "create DB", "db" }));
    // An ASSERT rather than an EXPECT, because the next lines dereference the result.
    ASSERT_NE (panel.find<DBResetButton>(), nullptr);
    EXPECT_EQ (panel.find<DBResetButton>()->getComponentID(), "ResetDB");
    EXPECT_EQ (panel.find<DBResetButton>()->getButtonText(), "create DB");
    ASSERT_NE (panel.find<FilePropertyComp>(), nullptr);
    EXPECT_EQ (panel.find<FilePropertyComp>()->getPreferredHeight(), 25);
}

TEST_F (LibraryTest, CreateDBMakesTheNamedDatabaseInOneStepAndUndoSwitchesBack)
{
    installLibraryViews();
    test::TestHost host (500, 300);
    Tagomat library;
    const auto before = library.getDatabase().getFile();
    DBResetButton button (&library);
    host.show (button, { 0, 0, 400, 25 });
    auto& history = *host.getHistory();
    // Drops whatever the setup recorded, so the step counted below can come only from the button.
    history.clearUndoHistory();

    const auto folder = getScratchFolder();
    // The answer is scripted before the click that asks for it. It is given without an extension
    // to show that the button adds one: "new" becomes "new.db".
    choices.chooseFile (folder.getChildFile ("new"));
    button.buttonClicked();
    test::pumpMessages (20);
    settle (library);

    const auto& asked = choices.getRequests().back();
    EXPECT_EQ (asked.kind, gui::ScriptedUserChoices::RequestKind::saveFile);
    EXPECT_EQ (asked.title, "choose file name");
    EXPECT_EQ (asked.wildcard, "*.db");
    // No warning about overwriting is asked for, which fits what the button does with an existing
    // library database: it switches to it and leaves its rows alone.
    EXPECT_FALSE (asked.warnAboutOverwriting);
    EXPECT_EQ (asked.start, before.getParentDirectory());

    const auto made = folder.getChildFile ("new.db");
    EXPECT_TRUE (made.existsAsFile());
    EXPECT_EQ (library.getDatabase().getFile(), made);
    EXPECT_EQ (undoSteps (history), 1);
    EXPECT_EQ (history.getUndoDescription(), "change db");
    {
        // The block ends the raw connection before undo and redo switch the library's file. A
        // count of 1 shows that the new file got the library's data table and is not merely an
        // empty file.
        RawDatabase raw (made);
        EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM sqlite_master WHERE name='data'"), 1);
    }

    // The undo goes back to the file the library had at the start, and the redo to the file just
    // made.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (library.getDatabase().getFile(), before);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (library.getDatabase().getFile(), made);
}

TEST_F (LibraryTest, CreateDBSwitchesToAnExistingDatabaseWithItsRowsAndRefusesAnotherProgramsFile)
{
    installLibraryViews();
    test::TestHost host (500, 300);
    Tagomat library;
    const auto before = library.getDatabase().getFile();
    DBResetButton button (&library);
    host.show (button, { 0, 0, 400, 25 });
    auto& history = *host.getHistory();
    history.clearUndoHistory();

    const auto existing = makeLibraryDatabase (getScratchFolder().getChildFile ("mine.db"));
    {
        // A tag is added beside the kick row, so that two tables have contents which a newly made
        // database would lack.
        RawDatabase raw (existing);
        raw.run ("INSERT INTO tags (name,col,sort) VALUES ('loops',1,0)");
    }

    // Goes straight to the step after the file chooser, so no scripted choice is needed.
    button.useDatabaseFile (existing);
    settle (library);
    EXPECT_EQ (library.getDatabase().getFile(), existing);
    EXPECT_EQ (undoSteps (history), 1);
    // Set directly on the database and not through undo, so the library is off the file before it
    // is read below.
    library.getDatabase().setFile (before);

    // Its rows are those it had: it was switched to, not made anew.
    {
        RawDatabase raw (existing);
        // The columns of a row are joined by a bar, so the single row from makeLibraryDatabase
        // reads "kick|/s/kick.wav".
        EXPECT_EQ (raw.text ("SELECT name,path FROM data"), "kick|/s/kick.wav");
        EXPECT_EQ (raw.text ("SELECT name FROM tags"), "loops");
    }

    // Another program's file is refused with the reason, and no step is kept.
    history.clearUndoHistory();
    const auto other = makeOtherProgramsDatabase (getScratchFolder().getChildFile ("other.db"));
    juce::MemoryBlock otherBefore;
    // The bytes are kept for the comparison at the end: a refusal must leave the foreign file
    // exactly as it was, with no library tables added.
    other.loadFileAsData (otherBefore);
    button.useDatabaseFile (other);
    test::pumpMessages (20);
    EXPECT_EQ (library.getDatabase().getFile(), before);
    EXPECT_EQ (undoSteps (history), 0);
    EXPECT_TRUE (getShownMessages().joinIntoString ("\n").contains ("it is not a library database"))
        << getShownMessages().joinIntoString ("\n");
    juce::MemoryBlock otherAfter;
    other.loadFileAsData (otherAfter);
    EXPECT_TRUE (otherAfter == otherBefore);
}

TEST_F (LibraryTest, TheDbRowRefusesAFileTheDatabaseDoesNotTakeAndChangesToAnotherInOneStep)
{
    installLibraryViews();
    test::TestHost host (500, 300);
    Tagomat library;
    const auto before = library.getDatabase().getFile();
    auto& history = *host.getHistory();
    // Cleared before the row exists, so a step recorded by merely building or showing the row
    // would be counted.
    history.clearUndoHistory();

    // The pattern lets any file be picked, so it is up to the database to turn down an unsuitable
    // one.
    FilePropertyComp row ("db", &library.getDatabase(), "*.*", {}, "choose file");
    host.show (row, { 0, 0, 400, 25 });
    test::pumpMessages (50);

    // Showing the file in use is no pick.
    EXPECT_EQ (row.getCurrentFile(), before);
    EXPECT_EQ (undoSteps (history), 0);

    const auto text = getScratchFolder().getChildFile ("notes.txt");
    text.replaceWithText ("not a database");
    row.fileChosen (text);
    test::pumpMessages (20);
    EXPECT_EQ (library.getDatabase().getFile(), before);
    EXPECT_EQ (undoSteps (history), 0);
    // The row must go back to the file in use and not keep showing the refused pick.
    EXPECT_EQ (row.getCurrentFile(), before);
    // This reason differs from the one for a foreign SQLite file: text is no database at all,
    // whereas the other is a database without the library's tables.
    EXPECT_TRUE (getShownMessages().joinIntoString ("\n").contains ("it is not a database file"))
        << getShownMessages().joinIntoString ("\n");

    // The same file again records nothing.
    row.fileChosen (before);
    EXPECT_EQ (undoSteps (history), 0);

    // The browse button asks for an existing file and hands it to the database.
    const auto another = makeLibraryDatabase (getScratchFolder().getChildFile ("another.db"));
    choices.chooseFile (another);
    // The earlier picks called fileChosen directly; this one starts at the button, so the request
    // to the chooser is covered too.
    SyntheticInput::click (row.getBrowseButton());
    test::pumpMessages (50);
    settle (library);
    EXPECT_EQ (choices.getRequests().back().kind, gui::ScriptedUserChoices::RequestKind::openFile);
    EXPECT_EQ (library.getDatabase().getFile(), another);
    EXPECT_EQ (undoSteps (history), 1);
    EXPECT_EQ (history.getUndoDescription(), "change file");
    EXPECT_EQ (row.getCurrentFile(), another);

    // The row holds no step of its own: one undo has to bring back both the database's file and
    // the file the row shows.
    EXPECT_TRUE (history.undo());
    test::pumpMessages (20);
    EXPECT_EQ (library.getDatabase().getFile(), before);
    EXPECT_EQ (row.getCurrentFile(), before);
}

TEST (UnodableFileChange, AGoneOrRefusingHolderKeepsNoStep)
{
    // A holder that can refuse silently. With takes off, acceptsFile still says true and setFile
    // does nothing, so the refusal shows only when getFile is read afterwards.
    struct Holder : public FileReciever
    {
        bool acceptsFile (const juce::File&) override   { return true; }
        void setFile (const juce::File& f) override     { if (takes) file = f; }
        juce::File getFile() const override             { return file; }
        juce::File file { "/s/old.wav" };
        bool takes = true;
    };

    core::TarqHistory history;
    // Held by pointer so that the test can destroy it while a change that refers to it lives on.
    auto holder = std::make_unique<Holder>();

    history.beginNewTransaction ("change file");
    // The change is given only the new file. That undo returns to "/s/old.wav" shows that it gets
    // the old one from the holder itself.
    EXPECT_TRUE (history.perform (new UnodableFileChange (holder.get(), "/s/new.wav")));
    EXPECT_EQ (holder->file, juce::File ("/s/new.wav"));
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (holder->file, juce::File ("/s/old.wav"));
    history.clearUndoHistory();

    holder->takes = false;
    history.beginNewTransaction ("change file");
    // The undo left the holder at "/s/old.wav" and setFile now drops the new file, so the change
    // did not happen. perform must report false, and the history must keep no step that would undo
    // nothing.
    EXPECT_FALSE (history.perform (new UnodableFileChange (holder.get(), "/s/new.wav")));
    EXPECT_FALSE (history.canUndo());

    // Kept outside the history, so its perform and undo can be called directly once the holder is
    // gone. Both must return false without reaching the destroyed object.
    UnodableFileChange orphan (holder.get(), "/s/other.wav");
    holder.reset();
    EXPECT_FALSE (orphan.perform());
    EXPECT_FALSE (orphan.undo());
}
