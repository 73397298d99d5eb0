// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/gui/TagomatGUI.h"
#include "Tarqlib/library/gui/TagGritGUI.h"
#include "Tarqlib/library/gui/TagListComponent.h"
#include "Tarqlib/library/gui/TagListGUI.h"
#include "Tarqlib/library/gui/TypeFilterListGUI.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/Snapshots.h"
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
    /** Tags 1 ... 6 in column 0 ("kick" ... "fx"), 7 and 8 in column 1, 9 in column 3; files
        1 ... 12: "kick" is on all twelve, "snare" on 1 ... 3, "tom" on 6 ... 10, "loop" on 12. */
    void writeGrid (RawDatabase& raw)
    {
        // Empties the tables first, so the fixed ids below cannot collide with rows that are
        // already there.
        raw.run ("DELETE FROM tags");
        raw.run ("DELETE FROM tags_files");
        raw.run ("DELETE FROM data");
        // Read in parallel with the columns below: entry i becomes the tag with id i + 1. Entry 6,
        // for example, is "loop" with id 7 in column 1.
        const char* names[] = { "kick", "snare", "hat", "tom", "ride", "fx", "loop", "pad", "hidden" };
        const int cols[] = { 0, 0, 0, 0, 0, 0, 1, 1, 3 };

        // The sort value falls as the id rises, from 10 for "kick" to 2 for "hidden", so sorting
        // by one is not the same as sorting by the other.
        for (int i = 0; i < 9; ++i)
            raw.run ("INSERT INTO tags (id,name,col,sort) VALUES (?,?,?,?)", { i + 1, names[i], cols[i], 10 - i });

        test::writeRows (raw, 12);
        raw.run ("INSERT INTO tags_files (file,tag) SELECT id, 1 FROM data");
        // Together these links give the totals the cells must show: 12 for "kick", 3 for "snare",
        // 5 for "tom" and 1 for "loop". "hat" gets none and stands for the empty case.
        raw.run ("INSERT INTO tags_files (file,tag) SELECT id, 2 FROM data WHERE id <= 3");
        raw.run ("INSERT INTO tags_files (file,tag) SELECT id, 4 FROM data WHERE id >= 6 AND id <= 10");
        raw.run ("INSERT INTO tags_files (file,tag) VALUES (12, 7)");
    }

    struct GridLibrary
    {
        // The tags and files are written behind the library's back, so it has to load the tags and
        // search again before it knows them. It is settled on return, with no work left running.
        GridLibrary()
        {
            test::registerSevenTypes (library, previews);
            RawDatabase raw (library.getDatabase().getFile());
            writeGrid (raw);
            library.loadTags();
            library.getResults().restartSearch();
            settle (library);
        }

        // Gives null for a row without a tag. A column has more rows than tags, so callers that
        // walk it must expect this.
        TagListComponent* cell (TagGritGUI& grid, int column, int row)
        {
            return dynamic_cast<TagListComponent*> (grid.getColumn (column)->getComponentForRowNumber (row));
        }

        // Searches the shown columns one after the other and returns the first cell with that
        // name, or null when the tag is in none of them. Ask again after tags move or reload,
        // since a cell can then stand for another tag.
        TagListComponent* cellOf (TagGritGUI& grid, const juce::String& name)
        {
            for (int c = 0; c < grid.getNumColumns(); ++c)
                for (int r = 0; r < grid.getColumn (c)->getNumRows(); ++r)
                    if (auto* found = cell (grid, c, r); found != nullptr && found->getTag()->getName() == name)
                        return found;

            return nullptr;
        }

        // Puts the visible layout into one string: commas between the names in a column, a bar
        // between columns. Two tags that change places change the string, within a column as well
        // as across two. Rows without a cell add nothing.
        juce::String shownNames (TagGritGUI& grid)
        {
            juce::StringArray columns;

            for (int c = 0; c < grid.getNumColumns(); ++c)
            {
                juce::StringArray names;

                for (int r = 0; r < grid.getColumn (c)->getNumRows(); ++r)
                    if (auto* found = cell (grid, c, r))
                        names.add (found->getTag()->getName());

                columns.add (names.joinIntoString (","));
            }

            return columns.joinIntoString ("|");
        }

        // Declared before the library it is registered with, and therefore destroyed after it.
        test::PreviewCounter previews;
        Tagomat library;
    };
}

//==============================================================================
TEST_F (LibraryTest, TheTagGridLaysOutItsColumnsAndCells)
{
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    // Fifteen rows of 24 pixels. The view knows its height before it is shown, and the next line
    // relies on that.
    EXPECT_EQ (view.getHeight(), 360);
    host.show (view, { 0, 0, 336, view.getHeight() });
    test::pumpMessages (5);
    auto mismatches = test::Snapshots::checkExpectation (view, test::expectationFile ("tag-grid-2.json"), "tag-grid-2-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // Six tags in fifteen rows: six cells, nine empty rows.
    int cells = 0;
    for (int r = 0; r < 15; ++r)
        cells += grid.cell (view, 0, r) != nullptr ? 1 : 0;
    EXPECT_EQ (cells, 6);
    EXPECT_EQ (view.getColumn (0)->getNumRows(), 15);

    // Tag 2 is "snare", which three files carry, so the "kick" cell is compared in its narrowed
    // state with 3 of its 12 files found.
    grid.library.getTagGrit().getSelection().selectOnly (2);
    // The counts come from the library's workers; without this wait the cell could still show the
    // old ones.
    settle (grid.library);
    auto* kick = grid.cellOf (view, "kick");
    ASSERT_NE (kick, nullptr);
    mismatches = test::Snapshots::checkExpectation (*kick, test::expectationFile ("tag-cell.json"), "tag-cell-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    auto& tagGrit = grid.library.getTagGrit();
    // Only the value is set here. The view follows once messages have been handled, and the
    // assertion stops the test if it has not.
    tagGrit.getCols().setValue (3.0);
    test::pumpMessages (5);
    ASSERT_EQ (view.getNumColumns(), 3);
    mismatches = test::Snapshots::checkExpectation (view, test::expectationFile ("tag-grid-3.json"), "tag-grid-3-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_EQ (grid.cellOf (view, "hidden"), nullptr);      // column 3 is not shown

    tagGrit.getRows().setValue (20.0);
    test::pumpMessages (5);
    // Twenty rows of 24 pixels, up from 360 for fifteen.
    EXPECT_EQ (view.getHeight(), 480);
}

// Compares two sets of filters, one that fills its width exactly and one that leaves room at the
// sides.
TEST_F (LibraryTest, TheTypeFiltersAreCentredSquaresInRegistrationOrder)
{
    test::TestHost host (500, 300);
    GridLibrary seven;
    TypeFilterListGUI filters (&seven.library);
    host.show (filters, { 0, 0, 336, 48 });
    // Seven squares of 48 pixels, as wide as they are high.
    EXPECT_EQ (filters.getPreferredWidth(), 336);
    auto mismatches = test::Snapshots::checkExpectation (filters, test::expectationFile ("type-filters-7.json"), "type-filters-7-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    Tagomat five;
    test::PreviewCounter previews;
    // The order of these calls is the order of the switches, and an index refers to it: 0 is FLAC,
    // 1 is WAV.
    five.addItemType (std::make_unique<TaggedFLACFile>(), &previews);
    five.addItemType (std::make_unique<TaggedWAVFile>(), &previews);
    five.addItemType (std::make_unique<TaggedAIFFFile>(), &previews);
    five.addItemType (std::make_unique<TaggedOGGAudioFormat>(), &previews);
    five.addItemType (std::make_unique<TaggedVromPad>(), &previews);
    TypeFilterListGUI fewer (&five);
    // Five squares at the full height of 48 take 240 of the 400 pixels, so centring leaves 80 on
    // either side.
    host.show (fewer, { 0, 60, 400, 48 });
    mismatches = test::Snapshots::checkExpectation (fewer, test::expectationFile ("type-filters-5.json"), "type-filters-5-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // A click switches its kind's filter.
    SyntheticInput::click (*fewer.getSwitch (1));
    // Index 1 names the same kind in both the switch list and the library; if the two orders
    // differed, the click would have changed another type's value.
    EXPECT_EQ (five.getItemType (1)->enabled.getValue(), 1.0);
    // Lets whatever the click has started finish before this second library goes out of scope.
    settle (five);
}

// The label reads files found, then files in total. The test follows it through narrowing and
// back, and makes sure the cells themselves are kept.
TEST_F (LibraryTest, TagCellsShowTheirCountsAndSurviveACount)
{
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    host.show (view, { 0, 0, 336, 360 });
    test::pumpMessages (5);

    struct Case { const char* tag; const char* text; float alpha; };
    // A failed assertion in here ends only this call, so the remaining cases of that call are
    // skipped while the test goes on.
    auto check = [&] (std::initializer_list<Case> cases)
    {
        for (auto& c : cases)
        {
            SCOPED_TRACE (c.tag);
            auto* cell = grid.cellOf (view, c.tag);
            ASSERT_NE (cell, nullptr);
            EXPECT_EQ (cell->getCountLabel().getText(), c.text);
            EXPECT_EQ (cell->getCountLabel().getTooltip(), c.text);
            // JUCE stores a component's alpha in a single byte, so 0.5 does not come back exactly;
            // the tolerance is wider than that rounding.
            EXPECT_NEAR (cell->getAlpha(), c.alpha, 0.005f);
        }
    };

    // With no tag selected each file is found, so both numbers agree. "hat" has no files and is
    // faded for that reason.
    check ({ { "kick", "12/12", 1.0f }, { "snare", "3/3", 1.0f }, { "hat", "0/0", 0.5f }, { "tom", "5/5", 1.0f } });

    // Narrowed to the files with "snare": "tom" finds none of its five; the cells stay.
    auto* tom = grid.cellOf (view, "tom");
    // "snare" is on files 1 to 3. "kick" is on all of these, which gives 3/12, while "tom" is on 6
    // to 10 and shares none, which gives 0/5 and fades it.
    grid.library.getTagGrit().getSelection().selectOnly (2);
    settle (grid.library);
    // Compares addresses: the count has to update the existing cell, not replace it with a new
    // one.
    EXPECT_EQ (grid.cellOf (view, "tom"), tom);
    check ({ { "kick", "3/12", 1.0f }, { "snare", "3/3", 1.0f }, { "tom", "0/5", 0.5f } });

    grid.library.getTagGrit().getSelection().deselectAll();
    settle (grid.library);
    check ({ { "tom", "5/5", 1.0f } });
    EXPECT_EQ (grid.cellOf (view, "tom"), tom);
}

// Starts with two selected tags and changes the selection step by step, with keys and with the
// other mouse buttons.
TEST_F (LibraryTest, AReleaseOnATagSelectsOrTogglesIt)
{
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    host.show (view, { 0, 0, 336, 360 });
    test::pumpMessages (5);
    auto& selection = grid.library.getTagGrit().getSelection();
    // Two tags are needed for the first case: a plain release on one of them must drop the other.
    selection.addToSelection (1);
    selection.addToSelection (2);

    struct Case { const char* name; const char* tag; juce::ModifierKeys mods; juce::Array<int> selected; };
    // Each case continues from the one before: { 1, 2 } becomes { 2 }, then { 2, 3 }, { 3 }, { 3,
    // 1 } and { 1 }. The fourth lists 3 before 1 because tags are kept in the order they were
    // added, not by id.
    const Case cases[] = {
        { "plain release on a tag of a multiple selection", "snare", {}, { 2 } },
        { "ctrl adds", "hat", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), { 2, 3 } },
        { "shift removes", "snare", juce::ModifierKeys (juce::ModifierKeys::shiftModifier), { 3 } },
        { "right button adds", "kick", juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), { 3, 1 } },
        { "middle button removes", "hat", juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), { 1 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* cell = grid.cellOf (view, c.tag);
        ASSERT_NE (cell, nullptr);
        SyntheticInput::click (*cell->getNameLabel(), c.mods);
        EXPECT_EQ (selection.getItemArray(), c.selected);
    }

    // A release after movement changes nothing.
    auto* cell = grid.cellOf (view, "ride");
    SyntheticInput::press (cell->getCountLabel(), { 5, 5 });
    // Four pixels from the press is enough to count as movement, so the selection keeps the { 1 }
    // the last case left.
    SyntheticInput::release (cell->getCountLabel(), { 9, 5 });
    EXPECT_EQ (selection.getItemArray(), juce::Array<int> { 1 });
    // Waits for the searches that the selection changes set off, before the grid and the library
    // are destroyed.
    settle (grid.library);
}

// Covers the button's three states. A click on a partly assigned tag completes it; only a tag on
// all the selected results is taken off.
TEST_F (LibraryTest, TheAssignButtonShowsAndTogglesTheTagOnTheSelectedResults)
{
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    host.show (view, { 0, 0, 336, 360 });
    RawDatabase raw (grid.library.getDatabase().getFile());
    auto& results = grid.library.getResults();

    // Three selected results (ids 12, 11, 10); "loop" is on 12 only.
    struct Case { const char* name; juce::Array<int> carrying; const char* icon; const char* afterwards; };
    const Case cases[] = {
        { "none", {}, "empty", "checked" },
        { "one", { 12 }, "semiChecked", "checked" },
        { "all", { 10, 11, 12 }, "checked", "empty" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resets the links of "loop" for each case, as the click in the case before has changed
        // them. The first time it also removes the link writeGrid made.
        raw.run ("DELETE FROM tags_files WHERE tag=7");
        for (auto id : c.carrying)
            raw.run ("INSERT INTO tags_files (file,tag) VALUES (?,7)", { id });
        // The links were changed without the library's knowledge, so it has to search again before
        // the button can show them.
        results.restartSearch();
        settle (grid.library);
        results.clickRow (0, {});
        // Shift extends the selection from row 0 to row 2. The highest id comes first, which makes
        // these files 12, 11 and 10.
        results.clickRow (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
        test::pumpMessages (5);

        auto* loop = grid.cellOf (view, "loop");
        ASSERT_NE (loop, nullptr);
        EXPECT_EQ (loop->getAssignButton().getIconName(), c.icon);
        SyntheticInput::click (loop->getAssignButton());
        // Handles messages but does not wait for the workers: the new icon must appear without
        // waiting for the database, which is checked after settling.
        test::pumpMessages (5);
        EXPECT_EQ (loop->getAssignButton().getIconName(), c.afterwards);
        settle (grid.library);
        // Counts just the three selected files. Wrapping the expected icon in a juce::String makes
        // the comparison look at the text and not at two pointers.
        EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM tags_files WHERE tag=7 AND file>=10"),
                   juce::String (c.afterwards) == "checked" ? 3 : 0);
    }
}

// Checks the new name in three places that are updated separately: the tag in memory, its row in
// the database and the label of its cell.
TEST_F (LibraryTest, ATagIsRenamedThroughItsCellInOneUndoableStep)
{
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    host.show (view, { 0, 0, 336, 360 });
    test::pumpMessages (5);
    RawDatabase raw (grid.library.getDatabase().getFile());

    auto* cell = grid.cellOf (view, "hat");
    auto& label = *cell->getNameLabel();
    // The double click opens the label's text editor, which does not exist before; hence the null
    // check on it.
    SyntheticInput::doubleClick (label, SyntheticInput::centreOf (label));
    auto* editor = label.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("hi-hat", false);
    SyntheticInput::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
    // Needed before the database is read below, as the name is written by the library's worker.
    settle (grid.library);

    EXPECT_EQ (host.history.getCurrentTransactionName(), "rename tag");
    EXPECT_EQ (grid.library.getTags().findById (3)->getName(), "hi-hat");
    EXPECT_EQ (raw.text ("SELECT name FROM tags WHERE id=3"), "hi-hat");

    ASSERT_TRUE (host.history.undo());
    settle (grid.library);
    EXPECT_EQ (grid.library.getTags().findById (3)->getName(), "hat");
    EXPECT_EQ (raw.text ("SELECT name FROM tags WHERE id=3"), "hat");
    // The cell is looked up by the old name, so finding it already shows that the undo has reached
    // the grid.
    EXPECT_EQ (grid.cellOf (view, "hat")->getNameLabel()->getText(), "hat");
}

// After each swap the grid is read, loaded again from the database and read once more. Both
// readings must agree, so the order shown at once has to be the order that was stored.
TEST_F (LibraryTest, TagsDraggedOntoEachOtherSwapPlacesAsAReloadShowsThem)
{
    struct Case { const char* name; const char* from; const char* to; };
    const Case cases[] = { { "same column", "kick", "tom" }, { "different columns", "snare", "pad" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Everything is built anew for each case, so the second swap starts from the original
        // layout and an empty grid history.
        test::TestHost host (400, 600);
        GridLibrary grid;
        TagGritGUI view (&grid.library.getTagGrit());
        host.show (view, { 0, 0, 336, 360 });
        test::pumpMessages (5);
        const auto before = grid.shownNames (view);

        auto* from = grid.cellOf (view, c.from);
        auto* to = grid.cellOf (view, c.to);
        ASSERT_TRUE (from != nullptr && to != nullptr);
        // The events go to the cell where the drag starts, so the end point has to be in that
        // cell's coordinates, even when the target is in another column.
        const auto inFrom = from->getLocalPoint (to, juce::Point<float> (80.0f, 12.0f));
        SyntheticInput::dragFromTo (*from, { 80.0f, 12.0f }, inFrom, {}, 12);
        test::pumpMessages (20);
        settle (grid.library);

        EXPECT_EQ (host.history.getCurrentTransactionName(), "flip tags");
        const auto shown = grid.shownNames (view);
        // Without this, a drop that did nothing would still pass the comparison after the reload.
        EXPECT_NE (shown, before);
        // Replaces the tags in memory with those from the database, which is why the swap has to
        // be settled by now.
        grid.library.loadTags();
        test::pumpMessages (5);
        EXPECT_EQ (grid.shownNames (view), shown);

        ASSERT_TRUE (host.history.undo());
        settle (grid.library);
        EXPECT_EQ (grid.shownNames (view), before);
    }
}

// One cell, "hat", is offered three kinds of drop in turn: its own tag, library items from the
// payload, and a file from outside.
TEST_F (LibraryTest, DropsOnATagStoreItemsAndImportFilesAndATagOnItselfIsRefused)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    test::TestHost host (400, 600);
    GridLibrary grid;
    TagGritGUI view (&grid.library.getTagGrit());
    host.show (view, { 0, 0, 336, 360 });
    test::pumpMessages (5);
    RawDatabase raw (grid.library.getDatabase().getFile());
    auto* hat = grid.cellOf (view, "hat");
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    const juce::DragAndDropTarget::SourceDetails details (juce::var (gui::DragDescriptions::payload), &payload, { 50, 12 });

    // Itself: no interest, no highlight.
    payload.clear();
    // The payload holds the tag of this very cell. "hat" must refuse it while "tom" accepts the
    // same drag.
    payload.addItem (*hat->getTag());
    host.dragOperationStarted (details);
    EXPECT_FALSE (hat->isInterested());
    EXPECT_TRUE (grid.cellOf (view, "tom")->isInterested());
    // Ends the refused drag before the payload is filled again, so the next start makes the cells
    // decide anew.
    host.dragOperationEnded (details);

    // Two library items: both stored and linked.
    SimpleTaggedItem a ("/presets/a.xml", "VromPad", "Pad A"), b ("/presets/b.xml", "VromPad", "Pad B");
    // Drops the tag from the first drag; left in, it would travel along with the two items.
    payload.clear();
    payload.addLibraryItem (a);
    payload.addLibraryItem (b);
    host.dragOperationStarted (details);
    ASSERT_TRUE (hat->isInterested());
    hat->itemDropped (details);
    host.dragOperationEnded (details);
    settle (grid.library);
    // Joining through the link table finds an item only if it was both stored and tagged. The
    // ordering makes the text the same however the two were inserted.
    EXPECT_EQ (raw.text ("SELECT d.path FROM data d JOIN tags_files t ON t.file=d.id WHERE t.tag=3 ORDER BY d.path"),
               "/presets/a.xml\n/presets/b.xml");

    // Files from the system: imported with the tag.
    const auto file = getScratchFolder().getChildFile ("new hit.wav");
    test::writeWav (file);
    // Looked up again, since storing the two items may have refreshed the grid.
    hat = grid.cellOf (view, "hat");
    // Files from the system come in by this call and not through the payload, so no drag has to be
    // announced first.
    hat->filesDropped ({ file.getFullPathName() }, 5, 5);
    settle (grid.library);
    // A count of exactly 1 means the file was stored and linked once. Binding the path keeps any
    // quotes in the folder name out of the statement.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data d JOIN tags_files t ON t.file=d.id WHERE t.tag=3 AND d.path=?",
                             { file.getFullPathName() }), 1);
    payload.clear();
}

// Puts the whole column together in a typical state, checks its main sizes and saves pictures of
// it.
TEST_F (LibraryTest, TheBrowserShowsFiltersGridAndResults)
{
    test::TestHost host (400, 560);
    GridLibrary grid;
    TagomatGUI column (&grid.library);
    EXPECT_EQ (column.getPreferredWidth(), 336);
    host.show (column, { 0, 0, column.getPreferredWidth(), 500 });
    // "kick" is on all twelve files, so this shows a selected tag while the result list stays
    // complete, as the count of 12 below expects.
    grid.library.getTagGrit().getSelection().selectOnly (1);
    settle (grid.library);
    grid.library.getResults().clickRow (1, {});
    test::pumpMessages (10);

    auto& search = *column.getSearchArea();
    auto& fileList = *column.getResultArea()->getFileList();
    // The filters begin 24 pixels down and take the full width of 336, seven squares of 48.
    EXPECT_EQ (search.getTypeFilters().getBounds(), juce::Rectangle<int> (0, 24, 336, 48));
    EXPECT_EQ (search.getTagGrid().getHeight(), 360);
    EXPECT_EQ (fileList.getNumRows(), 12);
    // These two calls only write files; nothing is compared with them here.
    test::Snapshots::savePng (column, "library-results");
    test::Snapshots::saveDump (column, "library-results");

    // A cell during a drag, with its highlight.
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    payload.clear();
    auto* kick = grid.cellOf (search.getTagGrid(), "kick");
    auto* snare = grid.cellOf (search.getTagGrid(), "snare");
    payload.addItem (*kick->getTag());
    const juce::DragAndDropTarget::SourceDetails details (juce::var (gui::DragDescriptions::payload), &payload, { 50, 12 });
    host.dragOperationStarted (details);
    // Entering and moving are called by hand to light the cell up. The picture has to be taken
    // before the drag is ended below.
    snare->itemDragEnter (details);
    snare->itemDragMove (details);
    test::Snapshots::savePng (*snare, "tag-cell-drop-highlight");
    host.dragOperationEnded (details);
    // Releases the tag before the library that owns it is destroyed, as the payload lives on after
    // the test.
    payload.clear();
}
