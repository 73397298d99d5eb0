// SPDX-License-Identifier: GPL-3.0-or-later
// The reference strip and its switches: the strip's layout and ids, the curve and graph buttons
// (colours, clicks in a list row, their menus with their own views), the channel switcher, the
// Alt multi-target controls, the saturation menus and toggles, the selection rules of curve
// mode 1, and the analyser curves of a reference that may go away while shown.

#include "eqgui/EQViewFixture.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenesChildren.h"
#include "Tarqlib/eqgui/ChannelSwitcherGUI.h"
#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"
#include "Tarqlib/eqgui/MenuItemComponent.h"
#include "Tarqlib/eqgui/ReferenceGUI.h"
#include "Tarqlib/fx/Saturation.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // Shows reference strips in a TestHost, drives them with synthetic mouse input and checks
    // layout, colours, selections, undo steps and menu contents. In most tests Linked puts three
    // instances into one reference group and the strips are built on references taken from the
    // list of instance a. Menus go to ScriptedUserChoices: a test names an item before the click,
    // the click raises the request, and the answer takes effect at deliverPendingAnswers. Messages
    // are pumped after changes whose effects arrive later, before the results are read.
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
    const juce::ModifierKeys middleButton (juce::ModifierKeys::middleButtonModifier);

    /** Three instances of one reference group, each in a chain of its own, prepared. */
    struct Linked
    {
        // Giving the three instances the same group value is what links them. Each test passes a
        // number of its own, from 31 upwards, so its group is not shared with another test here.
        explicit Linked (int group)
        {
            for (auto* f : { &a, &b, &c })
                f->getInstance().getReferenceGroupParameter().setValue (group);

            // Gives messages posted by the group change time to arrive before a test asks for
            // references.
            pumpMessages (30);
        }

        eq::EQScenesChildren& list()                            { return a.getInstance().getChildren(); }
        // Looks the instance up in the list of a, whichever fixture is passed, so b and c are seen
        // from a's side and referenceTo (a) yields a's reference to itself.
        eq::EQScenesInstanceReference& referenceTo (EQViewFixture& f)
        {
            return *list().getOrAddReference (f.getInstance());
        }

        // Declared in this order so that a, whose list the tests work on, is destroyed last, after
        // b and c.
        EQViewFixture a, b, c;
    };

    /** The strip's row inside a list component, as a reference list shows it. */
    struct RowInList : public gui::ListComp
    {
        RowInList (core::ListReadInterface& l) : ListComp (l, 0) {}
    };

    // Measures what is really painted: it renders the button and keeps the pixel of highest
    // brightness. The search starts from transparent black with brightness 0, so a wholly black
    // button returns that start value.
    juce::Colour iconColour (gui::IconButton& button)
    {
        auto image = button.createComponentSnapshot (button.getLocalBounds());
        // The brightest pixel is the icon's.
        juce::Colour best;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);

        return best;
    }

    // Finds the view embedded in a menu row by the row's item id. The result is null when no row
    // has the id, its component is gone or it is of another type, so callers assert on it. They
    // read it before the pending answers are delivered.
    juce::Component* menuContent (const gui::ScriptedUserChoices::Request& request, int id)
    {
        for (auto& entry : request.menuItems)
            if (entry.itemId == id && entry.customComponent != nullptr)
                if (auto* item = dynamic_cast<eqgui::MenuItemComponent*> (entry.customComponent.getComponent()))
                    return item->getContent();

        return nullptr;
    }
}

//==============================================================================
TEST (ReferenceStrip, LayoutIdsAndMeter)
{
    Linked linked (31);
    auto& own = linked.referenceTo (linked.a);
    TestHost host (700, 100);
    eqgui::ReferenceGUI strip (own);
    // Read before the host sets any bounds, so this is the height the strip gives itself.
    EXPECT_EQ (strip.getHeight(), 38);
    host.show (strip, { 0, 0, 600, 38 });

    EXPECT_EQ (strip.getComponentID(), "ReferenceGUI");
    EXPECT_EQ (strip.getColourButton()->getBounds(), juce::Rectangle<int> (0, 0, 38, 38));
    EXPECT_EQ (strip.getInstanceName()->getBounds(), juce::Rectangle<int> (38, 0, 114, 38));
    // Nine square controls from left to right. The name ends at 38 + 114 = 152, where the first
    // one starts; the ninth starts at 152 + 38 * 8 = 456 and ends at 494, where the meter begins.
    juce::Component* row[] = { strip.getBypass(), strip.getGraphButton(), strip.getCurveButton(), strip.getMonitor(), strip.getGain(),
                               strip.getScale(), strip.getCurveBypass(), strip.getInputSaturation(), strip.getOutputSaturation() };

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (row[i]->getBounds(), juce::Rectangle<int> (152 + 38 * i, 0, 38, 38)) << i;

    EXPECT_EQ (strip.getMeter()->getBounds(), juce::Rectangle<int> (494, 0, 68, 38));
    // The meter ends at 494 + 68 = 562, and the lock's 38 pixels fill the strip up to its width of
    // 600.
    EXPECT_EQ (strip.getLock()->getBounds(), juce::Rectangle<int> (562, 0, 38, 38));

    // The ids are compared letter for letter, so a spelling in this table must change together
    // with the strip's.
    for (auto [c, id] : { std::pair<juce::Component*, const char*> { strip.getColourButton(), "ColorPicker" },
                          { strip.getInstanceName(), "InstanceName" }, { strip.getGraphButton(), "AnalyzerGraphSettings" },
                          { strip.getCurveButton(), "EQCurveSettins" }, { strip.getMonitor(), "MonitorVolume" } })
        EXPECT_EQ (c->getComponentID(), id);

    // At 20 frames a second the meter ticks every 50 ms; the rate's change restarts it.
    auto& rate = linked.a.getInstance().getTaps().getSettings().getSettings().getRefreshRateParameter();
    EXPECT_EQ (strip.getMeterIntervalMs(), 50);
    EXPECT_EQ (strip.getMeter()->getTimerInterval(), 50);
    // At 50 frames a second the interval becomes 1000 / 50 = 20 ms. The running timer is checked
    // as well as the computed interval, because a timer that was not restarted would keep its old
    // 50 ms.
    rate.setValue (50.0);
    pumpMessages (30);
    EXPECT_EQ (strip.getMeterIntervalMs(), 20);
    EXPECT_EQ (strip.getMeter()->getTimerInterval(), 20);
    // Puts back the rate the test started from.
    rate.setValue (20.0);
}

TEST (ReferenceStrip, TheSwitchButtonsColoursClicksAndMenus)
{
    Linked linked (32);
    auto& own = linked.referenceTo (linked.a);
    auto& other = linked.referenceTo (linked.b);
    auto& curves = linked.list().getCurveSelection();
    TestHost host (700, 200);
    gui::ScriptedUserChoices choices;
    // Declared after choices, so it is destroyed first and the scripted answers are still alive
    // when the scope ends.
    gui::ScopedUserChoices scope (choices);
    eqgui::ReferenceGUI master (own);
    host.show (master, { 0, 0, 600, 38 });
    pumpMessages (30);

    // The colour table, one case per row.
    const auto accent = tarq::gui::TobbelLook::getInstance()->highlightColour;
    struct Case { const char* name; int mode; bool selected; juce::Colour expected; };
    // A strip that follows the selection shows the colour halfway between accent and white: a
    // channel of 0.4 in the accent comes out at about 0.7.
    for (auto c : { Case { "in the selection", 0, true, accent }, Case { "following", 1, false, accent.interpolatedWith (juce::Colours::white, 0.5f) },
                    Case { "off", 0, false, juce::Colours::white } })
    {
        SCOPED_TRACE (c.name);
        own.setCurveMode (c.mode);
        // The selection is set anew for each case, since mode 0 alone does not decide the colour:
        // selected gives the accent, deselected gives white.
        c.selected ? curves.selectOnly (&own) : curves.deselectAll();
        pumpMessages (10);
        EXPECT_EQ (master.getCurveButton()->getStateColour(), c.expected);
        // The state colour is compared exactly, the painted icon with a tolerance of 0.08, about
        // 20 of 255 steps, because it is read back from rendered pixels.
        const auto shown = iconColour (*master.getCurveButton());
        EXPECT_NEAR (shown.getFloatRed(), c.expected.getFloatRed(), 0.08f);
        EXPECT_NEAR (shown.getFloatBlue(), c.expected.getFloatBlue(), 0.08f);
    }

    // The cases above changed the curve selection; the graph button takes its colour from the
    // analyser mode and selection, so it is checked separately.
    own.setAnalyserMode (0);
    EXPECT_EQ (master.getGraphButton()->getStateColour(), juce::Colours::white);

    // On the master strip a left click opens the menu: "follow selection" twice returns to 0,
    // and the own reference's switcher edits the view switches while the menu is open.
    own.setCurveMode (0);
    // The choice has to be scripted before the click, since the click raises the menu request. The
    // mode is read after the answer is delivered.
    choices.chooseItem ("follow selection");
    SyntheticInput::click (*master.getCurveButton());
    choices.deliverPendingAnswers();
    EXPECT_EQ (own.getCurveMode(), 1);
    // The same item works as a switch: chosen in mode 0 it sets 1, chosen again in mode 1 it goes
    // back to 0.
    choices.chooseItem ("follow selection");
    SyntheticInput::click (*master.getCurveButton());
    choices.deliverPendingAnswers();
    EXPECT_EQ (own.getCurveMode(), 0);

    // Drops the requests of the earlier clicks, so the one read below with back() belongs to this
    // right click.
    choices.clearRequests();
    SyntheticInput::click (*master.getCurveButton(), rightButton);
    ASSERT_FALSE (choices.getRequests().empty());
    {
        const auto& request = choices.getRequests().back();
        ASSERT_NE (request.findMenuEntry ("visible curves"), nullptr);
        auto* switcher = dynamic_cast<eqgui::ChannelSwitcherGUI*> (menuContent (request, 3000));
        ASSERT_NE (switcher, nullptr);
        auto& left = linked.a.getScene().getViewSwitches().getLeftSwitch();
        // The switch has to be on beforehand, or the later check for 0 would hold without the
        // switcher having done anything.
        ASSERT_NE (left.getValue(), 0.0);
        // Written through the menu's slider and read from the scene, which shows that the switcher
        // is bound to the scene's own parameter and not to a copy.
        switcher->getSlider ("left")->setValueOnAllParameters (0.0);
        EXPECT_EQ (left.getValue(), 0.0);
        // Turns the left view on again, since the following steps use the same scene.
        left.setValue (1.0);
    }
    // Settles this menu before the next one is opened. The block above ends first, so its
    // reference to the request is no longer in use.
    choices.deliverPendingAnswers();

    // The graph menu: its rows hold the curves 4, 2, 0, 6 and 5, 3, 1, 7, and the settings bar
    // only for the own reference.
    choices.clearRequests();
    SyntheticInput::click (*master.getGraphButton(), rightButton);
    ASSERT_FALSE (choices.getRequests().empty());
    {
        const auto& request = choices.getRequests().back();
        EXPECT_NE (request.findMenuEntry ("analyser settings"), nullptr);

        // The ids 1000 and 2000 name the two toggle rows, each with its curve numbers from left to
        // right.
        for (auto [id, curvesInRow] : { std::pair<int, std::array<int, 4>> { 1000, { 4, 2, 0, 6 } }, { 2000, { 5, 3, 1, 7 } } })
        {
            auto* rowComp = menuContent (request, id);
            ASSERT_NE (rowComp, nullptr);
            juce::Array<juce::Component*> toggles;

            for (auto* child : rowComp->getChildren())
                toggles.add (child);

            // The order of child components says nothing certain about their places, so the
            // toggles are sorted by x before they are matched with the curve numbers.
            std::sort (toggles.begin(), toggles.end(), [] (auto* x, auto* y) { return x->getX() < y->getX(); });
            // Stops the test unless there are exactly four toggles, which keeps the index k below
            // within range.
            ASSERT_EQ (toggles.size(), 4);

            // Compares addresses: the leftmost toggle of row 1000 must be bound to the enabled
            // parameter of curve 4 itself, not to one of equal value.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ (dynamic_cast<gui::ParameterSlider*> (toggles[k])->getParameter(),
                           own.getCurve (curvesInRow[(size_t) k]).getEnabledParameter()) << id << " " << k;
        }
    }
    choices.deliverPendingAnswers();

    // In a list row a left click only toggles the selection; no menu opens. Another instance's
    // reference offers neither the switcher nor the settings bar.
    linked.list().getSelection().deselectAll();
    RowInList rows (linked.list());
    host.show (rows, { 0, 50, 600, 100 });
    pumpMessages (30);
    eqgui::ReferenceGUI* otherStrip = nullptr;

    // The strip is recognised by the reference it shows, so the search does not depend on the
    // order of the rows.
    for (auto* child : rows.getChildren())
        if (auto* s = dynamic_cast<eqgui::ReferenceGUI*> (child); s != nullptr && s->getReference() == &other)
            otherStrip = s;

    ASSERT_NE (otherStrip, nullptr);
    choices.clearRequests();
    // Mode 0 with nothing selected is the plain "off" state, so the first click has to select and
    // the second to deselect.
    other.setCurveMode (0);
    curves.deselectAll();
    SyntheticInput::click (*otherStrip->getCurveButton());
    EXPECT_TRUE (curves.isSelected (&other));
    SyntheticInput::click (*otherStrip->getCurveButton());
    EXPECT_FALSE (curves.isSelected (&other));
    // Requests were cleared before the two left clicks, so an empty list proves that neither of
    // them asked for a menu.
    EXPECT_TRUE (choices.getRequests().empty());

    SyntheticInput::click (*otherStrip->getCurveButton(), rightButton);
    // Exactly one request, raised by the right click, because the left clicks above left none.
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests().back().findMenuEntry ("visible curves"), nullptr);
    choices.deliverPendingAnswers();
    SyntheticInput::click (*otherStrip->getGraphButton(), rightButton);
    EXPECT_EQ (choices.getRequests().back().findMenuEntry ("analyser settings"), nullptr);
    choices.deliverPendingAnswers();
}

TEST (ReferenceStrip, ChannelSwitcherLayout)
{
    EQViewFixture f;
    auto& scene = f.getScene();
    // With an empty title the sliders get the whole height, and the width of 120 is split into
    // five parts of 24.
    eqgui::ChannelSwitcherGUI plain (scene.getViewSwitches(), {});
    plain.setBounds (0, 0, 120, 24);
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "left", { 0, 0, 24, 24 } }, { "right", { 24, 0, 24, 24 } }, { "side", { 48, 0, 24, 24 } },
        { "mid", { 72, 0, 24, 24 } }, { "all", { 96, 0, 24, 24 } } };

    for (auto& [name, bounds] : expected)
        EXPECT_EQ (plain.getSlider (name)->getBounds(), bounds) << name;

    // A hidden slider gives up its place: 120 / 4 = 30 for each of the rest, and "mid", the
    // fourth, starts at 3 * 30 = 90. Hiding a child does not lay out its parent, so resized() is
    // called by hand.
    plain.getSlider ("all")->setVisible (false);
    plain.resized();
    EXPECT_EQ (plain.getSlider ("mid")->getBounds(), juce::Rectangle<int> (90, 0, 30, 24));

    eqgui::ChannelSwitcherGUI titled (scene.getViewSwitches(), "view");
    // A title takes the upper 24 of the 48 pixels and moves the sliders down to y = 24; their
    // widths stay as in the untitled switcher.
    titled.setBounds (0, 0, 120, 48);
    EXPECT_EQ (titled.getTitle().getBounds(), juce::Rectangle<int> (0, 0, 120, 24));
    EXPECT_EQ (titled.getSlider ("left")->getBounds(), juce::Rectangle<int> (0, 24, 24, 24));
    EXPECT_EQ (titled.getSlider ("left")->getParameter(), &scene.getViewSwitches().getLeftSwitch());
}

TEST (ReferenceStrip, AltReachesEveryTargetOnceInOneSaturationStep)
{
    Linked linked (33);
    auto& own = linked.referenceTo (linked.a);
    // Called for their effect on the list: with b and c added it holds three references that Alt
    // can reach.
    linked.referenceTo (linked.b);
    linked.referenceTo (linked.c);
    TestHost host (700, 100);
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    eqgui::ReferenceGUI strip (own);
    host.show (strip, { 0, 0, 600, 38 });
    auto& history = host.history;

    // An Alt press with one reference selected drives the control of every resolving reference,
    // each parameter once.
    linked.list().getSelection().selectOnly (&own);
    {
        // Alt is set twice, as the live keyboard state and in the mouse event's own modifiers, so
        // code that reads either of them sees the key held.
        gui::ScopedModifierKeys alt (juce::ModifierKeys::altModifier);
        // Pressed without a release, because the bound parameters are examined while the button is
        // down.
        SyntheticInput::press (*strip.getInputSaturation(), { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier));
        const auto bound = strip.getInputSaturation()->getParameters();
        EXPECT_EQ (bound.size(), 3);

        for (auto* f : { &linked.a, &linked.b, &linked.c })
        {
            int times = 0;
            // Together with the size of 3, one match per scene rules out duplicates and parameters
            // of other controls.
            for (auto& p : bound)
                times += p.get() == &f->getScene().getInputSaturator().getMixParameter() ? 1 : 0;
            EXPECT_EQ (times, 1);
        }

        SyntheticInput::release (*strip.getInputSaturation(), { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::altModifier));
    }

    // "Soft" with three selected: all three scenes in one "change saturation" step.
    for (auto* r : linked.list().getTypedItems())
        linked.list().getSelection().addToSelection (r);

    const int steps = history.getNumActionsInCurrentTransaction();
    juce::ignoreUnused (steps);
    // Scripted before the right click that opens the type menu; the scenes are checked after the
    // delivery.
    choices.chooseItem ("Soft");
    {
        gui::ScopedModifierKeys alt (juce::ModifierKeys::altModifier);
        SyntheticInput::click (*strip.getOutputSaturation(), rightButton.withFlags (juce::ModifierKeys::altModifier));
    }
    choices.deliverPendingAnswers();
    EXPECT_EQ (history.getUndoDescription(), "change saturation");

    for (auto* f : { &linked.a, &linked.b, &linked.c })
        EXPECT_EQ (f->getScene().getOutputSaturator().getTypeParameter().findCurrentOption()->getName(), "Soft");

    // A single undo has to take back the type in three scenes, which works only if the change was
    // one transaction.
    history.undo();

    for (auto* f : { &linked.a, &linked.b, &linked.c })
        EXPECT_NE (f->getScene().getOutputSaturator().getTypeParameter().findCurrentOption()->getName(), "Soft");

    // A middle click toggles the clicked saturation's mute and its mix's enablement on every
    // target (here the strip's own) in one step.
    auto& input = linked.a.getScene().getInputSaturator();
    // The checks below expect the click to turn the mute on, so it has to start unmuted.
    ASSERT_FALSE (input.isMuted());
    SyntheticInput::click (*strip.getInputSaturation(), middleButton);
    EXPECT_TRUE (input.isMuted());
    EXPECT_FALSE (input.getMixParameter().isEnabled());
    EXPECT_EQ (history.getUndoDescription(), "change saturation");
    // Mute and enablement changed in the same step, so one undo restores both.
    history.undo();
    EXPECT_FALSE (input.isMuted());
    EXPECT_TRUE (input.getMixParameter().isEnabled());
}

TEST (ReferenceStrip, APlainClickOnTheNameBeginsNoTransaction)
{
    Linked linked (34);
    auto& own = linked.referenceTo (linked.a);
    TestHost host (700, 100);
    eqgui::ReferenceGUI strip (own);
    host.show (strip, { 0, 0, 600, 38 });
    // Puts a named marker into the history. Had the click begun a transaction, the current name
    // would no longer be "before".
    host.history.beginNewTransaction ("before");
    SyntheticInput::click (*strip.getInstanceName());
    EXPECT_EQ (host.history.getCurrentTransactionName(), "before");
}

TEST (ReferenceStrip, CurveModeOneMakesTheStripTheLastMember)
{
    Linked linked (35);
    auto& own = linked.referenceTo (linked.a);
    auto& other = linked.referenceTo (linked.b);
    auto& curves = linked.list().getCurveSelection();
    TestHost host (700, 200);
    RowInList rows (linked.list());
    host.show (rows, { 0, 0, 600, 120 });
    pumpMessages (30);

    // Searches the rows anew at each call instead of keeping pointers, so a row component replaced
    // after a selection change does no harm. Null means that no row shows the reference.
    auto stripOf = [&] (eq::EQScenesInstanceReference& r) -> eqgui::ReferenceGUI*
    {
        for (auto* child : rows.getChildren())
            if (auto* s = dynamic_cast<eqgui::ReferenceGUI*> (child); s != nullptr && s->getReference() == &r)
                return s;
        return nullptr;
    };

    ASSERT_NE (stripOf (own), nullptr);
    ASSERT_NE (stripOf (other), nullptr);
    // In mode 1 the curve selection follows the list's selection, so clicks on the names are
    // enough to change it.
    own.setCurveMode (1);
    other.setCurveMode (1);

    auto clickName = [&] (eq::EQScenesInstanceReference& r, juce::ModifierKeys mods)
    {
        auto& name = *stripOf (r)->getInstanceName();
        SyntheticInput::click (name, SyntheticInput::centreOf (name), mods);
    };

    clickName (other, {});
    ASSERT_EQ (curves.getNumSelected(), 1);
    EXPECT_EQ (curves.getSelectedItem (0), &other);

    clickName (own, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    // The reference "other" was the first one selected. This second Ctrl click must not drop it
    // but move it behind "own": the count stays 2 and "other" is found at index 1.
    clickName (other, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    ASSERT_EQ (curves.getNumSelected(), 2);
    EXPECT_EQ (curves.getSelectedItem (1), &other);
}

TEST (ReferenceStrip, TheCurvesOfAReferenceThatGoesWhileShown)
{
    EQViewFixture f;
    f.getInstance().getReferenceGroupParameter().setValue (36);
    pumpMessages (20);
    auto& own = *f.getInstance().getChildren().getOrAddReference (f.getInstance());
    auto& settings = f.getInstance().getTaps().getSettings().getSettings();
    TestHost host (900, 400);
    eqgui::EQSceneReferenceGUI view (own, &settings);
    host.show (view, { 0, 0, 900, 392 });
    // Gives the analyser something to draw. The 200 ms that follow span four repaint intervals of
    // 50 ms, of which at least one must lead to a paint.
    f.fillTaps();
    pumpMessages (200);
    EXPECT_GT (view.getNumPaints(), 0);
    EXPECT_EQ (view.getRepaintIntervalMs(), 50);

    // The reference goes to a history's trash and the trash is cleared; painting is clean.
    core::TarqHistory history;
    own.moveToTrash (&history);
    // The undo history is cleared before the trash is emptied, so that no undo step still refers
    // to the reference when it is deleted. From the deletion on, "own" must not be used.
    history.clearUndoHistory();
    history.getTrashList().deleteAllItems();
    EXPECT_EQ (view.getReference(), nullptr);
    juce::Image image (juce::Image::ARGB, 900, 392, true);
    juce::Graphics g (image);
    // Paints directly instead of waiting for the timer, so the view surely goes through its
    // drawing code with a null reference.
    view.paintEntireComponent (g, true);
}
