// SPDX-License-Identifier: GPL-3.0-or-later
// The handles of the EQ graph with synthesised events: size, position and visibility; drags of
// selected handles in one step; handles that survive change messages during a drag; the wheel's
// bursts; removal, mute and solo; clicks and lassos on empty space.

#include "eq/EqTestHelpers.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // Runs a real dot pane in a test host, mostly through synthesised presses, drags, wheel turns
    // and menu answers, and reads the outcome from band parameters, the selection and the undo
    // history. Each test adds its bands first and then calls show, which prepares the instance,
    // builds the pane over its scene and places it in the host. From then on the test reaches a
    // band's handle through the pane. Expected pixels follow from the 900 by 400 pane: a frequency
    // value of 0 to 1 runs across the width, and a gain value of 1 to -1 runs from top to bottom.
    constexpr int width = 900, height = 400;

    // Owns one instance and at most one pane at a time. The pane is null until show has run, so
    // handleOf and selection must not be called before it.
    struct DotPaneTest : public ::testing::Test
    {
        DotPaneTest()
        {
            // The FFT wrapper is a shared singleton, so the planning mode is set before the first
            // EQScenes exists and covers whatever its construction plans.
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            instance = std::make_unique<eq::EQScenes>();
            instance->getScene().setComputeOnCallingThread (true);
        }

        ~DotPaneTest() override
        {
            // The pane was built on the scene and on the instance pointer, so it goes while both
            // are still alive.
            pane.reset();
        }

        // Both numbers are parameter values, not Hz or dB: p is the position across the pane and
        // gain is a share of the scene's dB scale. The returned reference belongs to the scene and
        // lasts as long as the scene keeps the band.
        eq::EQSceneBand& add (double p, double gain, int channel = eq::allChannels)
        {
            auto& band = addSceneBand (instance->getScene());
            band.getFrequencyParameter().setValue (p);
            band.getGainParameter().setValue (gain);
            band.getChannelParameter().setValue (channel);
            return band;
        }

        void show()
        {
            instance->prepareToPlay (44100.0, 512);
            pane = std::make_unique<eqgui::EQBandGraphDotPane> (instance->getScene(), instance.get());
            host.show (*pane, { 0, 0, width, height });
        }

        // Dereferences the lookup directly, so the band must have a handle in the current pane.
        // The reference dies with that handle; look it up again after anything that may rebuild
        // the handles.
        eqgui::EQBandGUIGraphic& handleOf (eq::EQSceneBand& band)     { return *pane->findHandle (&band); }
        juce::SelectedItemSet<core::ListItem*>& selection()             { return pane->getLassoSelection(); }

        // Members are destroyed in reverse order, so the host must stay declared first: it then
        // outlives the pane shown in it.
        TestHost host { width, height };
        std::unique_ptr<eq::EQScenes> instance;
        std::unique_ptr<eqgui::EQBandGraphDotPane> pane;
    };
}

//==============================================================================
TEST_F (DotPaneTest, SizePositionAndVisibility)
{
    auto& a = add (0.3, 0.4);
    auto& hidden = add (0.6, -0.2, eq::leftChannel);
    instance->getScene().getViewSwitches().getLeftSwitch().setValue (0.0);
    show();
    // A band hidden by the view switches still has a handle. Only its visibility differs, which
    // the last check of this block reads.
    ASSERT_EQ (pane->getNumHandles(), 2);

    auto& h = handleOf (a);
    EXPECT_EQ (h.getComponentID(), "EQGraphHandle");
    EXPECT_EQ (h.getWidth(), 30);
    // The scale cancels out, so the place depends on the gain value alone: x is 0.3 * 899 = 269.7
    // and y is 400 * (0.5 - 0.2) = 120. The half pixel of tolerance covers rounding to whole-pixel
    // bounds.
    const double g = 0.4 * instance->getScene().getScaleDb();
    const auto expected = juce::Point<double> (0.3 * (width - 1), height * (0.5 - g / (2.0 * instance->getScene().getScaleDb())));
    EXPECT_NEAR (h.getBounds().toDouble().getCentreX(), expected.x, 0.5);
    EXPECT_NEAR (h.getBounds().toDouble().getCentreY(), expected.y, 0.5);
    EXPECT_TRUE (h.isVisible());
    EXPECT_FALSE (handleOf (hidden).isVisible());

    instance->getDotScaleParameter().setValue (2.0);
    // The new size is read only after messages have run. The handle must grow about its centre,
    // since the centre marks the band's values.
    pumpMessages (30);
    EXPECT_EQ (h.getWidth(), 60);
    EXPECT_NEAR (h.getBounds().toDouble().getCentreX(), expected.x, 0.5);
}

TEST_F (DotPaneTest, DraggingSelectedHandlesIsOneStep)
{
    auto& a = add (0.3, 0.0);
    auto& b = add (0.5, 0.2);
    auto& c = add (0.7, -0.2);
    auto& loose = add (0.1, 0.1);
    show();
    auto& history = host.history;

    // A click without movement records nothing.
    history.clearUndoHistory();
    SyntheticInput::click (handleOf (a), SyntheticInput::centreOf (handleOf (a)));
    EXPECT_FALSE (history.canUndo());

    // The selection is rebuilt from nothing, so whatever the click above left selected has no part
    // in the drag.
    selection().deselectAll();
    for (auto* band : { &a, &b, &c })
        selection().addToSelection (band);

    struct Values { double p, g; };
    auto valuesOf = [] (eq::EQSceneBand& band) { return Values { band.getFrequencyParameter().getValue(), band.getGainParameter().getValue() }; };
    // The order matches the loops below, which count i along a, b and c; index 3 is the unselected
    // band.
    const Values before[] = { valuesOf (a), valuesOf (b), valuesOf (c), valuesOf (loose) };

    // The press is on the handle; the pointer's way is given in the pane's coordinates, since
    // the handle moves under it.
    auto& handle = handleOf (a);
    const auto from = handle.getBounds().getCentre().toFloat();
    SyntheticInput::press (handle, SyntheticInput::centreOf (handle));
    SyntheticInput::drag (*pane, from + juce::Point<float> (45.0f, -40.0f));

    // Change messages and a parameter change during the drag keep the handle under the mouse.
    juce::Component::SafePointer<eqgui::EQBandGUIGraphic> kept (&handle);
    instance->getScene().sendChangeMessage();
    loose.getWidthParameter().setValue (0.3);
    pumpMessages (30);
    ASSERT_NE (kept.getComponent(), nullptr);

    // Offsets are measured from the press, not from the previous drag: the two moves end at 90
    // pixels in all, not 135.
    SyntheticInput::drag (*pane, from + juce::Point<float> (90.0f, -80.0f));
    SyntheticInput::release (*pane, from + juce::Point<float> (90.0f, -80.0f));

    // 90 pixels of 899 are about 0.1 in p. The full height spans gains from 1 to -1, so 80 pixels
    // of 400 are 0.4. All three bands stay inside their limits, the highest gain going from 0.2 to
    // 0.6, so no clamping blurs the comparison.
    const double dp = 90.0 / (width - 1), dg = 80.0 / height * 2.0;
    int i = 0;

    for (auto* band : { &a, &b, &c })
    {
        // Both tolerances amount to one and a half pixels: 1.5 / 899 in p, and 3 / 400 in gain,
        // where one pixel is 2 / 400.
        EXPECT_NEAR (band->getFrequencyParameter().getValue(), before[i].p + dp, 1.5 / (width - 1)) << i;
        EXPECT_NEAR (band->getGainParameter().getValue(), before[i].g + dg, 3.0 / height) << i;
        ++i;
    }

    EXPECT_EQ (loose.getFrequencyParameter().getValue(), before[3].p);
    EXPECT_EQ (history.getUndoDescription(), "drag band");

    // A single undo has to restore both values of all three bands, which proves that the two moves
    // and the three handles share one step.
    history.undo();
    i = 0;

    for (auto* band : { &a, &b, &c })
    {
        EXPECT_DOUBLE_EQ (band->getFrequencyParameter().getValue(), before[i].p) << i;
        EXPECT_DOUBLE_EQ (band->getGainParameter().getValue(), before[i].g) << i;
        ++i;
    }

    // Past an edge p stops at 1 and the gain at its limit.
    selection().deselectAll();
    // This handle is pressed while nothing is selected, so the drag must also work for a band
    // outside the selection. The first move stays in range in p, about 0.7 + 0.11; the second asks
    // for far more than 1 in both directions.
    auto& h = handleOf (c);
    const auto start = h.getBounds().getCentre().toFloat();
    SyntheticInput::press (h, SyntheticInput::centreOf (h));
    SyntheticInput::drag (*pane, start + juce::Point<float> (100.0f, -100.0f));
    SyntheticInput::drag (*pane, start + juce::Point<float> (2000.0f, -2000.0f));
    SyntheticInput::release (*pane, start + juce::Point<float> (2000.0f, -2000.0f));
    EXPECT_EQ (c.getFrequencyParameter().getValue(), 1.0);
    EXPECT_EQ (c.getGainParameter().getValue(), 1.0);
}

TEST_F (DotPaneTest, WheelRemovalMuteAndSolo)
{
    auto& a = add (0.4, 0.0);
    auto& b = add (0.6, 0.0);
    show();
    auto& history = host.history;
    history.clearUndoHistory();

    // An upward turn widens; five quick turns are one "changeQ" step.
    const double width0 = a.getWidthParameter().getValue();
    for (int turn = 0; turn < 5; ++turn)
        SyntheticInput::wheel (handleOf (a), SyntheticInput::centreOf (handleOf (a)), 0.5f);

    const double widened = a.getWidthParameter().getValue();
    EXPECT_GT (widened, width0);
    EXPECT_EQ (history.getUndoDescription(), "changeQ");
    history.undo();
    EXPECT_DOUBLE_EQ (a.getWidthParameter().getValue(), width0);
    // Nothing is left after one undo, so the five turns cannot have been recorded separately.
    EXPECT_FALSE (history.canUndo());

    // Alt turns the other way, ten times finer.
    {
        // The wheel call passes no modifiers, so Alt is supplied as a live key state. The block
        // ends it before the clicks below, which must see their own modifiers only.
        gui::ScopedModifierKeys alt { juce::ModifierKeys (juce::ModifierKeys::altModifier) };
        SyntheticInput::wheel (handleOf (a), SyntheticInput::centreOf (handleOf (a)), 0.5f);
    }
    // One plain turn is a fifth of the widening, and Alt makes it a tenth of that. The sum holds
    // because the turns add equal amounts; a start value so near the limit that a turn was clamped
    // would break it.
    EXPECT_NEAR (width0 - a.getWidthParameter().getValue(), (widened - width0) / 5.0 / 10.0, 1e-9);

    // The middle button toggles mute in "toggle mute"; with Alt it solos without a step.
    history.clearUndoHistory();
    SyntheticInput::click (handleOf (b), SyntheticInput::centreOf (handleOf (b)), juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier));
    EXPECT_TRUE (b.isMuted());
    EXPECT_EQ (history.getUndoDescription(), "toggle mute");
    history.undo();
    EXPECT_FALSE (b.isMuted());
    history.clearUndoHistory();
    SyntheticInput::click (handleOf (b), SyntheticInput::centreOf (handleOf (b)),
                           juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_TRUE (b.isSoloed());
    EXPECT_FALSE (history.canUndo());

    // A double-click removes the band in "remove"; undo brings it back.
    SyntheticInput::doubleClick (handleOf (a), SyntheticInput::centreOf (handleOf (a)));
    EXPECT_EQ (history.getUndoDescription(), "remove");
    // The scene's own band is not counted among the items, so removing one of two bands leaves 1.
    EXPECT_EQ (instance->getScene().getNumItems(), 1);
    history.undo();
    EXPECT_EQ (instance->getScene().getNumItems(), 2);
}

TEST_F (DotPaneTest, ClicksAndLassosOnEmptySpace)
{
    auto& a = add (0.3, 0.0);
    auto& b = add (0.6, 0.0);
    // Lies between the other two, at x = 404.6 and on the same line, so a lasso around both of
    // them must pass over it.
    auto& hidden = add (0.45, 0.0, eq::leftChannel);
    instance->getScene().getViewSwitches().getLeftSwitch().setValue (0.0);
    show();

    // A plain click deselects all and resets the held peaks once.
    selection().addToSelection (&a);
    auto& settings = instance->getTaps().getSettings().getSettings();
    const int resets = settings.getPeakResetCount();
    // The shown handles are centred at y = 200 and reach about 15 pixels from there, so y = 350 is
    // clear of them.
    SyntheticInput::click (*pane, { 450.0f, 350.0f });
    EXPECT_EQ (selection().getNumSelected(), 0);
    EXPECT_EQ (settings.getPeakResetCount(), resets + 1);

    // A lasso over both shown handles and the hidden one selects the shown ones.
    const auto ca = handleOf (a).getBounds().getCentre().toFloat();
    const auto cb = handleOf (b).getBounds().getCentre().toFloat();
    // Starting 20 pixels out from the centre puts the press outside the 30-pixel handle. Nearer
    // than 15 it would begin on the handle instead of on empty space.
    SyntheticInput::dragFromTo (*pane, ca - juce::Point<float> (20.0f, 20.0f), cb + juce::Point<float> (20.0f, 20.0f));
    EXPECT_TRUE (selection().isSelected (&a));
    EXPECT_TRUE (selection().isSelected (&b));
    EXPECT_FALSE (selection().isSelected (&hidden));

    // A handle touched only within its 4-pixel inset is not taken.
    selection().deselectAll();
    // The handle reaches 15 pixels from its centre, so its inset box ends at 11. This lasso stops
    // at 8: it covers the centre but does not enclose the box, and overlap alone is not enough.
    SyntheticInput::dragFromTo (*pane, ca - juce::Point<float> (20.0f, 20.0f), ca + juce::Point<float> (8.0f, 8.0f));
    EXPECT_FALSE (selection().isSelected (&a));

    // Shift adds to the selection.
    selection().selectOnly (&b);
    SyntheticInput::dragFromTo (*pane, ca - juce::Point<float> (20.0f, 20.0f), ca + juce::Point<float> (20.0f, 20.0f),
                                juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE (selection().isSelected (&a));
    EXPECT_TRUE (selection().isSelected (&b));

    // A right click offers the band types; the chosen one is added, a dismissed menu adds none.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    // The answer is scripted before the click and handed over only by deliverPendingAnswers, so
    // the count must be read after that call.
    choices.chooseItem ("notch");
    const int count = instance->getScene().getNumItems();
    SyntheticInput::click (*pane, { 450.0f, 200.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    choices.deliverPendingAnswers();
    ASSERT_EQ (instance->getScene().getNumItems(), count + 1);
    EXPECT_EQ (instance->getScene().getTypedItems().getLast()->getTypeIndex(), eq::notch);
    EXPECT_EQ (host.history.getUndoDescription(), "add band");

    choices.dismissMenu();
    SyntheticInput::click (*pane, { 450.0f, 200.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    choices.deliverPendingAnswers();
    EXPECT_EQ (instance->getScene().getNumItems(), count + 1);
}

TEST_F (DotPaneTest, AuditionsEndOnReleaseAndWhenTheHandleGoes)
{
    // Two ways to audition, two ways to start it, and whether the handle vanishes while the button
    // is down. follow is expected to matter only without legacy mode, where it sets the listen
    // channel override.
    struct Case { bool legacy, middle, follow, destroy; };
    const Case cases[] = {
        { false, false, false, false }, { false, true, true, false }, { true, false, false, false }, { true, true, false, false },
        { false, false, true, true },   { true, false, false, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.legacy ? "legacy" : "listen band") + (c.middle ? " middle" : " alt")
                      + (c.follow ? " follow" : "") + (c.destroy ? " destroyed" : ""));
        // Replacing the instance destroys the previous one, so no pane may still refer to it. The
        // reset at the end of each round sees to that.
        instance = std::make_unique<eq::EQScenes>();
        instance->getMonitorLegacyModeParameter().setValue (c.legacy ? 1.0 : 0.0);
        instance->getMonitorFollowChannelParameter().setValue (c.follow ? 1.0 : 0.0);
        // A band on a channel other than "all" gives the follow setting something distinct to
        // report: mid when it is on, -1 when it is off.
        auto& band = add (0.5, 0.3, eq::midChannel);
        band.getTypeParameter().setValue (eq::peak);
        band.getWidthParameter().setValue (0.2);
        auto& scene = instance->getScene();
        scene.getGainParameter().setValue (1.0);
        show();

        const juce::ModifierKeys mods (c.middle ? juce::ModifierKeys::middleButtonModifier
                                                : juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
        // Held by pointer because only the Alt cases need it, and declared outside the if so that
        // the key stays down through the release.
        std::unique_ptr<gui::ScopedModifierKeys> alt;
        if (! c.middle)
            alt = std::make_unique<gui::ScopedModifierKeys> (juce::ModifierKeys (juce::ModifierKeys::altModifier));

        auto& handle = handleOf (band);
        const auto from = handle.getBounds().getCentre().toFloat();
        SyntheticInput::press (handle, SyntheticInput::centreOf (handle), mods);
        SyntheticInput::drag (*pane, from + juce::Point<float> (10.0f, 0.0f), mods);

        // Legacy mode alters the band and the scene's gain themselves, so there is something to
        // put back. The other mode leaves the listening to the scene's own band, which takes over
        // the band's frequency.
        if (c.legacy)
        {
            EXPECT_EQ (band.getTypeIndex(), eq::bandPass);
            EXPECT_NE (scene.getGainParameter().getValue(), 1.0);
        }
        else
        {
            EXPECT_FALSE (scene.getSceneBand().isMuted());
            EXPECT_TRUE (scene.getSceneBand().isShownInView());
            EXPECT_EQ (scene.getSceneBand().getFrequencyParameter().getValue(), band.getFrequencyParameter().getValue());
            EXPECT_EQ (scene.getListenChannelOverride(), c.follow ? eq::midChannel : -1);
        }

        if (c.destroy)
        {
            // The button is still down here, and handle is dangling from this line on. The release
            // goes to the host, whose coordinates match the pane's because the pane sits at its
            // origin.
            pane.reset();
            SyntheticInput::release (host, from + juce::Point<float> (10.0f, 0.0f), mods);     // ends the gesture
        }
        else
            SyntheticInput::release (*pane, from + juce::Point<float> (10.0f, 0.0f), mods);

        // Both modes and both endings must arrive at this same state. The comparisons are exact,
        // so the old values have to be restored as they were, not recomputed. The band belongs to
        // the scene and can be read after the pane is gone.
        EXPECT_EQ (band.getTypeIndex(), eq::peak);
        EXPECT_EQ (band.getWidthParameter().getValue(), 0.2);
        EXPECT_EQ (scene.getGainParameter().getValue(), 1.0);
        EXPECT_TRUE (scene.getSceneBand().isMuted());
        EXPECT_FALSE (scene.getSceneBand().isListening());
        EXPECT_EQ (scene.getListenChannelOverride(), -1);
        pane.reset();
    }
}

TEST_F (DotPaneTest, TheHandleMenu)
{
    auto& a = add (0.4, 0.3);
    show();
    // A second instance gives the "copy to" and "move to" menus a target besides the own one.
    auto other = std::make_unique<eq::EQScenes>();
    other->setName ("other");
    auto& history = host.history;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    auto openMenu = [&]
    {
        // Looked up on each call, since the band leaves the scene and returns between some of the
        // menus.
        auto& h = handleOf (a);
        SyntheticInput::click (h, SyntheticInput::centreOf (h), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    };

    // The entries and their ids; the own instance is ticked, and disabled under "move to".
    choices.dismissMenu();
    openMenu();
    choices.deliverPendingAnswers();
    ASSERT_FALSE (choices.getRequests().empty());
    // Refers into the recorded requests, so it and the entries found through it are read before
    // another menu is opened.
    const auto& request = choices.getRequests().back();

    for (auto [text, id] : { std::pair<const char*, int> { "remove", 1 }, { "duplicate", 2 }, { "mirror", 3 }, { "enabled", 4 },
                             { "peak", 101 }, { "minimal phase", 151 }, { "linear phase", 152 },
                             { "all", 201 }, { "side", 205 } })
    {
        const auto* entry = request.findMenuEntry (text);
        ASSERT_NE (entry, nullptr) << text;
        EXPECT_EQ (entry->itemId, id) << text;
    }

    // The eleven band types take ids 101 to 111.
    int types = 0;
    // The upper bound of 150 keeps out the phase entries, whose ids start at 151.
    for (auto& entry : request.menuItems)
        if (entry.itemId > 100 && entry.itemId < 150)
            ++types;

    EXPECT_EQ (types, 11);

    // Every entry of the band's own shows its icon.
    for (auto& entry : request.menuItems)
        if (entry.itemId > 0 && entry.itemId < 1000)
            EXPECT_TRUE (entry.hasImage) << entry.text;
    EXPECT_TRUE (request.findMenuEntry ("enabled")->isTicked);
    const auto* moveOwn = request.findMenuEntry ("move to > " + instance->getName());
    ASSERT_NE (moveOwn, nullptr);
    EXPECT_TRUE (moveOwn->isTicked);
    EXPECT_FALSE (moveOwn->isEnabled);
    ASSERT_NE (request.findMenuEntry ("copy to > other"), nullptr);
    EXPECT_TRUE (request.findMenuEntry ("copy to > other")->isEnabled);

    // What each entry does, and its step.
    struct Case { const char* text; const char* step; std::function<bool()> done; };
    const Case cases[] = {
        { "mirror", "mirror band(s)", [&] { return a.getGainParameter().getValue() == -0.3; } },
        { "enabled", "toggle mute", [&] { return a.isMuted(); } },
        { "notch", "change type", [&] { return a.getTypeIndex() == eq::notch; } },
        { "linear phase", "change kind", [&] { return a.isLinearPhase(); } },
        { "side", "change channel", [&] { return a.getChannelIndex() == eq::sideChannel; } },
        { "duplicate", "duplicate", [&] { return instance->getScene().getNumItems() == 2; } },
        { "copy to > other", "copy band", [&] { return other->getScene().getNumItems() == 1; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        choices.chooseItem (juce::String (c.text));
        openMenu();
        choices.deliverPendingAnswers();
        EXPECT_TRUE (c.done());
        EXPECT_EQ (history.getUndoDescription(), c.step);
        history.undo();
        EXPECT_FALSE (c.done());
    }

    // "move to" takes the band to the other instance; one undo brings it back.
    choices.chooseItem (juce::String ("move to > other"));
    openMenu();
    choices.deliverPendingAnswers();
    EXPECT_EQ (other->getScene().getNumItems(), 1);
    EXPECT_EQ (instance->getScene().getNumItems(), 0);
    EXPECT_EQ (history.getUndoDescription(), "move band");
    history.undo();
    // Messages run before the next openMenu, which needs a handle for the band that has just come
    // back.
    pumpMessages (30);
    EXPECT_EQ (other->getScene().getNumItems(), 0);
    EXPECT_EQ (instance->getScene().getNumItems(), 1);

    // An instance destroyed while the menu is open makes its entry do nothing.
    choices.chooseItem (juce::String ("copy to > other"));
    openMenu();
    // The entry was chosen for an instance that is gone when the answer arrives, so the answer
    // must cope with a target that no longer exists.
    other.reset();
    choices.deliverPendingAnswers();
    EXPECT_EQ (instance->getScene().getNumItems(), 1);
}

TEST_F (DotPaneTest, AHandleShowsItsTypeIconInItsBandColour)
{
    auto& a = add (0.5, 0.0);
    a.getTypeParameter().setValue (eq::lowShelf);
    show();
    auto& h = handleOf (a);
    const auto colour = instance->getBandColour (-1, instance.get());

    // Starts transparent and is painted by the handle alone, in its own coordinates, so no pixel
    // comes from the pane behind it.
    juce::Image image (juce::Image::ARGB, h.getWidth(), h.getHeight(), true);
    {
        juce::Graphics g (image);
        h.paint (g);
    }

    // Inside the shape: pixels of the band colour, and the icon's pixels towards the dark colour.
    int banded = 0, dark = 0;
    // Only the middle 14 by 14 pixels of the 30-pixel handle are scanned, which leaves out its rim
    // and the area around the shape.
    for (int y = 8; y < 22; ++y)
    {
        for (int x = 8; x < 22; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // A pixel counts once at most. With a band red of 200, a red of 193 to 207 with a
            // matching green is banded, and a nearly opaque pixel with red below 100 is dark.
            if (std::abs (p.getRed() - colour.getRed()) < 8 && std::abs (p.getGreen() - colour.getGreen()) < 8)
                ++banded;
            else if (p.getRed() < colour.getRed() / 2 && p.getAlpha() > 200)
                ++dark;     // the icon's thin lines blend towards the dark colour
        }
    }

    EXPECT_GT (banded, 10);
    EXPECT_GT (dark, 4);

}
