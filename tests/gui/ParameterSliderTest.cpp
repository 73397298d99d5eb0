// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ParameterGroup.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "Tarqlib/core/ParameterPropertyComp.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/core/SimpleParameter.h"

#include "modulation/ModulationTestRig.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::ParameterSlider;
using tarq::test::SyntheticInput;

namespace
{
    // Drives parameter sliders through synthetic mouse, wheel and key input and checks values,
    // undo history, shown text, help and popups. The fixture tests share a slider of 120 by 24
    // bound to Gain, which runs from 0 to 1 and starts at 0.5; the two tests at the end build
    // their own host. Input reaches the slider, which sets its bound parameters and records in the
    // host's history, and undoing shows which changes belong together. Results that arrive by
    // message or timer are read after pumping the loop.
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

    struct ParameterSliderTest : public ::testing::Test
    {
        ParameterSliderTest()
        {
            host.show (slider, { 20, 20, 120, 24 });
        }

        /** The number of undoable actions of the last transaction. */
        int actionsOfLastTransaction()
        {
            return host.history.getNumActionsInCurrentTransaction();
        }

        test::TestHost host;
        core::SimpleParameter gain { "Gain", 0.0, 1.0, 0.5 };
        // Declared last so that it is destroyed before the parameter and the host it uses.
        ParameterSlider slider { &gain, {}, false };
    };

    /** Notes whether the lock above the slider was held while a parameter changed. */
    struct LockSpy : public core::ParameterListener
    {
        explicit LockSpy (juce::CriticalSection& l) : lock (l) {}

        void parameterChanged (core::Parameter*, core::TarqHistory*) override
        {
            changes += 1;
            changesUnderLock += test::isLockHeld (lock) ? 1 : 0;
        }

        juce::CriticalSection& lock;
        int changes = 0, changesUnderLock = 0;
    };
}

TEST_F (ParameterSliderTest, DragsMoveByTheStepScaleAndRecordOneTransaction)
{
    struct Case { const char* name; juce::ModifierKeys mods; double expected; };

    // The drag goes 100 pixels up. Plain, that adds 0.2, or 0.002 a pixel; with Shift it adds
    // 0.02, a tenth of that.
    for (auto c : { Case { "plain", {}, 0.7 }, Case { "shift", shift, 0.52 } })
    {
        SCOPED_TRACE (c.name);
        gain.setValue (0.5);
        host.history.clearUndoHistory();
        SyntheticInput::dragFromTo (slider, { 60.0f, 12.0f }, { 60.0f, -88.0f }, c.mods);
        EXPECT_NEAR (gain.getValue(), c.expected, 1.0e-9);
        EXPECT_EQ (host.history.getUndoDescription(), "Gain");
        EXPECT_EQ (actionsOfLastTransaction(), 1);
        host.history.undo();
        EXPECT_NEAR (gain.getValue(), 0.5, 1.0e-9);
    }

    // Back to the press point restores the value; two bound parameters give two actions.
    core::SimpleParameter other ("Other", 0.0, 1.0, 0.2);
    slider.addParameter (&other);
    SyntheticInput::press (slider, { 60.0f, 12.0f });
    // Up 50 pixels adds 0.1 to both: 0.5 becomes 0.6 and 0.2 becomes 0.3.
    SyntheticInput::drag (slider, { 60.0f, -38.0f });
    EXPECT_NEAR (gain.getValue(), 0.6, 1.0e-9);
    EXPECT_NEAR (other.getValue(), 0.3, 1.0e-9);
    SyntheticInput::drag (slider, { 60.0f, 12.0f });
    EXPECT_NEAR (gain.getValue(), 0.5, 1.0e-9);
    // Ends 10 pixels from the press point so that both values differ from their start and there is
    // something to record, one action for each parameter.
    SyntheticInput::drag (slider, { 60.0f, 2.0f });
    SyntheticInput::release (slider, { 60.0f, 2.0f });
    EXPECT_EQ (actionsOfLastTransaction(), 2);
}

TEST_F (ParameterSliderTest, AClickWithoutMovementRecordsNothing)
{
    SyntheticInput::click (slider, { 60.0f, 12.0f });
    EXPECT_FALSE (host.history.canUndo());
    EXPECT_EQ (gain.getValue(), 0.5);
}

TEST_F (ParameterSliderTest, JumpOnPressSetsTheValueUnderTheMouse)
{
    slider.setJumpOnPress();
    // The slider is 120 wide, so x = 90 stands for 90 / 120 = 0.75.
    SyntheticInput::click (slider, { 90.0f, 12.0f });
    EXPECT_NEAR (gain.getValue(), 0.75, 1.0e-9);
    // Undo does not take the jump back: the value stays at 0.75.
    host.history.undo();
    EXPECT_NEAR (gain.getValue(), 0.75, 1.0e-9);
}

TEST_F (ParameterSliderTest, ATwoStateParameterTogglesAlsoAfterMoving)
{
    core::OnOffParameter power ("power", false);
    slider.setParameter (&power);
    SyntheticInput::click (slider, { 60.0f, 12.0f });
    EXPECT_EQ (power.getValue(), 1.0);
    // The mouse moves 10 pixels each way, yet the gesture still counts as a toggle and takes the
    // value from 1 to 0.
    SyntheticInput::dragFromTo (slider, { 60.0f, 12.0f }, { 70.0f, 2.0f });
    EXPECT_EQ (power.getValue(), 0.0);
    EXPECT_TRUE (host.history.canUndo());
}

TEST_F (ParameterSliderTest, CtrlClickResetsOnlyThePrimaryParameter)
{
    core::SimpleParameter other ("Other", 0.0, 1.0, 0.2);
    slider.addParameter (&other);
    gain.setValue (0.9);
    other.setValue (0.9);
    // Both parameters stand at 0.9 and a drag would move both, but the reset to the default of 0.5
    // reaches gain alone.
    SyntheticInput::click (slider, { 60.0f, 12.0f }, ctrl);
    EXPECT_EQ (gain.getValue(), 0.5);
    EXPECT_EQ (other.getValue(), 0.9);
    host.history.undo();
    EXPECT_NEAR (gain.getValue(), 0.9, 1.0e-9);
}

TEST_F (ParameterSliderTest, ARightClickAsksForTheMenuAndADragNever)
{
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    // Moving with the right button down must not count as a click, so no request may be recorded.
    SyntheticInput::dragFromTo (slider, { 60.0f, 12.0f }, { 60.0f, 2.0f }, rightButton);
    EXPECT_TRUE (choices.getRequests().empty());

    SyntheticInput::click (slider, { 60.0f, 12.0f }, rightButton);
    ASSERT_EQ (choices.getRequests().size(), 1u);
    EXPECT_EQ (choices.getRequests()[0].kind, gui::ScriptedUserChoices::RequestKind::menu);
    choices.deliverPendingAnswers();
}

TEST_F (ParameterSliderTest, WheelBurstsAreOneTransactionAndHoldTheLock)
{
    LockSpy spy (host.lock);
    gain.addListener (&spy);

    // Five events of 0.2 add 0.01 each, taking 0.5 to 0.55. They share one transaction, and the
    // spy must find the host's lock held at all five changes.
    for (int i = 0; i < 5; ++i)
        SyntheticInput::wheel (slider, { 60.0f, 12.0f }, 0.2f);

    EXPECT_NEAR (gain.getValue(), 0.55, 1.0e-9);
    EXPECT_EQ (host.history.getUndoDescription(), "change \"Gain\"");
    EXPECT_EQ (spy.changes, 5);
    EXPECT_EQ (spy.changesUnderLock, 5);

    // Waits until the burst has timed out, so that the next wheel event opens a transaction of its
    // own. The first undo then goes from 0.54 to 0.55, the second over the whole burst to 0.5.
    test::pumpMessages (600);
    EXPECT_FALSE (slider.isWheelBurstRunning());
    SyntheticInput::wheel (slider, { 60.0f, 12.0f }, -0.2f);
    EXPECT_NEAR (gain.getValue(), 0.54, 1.0e-9);

    host.history.undo();
    EXPECT_NEAR (gain.getValue(), 0.55, 1.0e-9);
    host.history.undo();
    EXPECT_NEAR (gain.getValue(), 0.5, 1.0e-9);

    SyntheticInput::wheel (slider, { 60.0f, 12.0f }, 0.2f, {}, 0.3f);
    EXPECT_NEAR (gain.getValue(), 0.5, 1.0e-9);
    // The spy is local while gain belongs to the fixture, so it must be removed before it goes out
    // of scope.
    gain.removeListener (&spy);
}

TEST_F (ParameterSliderTest, ShowsItsLabelWhenBoundValuesDiffer)
{
    core::SimpleParameter other ("Other", 0.0, 1.0, 0.5);
    other.setValue (0.5);
    gain.setValue (0.5);
    slider.addParameter (&other);
    SyntheticInput::move (slider, { 60.0f, 12.0f });
    EXPECT_EQ (slider.getShownText(), gain.getValueText());

    // The mouse is still over the slider, but with 0.5 and 0.25 bound no single value text would
    // be true, so the label is shown.
    other.setValue (0.25);
    EXPECT_EQ (slider.getShownText(), "Gain");

    SyntheticInput::leaveWindow (slider);
    test::pumpMessages (600);
    EXPECT_EQ (slider.getShownText(), "Gain");
}

TEST_F (ParameterSliderTest, AVerticalBarGrowsDownwardsBelowItsOrigin)
{
    core::SimpleParameter pan ("pan", -1.0, 1.0, 0.0);
    pan.setDrawFromOrigin (true);
    pan.setBarOrigin (0.0);
    pan.setValue (-0.5);
    ParameterSlider vertical (&pan, {}, false);
    host.show (vertical, { 200, 20, 24, 120 });

    const auto image = vertical.createComponentSnapshot (vertical.getLocalBounds());
    const auto& look = *gui::TobbelLook::getInstance();
    // On a height of 120 the origin 0 lies at y = 60 and the value -0.5 at y = 90. Row 75 is
    // inside the bar, row 45 above the origin and row 100 past the value.
    EXPECT_EQ (image.getPixelAt (3, 75), look.highlightColour);
    EXPECT_EQ (image.getPixelAt (3, 45), look.baseColour);
    EXPECT_EQ (image.getPixelAt (3, 100), look.baseColour);
}

TEST_F (ParameterSliderTest, TypedValuesCommitOnReturnAndFocusLossAndEscapeDiscards)
{
    juce::TextButton elsewhere ("elsewhere");
    elsewhere.setWantsKeyboardFocus (true);
    host.show (elsewhere, { 20, 80, 80, 24 });

    struct Case { const char* name; const char* typed; int how; double expected; };
    enum { viaReturn, viaFocusLoss, viaEscape };

    // The cases build on each other, as gain is not reset: return leaves 0.8, focus loss leaves
    // 0.3, and the others must keep that 0.3. "1e999" is beyond the range of a double.
    for (auto c : { Case { "return", "0.8", viaReturn, 0.8 }, Case { "focus loss", "0.3", viaFocusLoss, 0.3 },
                    Case { "escape", "0.9", viaEscape, 0.3 }, Case { "unreadable", "abc", viaReturn, 0.3 },
                    Case { "not a number", "nan", viaReturn, 0.3 }, Case { "too large", "1e999", viaReturn, 0.3 } })
    {
        SCOPED_TRACE (c.name);
        SyntheticInput::doubleClick (slider, { 60.0f, 12.0f });
        auto* editor = slider.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed);

        if (c.how == viaReturn)
            SyntheticInput::pressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        else if (c.how == viaEscape)
            SyntheticInput::pressKey (*editor, juce::KeyPress (juce::KeyPress::escapeKey));
        else
        {
            // The editor has to own the focus before it can lose it, hence the pump between the
            // two grabs.
            editor->grabKeyboardFocus();
            test::pumpMessages();
            elsewhere.grabKeyboardFocus();
        }

        test::pumpMessages();       // the editor tells its listeners asynchronously

        EXPECT_EQ (slider.getCurrentTextEditor(), nullptr);
        EXPECT_NEAR (gain.getValue(), c.expected, 1.0e-9);
    }
}

TEST_F (ParameterSliderTest, ADisplayOnlySliderIgnoresClicks)
{
    gain.setIndicatorFlag (true);
    test::pumpMessages();
    // Both start as true so that a false result can only come from the slider.
    bool self = true, children = true;
    slider.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    EXPECT_EQ (slider.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (ParameterSliderTest, HoverShowsTheHelpPanelAfterTheDelayAndAPressAtOnce)
{
    host.helpDelayMs = 50;
    SyntheticInput::move (slider, { 60.0f, 12.0f });
    // Nothing may show before the 50 ms have passed; the pump of 100 ms below then gives exactly
    // one entry.
    EXPECT_TRUE (host.helpLog.isEmpty());
    test::pumpMessages (100);
    EXPECT_EQ (host.helpLog, juce::StringArray { "panel" });
    SyntheticInput::press (slider, { 60.0f, 12.0f });
    EXPECT_EQ (host.helpLog.size(), 2);
    SyntheticInput::release (slider, { 60.0f, 12.0f });

    auto panel = slider.createHelpComponent();
    EXPECT_NE (dynamic_cast<core::ParameterAnalyzer*> (panel.get()), nullptr);

    // A slider deleted right after the mouse entered it shows nothing.
    SyntheticInput::leaveWindow (slider);
    host.helpLog.clear();
    auto doomed = std::make_unique<ParameterSlider> (&gain, juce::String(), false);
    host.show (*doomed, { 20, 200, 120, 24 });
    SyntheticInput::move (*doomed, { 10.0f, 10.0f });
    // Deleted inside the 50 ms delay. The pump afterwards gives help that is still pending the
    // chance to appear.
    doomed.reset();
    test::pumpMessages (100);
    EXPECT_TRUE (host.helpLog.isEmpty());
}

TEST (ToolbarSlider, DroppedModulationSourcesConnectInOneUndoStep)
{
    test::TestHost host;
    test::ModulationRig rig;
    auto* second = rig.context.lfos.add ("lfo2");
    gui::ToolbarSlider slider (&rig.cutoff, {}, false);
    host.show (slider, { 20, 20, 120, 24 });
    EXPECT_EQ (slider.getContainer(), &host);

    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    // The payload is one shared instance, so it is emptied before use and again at the end.
    payload.clear();
    core::SimpleParameter notASource ("x", 0.0, 1.0, 0.0);
    EXPECT_FALSE (slider.isInterestedInItems (payload));
    payload.addAudioItem (*rig.lfo);
    payload.addAudioItem (*second);
    EXPECT_TRUE (slider.isInterestedInItems (payload));

    // Called directly, without a real drag. Two sources give two connections, and one undo must
    // remove both.
    slider.itemDropped ({ gui::DragDescriptions::payload, &payload, { 5, 5 } });
    EXPECT_EQ (rig.cutoff.getConnections().size(), 2);
    EXPECT_EQ (host.history.getUndoDescription(), "add modulation");
    host.history.undo();
    EXPECT_EQ (rig.cutoff.getConnections().size(), 0);
    payload.clear();
}

TEST (ParameterWidgets, PropertyRowsFollowTheirParameterAndPopupsAreReused)
{
    test::TestHost host;
    core::SimpleParameter gain ("Gain", 0.0, 1.0, 0.5);
    core::ParameterPropertyComp first (gain), second (gain);
    host.show (first, { 10, 10, 300, 20 });
    host.show (second, { 10, 40, 300, 20 });

    auto* a = dynamic_cast<ParameterSlider*> (first.getChildComponent (0));
    auto* b = dynamic_cast<ParameterSlider*> (second.getChildComponent (0));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    gain.setValue (0.8);
    test::pumpMessages();
    EXPECT_EQ (a->getText(), gain.getValueText());
    EXPECT_EQ (b->getText(), gain.getValueText());
    EXPECT_EQ (a->getShownText(), gain.getValueText());

    auto widget = std::unique_ptr<juce::Component> (gain.createUIComponent());
    EXPECT_NE (dynamic_cast<gui::ToolbarSlider*> (widget.get()), nullptr);

    gui::ParameterGroup::showPopup (&gain, a, false);
    auto* popup = gui::CompPopup::getInstanceWithoutCreating();
    ASSERT_NE (popup, nullptr);
    auto* shown = popup->getContent();
    // The same parameter with another anchor: the popup keeps its content and moves to b.
    gui::ParameterGroup::showPopup (&gain, b, false);
    EXPECT_EQ (popup->getContent(), shown);
    EXPECT_EQ (popup->getAnchor(), b);
    EXPECT_FALSE (a->mayOpenPopupEditor());
    // Deleted by hand while the rows and the parameter it was opened for still exist.
    delete popup;
}
