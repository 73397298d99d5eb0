// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ editor shell: its rows and ids, the menu that purges references, shows the references
// and the band list (kept in the UI state) and opens the analyser window; "clear mix" over
// linked instances; the holders and panes over the reference selections; the master pane's
// grid contrast, outline and peak reset; and the scene row.

#include "eq/EqTestHelpers.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesInstanceReference.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQSceneComp.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/editors/MultiFXEditorII.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/QuickEditorWindow.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    using Rect = juce::Rectangle<int>;

    Rect boundsIn (juce::Component& root, juce::Component& c)
    {
        return root.getLocalArea (&c, c.getLocalBounds());
    }

    // Lets the message loop run so that queued change messages and the rebuilds they trigger are
    // done. Call it after a change and before reading the result from a view or a reference list,
    // otherwise the check sees the old state.
    void settle()
    {
        pumpMessages (30);
    }

    /** Instances in a reference group of the test's own, so no other instance joins. */
    struct ShellTest : public ::testing::Test
    {
        // The editor factories are installed before the first instance is made, so no test can ask
        // an instance for an editor without them. The closing settle() lets the instance's own
        // reference arrive in its list.
        ShellTest()
        {
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            gui::installEditorFactories();
            eqgui::installEQEditorViews();
            instance = make();
            settle();
        }

        // Windows and shell go here, in the body, while the instance, the host and the scripted
        // choices they use are still alive. Members are destroyed only afterwards, in reverse
        // order of declaration.
        ~ShellTest() override
        {
            gui::QuickEditorWindow::closeAllWindows();
            shell.reset();
        }

        // Every instance gets the same group, which is how the instances of a test come to see
        // each other. The references show up after a settle(), not on return. The caller owns the
        // instance and may destroy it early to leave a reference without one.
        std::unique_ptr<eq::EQScenes> make()
        {
            auto e = std::make_unique<eq::EQScenes>();
            e->getReferenceGroupParameter().setValue (group);
            e->getScene().setComputeOnCallingThread (true);
            return e;
        }

        // Replaces the current shell with a new one on the same instance and host. The reset comes
        // first because the assignment alone would build the new shell while the old one still
        // existed. A reference returned by an earlier call dangles after this one.
        eqgui::EQScenesGUI& showShell()
        {
            shell.reset();
            shell = std::make_unique<eqgui::EQScenesGUI> (*instance);
            host.show (*shell, { 0, 0, 900, 500 });
            settle();
            return *shell;
        }

        // Picks one entry of the shell's menu. The answer is queued before the menu opens, and
        // delivering it runs the entry's action; the settle() then lets the views follow.
        // showShell() must have been called, since the shell is used without a check.
        void choose (int id)
        {
            choices.chooseItem (id);
            shell->showMenu();
            choices.deliverPendingAnswers();
            settle();
        }

        eq::EQScenesChildren& children()            { return instance->getChildren(); }

        static constexpr int group = 9;
        gui::ScriptedUserChoices choices;
        // Declared after the choices it refers to, so it is built later and destroyed earlier than
        // they are.
        gui::ScopedUserChoices scope { choices };
        TestHost host { 900, 500 };
        std::unique_ptr<eq::EQScenes> instance;
        std::unique_ptr<eqgui::EQScenesGUI> shell;
    };
}

TEST_F (ShellTest, TheInstanceMakesTheShellAsItsEditors)
{
    auto inlineEditor = instance->createInlineEditor();
    EXPECT_NE (dynamic_cast<eqgui::EQScenesGUI*> (inlineEditor.get()), nullptr);

    // The context editor is not the shell itself but a wrapper around one, so the shell is reached
    // through getEditorComponent().
    auto context = instance->createContextEditor();
    auto* full = dynamic_cast<editors::MultiFXEditorII*> (context.get());
    ASSERT_NE (full, nullptr);
    auto* inner = dynamic_cast<eqgui::EQScenesGUI*> (&full->getEditorComponent());
    ASSERT_NE (inner, nullptr);
    EXPECT_FALSE (inner->getResizeBorder().isVisible());
}

TEST_F (ShellTest, RowsLayoutAndIds)
{
    auto& s = showShell();

    // The fixed rows are 48 high with 6 between them: the strip ends at 48, the holder runs from
    // 54 to 102, and the master pane starts at 108 and takes the rest, 500 - 108 = 392.
    EXPECT_EQ (s.getMasterStrip()->getBounds(), Rect (0, 0, 900, 48));
    EXPECT_EQ (s.getEditorHolder()->getBounds(), Rect (0, 54, 900, 48));
    EXPECT_EQ (s.getMasterPane()->getBounds(), Rect (0, 108, 900, 392));
    EXPECT_FALSE (s.getReferencesPane()->isVisible());
    EXPECT_FALSE (s.getBandListHolder()->isVisible());
    EXPECT_FALSE (s.getResizeBorder().isVisible());
    // The border keeps the full bounds of the shell even while it is hidden.
    EXPECT_EQ (s.getResizeBorder().getBounds(), s.getLocalBounds());

    for (auto id : { "EQMainLayout", "EQMasterUI", "SelectedBand", "BandList", "ReferencesList", "ReferencesClearButton",
                     "ReferenceGroup", "ReferencesFilterBox", "EQGraph", "Analyser" })
        EXPECT_NE (test::findComponentById (s, id), nullptr) << id;

    const auto mismatches = Snapshots::checkExpectation (
        host, juce::File (TARQ_EQGUI_EXPECTED_DIR).getChildFile ("eq-editor-layout.json"), "eq-editor-layout");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // The references pane prefers a row plus two per reference.
    const auto n = children().getNumItems();
    // An instance counts itself among its references, so with no other in the group n is 1 and the
    // height is 24 + 48 = 72. A second instance would make it 120.
    EXPECT_EQ (eqgui::ReferencesPane::getPreferredHeight (*instance), 24 + 48 * n);
}

TEST_F (ShellTest, TheMenuShowsTheRowsAndAReopenedEditorKeepsThem)
{
    auto& s = showShell();

    // The two entries are toggles: the same id shows a hidden row here and hides it again at the
    // end of the test.
    choose (eqgui::EQScenesGUI::showReferencesId);
    EXPECT_TRUE (s.getReferencesPane()->isVisible());
    choose (eqgui::EQScenesGUI::showBandListId);
    EXPECT_TRUE (s.getBandListHolder()->isVisible());
    EXPECT_EQ (s.getBandListHolder()->getHeight(), 168);

    // Ticked while shown.
    choices.dismissMenu();
    // A dismissal is queued as the answer, so the menu is built and recorded but no entry runs and
    // the rows stay as they are.
    s.showMenu();
    choices.deliverPendingAnswers();
    const auto& menu = choices.getRequests().back();
    EXPECT_TRUE (menu.findMenuEntry ("show references")->isTicked);
    EXPECT_TRUE (menu.findMenuEntry ("show band list")->isTicked);

    // The editor opened again under the same UI state shows them as left.
    auto& again = showShell();
    // showShell() has destroyed the first shell, so s must not be used from here on. The new shell
    // can know about the rows only from the UI state, not from its predecessor.
    EXPECT_TRUE (again.getReferencesPane()->isVisible());
    EXPECT_TRUE (again.getBandListHolder()->isVisible());

    choose (eqgui::EQScenesGUI::showReferencesId);
    choose (eqgui::EQScenesGUI::showBandListId);
    EXPECT_FALSE (again.getReferencesPane()->isVisible());
    EXPECT_FALSE (again.getBandListHolder()->isVisible());
    // With both rows hidden the master pane has its first bounds back, so the rows leave no gap
    // behind.
    EXPECT_EQ (again.getMasterPane()->getBounds(), Rect (0, 108, 900, 392));
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("; ");
}

TEST_F (ShellTest, ARightClickOnTheShellsFreeAreaOpensTheMenu)
{
    auto& s = showShell();
    // The answer has to be waiting before the click, because the click is what opens the menu.
    choices.dismissMenu();
    auto* strip = s.getMasterStrip();
    // The scan below stops above y = 108, where the master pane starts. Its steps of 2 down and 8
    // across are fine enough to meet the 6 high bars between the rows.
    juce::Point<float> free;
    bool found = false;

    // A point of the shell that no child takes (the strip's free area, the bars of fixed rows).
    for (int y = 1; y < 108 && ! found; y += 2)
        for (int x = 2; x < 898 && ! found; x += 8)
            if (s.getComponentAt (x, y) == &s)
                free = { (float) x, (float) y }, found = true;

    if (! found)
        GTEST_SKIP() << "the strip has no free area";

    SyntheticInput::click (s, free, juce::ModifierKeys::rightButtonModifier);
    choices.deliverPendingAnswers();
    // Exactly one request, so press and release together open the menu once.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].getMenuTexts(),
               juce::StringArray ({ "purge stored references", "show references", "show band list", "analyser window" }));
    juce::ignoreUnused (strip);
}

TEST_F (ShellTest, PurgeMovesOnlyReferencesOfGoneInstances)
{
    auto other = make();
    settle();
    ASSERT_EQ (children().getNumItems(), 2);
    showShell();

    choose (eqgui::EQScenesGUI::purgeId);
    // Both instances are alive, so purging removes nothing, and it must not leave an empty step in
    // the history either.
    EXPECT_EQ (children().getNumItems(), 2);
    EXPECT_FALSE (host.history.canUndo());

    // Destroying an instance does not drop its reference: the count stays at 2 until the purge
    // takes it out.
    other.reset();
    settle();
    ASSERT_EQ (children().getNumItems(), 2);
    choose (eqgui::EQScenesGUI::purgeId);
    EXPECT_EQ (children().getNumItems(), 1);
    EXPECT_EQ (host.history.getUndoDescription(), "purge items");

    host.history.undo();
    // Undo restores the stored reference even though the instance it stood for is still gone.
    EXPECT_EQ (children().getNumItems(), 2);
}

TEST_F (ShellTest, TheAnalyserWindowOpensOnceAndComesToTheFront)
{
    // A plain component stands in for the analyser view, since this test is about the window
    // around it. The maker is set for the whole process and not per shell, which is why the last
    // line sets it back to null.
    eqgui::setTapWindowMaker ([] (eq::EQScenes&) -> std::unique_ptr<juce::Component>
    {
        auto c = std::make_unique<juce::Component>();
        c->setSize (300, 200);
        return c;
    });

    auto& s = showShell();
    // Windows are counted for the whole process, so the checks compare with the count from before
    // rather than with fixed numbers.
    const auto before = gui::QuickEditorWindow::getNumWindows();
    choose (eqgui::EQScenesGUI::analyserWindowId);
    ASSERT_EQ (gui::QuickEditorWindow::getNumWindows(), before + 1);
    auto* window = s.getAnalyserWindow();
    ASSERT_NE (window, nullptr);

    // Hidden but not closed, the window still exists. Choosing the entry again must show that same
    // window and not open a second one.
    window->setVisible (false);
    choose (eqgui::EQScenesGUI::analyserWindowId);
    EXPECT_EQ (gui::QuickEditorWindow::getNumWindows(), before + 1);
    EXPECT_EQ (s.getAnalyserWindow(), window);
    EXPECT_TRUE (window->isVisible());
    eqgui::setTapWindowMaker (nullptr);
}

TEST_F (ShellTest, ClearMixEmptiesEveryLinkedInstanceInOneStep)
{
    auto b = make();
    auto c = make();
    // This one is destroyed before the clearing, so the list holds a reference with no instance
    // behind it: 4 references for 3 live instances. Clearing has to step over it.
    auto gone = make();
    settle();

    for (auto* e : { instance.get(), b.get(), c.get() })
    {
        addSceneBand (e->getScene());
        addSceneBand (e->getScene());
    }

    gone.reset();
    settle();
    ASSERT_EQ (children().getNumItems(), 4);

    // Without a history nothing changes.
    eqgui::ReferencesPane alone (*instance);
    // This pane was never added to the host, so it finds no history above it. Clearing then does
    // nothing, because it could not be undone.
    alone.clearMix();
    EXPECT_EQ (b->getScene().getNumItems(), 2);

    showShell();
    // The handler is called directly because the references row is hidden in a freshly opened
    // shell and could not be clicked.
    shell->getReferencesPane()->buttonClicked (&shell->getReferencesPane()->getClearButton());

    for (auto* e : { instance.get(), b.get(), c.get() })
        EXPECT_EQ (e->getScene().getNumItems(), 0);

    EXPECT_EQ (host.history.getUndoDescription(), "clear mix");
    // A single undo has to refill all three scenes, which shows that the clearing was recorded as
    // one step and not as one per instance.
    host.history.undo();

    for (auto* e : { instance.get(), b.get(), c.get() })
        EXPECT_EQ (e->getScene().getNumItems(), 2);

    // An instance that went before the undo is skipped.
    host.history.redo();
    // Destroyed after the redo, while the step in the history still covers its scene. The undo
    // must leave it out and still restore the others, as b shows.
    c.reset();
    settle();
    host.history.undo();
    EXPECT_EQ (b->getScene().getNumItems(), 2);
}

TEST_F (ShellTest, TheReferencesPaneLayoutAndFilter)
{
    auto b = make();
    auto c = make();
    settle();
    eqgui::ReferencesPane pane (*instance);
    host.show (pane, { 0, 0, 600, 200 });

    // The top row is 28 high and filled from the left: 28 + 150 + 28 = 206, which leaves 600 - 206
    // = 394 for the preset bar. The list gets the remaining 200 - 28 = 172 below it.
    EXPECT_EQ (pane.getClearButton().getBounds(), Rect (0, 0, 28, 28));
    EXPECT_EQ (pane.getFilterBox().getBounds(), Rect (28, 0, 150, 28));
    EXPECT_EQ (pane.getGroupControl().getBounds(), Rect (178, 0, 28, 28));
    EXPECT_EQ (pane.getPresetBar().getBounds(), Rect (206, 0, 394, 28));
    EXPECT_EQ (pane.getList().getBounds(), Rect (0, 28, 600, 172));

    auto* rows = pane.getList().getListComp();
    ASSERT_NE (rows, nullptr);
    settle();
    EXPECT_EQ (rows->getNumItems(), 3);

    // The notification is needed because the filter reacts to the editor's change; the list is
    // then rebuilt, so the rows are counted only after settle().
    pane.getFilterBox().getEditor().setText (b->getName(), juce::sendNotification);
    settle();
    EXPECT_EQ (rows->getNumItems(), 1);
    pane.getFilterBox().getEditor().setText ({}, juce::sendNotification);
    settle();
    EXPECT_EQ (rows->getNumItems(), 3);

    // Far narrower than the clear button alone. The widths left over must stop at 0 and not turn
    // negative.
    pane.setSize (3, 200);
    EXPECT_EQ (pane.getFilterBox().getWidth(), 0);
    host.removeChildComponent (&pane);
}

TEST_F (ShellTest, HoldersAndPanesFollowTheSelections)
{
    // Two bands here and one in the other instance, so the counts 2 and 1 below tell whose bands a
    // view is showing.
    auto& own1 = addSceneBand (instance->getScene());
    addSceneBand (instance->getScene());
    auto other = make();
    settle();
    auto& otherBand = addSceneBand (other->getScene());
    auto& s = showShell();
    choose (eqgui::EQScenesGUI::showBandListId);

    auto& graphs = s.getMasterPane()->getGraphs();
    auto& analysers = s.getMasterPane()->getAnalysers();
    auto* ownReference = children().getOrAddReference (*instance);
    auto* otherReference = children().getOrAddReference (*other);

    // Returns -1 when the holder has no list view, so a missing view cannot be mistaken for a list
    // with 0 bands.
    auto shownColumns = [&s]
    {
        auto* view = dynamic_cast<gui::ListCompViewPort*> (s.getBandListHolder()->getChild());
        return view != nullptr && view->getListComp() != nullptr ? view->getListComp()->getNumItems() : -1;
    };

    // Both selections empty: the own curve and handles, the own bands.
    {
        SCOPED_TRACE ("nothing selected");
        ASSERT_EQ (graphs.getNumGraphs(), 1);
        ASSERT_NE (graphs.getDotPane(), nullptr);
        EXPECT_EQ (graphs.getDotPane()->getNumHandles(), 2);
        EXPECT_EQ (shownColumns(), 2);
        EXPECT_EQ (analysers.getNumViews(), 1);
    }

    // One reference selected in the list, no curve: no curve.
    {
        SCOPED_TRACE ("list selection only");
        // The list selection and the curve selection are separate. As soon as either is in use the
        // own curve is no longer the default, and only curve-selected references draw one, so this
        // leaves 0 graphs but keeps the dot pane.
        children().getSelection().selectOnly (otherReference);
        settle();
        EXPECT_EQ (graphs.getNumGraphs(), 0);
        EXPECT_NE (graphs.getDotPane(), nullptr);
        children().getSelection().deselectAll();
        settle();
    }

    // A curve-selected reference: its instance's bands in the band list and the editor.
    {
        SCOPED_TRACE ("curve selection");
        children().getCurveSelection().selectOnly (otherReference);
        settle();
        EXPECT_EQ (graphs.getNumGraphs(), 1);
        EXPECT_EQ (shownColumns(), 1);
        // The active band lists now lead to the other instance, so selecting its band there brings
        // up an editor for a band that the shell's own instance does not own.
        children().getActiveBandLists().getSelection().selectOnly (&otherBand);
        settle();
        auto* editorPanel = dynamic_cast<gui::AudioItemListEditorComp*> (s.getEditorHolder()->getChild());
        ASSERT_NE (editorPanel, nullptr);
        auto* editor = dynamic_cast<eqgui::EQBandEditorGUI*> (editorPanel->getEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBand(), &otherBand);
    }

    // The same message again keeps the same views.
    {
        SCOPED_TRACE ("message twice");
        // The pointer would turn null if the graph were deleted, and the counters would catch a
        // rebuild even if the new graph looked the same.
        juce::Component::SafePointer<juce::Component> graph (graphs.getGraph (0));
        const auto rebuilds = graphs.getNumRebuilds();
        const auto holderRebuilds = s.getBandListHolder()->getNumRebuilds();
        // Change messages are delivered asynchronously, so nothing can happen before the settle()
        // below. Neither selection nor list has changed, and a rebuild here would needlessly throw
        // away views the user may be working in.
        children().getCurveSelection().sendChangeMessage();
        children().sendChangeMessage();
        settle();
        EXPECT_EQ (graphs.getGraph (0), graph.getComponent());
        EXPECT_EQ (graphs.getNumRebuilds(), rebuilds);
        EXPECT_EQ (s.getBandListHolder()->getNumRebuilds(), holderRebuilds);
    }

    // The last member's instance goes: the panes rebuild, and the handles are the owner's.
    {
        SCOPED_TRACE ("instance destroyed");
        const auto rebuilds = graphs.getNumRebuilds();
        // The curve selection still points at a reference whose instance is now gone. That gives 0
        // graphs, and the handles fall back to the 2 bands of the shell's own instance.
        other.reset();
        settle();
        EXPECT_GT (graphs.getNumRebuilds(), rebuilds);
        EXPECT_EQ (graphs.getNumGraphs(), 0);
        ASSERT_NE (graphs.getDotPane(), nullptr);
        EXPECT_EQ (graphs.getDotPane()->getNumHandles(), 2);
    }

    juce::ignoreUnused (own1, ownReference);

    // The effect gone: the holders are empty.
    {
        SCOPED_TRACE ("effect gone");
        // Both holders belong to the shell, so these pointers stay valid after the instance is
        // destroyed.
        auto* bandHolder = s.getBandListHolder();
        auto* editorHolder = s.getEditorHolder();
        // The reverse of the usual order: the effect goes while its editor is still open. From
        // here on children() must not be called, since it goes through the instance.
        instance.reset();
        settle();
        EXPECT_EQ (bandHolder->getChild(), nullptr);
        EXPECT_EQ (editorHolder->getChild(), nullptr);
        juce::Image image (juce::Image::ARGB, 900, 500, true);
        juce::Graphics g (image);
        // Nothing is read from the image. Painting the whole shell is the check that no view still
        // reaches for the destroyed instance.
        s.paintEntireComponent (g, true);
    }
}

TEST_F (ShellTest, ARenameDuringADragKeepsTheBandEditor)
{
    auto& band = addSceneBand (instance->getScene());
    // Starting from 0 makes the last check meaningful: any gain above it can only come from the
    // drag.
    band.getGainParameter().setValue (0.0);
    auto& s = showShell();
    children().getActiveBandLists().getSelection().selectOnly (&band);
    settle();

    auto* panel = dynamic_cast<gui::AudioItemListEditorComp*> (s.getEditorHolder()->getChild());
    ASSERT_NE (panel, nullptr);
    juce::Component::SafePointer<juce::Component> editor (panel->getEditor());
    auto* bandEditor = dynamic_cast<eqgui::EQBandEditorGUI*> (editor.getComponent());
    ASSERT_NE (bandEditor, nullptr);

    auto& slider = bandEditor->getControl (eqgui::EQBandEditorGUI::gainControl);
    const auto start = SyntheticInput::centreOf (slider);
    SyntheticInput::press (slider, start);
    // Screen coordinates grow downwards, so subtracting from y drags upwards and raises the gain.
    SyntheticInput::drag (slider, start - juce::Point<float> (0.0f, 10.0f));
    // The rename arrives in the middle of the drag. If the holder rebuilt its view on that
    // message, the slider holding the mouse would be deleted and the gesture lost.
    instance->setName ("renamed");
    settle();
    ASSERT_EQ (editor.getComponent(), bandEditor);
    // Positions are measured from the start of the drag and not from the last step, so this is 30
    // above the press.
    SyntheticInput::drag (slider, start - juce::Point<float> (0.0f, 30.0f));
    SyntheticInput::release (slider, start - juce::Point<float> (0.0f, 30.0f));
    EXPECT_EQ (editor.getComponent(), bandEditor);
    EXPECT_GT (band.getGainParameter().getValue(), 0.0);
}

TEST_F (ShellTest, MasterPaneGridOutlineAndPeakReset)
{
    // Only there to give the reference list something to select other than the own instance.
    auto other = make();
    settle();
    eqgui::EQMasterGUI master (*instance);
    host.show (master, { 0, 0, 600, 300 });
    settle();

    instance->getGridContrastParameter().setValue (0.2);
    settle();
    EXPECT_NEAR (master.getGrid().getGridAlpha(), 0.2, 1e-6);
    instance->getGridContrastParameter().setValue (1.0);
    settle();
    EXPECT_NEAR (master.getGrid().getGridAlpha(), 1.0, 1e-6);

    // Each call paints into a new transparent image, so two results differ only if the state of
    // the pane does.
    auto pixel = [&master] (int x, int y)
    {
        juce::Image image (juce::Image::ARGB, master.getWidth(), master.getHeight(), true);
        juce::Graphics g (image);
        master.paintEntireComponent (g, true);
        return image.getPixelAt (x, y);
    };

    // The outline shows in the instance's colour while references are selected.
    const auto before = pixel (3, 150);
    // The sampled point lies 3 pixels from the left edge at half the height of 300, where the
    // outline runs when it is drawn.
    children().getSelection().selectOnly (children().getOrAddReference (*other));
    settle();
    const auto after = pixel (3, 150);
    EXPECT_NE (before, after);
    children().getSelection().deselectAll();
    settle();
    EXPECT_EQ (pixel (3, 150), before);

    // A release on the analyser pane drops the held maxima once.
    auto& settings = instance->getTaps().getSettings().getSettings();
    const auto resets = settings.getPeakResetCount();
    const auto centre = SyntheticInput::centreOf (master.getAnalysers()).toInt();
    // Built by hand so that only the pane's own mouseUp() runs, without a press and without other
    // components taking part. It describes a single click that was not dragged.
    juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), centre.toFloat(), {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &master.getAnalysers(), &master.getAnalysers(), juce::Time::getCurrentTime(), centre.toFloat(),
                              juce::Time::getCurrentTime(), 1, false);
    master.getAnalysers().mouseUp (release);
    EXPECT_EQ (settings.getPeakResetCount(), resets + 1);

    // A real click on the pane (the graph pane out of the way) counts once too.
    master.getGraphs().setVisible (false);
    // The graph pane lies over the analysers and would take the click first, so it is hidden for
    // this step.
    SyntheticInput::click (master.getAnalysers(), centre.toFloat());
    EXPECT_EQ (settings.getPeakResetCount(), resets + 2);

    // Over the whole master pane the graph pane's empty-space click resets, once.
    master.getGraphs().setVisible (true);
    // The bottom left corner is empty space, as this instance has no bands and therefore no
    // handles. Both panes can reset the maxima, and the count must still rise by just 1.
    SyntheticInput::click (master, { 5.0f, 290.0f });
    EXPECT_EQ (settings.getPeakResetCount(), resets + 3);
    host.removeChildComponent (&master);
}

TEST_F (ShellTest, TheSceneRow)
{
    auto& scene = instance->getScene();
    EXPECT_NE (dynamic_cast<eqgui::EQSceneComp*> (scene.createComponent().get()), nullptr);

    // A list of scenes for the row to duplicate into.
    struct SceneList : public routing::TypedAudioItemList<eq::EQScene>
    {
        // The list asks this for each item it adds. The XML is ignored, so the caller always gets
        // a scene with default settings, also when it passes null as below.
        std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement*) override
        {
            return std::make_unique<eq::EQScene>();
        }
    };

    SceneList scenes;
    auto* first = dynamic_cast<eq::EQScene*> (scenes.addItemFromXml (nullptr, nullptr, 0));
    ASSERT_NE (first, nullptr);

    eqgui::EQSceneComp row (*first);
    // The row sets its own size before it is shown: 42 for the name plus two buttons of 24 makes
    // 90.
    EXPECT_EQ (row.getBounds(), Rect (0, 0, 90, 24));
    host.show (row, { 0, 0, 90, 24 });
    EXPECT_EQ (row.getNameLabel()->getBounds(), Rect (0, 0, 42, 24));
    EXPECT_EQ (row.getDeleteButton().getBounds(), Rect (42, 0, 24, 24));
    EXPECT_EQ (row.getDuplicateButton().getBounds(), Rect (66, 0, 24, 24));
    EXPECT_TRUE (row.getDuplicateButton().isEnabled());

    row.buttonClicked (&row.getDuplicateButton());
    EXPECT_EQ (scenes.getNumItems(), 2);
    EXPECT_EQ (host.history.getUndoDescription(), "duplicate scene");
    host.history.undo();
    EXPECT_EQ (scenes.getNumItems(), 1);
    host.removeChildComponent (&row);

    // A scene in no list cannot be duplicated.
    eq::EQScene loose;
    eqgui::EQSceneComp looseRow (loose);
    // Duplicating needs a list to put the copy into, and this scene has none, so the button is
    // disabled up front.
    EXPECT_FALSE (looseRow.getDuplicateButton().isEnabled());
}

TEST_F (ShellTest, Snapshots)
{
    // Two more instances in the group, so the picture with all rows open shows 3 references.
    auto b = make();
    auto c = make();
    instance->prepareToPlay (44100.0, 512);
    const double positions[] = { 0.15, 0.3, 0.45, 0.6, 0.75, 0.9 };
    // The signs alternate, so neighbouring bands pull the curve in opposite directions and the
    // picture shows both boosts and cuts.
    const double gains[] = { 0.5, -0.4, 0.3, -0.6, 0.4, -0.2 };
    eq::EQSceneBand* selected = nullptr;

    for (int i = 0; i < 6; ++i)
    {
        auto& band = addSceneBand (instance->getScene());
        band.getTypeParameter().setValue (eq::peak);
        band.getFrequencyParameter().setValue (positions[i]);
        band.getGainParameter().setValue (gains[i]);

        if (i == 2)
            selected = &band;
    }

    // Noise plus a 1 kHz sine into both taps.
    juce::AudioBuffer<float> block (2, 4096);
    // The fixed seed gives the same noise on every run, which keeps the pictures comparable.
    juce::Random random (3);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // nextFloat() lies in 0 to 1, so the noise spans -0.05 to 0.05. With the sine at 0.5 the
        // sum stays within 0.55 and does not clip.
        const auto v = 0.05f * (random.nextFloat() * 2.0f - 1.0f)
                     + 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0);
        block.setSample (0, i, v);
        block.setSample (1, i, v);
    }

    // Eight blocks of 4096 make 32768 samples, about 0.74 s at 44100 Hz. They are pushed before
    // the shell opens, so the analyser has input to draw from.
    for (int k = 0; k < 8; ++k)
    {
        instance->getTaps().getInputTap().push (block, 0, block.getNumSamples());
        instance->getTaps().getOutputTap().push (block, 0, block.getNumSamples());
    }

    auto& s = showShell();
    // Selecting the third band fills the editor row, which would otherwise have no chosen band to
    // show in the picture.
    children().getActiveBandLists().getSelection().selectOnly (selected);
    settle();
    Snapshots::savePng (s, "eq-editor");
    Snapshots::saveDump (s, "eq-editor");

    choose (eqgui::EQScenesGUI::showReferencesId);
    choose (eqgui::EQScenesGUI::showBandListId);
    settle();
    EXPECT_EQ (children().getNumItems(), 3);
    Snapshots::savePng (s, "eq-editor-all-rows");
    Snapshots::saveDump (s, "eq-editor-all-rows");
    EXPECT_TRUE (s.getBandListHolder()->isVisible());
}
