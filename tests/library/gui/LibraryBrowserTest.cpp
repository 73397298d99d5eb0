// SPDX-License-Identifier: GPL-3.0-or-later
// The library browser: the search area, the result area and the preview holder, their layout in
// the editor's column, typing a search, the rating tools and "add files".

#include "LibraryGuiTestHelpers.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/gui/TagomatGUI.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <atomic>

using namespace tarq;
using namespace tarq::library;
using test::LibraryTest;
using test::RawDatabase;
using test::settle;
using test::SyntheticInput;
using test::pumpUntil;

namespace
{
    // The height of one row of tools in pixels. The expected layouts are multiples of it, for
    // example 3 * h = 72 and 15 * h = 360.
    constexpr int h = 24;

    /** Previews like the counter and makes a panel for the holder, counting the panels made. */
    struct PanelMaker : test::PreviewCounter
    {
        // The count goes up before the label is made, so the first panel reads "panel 1". The
        // caller owns the panel, and a test compares made before and after an action to see
        // whether a new one was built.
        std::unique_ptr<juce::Component> createHandlerComponent() override
        {
            ++made;
            return std::make_unique<juce::Label> ("panel", "panel " + juce::String (made));
        }

        int made = 0;
    };

    /** A library with the seven kinds and rows 1 ... count of WAV files that exist. */
    struct BrowsedLibrary
    {
        BrowsedLibrary (int count, const juce::File& folder, int kinds = 7)
        {
            // With another number of kinds, the first is the WAV type and the rest are AIFF types,
            // so 5 gives one WAV and four AIFF entries. That is enough where only the number of
            // type switches matters.
            if (kinds == 7)
                test::registerSevenTypes (library, previews);
            else
                for (int i = 0; i < kinds; ++i)
                    library.addItemType (i == 0 ? std::unique_ptr<TaggedItemTypeDescriptor> (std::make_unique<TaggedWAVFile>())
                                                : std::unique_ptr<TaggedItemTypeDescriptor> (std::make_unique<TaggedAIFFFile>()),
                                         &previews);

            RawDatabase raw (library.getDatabase().getFile());
            // One transaction around the inserts, so that they are committed together and not one
            // by one.
            raw.run ("BEGIN");

            for (int id = 1; id <= count; ++id)
            {
                // The file is really written, so each row points to a WAV that exists; id 2 gives
                // "row 2" and "row 2.wav".
                const auto file = folder.getChildFile ("row " + juce::String (id) + ".wav");
                test::writeWav (file);
                raw.run ("INSERT INTO data (id,name,path,type,quality) VALUES (?,?,?,'WAV file',0)",
                         { id, "row " + juce::String (id), file.getFullPathName() });
            }

            raw.run ("COMMIT");
            // The rows went in through a separate connection, behind the library's back, so a new
            // search is needed before its results can show them.
            library.getResults().restartSearch();
            settle (library);
        }

        // Declared before the library, which is given its address: members are destroyed in
        // reverse order, so the previews outlive the library that uses them.
        PanelMaker previews;
        Tagomat library;
    };

    /** Counts the commits of every connection while it lives. */
    struct CommitCounter
    {
        // The hook is static and captures this object, so the destructor has to remove it before
        // the counter is gone. Two counters must not overlap, since the end of either one clears
        // the hook for both.
        CommitCounter()         { SQLLiteConnection::setCommitHook ([this] { ++commits; }); }
        ~CommitCounter()        { SQLLiteConnection::setCommitHook (nullptr); }
        // Atomic because a commit may happen on another thread than the one that reads the count.
        std::atomic<int> commits { 0 };
    };

    // The character is passed both as key code and as text character; a juce::TextEditor inserts
    // the latter.
    void typeCharacter (juce::TextEditor& box, juce::juce_wchar c)
    {
        SyntheticInput::pressKey (box, juce::KeyPress ((int) c, {}, c));
    }
}

//==============================================================================
TEST_F (LibraryTest, TheBrowsersAreasLayOutTheirToolsAtTheColumnsWidth)
{
    test::TestHost host (400, 700);
    BrowsedLibrary browsed (3, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    // The width is the browser's preferred one for seven kinds, 7 * 48 = 336, so the areas are
    // checked without stretching.
    host.show (browser, { 0, 0, 336, 680 });
    test::pumpMessages (10);

    auto* search = browser.getSearchArea();
    auto* results = browser.getResultArea();
    ASSERT_NE (search, nullptr);
    ASSERT_NE (results, nullptr);

    struct Case { const char* id; juce::Component* component; juce::Rectangle<int> bounds; };
    // Bounds are relative to each component's parent. The top tools fill the width exactly: 24 +
    // 96 + 24 + 144 + 24 + 24 = 336 in the search area, and 24 + 264 + 24 + 24 = 336 in the result
    // area.
    const Case cases[] = {
        { "Refresh", &search->getRefreshButton(), { 0, 0, 24, 24 } },
        { "SearchBox", &search->getSearchBox(), { 24, 0, 96, 24 } },
        { "ClearSearch", &search->getClearButton(), { 120, 0, 24, 24 } },
        { "QualityFilter", &search->getRatingFilter(), { 144, 0, 144, 24 } },
        { "Unrated", &search->getUnratedSwitch(), { 288, 0, 24, 24 } },
        { "Random", &search->getRandomSwitch(), { 312, 0, 24, 24 } },
        { "TypeFilters", &search->getTypeFilters(), { 0, 24, 336, 48 } },
        { "TagGridViewport", &search->getTagGridViewport(), { 0, 72, 336, search->getHeight() - 72 } },
        { "PreviewSwitch", &results->getPreviewSwitch(), { 0, 0, 24, 24 } },
        { "Quality", &results->getRatingSlider(), { 24, 0, 264, 24 } },
        { "AddItems", &results->getAddButton(), { 288, 0, 24, 24 } },
        { "AutoListen", &results->getAutoListenSwitch(), { 312, 0, 24, 24 } },
        { "Results", results->getFileList(), { 0, 24, 336, results->getHeight() - 24 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        ASSERT_NE (c.component, nullptr);
        EXPECT_EQ (c.component->getComponentID(), c.id);
        EXPECT_EQ (c.component->getBounds(), c.bounds);
    }

    EXPECT_EQ (search->getTagGrid().getHeight(), 15 * h);
    // Three rows of tools and type filters plus fifteen tag rows make 432. The viewport below the
    // first 72 pixels is then 360 high, the same as the grid, so nothing has to scroll at this
    // height.
    EXPECT_EQ (search->getHeight(), 3 * h + 15 * h);
    EXPECT_EQ (browser.getPreviewHolder()->getComponentID(), "TagomatPreview");
    EXPECT_EQ (browser.getPreviewHolder()->getHeight(), 3 * h);
    EXPECT_EQ (browser.getPreviewHolder()->getBottom(), 680);

    // The clear button lies above the rating filter, which begins where the button ends.
    EXPECT_GT (search->getIndexOfChildComponent (&search->getClearButton()),
               search->getIndexOfChildComponent (&search->getRatingFilter()));
    EXPECT_EQ (search->getSearchBox().getTextToShowWhenEmpty(), "<search term>");

    // Compares the browser with the stored expectation; each entry returned is one difference, so
    // an empty list is a match.
    const auto mismatches = test::Snapshots::checkExpectation (browser, test::expectationFile ("library-browser-areas.json"),
                                                              "library-browser-areas-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
}

TEST_F (LibraryTest, TheBrowsersPreferredWidthIsTwoRowsPerTypeSwitchBeforeAndAfterItsLayout)
{
    struct Case { int kinds; int width; };

    // Each kind takes two rows' height in width, 2 * 24 = 48, hence 7 * 48 = 336 and 5 * 48 = 240.
    for (auto c : { Case { 7, 336 }, Case { 5, 240 } })
    {
        SCOPED_TRACE (c.kinds);
        BrowsedLibrary browsed (0, getScratchFolder(), c.kinds);
        TagomatGUI browser (&browsed.library);
        // Asked before the browser is shown, so the width has to be known from construction on. It
        // is asked again after the layout, which must not change it.
        EXPECT_EQ (browser.getPreferredWidth(), c.width);
        EXPECT_EQ (browser.getSearchArea()->getWidth(), c.width);

        test::TestHost host (400, 600);
        host.show (browser, { 0, 0, c.width, 500 });
        EXPECT_EQ (browser.getPreferredWidth(), c.width);
    }
}

TEST_F (LibraryTest, InTheEditorsMainAreaTheResultsKeepFourRowsAndTheTagGridScrolls)
{
    test::TestHost host (400, 600);
    BrowsedLibrary browsed (10, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    // Too low for everything at full size: the search area's 432 and the holder's 72 already make
    // 504, more than 500 before the results get a row. Something has to give way, and the checks
    // say what.
    host.show (browser, { 0, 0, 336, 500 });
    test::pumpMessages (10);

    auto* search = browser.getSearchArea();
    auto* results = browser.getResultArea();
    // The least heights are 96 for the results and 168 for the search area. With the holder's 72
    // they need 336, so they fit and the tag grid's viewport takes the loss.
    EXPECT_GE (results->getFileList()->getHeight(), 4 * h);
    EXPECT_GE (search->getHeight(), 7 * h);
    EXPECT_LT (search->getTagGridViewport().getHeight(), search->getTagGrid().getHeight());
    EXPECT_EQ (search->getTagGrid().getHeight(), 15 * h);
    EXPECT_EQ (browser.getPreviewHolder()->getBottom(), 500);

    // Fewer tag rows: the search area shrinks to them and nothing scrolls.
    browsed.library.getTagGrit().getRows().setValue (5);
    test::pumpMessages (10);
    // Three fixed rows and five tag rows: 72 + 120 = 192.
    EXPECT_EQ (search->getHeight(), 192);
    EXPECT_EQ (search->getTagGridViewport().getHeight(), search->getTagGrid().getHeight());
    EXPECT_GE (results->getFileList()->getHeight(), 4 * h);
}

TEST_F (LibraryTest, ThePreviewSwitchGivesTheHoldersRowsToTheResultsAndAReopenedBrowserKeepsItHidden)
{
    test::TestHost host (400, 600);
    BrowsedLibrary browsed (3, getScratchFolder());
    // Held by pointer so that it can be destroyed before the second browser is made. The second
    // one is given nothing but the same library, so the hidden state has to outlive the first
    // browser.
    auto browser = std::make_unique<TagomatGUI> (&browsed.library);
    host.show (*browser, { 0, 0, 336, 500 });
    test::pumpMessages (10);

    const auto before = browser->getResultArea()->getHeight();
    SyntheticInput::click (browser->getResultArea()->getPreviewSwitch().getButton());
    test::pumpMessages (10);
    EXPECT_FALSE (browser->getPreviewHolder()->isVisible());
    // The results gain the holder's 72 pixels and 6 more, 78 in all, and none of it goes to the
    // search area.
    EXPECT_EQ (browser->getResultArea()->getHeight(), before + 3 * h + 6);
    const auto hiddenHeight = browser->getResultArea()->getHeight();
    browser.reset();

    TagomatGUI reopened (&browsed.library);
    host.show (reopened, { 0, 0, 336, 500 });
    test::pumpMessages (10);
    EXPECT_FALSE (reopened.getPreviewHolder()->isVisible());
    EXPECT_FALSE (reopened.getResultArea()->getPreviewSwitch().getButton().getToggleState());
    EXPECT_EQ (reopened.getResultArea()->getHeight(), hiddenHeight);
}

//==============================================================================
TEST_F (LibraryTest, TypingRestartsTheSearchOnceAfterThePauseAndReturnAndClearAtOnce)
{
    test::TestHost host (400, 600);
    BrowsedLibrary browsed (3, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    host.show (browser, { 0, 0, 336, 500 });
    settle (browsed.library);

    auto& results = browsed.library.getResults();
    auto& box = browser.getSearchArea()->getSearchBox();
    box.grabKeyboardFocus();
    auto restartsBefore = results.getNumSearchesStarted();

    // Each key starts the pause again no earlier than the clock read before it, so the checks
    // below hold however late a busy machine lets the test go on.
    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // Zero means that no key was pressed yet, so the first key has no gap to check.
    double beforeLastKey = 0.0;
    bool keysWithinThePause = true;

    for (auto c : juce::String ("kick"))
    {
        // Read before the key is sent, so the real pause begins at this time or later.
        const auto beforeKey = now();
        typeCharacter (box, c);

        // Measured from before the previous key to after this one, which is at least as long as
        // the real gap. If even that is below the pause, the search cannot have been due between
        // the keys. One longer gap turns the flag off for good.
        if (beforeLastKey > 0.0)
            keysWithinThePause = keysWithinThePause && now() - beforeLastKey < SearchArea::typingPauseMs;

        beforeLastKey = beforeKey;
        test::pumpMessages (50);
    }

    // Not yet: checked while the clock proves that the pause after the last key has not passed.
    const auto startedSoFar = results.getNumSearchesStarted();

    if (keysWithinThePause && now() - beforeLastKey < SearchArea::typingPauseMs)
    {
        EXPECT_EQ (startedSoFar, restartsBefore);
    }

    ASSERT_TRUE (pumpUntil ([&] { return results.getNumSearchesStarted() > restartsBefore; }));

    if (keysWithinThePause)
    {
        // The 10 ms are leeway for a timer that fires slightly early.
        EXPECT_GE (now() - beforeLastKey, SearchArea::typingPauseMs - 10.0);
    }

    // Waits on after the first restart, so that a second one caused by the same four keys would
    // show up.
    test::pumpMessages (200);

    if (keysWithinThePause)
    {
        EXPECT_EQ (results.getNumSearchesStarted(), restartsBefore + 1);
    }

    // A pause that a busy machine stretched between two keys restarted it early too.
    restartsBefore = results.getNumSearchesStarted() - 1;
    EXPECT_EQ (browsed.library.getSearchText().getName(), "kick");

    // Return sets the text at once.
    typeCharacter (box, 's');
    EXPECT_TRUE (SyntheticInput::pressKey (box, juce::KeyPress (juce::KeyPress::returnKey)));
    test::pumpMessages (5);
    EXPECT_EQ (browsed.library.getSearchText().getName(), "kicks");

    // The search follows the library's text, whose change is told by a message: no pause.
    ASSERT_TRUE (pumpUntil ([&] { return results.getNumSearchesStarted() == restartsBefore + 2; }));

    // The clear button empties the library's search text at once.
    SyntheticInput::click (browser.getSearchArea()->getClearButton());
    EXPECT_EQ (browsed.library.getSearchText().getName(), "");
    EXPECT_EQ (box.getText(), "");
    ASSERT_TRUE (pumpUntil ([&] { return results.getNumSearchesStarted() == restartsBefore + 3; }));

    // Refresh restarts the same search.
    SyntheticInput::click (browser.getSearchArea()->getRefreshButton());
    // Checked right after the click and without waiting, unlike the restarts above, which follow a
    // message.
    EXPECT_EQ (results.getNumSearchesStarted(), restartsBefore + 4);
    test::pumpMessages (200);
    // Still the same count after more messages, so no delayed restart was left over from the
    // typing or the clear.
    EXPECT_EQ (results.getNumSearchesStarted(), restartsBefore + 4);
}

TEST_F (LibraryTest, AClickOnTheRatingFilterSetsItsValueInOneStepAndTheSwitchesFollow)
{
    test::TestHost host (400, 600);
    BrowsedLibrary browsed (3, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    host.show (browser, { 0, 0, 336, 500 });
    test::pumpMessages (10);
    auto* search = browser.getSearchArea();
    auto& grid = browsed.library.getTagGrit();
    // The press sets the value under the mouse; the release changes nothing more.
    auto& filter = search->getRatingFilter();
    // At 0.6 of the filter's width and halfway down its 24 pixels. The value follows the
    // horizontal position, so about 0.6 is expected.
    const juce::Point<float> at (filter.getWidth() * 0.6f, 12.0f);
    SyntheticInput::press (filter, at);
    EXPECT_NEAR (grid.getQuality().getValue(), 0.6, 0.01);
    SyntheticInput::release (filter, at);
    EXPECT_NEAR (grid.getQuality().getValue(), 0.6, 0.01);

    // Its first pixels are its own: the clear button ends where it starts.
    SyntheticInput::click (filter, { 1.0f, 12.0f });
    // One pixel into a width of 144 is about 0.007. Had the clear button, which lies above the
    // filter, covered this spot, the value would still be 0.6.
    EXPECT_LT (grid.getQuality().getValue(), 0.02);

    SyntheticInput::click (search->getUnratedSwitch());
    EXPECT_EQ (grid.getUnrated().getValue(), 1.0);
    // Clicked twice to show that the switch goes on and off again.
    SyntheticInput::click (search->getRandomSwitch());
    EXPECT_EQ (browsed.library.getRandom().getValue(), 1.0);
    SyntheticInput::click (search->getRandomSwitch());
    EXPECT_EQ (browsed.library.getRandom().getValue(), 0.0);
}

//==============================================================================
TEST_F (LibraryTest, DraggingTheRatingRatesTheSelectionInMemoryAndWritesItOnceAtTheRelease)
{
    test::TestHost host (400, 600);
    BrowsedLibrary browsed (5, getScratchFolder());
    browsed.library.getListen().setValue (0.0);
    TagomatGUI browser (&browsed.library);
    host.show (browser, { 0, 0, 336, 500 });
    auto& results = browsed.library.getResults();
    results.clickRow (0, {});
    // A shift click extends the selection from row 0 to row 2, which gives three of the five rows.
    results.clickRow (2, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    settle (browsed.library);
    ASSERT_EQ (results.getSelectedItems().size(), 3);
    const auto countPasses = browsed.library.getTagGrit().getNumCountPasses();

    // Made after the setup has settled, so the commits of the setup are not counted.
    CommitCounter counter;
    auto& slider = browser.getResultArea()->getRatingSlider();
    const juce::Point<float> start (slider.getWidth() * 0.2f, 12.0f);
    SyntheticInput::press (slider, start);
    EXPECT_TRUE (browsed.library.isRatingGestureActive());

    // The mouse moves up 4 pixels a step, 40 in all, and keeps its horizontal place at 0.2 of the
    // width. A value above 0.2 therefore comes from the upward movement.
    for (int step = 1; step <= 10; ++step)
        SyntheticInput::drag (slider, start.translated (0.0f, -4.0f * (float) step));

    // The items show the rating while the drag goes on; nothing is written yet.
    const auto dragged = browsed.library.getQuality().getValue();
    EXPECT_GT (dragged, 0.2);
    test::pumpMessages (30);
    // Waits for the worker first. A count of 0 then means that no write was queued, not that one
    // had yet to run.
    EXPECT_TRUE (browsed.library.getWorker().waitUntilIdle (2000));
    EXPECT_EQ (counter.commits.load(), 0);

    for (auto* item : results.getSelectedItems())
        EXPECT_NEAR (item->getQuality(), dragged, 1e-9);

    // Released where the last drag step ended, so the release itself does not move the value.
    SyntheticInput::release (slider, start.translated (0.0f, -40.0f));
    EXPECT_FALSE (browsed.library.isRatingGestureActive());
    settle (browsed.library);
    // One commit covers three items and ten drag steps: the writing is tied to the release and not
    // to each change of the value.
    EXPECT_EQ (counter.commits.load(), 1);
    // The tag counts are worked out anew after the rating is written.
    EXPECT_GT (browsed.library.getTagGrit().getNumCountPasses(), countPasses);

    RawDatabase raw (browsed.library.getDatabase().getFile());
    // The rows began with quality 0 and the dragged value is above 0.2, so a match proves a
    // written rating. Exactly 3 also shows that the two unselected rows were left alone.
    EXPECT_EQ (raw.queryInt ("SELECT count(*) FROM data WHERE abs(quality - ?) < 0.000001", { dragged }), 3);
}

TEST_F (LibraryTest, AddFilesImportsTheChosenFilesAndFoldersAndACancelAddsNothing)
{
    test::TestHost host (400, 600);
    // Starts without rows, so the numbers below come from the import alone.
    BrowsedLibrary browsed (0, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    host.show (browser, { 0, 0, 336, 500 });

    const auto folder = getScratchFolder().getChildFile ("drums");
    test::writeWavFolder (folder, 3);
    const auto kick = getScratchFolder().getChildFile ("kick.wav");
    const auto snare = getScratchFolder().getChildFile ("snare.wav");
    test::writeWav (kick);
    test::writeWav (snare);

    // The cancelled chooser comes first, while the library is empty: a single row afterwards would
    // be an error.
    choices.cancel();
    SyntheticInput::click (browser.getResultArea()->getAddButton());
    test::pumpMessages (20);
    settle (browsed.library);
    EXPECT_EQ (browsed.library.getResults().getNumRows(), 0);

    choices.chooseFiles ({ kick, snare, folder });
    SyntheticInput::click (browser.getResultArea()->getAddButton());
    test::pumpMessages (20);
    settle (browsed.library);

    const auto& requests = choices.getRequests();
    // One request from the cancelled click and one from the accepted click; the checks below look
    // at the latter.
    ASSERT_GE (requests.size(), 2u);
    const auto& asked = requests.back();
    EXPECT_EQ (asked.kind, gui::ScriptedUserChoices::RequestKind::openFiles);
    EXPECT_EQ (asked.title, "add files");
    EXPECT_EQ (asked.start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_TRUE (asked.wildcard.contains ("*.wav")) << asked.wildcard;

    auto& results = browsed.library.getResults();
    // Two single files and the three in the folder. The folder is replaced by its contents and
    // does not count as an item.
    EXPECT_EQ (results.getNumRows(), 5);
    // The imported items are also left selected.
    EXPECT_EQ (results.getSelectedItems().size(), 5);
}

TEST_F (LibraryTest, TheHolderShowsTheCurrentItemsPanelAndMakesItAnewOnlyForAnotherItem)
{
    test::TestHost host (400, 700);
    BrowsedLibrary browsed (30, getScratchFolder());
    TagomatGUI browser (&browsed.library);
    host.show (browser, { 0, 0, 336, 680 });
    test::pumpMessages (10);
    auto& results = browsed.library.getResults();
    // No row has been chosen yet, so the holder is empty.
    EXPECT_EQ (browser.getPreviewComponent(), nullptr);

    // Selecting a row shows its item's panel at the holder's size.
    results.clickRow (2, {});
    test::pumpMessages (10);
    // A SafePointer turns null when its component is deleted. It reveals a replaced panel even if
    // the new one happened to get the same address.
    juce::Component::SafePointer<juce::Component> first (browser.getPreviewComponent());
    ASSERT_NE (first.getComponent(), nullptr);
    EXPECT_EQ (first->getBounds(), browser.getPreviewHolder()->getLocalBounds());
    // Kept as the base for the later checks, which look at the change in the count and not at a
    // fixed number.
    const int made = browsed.previews.made;

    // Messages of the results, the library and the grid, a count pass, and a new search (whose
    // anchor is -1 until a row is chosen) keep the same panel object.
    results.sendChangeMessage();
    browsed.library.sendChangeMessage();
    browsed.library.getTagGrit().sendChangeMessage();
    browsed.library.getTagGrit().updateCounts (0);
    test::pumpMessages (10);
    results.restartSearch();
    settle (browsed.library);
    EXPECT_EQ (browser.getPreviewComponent(), first.getComponent());
    // The count backs up the pointer check: a panel that was built and then thrown away would show
    // here.
    EXPECT_EQ (browsed.previews.made, made);

    // The same item at the anchor after the new search keeps it too.
    results.clickRow (2, {});
    test::pumpMessages (10);
    EXPECT_EQ (browser.getPreviewComponent(), first.getComponent());
    EXPECT_EQ (browsed.previews.made, made);

    // Another row replaces it; an emptied selection keeps the new one.
    results.clickRow (5, {});
    test::pumpMessages (10);
    // Null means that the old panel was deleted, not just hidden or taken out of the holder.
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (browsed.previews.made, made + 1);
    juce::Component::SafePointer<juce::Component> second (browser.getPreviewComponent());
    ASSERT_NE (second.getComponent(), nullptr);
    // Tells the results directly that no row is selected, with -1 as the last row. The holder must
    // not take that as a reason to drop its panel.
    results.selectedRowsChanged (-1);
    test::pumpMessages (10);
    EXPECT_EQ (browser.getPreviewComponent(), second.getComponent());
}
