// SPDX-License-Identifier: GPL-3.0-or-later
// The band editor row and the band list column: their layouts and ids, sliders that drive the
// selected bands in one step, delete and mute of the selection, the side-chain chooser's
// enablement and menus, the detector switch, the move buttons and the shade of a muted band.

#include "eq/EqTestHelpers.h"
#include "modulation/ModulationTestDoubles.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQBandEditorGUI.h"
#include "Tarqlib/eqgui/EQBandListGUI.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/Translate.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    using Rect = juce::Rectangle<int>;

    // Runs the band editor row and the band list column against real bands of one scene. A test
    // adds bands, shows views of them in the host window, then drives the views by synthetic input
    // or by calling buttonClicked, and checks the bands, the scene and the history. Changes that
    // reach a view by message need pumpMessages before they can be checked. The views listen to
    // bands that the scene holds, so they must be gone before the scene is.
    struct BandViewTest : public ::testing::Test
    {
        BandViewTest()
        {
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            // Both installs come before the first band or view is made, so that a band can find
            // its column and editor and the views can find their controls.
            gui::installEditorFactories();
            eqgui::installEQEditorViews();
            instance = std::make_unique<eq::EQScenes>();
            instance->getScene().setComputeOnCallingThread (true);
        }

        ~BandViewTest() override
        {
            // Deletes the views while the scene, its bands and the host window still exist.
            views.clear();
        }

        eq::EQSceneBand& add()
        {
            return addSceneBand (instance->getScene());
        }

        juce::SelectedItemSet<core::ListItem*>& selection()     { return instance->getScene().getSelection(); }
        core::TarqHistory& history()                            { return host.history; }

        // Makes a view of the band and places it in the host, which also gives it access to the
        // history. The fixture owns the view, so the returned reference holds until the test ends,
        // and one band can have several views at once.
        template <typename View>
        View& show (eq::EQSceneBand& band, Rect bounds)
        {
            auto* view = new View (band);
            views.add (view);
            host.show (*view, bounds);
            return *view;
        }

        TestHost host { 900, 300 };
        std::unique_ptr<eq::EQScenes> instance;
        juce::OwnedArray<juce::Component> views;
    };

    // Looks only at direct children and returns the first match, or null if there is none.
    juce::Component* childWithId (juce::Component& parent, const juce::String& id)
    {
        for (auto* c : parent.getChildren())
            if (c->getComponentID() == id)
                return c;

        return nullptr;
    }
}

TEST_F (BandViewTest, TheBandsMakeTheirColumnAndEditor)
{
    auto& band = add();
    // The made view lasts only for the length of the check, as just its type matters here.
    EXPECT_NE (dynamic_cast<eqgui::EQBandListGUI*> (band.createComponent().get()), nullptr);
    EXPECT_NE (dynamic_cast<eqgui::EQBandEditorGUI*> (band.createEditor().get()), nullptr);
}

TEST_F (BandViewTest, EditorLayoutAndIds)
{
    auto& band = add();
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });

    EXPECT_EQ (editor.getComponentID(), "SelectBandEditor");
    EXPECT_EQ (editor.getMuteButton().getBounds(), Rect (0, 0, 48, 48));
    EXPECT_EQ (editor.getSoloButton().getBounds(), Rect (48, 0, 48, 48));
    EXPECT_EQ (editor.getNameLabel()->getBounds(), Rect (96, 0, 108, 48));

    // The order must match the editor's Control enum, because the loop below uses one index for
    // both.
    const char* ids[] = { "BandFrequency", "BandGain", "BandWidth", "BandTypeControl", "BandChannel",
                          "BandDynamicThreshold", "BandDynamicRatio", "Attack", "Release", "DynamicKeySource",
                          "DynamicBypass", "MakeupGain" };

    for (int i = 0; i < eqgui::EQBandEditorGUI::numControls; ++i)
    {
        SCOPED_TRACE (ids[i]);
        auto& control = editor.getControl ((eqgui::EQBandEditorGUI::Control) i);
        // The controls start at 204, after two buttons of 48 and the name of 108. The last one, i
        // = 11, covers 754 to 804, which is where the linear phase switch begins.
        EXPECT_EQ (control.getBounds(), Rect (204 + 50 * i, 0, 50, 48));
        EXPECT_EQ (control.getComponentID(), ids[i]);
        EXPECT_EQ (childWithId (editor, ids[i]), &control);
    }

    EXPECT_EQ (editor.getLinearPhaseSwitch().getBounds(), Rect (804, 0, 48, 48));
    EXPECT_EQ (editor.getDeleteButton().getBounds(), Rect (852, 0, 48, 48));
    EXPECT_EQ (editor.getBevel().getBounds(), editor.getLocalBounds());

    for (auto id : { "BandName", "EQBandClearButton", "EQBandMuteButton", "BandSolo", "LinearPhaseSwitch" })
        EXPECT_NE (childWithId (editor, id), nullptr) << id;

    // The bevel lies over every control and takes no clicks.
    EXPECT_TRUE (editor.getBevel().isAlwaysOnTop());
    // x = 230 falls in the first control's slot, 204 to 254. The bevel covers that point too, so
    // getting the control back shows that the bevel lets the mouse through.
    EXPECT_EQ (editor.getComponentAt (230, 20), &editor.getControl (eqgui::EQBandEditorGUI::frequencyControl));

    // Made by the band at its own size.
    eqgui::EQBandEditorGUI fresh (band);
    EXPECT_EQ (fresh.getWidth(), 96);
    EXPECT_EQ (fresh.getHeight(), 120);
}

TEST_F (BandViewTest, EditorSlidersDriveTheSelectedBandsInOneStep)
{
    auto& a = add();
    auto& b = add();
    auto& loose = add();
    // Three different start values, set without the history, so that a shared result can only come
    // from the drag.
    a.getGainParameter().setValue (0.1);
    b.getGainParameter().setValue (-0.4);
    loose.getGainParameter().setValue (0.3);
    selection().selectOnly (&a);
    selection().addToSelection (&b);

    auto& editor = show<eqgui::EQBandEditorGUI> (a, { 0, 0, 900, 48 });
    auto& gainSlider = dynamic_cast<gui::ParameterSlider&> (editor.getControl (eqgui::EQBandEditorGUI::gainControl));

    // The own band once, the other selected band as an extra parameter.
    EXPECT_EQ (gainSlider.getParameters().size(), 2);

    const auto centre = SyntheticInput::centreOf (gainSlider);
    // Dragging up by 40 pixels moves both selected bands to the same value. They do not keep their
    // distance of 0.5.
    SyntheticInput::dragFromTo (gainSlider, centre, centre - juce::Point<float> (0.0f, 40.0f));
    pumpMessages (5);

    EXPECT_NE (a.getGainParameter().getValue(), 0.1);
    EXPECT_DOUBLE_EQ (a.getGainParameter().getValue(), b.getGainParameter().getValue());
    EXPECT_DOUBLE_EQ (loose.getGainParameter().getValue(), 0.3);

    // The step is named after the slider's label, not after a fixed text.
    EXPECT_EQ (history().getUndoDescription(), gainSlider.getLabelText());
    history().undo();
    EXPECT_NEAR (a.getGainParameter().getValue(), 0.1, 1e-9);
    EXPECT_NEAR (b.getGainParameter().getValue(), -0.4, 1e-9);
    // With nothing left to undo, the whole drag was a single step for both bands, and the setup
    // recorded none.
    EXPECT_FALSE (history().canUndo());

    // The selection changes: the extra parameters follow.
    selection().selectOnly (&a);
    // The selection announces its changes by asynchronous message, so the slider drops the extra
    // parameter only after the queue has run.
    pumpMessages (5);
    EXPECT_EQ (gainSlider.getParameters().size(), 1);
}

TEST_F (BandViewTest, EditorDeleteTakesTheSelectionOrTheOwnBand)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();
    auto& scene = instance->getScene();

    // Nothing selected: the own band goes, in one step.
    selection().deselectAll();
    // The editor belongs to the middle band, which shows below whether the selection or the own
    // band is deleted.
    auto& editor = show<eqgui::EQBandEditorGUI> (b, { 0, 0, 900, 48 });
    // Calling the handler directly deletes at once, so no messages need to be pumped before the
    // count is read.
    editor.buttonClicked (&editor.getDeleteButton());
    EXPECT_EQ (scene.getNumItems(), 2);
    EXPECT_EQ (history().getUndoDescription(), "delete bands");
    history().undo();
    EXPECT_EQ (scene.getNumItems(), 3);

    // Two selected: both go in one step; undo brings both back.
    selection().selectOnly (&a);
    selection().addToSelection (&c);
    // The editor's own band b is not selected, and it stays: a selection takes precedence over the
    // own band.
    editor.buttonClicked (&editor.getDeleteButton());
    EXPECT_EQ (scene.getNumItems(), 1);
    EXPECT_EQ (scene.getTypedItem (0), &b);
    history().undo();
    EXPECT_EQ (scene.getNumItems(), 3);

    // Without a history nothing changes.
    eqgui::EQBandEditorGUI alone (b);
    // This editor was never placed in the host, so it has no history to record the step in, and it
    // refuses to delete rather than do so without undo.
    alone.buttonClicked (&alone.getDeleteButton());
    EXPECT_EQ (scene.getNumItems(), 3);
}

TEST_F (BandViewTest, EditorMuteCopiesItselfToTheSelectionInOneStep)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();
    // One of the three bands starts muted, to tell copying a state from toggling each band. This
    // goes past the history, so it adds no undo step.
    b.setMuted (true);
    b.sendMuteSoloChange();
    selection().selectOnly (&a);
    selection().addToSelection (&b);
    selection().addToSelection (&c);

    auto& editor = show<eqgui::EQBandEditorGUI> (c, { 0, 0, 900, 48 });
    // The editor's own band c turns from unmuted to muted, and that new state goes to the whole
    // selection. Toggling each band would have unmuted b.
    SyntheticInput::click (editor.getMuteButton());
    pumpMessages (5);

    EXPECT_TRUE (a.isMuted());
    EXPECT_TRUE (b.isMuted());
    EXPECT_TRUE (c.isMuted());
    EXPECT_EQ (history().getUndoDescription(), "toggle mute");

    // One step: undo gives each band its own state back.
    history().undo();
    EXPECT_FALSE (a.isMuted());
    EXPECT_TRUE (b.isMuted());
    EXPECT_FALSE (c.isMuted());
    EXPECT_FALSE (history().canUndo());
}

TEST_F (BandViewTest, TheChoosersEnablementFollowsRatioAndBypass)
{
    auto& band = add();
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });
    // The row and the column show the same band, so each change below must reach both choosers.
    auto& column = show<eqgui::EQBandListGUI> (band, { 0, 60, 144, 144 });

    // A ratio of 0 disables the chooser and 0.5 enables it.
    band.getRatioParameter().setValue (0.0);
    pumpMessages (5);
    EXPECT_FALSE (editor.getSourceChooser().isEnabled());
    EXPECT_FALSE (column.getSourceChooser().isEnabled());

    band.getRatioParameter().setValue (0.5);
    pumpMessages (5);
    EXPECT_TRUE (editor.getSourceChooser().isEnabled());
    EXPECT_TRUE (column.getSourceChooser().isEnabled());

    // The ratio is still 0.5 here, so the bypass alone is enough to disable the chooser.
    band.getDynamicsBypassParameter().setValue (1.0);
    pumpMessages (5);
    EXPECT_FALSE (editor.getSourceChooser().isEnabled());
    EXPECT_FALSE (column.getSourceChooser().isEnabled());
}

TEST_F (BandViewTest, TheSideChainChoosersMenus)
{
    gui::ScriptedUserChoices choices;
    // While this scope lives, menus are answered by the script instead of by a user.
    gui::ScopedUserChoices scope (choices);

    // Both instances exist through all the cases, so what changes the menu is whether the edited
    // instance has a parent.
    auto parent = std::make_unique<eq::EQScenes>();
    auto other = std::make_unique<eq::EQScenes>();
    auto& band = add();
    band.getRatioParameter().setValue (0.5);
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });
    auto& chooser = editor.getSourceChooser();
    EXPECT_EQ (chooser.getText(), "-");

    struct Case { const char* name; bool withParent; bool sideChainInput; juce::StringArray texts; };
    const Case cases[] = {
        { "no parent", false, false, { "none" } },
        { "with parent", true, false, { parent->getName(), other->getName(), "none" } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        instance->setParent (c.withParent ? parent.get() : nullptr);
        // Forgets the menu of the previous case, so that the request at index 0 is the one this
        // case opens.
        choices.clearRequests();
        choices.dismissMenu();
        chooser.showSourceMenu();
        // Answers are held back until this call, so the menu must be shown first and its effects
        // checked afterwards.
        choices.deliverPendingAnswers();
        ASSERT_EQ (choices.getRequests().size(), 1u);
        auto texts = choices.getRequests()[0].getMenuTexts();
        // Both lists are sorted, as the order of the entries is not part of what is checked.
        texts.sort (true);
        auto expected = c.texts;
        expected.sort (true);
        EXPECT_EQ (texts, expected);
    }

    // A choice is one step; the chooser shows the source; undo takes it back.
    const auto otherName = other->getName();
    choices.chooseItem (otherName);
    chooser.showSourceMenu();
    choices.deliverPendingAnswers();
    pumpMessages (5);
    EXPECT_EQ (band.getSideChainSourceName(), otherName);
    EXPECT_EQ (chooser.getText(), otherName);
    EXPECT_EQ (history().getUndoDescription(), "change side chain");
    // The band has its former source name back at once, but the chooser's text follows only after
    // the messages have run.
    history().undo();
    EXPECT_EQ (band.getSideChainSourceName(), "");
    pumpMessages (5);
    EXPECT_EQ (chooser.getText(), "-");

    // A source whose name no longer resolves shows "-", or "external" with the flag.
    band.setSideChainSourceName (otherName);
    // The band refers to its source by name, so the name stays set when the instance is gone and
    // only the lookup fails.
    other.reset();
    pumpMessages (5);
    chooser.refresh();
    EXPECT_EQ (chooser.getText(), "-");
    // The name still does not resolve. The flag alone changes the text from "-" to "external".
    band.setExternalSideChain (true);
    chooser.refresh();
    EXPECT_EQ (chooser.getText(), "external");

    // "none" clears both in one step.
    choices.chooseItem ("none");
    chooser.showSourceMenu();
    choices.deliverPendingAnswers();
    // Both the flag and the stale name were set above, so this shows that the one choice resets
    // the two together.
    EXPECT_FALSE (band.isExternalSideChain());
    EXPECT_EQ (band.getSideChainSourceName(), "");
    EXPECT_EQ (history().getUndoDescription(), "change side chain");
    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("; ");

    // The parent is local to this test and dies before the fixture's instance, so the link is cut
    // first.
    instance->setParent (nullptr);
}

TEST_F (BandViewTest, TheBandpassDetectorIsOneStep)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    auto& band = add();
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });
    // Read rather than assumed, so the test holds whichever way a new band starts.
    const auto hadDetector = band.getDetectorBand() != nullptr;

    choices.chooseItem ("bandpass detector");
    editor.getThresholdSlider().showMenu (&editor.getThresholdSlider());
    choices.deliverPendingAnswers();
    ASSERT_EQ (choices.getRequests().size(), 1u);
    // The request keeps the menu as it was when shown, so its tick gives the state before the
    // choice was applied.
    EXPECT_EQ (choices.getRequests()[0].findMenuEntry ("bandpass detector")->isTicked, hadDetector);
    EXPECT_EQ (band.getDetectorBand() != nullptr, ! hadDetector);
    EXPECT_EQ (history().getUndoDescription(), "change detector");

    history().undo();
    EXPECT_EQ (band.getDetectorBand() != nullptr, hadDetector);
    // Redo must switch the detector again, which shows that the step works in both directions.
    history().redo();
    EXPECT_EQ (band.getDetectorBand() != nullptr, ! hadDetector);
    EXPECT_TRUE (choices.getProblems().isEmpty());
}

TEST_F (BandViewTest, TheDynamicsSlidersModulationEntriesReachTheirTargets)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    TestContext context;
    // The menu entry chosen below goes by this name.
    context.lfos.add ("lfo1");
    auto& band = add();
    auto* threshold = eqgui::getThresholdParameter (band);
    ASSERT_NE (threshold, nullptr);
    // The parameters are tied to the modulation context before the editor is made, so that its
    // sliders can offer the LFO.
    threshold->assign (context.info);
    band.getRatioParameter().assign (context.info);
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });

    // Ratio: target index 0; threshold: -1 (beside "bandpass detector").
    struct Case { const char* name; gui::ParameterSlider* slider; core::Parameter* target; int index; };
    const Case cases[] = {
        { "ratio", &editor.getRatioSlider(), &band.getRatioParameter(), 0 },
        { "threshold", &editor.getThresholdSlider(), threshold, -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Connections add up over the cases, so each case expects one more than before and finds
        // its own at the last index.
        const auto before = context.connections.getNumConnections();
        choices.chooseItem ("lfo1");

        if (c.slider == &editor.getRatioSlider())
            editor.getRatioSlider().showMenu (c.slider);
        else
            editor.getThresholdSlider().showMenu (c.slider);

        choices.deliverPendingAnswers();
        ASSERT_EQ (context.connections.getNumConnections(), before + 1);
        auto* made = context.connections.getConnection (context.connections.getNumConnections() - 1);
        // The cast brings the parameter to the connection's target type, so that the two pointers
        // can be compared.
        EXPECT_EQ (made->getTarget(), static_cast<modulation::ModulationTarget*> (c.target));
        EXPECT_EQ (made->getTargetIndex(), c.index);
    }

    EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("; ");
}

TEST_F (BandViewTest, AGoneBandIsNeitherPaintedNorEdited)
{
    auto& band = add();
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 0, 900, 48 });
    auto& column = show<eqgui::EQBandListGUI> (band, { 0, 60, 144, 144 });
    // The steps must keep this order: the selection drops its pointer to the band, the band leaves
    // the scene's list, and only then is it deleted. The views stay open on purpose.
    instance->getScene().getSelection().deselectAll();
    band.moveToList (nullptr, -1, nullptr);
    delete &band;

    // Both views have noticed the deletion and give null. The reference "band" must not be used
    // from here on.
    EXPECT_EQ (editor.getBand(), nullptr);
    EXPECT_EQ (column.getBand(), nullptr);
    // The clicks and paints below have no result to compare. The test passes if none of them
    // touches the deleted band.
    editor.buttonClicked (&editor.getDeleteButton());
    column.buttonClicked (&column.getRightButton());
    // Painting into an image runs the paint code at once, without waiting for the window to
    // repaint.
    juce::Image image (juce::Image::ARGB, 900, 300, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
    column.paintEntireComponent (g, true);
}

//==============================================================================
TEST_F (BandViewTest, ColumnLayoutAndIds)
{
    auto& band = add();
    auto& column = show<eqgui::EQBandListGUI> (band, { 0, 0, 144, 144 });
    using C = eqgui::EQBandListGUI;

    EXPECT_EQ (column.getComponentID(), "SelectBandEditor");
    EXPECT_EQ (column.getLeftButton().getBounds(), Rect (0, 0, 12, 24));
    EXPECT_EQ (column.getRightButton().getBounds(), Rect (12, 0, 12, 24));
    EXPECT_EQ (column.getNameLabel()->getBounds(), Rect (24, 0, 96, 24));
    EXPECT_EQ (column.getDeleteButton().getBounds(), Rect (120, 0, 24, 24));

    EXPECT_EQ (column.getMuteButton().getBounds(), Rect (0, 24, 28, 24));
    EXPECT_EQ (column.getSoloButton().getBounds(), Rect (28, 24, 28, 24));

    struct Case { C::Control control; Rect bounds; const char* id; };
    // Rows are 24 high and each fills the width of 144. The second holds two buttons and two
    // controls of 28 and a switch of 32, and the later ones hold three cells of 48, two of 72,
    // four of 36 and three of 48.
    const Case cases[] = {
        { C::typeControl, { 56, 24, 28, 24 }, "BandTypeControl" },
        { C::channelControl, { 84, 24, 28, 24 }, "BandChannel" },
        { C::linearPhaseControl, { 112, 24, 32, 24 }, "LinearPhaseSwitch" },
        { C::frequencyControl, { 0, 48, 48, 24 }, "BandFrequency" },
        { C::gainControl, { 48, 48, 48, 24 }, "BandGain" },
        { C::widthControl, { 96, 48, 48, 24 }, "BandWidth" },
        { C::gainQControl, { 0, 72, 72, 24 }, "" },
        { C::boostControl, { 72, 72, 72, 24 }, "" },
        { C::thresholdControl, { 0, 96, 36, 24 }, "" },
        { C::ratioControl, { 36, 96, 36, 24 }, "" },
        { C::sourceControl, { 72, 96, 36, 24 }, "DynamicKeySource" },
        { C::bypassControl, { 108, 96, 36, 24 }, "DynamicBypass" },
        { C::attackControl, { 0, 120, 48, 24 }, "Attack" },
        { C::releaseControl, { 48, 120, 48, 24 }, "Release" },
        { C::rangeControl, { 96, 120, 48, 24 }, "MakeupGain" },
    };

    // The bounds are checked for each control, the id just for those that have one in the table.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EXPECT_EQ (column.getControl (c.control).getBounds(), c.bounds);
        if (*c.id != 0)
            EXPECT_EQ (column.getControl (c.control).getComponentID(), juce::String (c.id));
    }

    for (auto id : { "BandName", "EQBandClearButton", "EQBandMuteButton", "BandSolo", "EQBandMoveNext", "EQBandMovePrev" })
        EXPECT_NE (childWithId (column, id), nullptr) << id;

    // The tooltips come from the program's dictionary.
    auto* texts = gui::Translate::getInstance();
    const auto dictionary = juce::File (TARQ_EQGUI_EXPECTED_DIR).getChildFile ("../../../data/factory/Tarq/Vrom/translation.json");
    ASSERT_TRUE (texts->loadFromFile (dictionary).wasOk());
    // Made while the dictionary is loaded, since a view takes its tooltips when it is built.
    eqgui::EQBandListGUI withTexts (band);
    // The dictionary is shared by the whole program, so it is emptied again before the checks. The
    // tooltips already taken remain.
    texts->setDictionary ({});
    EXPECT_EQ (withTexts.getDeleteButton().getTooltip(), "delete the band");
    EXPECT_EQ (withTexts.getMuteButton().getTooltip(), "mute the band");
    EXPECT_EQ (withTexts.getSoloButton().getTooltip(), "solo the band");

    // The column has its full size before any parent lays it out.
    eqgui::EQBandListGUI fresh (band);
    EXPECT_EQ (fresh.getBounds(), Rect (0, 0, 144, 144));
}

TEST_F (BandViewTest, ColumnMovesAndDeletesItsOwnBand)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();
    auto& scene = instance->getScene();
    auto& first = show<eqgui::EQBandListGUI> (a, { 0, 0, 144, 144 });

    // "left" on the first band moves it to the end, in one step.
    first.buttonClicked (&first.getLeftButton());
    // Moving left from index 0 wraps around, so the order a, b, c becomes b, c, a.
    EXPECT_EQ (scene.getTypedItem (2), &a);
    EXPECT_EQ (history().getUndoDescription(), "move band");
    history().undo();
    EXPECT_EQ (scene.getTypedItem (0), &a);

    first.buttonClicked (&first.getRightButton());
    // Moving right swaps the band with its neighbour, giving b, a, c.
    EXPECT_EQ (scene.getTypedItem (1), &a);
    EXPECT_EQ (scene.getTypedItem (0), &b);
    history().undo();

    // Delete takes only the column's band, whatever is selected.
    selection().selectOnly (&b);
    selection().addToSelection (&c);
    // Band a is the only one not selected, yet it is the one to go. The editor row's delete would
    // have taken b and c.
    first.buttonClicked (&first.getDeleteButton());
    EXPECT_EQ (scene.getNumItems(), 2);
    EXPECT_EQ (scene.indexOf (&a), -1);
    EXPECT_EQ (history().getUndoDescription(), "delete band");
    history().undo();
    // Undo puts the band back at its old index, not at the end.
    EXPECT_EQ (scene.getTypedItem (0), &a);

    // Without a history nothing moves or goes.
    eqgui::EQBandListGUI alone (a);
    // As this column is outside the host, both clicks must leave the order and the count alone.
    alone.buttonClicked (&alone.getLeftButton());
    alone.buttonClicked (&alone.getDeleteButton());
    EXPECT_EQ (scene.getTypedItem (0), &a);
    EXPECT_EQ (scene.getNumItems(), 3);
}

TEST_F (BandViewTest, AMutedBandsViewsAreShaded)
{
    auto& band = add();
    auto& column = show<eqgui::EQBandListGUI> (band, { 0, 0, 144, 144 });
    auto& editor = show<eqgui::EQBandEditorGUI> (band, { 0, 150, 900, 48 });

    // Paints the view over white and returns one pixel, so that parts the view leaves transparent
    // read as bright instead of empty.
    auto sample = [] (juce::Component& view, int x, int y)
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        view.paintEntireComponent (g, true);
        return image.getPixelAt (x, y);
    };

    // Taken before the mute, as the shade is judged against the same pixel of the same view.
    const auto columnBefore = sample (column, 72, 80);
    const auto editorBefore = sample (editor, 150, 24);
    band.setMuted (true);
    band.sendMuteSoloChange();
    pumpMessages (5);

    // The shade (dark at alpha 0.75) darkens the column and the editor.
    EXPECT_LT (sample (column, 72, 80).getBrightness(), columnBefore.getBrightness() * 0.6f + 0.01f);
    EXPECT_LT (sample (editor, 150, 24).getBrightness(), editorBefore.getBrightness() * 0.6f + 0.01f);
}
