// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/VromPadEditor.h"

#include "Tarqlib/editors/MultiFxChainUI.h"
#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/SoundSetupLayerEditor.h"
#include "Tarqlib/editors/VoiceGroupViews.h"
#include "Tarqlib/gui/AudioItemEditor.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/ContextEditor.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Vrom/Vrom3ColLayout.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace tarq;
using editors::SoundSetupLayerEditor;
using editors::VromPadEditor;
using test::SyntheticInput;
using Rect = juce::Rectangle<int>;

namespace
{
    // Ownership passes to the caller only if the pad made a VromPadEditor. The type is tested on
    // the pointer while made still owns it, so an editor of another type is deleted here and the
    // caller gets null.
    std::unique_ptr<VromPadEditor> makeEditor (vrom::VromPad& pad)
    {
        auto made = pad.createEditor();

        if (dynamic_cast<VromPadEditor*> (made.get()) == nullptr)
            return {};

        // After release() nothing owns the editor until the new unique_ptr takes it. The cast
        // cannot give null, as the same object passed it above.
        return std::unique_ptr<VromPadEditor> (dynamic_cast<VromPadEditor*> (made.release()));
    }

    // The loop runs from the list's last item down to its first, so rows[0] is the layer row with
    // the highest index in the list component. Items of other types are skipped, and an editor
    // without a list gives an empty array. The pointers belong to the list, so fetch them again
    // after anything that may rebuild it.
    juce::Array<SoundSetupLayerEditor*> rowsOf (VromPadEditor& editor)
    {
        juce::Array<SoundSetupLayerEditor*> rows;

        if (auto* list = editor.getLayerList().getListComp())
            for (int i = list->getNumItems(); --i >= 0;)
                if (auto* row = dynamic_cast<SoundSetupLayerEditor*> (list->getItem (i)))
                    rows.add (row);

        return rows;
    }

    struct PadEditorRig
    {
        // The body runs after the members are built and before a test can ask a pad for its
        // editor. Choices stands before scope, which refers to it, and so outlives it. A test
        // declares its editor after the rig, so the editor goes before the host and the instrument
        // do.
        PadEditorRig()  { gui::installEditorFactories(); }

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        test::TestHost host { 700, 700 };
    };
}

//==============================================================================
TEST (VromPadEditor, TheTopRowAndTheStretcherAt600Wide)
{
    PadEditorRig rig;
    auto editor = makeEditor (rig.instrument.pad (0));
    ASSERT_NE (editor, nullptr) << "the pad's editor";
    rig.host.show (*editor, { 0, 0, 600, 500 });

    // The label's 75 pixels leave 525 of the 600, which the preset bar and the chooser share as
    // 262 and 263, the odd pixel going to the chooser. The row is 28 high, so the stretcher starts
    // at 28 and keeps 500 - 28 = 472.
    EXPECT_EQ (editor->getNameLabel()->getBounds(), Rect (0, 0, 75, 28));
    EXPECT_EQ (editor->getNameLabel()->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (editor->getPresetBar().getBounds(), Rect (75, 0, 262, 28));
    EXPECT_EQ (editor->getVoiceGroupChooser().getBounds(), Rect (337, 0, 263, 28));
    EXPECT_EQ (editor->getVoiceGroupChooser().getCaption(), "pad-voice-group");
    EXPECT_EQ (editor->getStretcher().getBounds(), Rect (0, 28, 600, 472));
    // This string is compared letter for letter. The stretcher's proportions are looked up in the
    // UI state under the same ID in the reopening test, so a change of spelling here has to be
    // made there too.
    EXPECT_EQ (editor->getStretcher().getComponentID(), "PadEdtior");
    EXPECT_EQ (editor->getOverlay().getBounds(), Rect (0, 0, 600, 500));
    EXPECT_EQ (editor->getChainView().getTitleButton().getButtonText(), "padFX");
    // Addresses are compared, so the view has to show the pad's own bus and not an equal copy.
    EXPECT_EQ (editor->getChainView().getChain(), &rig.instrument.pad (0).getBus());
    EXPECT_TRUE (editor->isOpaque());
    EXPECT_EQ (editor->getContextStack(), &rig.instrument.pad (0).getContextStack());

    // The layers above the chain, 80 % and 20 % of what the stretcher has.
    auto& layers = editor->getLayerList();
    auto& chain = editor->getChainView();
    EXPECT_EQ (layers.getY(), 0);
    EXPECT_LT (layers.getBottom(), chain.getY());
    // 0.8 * 472 is 377.6, so heights from 370 to 385 pass. The tolerance leaves room for the gap
    // between the two views and for rounding.
    EXPECT_NEAR (layers.getHeight(), 0.8 * 472, 8);
    EXPECT_EQ (chain.getBottom(), 472);

    // A pad without layers: an empty list above its chain.
    EXPECT_EQ (rig.instrument.pad (0).getSoundSetups().getNumItems(), 0);
    ASSERT_NE (layers.getListComp(), nullptr);
    EXPECT_EQ (layers.getListComp()->getNumItems(), 0);
    test::Snapshots::savePng (*editor, "vrom-pad-editor-empty");
}

TEST (VromPadEditor, AZeroSizedEditorLaysOutNothingAndAResizedChainLaysItOutAgain)
{
    PadEditorRig rig;
    auto editor = makeEditor (rig.instrument.pad (0));
    ASSERT_NE (editor, nullptr);
    rig.host.show (*editor, { 0, 0, 0, 0 });

    // An empty rectangle has y 0, not 28, so the stretcher was not even moved below the top row.
    EXPECT_EQ (editor->getPresetBar().getBounds(), Rect());
    EXPECT_EQ (editor->getStretcher().getBounds(), Rect());

    editor->setSize (600, 500);
    EXPECT_EQ (editor->getStretcher().getBounds(), Rect (0, 28, 600, 472));

    // The stretcher goes wrong by hand; a resize of the chain view puts it right again.
    editor->getStretcher().setBounds (0, 0, 10, 10);
    // The height has to change by at least a pixel, because JUCE sends no resize for a size that
    // stays the same. The one added pixel is what sets off the new layout.
    editor->getChainView().setSize (editor->getChainView().getWidth(), editor->getChainView().getHeight() + 1);
    EXPECT_EQ (editor->getStretcher().getBounds(), Rect (0, 28, 600, 472));
}

TEST (VromPadEditor, TheStretchersProportionsSurviveReopening)
{
    PadEditorRig rig;
    auto editor = makeEditor (rig.instrument.pad (0));
    rig.host.show (*editor, { 0, 0, 600, 500 });
    auto* bar = editor->getStretcher().getBar (0);
    ASSERT_NE (bar, nullptr);
    const int before = editor->getLayerList().getHeight();
    // The bar is dragged 100 pixels up, from y 3 to y -97 in its own coordinates. Asking for a
    // loss of just over 50 proves the drag took effect without fixing the exact height, which is
    // compared after reopening.
    SyntheticInput::dragFromTo (*bar, { 100.0f, 3.0f }, { 100.0f, -97.0f });
    const int after = editor->getLayerList().getHeight();
    EXPECT_LT (after, before - 50);
    // The first editor is gone before the second opens, so the height cannot be read from a live
    // one and has to come from the stored state.
    editor.reset();

    // Another pad is opened on purpose: the proportions belong to the stretcher's ID and are
    // shared by the pads' editors, not kept for each pad.
    auto reopened = makeEditor (rig.instrument.pad (1));
    rig.host.show (*reopened, { 0, 0, 600, 500 });
    EXPECT_EQ (reopened->getLayerList().getHeight(), after);
    EXPECT_NE (rig.host.uiState.getElement().getChildByAttribute ("id", "PadEdtior"), nullptr)
        << rig.host.uiState.getElement().toString();
}

TEST (VromPadEditor, ThePadGoesBeforeItsEditor)
{
    PadEditorRig rig;
    auto layerFile = vrom::test::writeStepWav ("gone.wav", 44100.0, 1000, 0.5f);
    rig.instrument.addLayer (rig.instrument.pad (0), layerFile);
    // Declared outside the inner block so that the editor outlives the instrument whose pad it
    // shows.
    std::unique_ptr<VromPadEditor> editor;
    {
        vrom::test::Instrument other;
        other.addLayer (other.pad (0), layerFile);
        editor = makeEditor (other.pad (0));
        rig.host.show (*editor, { 0, 0, 600, 500 });
        test::pumpMessages();
    }
    test::pumpMessages();
    EXPECT_EQ (editor->getPad(), nullptr);
    EXPECT_EQ (editor->getContextStack(), nullptr);
    // With no pad left, a resize and a paint still run through the editor. Nothing is asserted
    // about the result; the steps pass by not crashing.
    editor->setSize (500, 400);
    test::Snapshots::savePng (*editor, "vrom-pad-editor-gone");
    editor.reset();
}

//==============================================================================
namespace
{
    /** The instrument with layers on its first two pads, in the editor window. */
    struct WindowRig
    {
        WindowRig()
        {
            test::clearDataFolders();
            gui::installEditorFactories();

            // Four files, pad1-1.wav to pad2-2.wav. On each pad the first layer has 4000 frames at
            // 0.5 and the second 6000 at 0.25, so the two can be told apart by length and level.
            for (int p = 0; p < 2; ++p)
                for (int l = 0; l < 2; ++l)
                    instrument.addLayer (instrument.pad (p), vrom::test::writeStepWav (
                        "pad" + juce::String (p + 1) + "-" + juce::String (l + 1) + ".wav", 44100.0, 4000 + 2000 * l, 0.5f / (l + 1), 2));

            // One pad is selected before the window opens, so shownPadEditor() has an editor to
            // return without a click.
            instrument.product->getPadGrid().getSelection().selectOnly (&instrument.pad (0));
            editor = test::openEditorWindow (instrument.frame);
            test::pumpMessages (100);
        }

        // The window is closed by hand because members are destroyed only after this body.
        // Otherwise the folders would be cleared with the window still open.
        ~WindowRig()
        {
            editor.reset();
            test::clearDataFolders();
        }

        // This and the other accessors that return a reference dereference their casts unchecked,
        // so a test asserts that editor is not null before it uses them.
        vrom::Vrom3ColLayout& layout()      { return *dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent()); }

        gui::AudioItemListEditorComp& padPane()
        {
            return *dynamic_cast<gui::AudioItemListEditorComp*> (layout().getRightBar()->getPane (0));
        }

        // Null when the pane shows something other than a VromPadEditor, which is why tests assert
        // the result before using it.
        VromPadEditor* shownPadEditor()     { return dynamic_cast<VromPadEditor*> (padPane().getEditor()); }

        gui::ContextEditor& contextArea()   { return *dynamic_cast<gui::ContextEditor*> (layout().getMiddleBar()->getPane (0)); }

        editors::PadGridGUI& grid()         { return *dynamic_cast<editors::PadGridGUI*> (layout().getMiddleBar()->getPane (1)); }

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        std::unique_ptr<gui::TarqFrameGUI> editor;
    };
}

TEST (VromPadEditorInTheWindow, TheSelectedPadsEditorFillsThePadPane)
{
    WindowRig rig;
    ASSERT_NE (rig.editor, nullptr);
    rig.editor->setSize (900, 556);
    test::pumpMessages (100);
    EXPECT_EQ (rig.editor->getWidth(), 900);
    EXPECT_EQ (rig.editor->getHeight(), 556);
    auto* shown = rig.shownPadEditor();
    ASSERT_NE (shown, nullptr) << "the selected pad's editor, not a stand-in";
    EXPECT_EQ (shown->getPad(), &rig.instrument.pad (0));
    EXPECT_EQ (rowsOf (*shown).size(), 2);

    auto& right = *rig.layout().getRightBar();
    EXPECT_EQ (right.getWidth(), 193);
    EXPECT_EQ (right.getHeight(), 500);
    // The differences come back as a list of texts, which becomes the failure message. The
    // expectations do not stop the test, so the dump and the picture are saved after a mismatch as
    // well.
    const auto mismatches = test::Snapshots::checkExpectation (right, juce::File (TARQ_VROM_EXPECTED_DIR).getChildFile ("right-bar.json"),
                                                               "vrom-right-bar-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::saveDump (right, "vrom-right-bar");
    test::Snapshots::savePng (*rig.editor, "vrom-editor-pad-editor");
}

TEST (VromPadEditorInTheWindow, AClickOnAPadShowsItsEditorAndItsLayersSoundGoesToTheContextArea)
{
    WindowRig rig;
    ASSERT_NE (rig.editor, nullptr);
    auto* view = rig.grid().getPadView (0, 1);      // the second pad
    ASSERT_NE (view, nullptr);
    SyntheticInput::click (*view, { 40.0f, 4.0f });
    test::pumpMessages (100);

    auto* shown = rig.shownPadEditor();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getPad(), &rig.instrument.pad (1));
    auto& padTwoStack = rig.instrument.pad (1).getContextStack();
    // The click does two things: it swaps the editor in the pad pane, and it makes the pad's own
    // context stack the active scene. The layer's sound can then appear in the context area.
    EXPECT_EQ (rig.instrument.frame.getContextEditorManager().getActiveScene(), &padTwoStack);

    auto rows = rowsOf (*shown);
    ASSERT_EQ (rows.size(), 2);
    SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f });
    test::pumpMessages (150);

    auto* layer = rows[0]->getLayer();
    ASSERT_NE (layer, nullptr);
    auto* sound = layer->getProvider().getSound();
    EXPECT_TRUE (padTwoStack.isTop (sound));
    auto* wave = test::findComponentById (rig.contextArea(), "WaveView");
    ASSERT_NE (wave, nullptr) << "the layer's sound editor in the context area";
    // Being in the component tree is not enough: isShowing() also needs each parent to be visible
    // and the window to be on screen.
    EXPECT_TRUE (wave->isShowing());
    test::Snapshots::savePng (*rig.editor, "vrom-editor-layer-sound");
    test::Snapshots::saveDump (*rig.editor, "vrom-editor-layer-sound");
}

TEST (VromPadEditorInTheWindow, AKeyboardSelectionOfAnotherPadKeepsEachPadsOwnScene)
{
    WindowRig rig;
    ASSERT_NE (rig.editor, nullptr);
    auto& manager = rig.instrument.frame.getContextEditorManager();
    auto& padOne = rig.instrument.pad (0);
    auto& padTwo = rig.instrument.pad (1);

    // Pad one was clicked: its scene is the active one.
    SyntheticInput::click (*rig.grid().getPadView (0, 0), { 40.0f, 4.0f });
    test::pumpMessages (100);
    EXPECT_EQ (manager.getActiveScene(), &padOne.getContextStack());

    // Pad two is selected without a click, then its second layer by the keyboard.
    rig.instrument.product->getPadGrid().getSelection().selectOnly (&padTwo);
    test::pumpMessages (100);
    auto* shown = rig.shownPadEditor();
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->getPad(), &padTwo);
    auto rows = rowsOf (*shown);
    ASSERT_EQ (rows.size(), 2);
    padTwo.getSoundSetups().getSelection().selectOnly (rows[0]->getLayer());
    test::pumpMessages();
    // Messages have run since the rows were collected, so they are fetched again before one gets
    // the key press.
    rows = rowsOf (*shown);
    EXPECT_TRUE (SyntheticInput::pressKey (*rows[0], juce::KeyPress (juce::KeyPress::downKey)));
    test::pumpMessages (100);

    // Down moves from the layer of rows[0] to the pad's second layer, index 1 in its sound setups,
    // and that layer's sound has to come to the top of pad two's stack.
    auto* secondSound = dynamic_cast<sampler::SoundSetup*> (padTwo.getSoundSetups().getItem (1))->getProvider().getSound();
    EXPECT_TRUE (padTwo.getContextStack().isTop (secondSound));
    EXPECT_FALSE (padOne.getContextStack().contains (secondSound)) << "pad one keeps its own sounds";
    EXPECT_EQ (manager.getActiveScene(), &padTwo.getContextStack());
}

//==============================================================================
namespace
{
    /** The components of the tree whose own timer runs, by class and ID. */
    void listRunningTimers (juce::Component& root, juce::StringArray& running)
    {
        // The cast goes sideways from Component to Timer, so it finds components that inherit a
        // timer themselves. A timer held as a member, or one outside this tree, is not seen; the
        // popup's and the shared one are therefore checked separately by the test.
        if (auto* timer = dynamic_cast<juce::Timer*> (&root); timer != nullptr && timer->isTimerRunning())
            running.add (test::Snapshots::classNameOf (root) + " " + root.getComponentID());

        for (auto* child : root.getChildren())
            listRunningTimers (*child, running);
    }
}

TEST (VromPadEditorInTheWindow, ASecondAfterTheLastInputOnlyTheSharedPollsRun)
{
    WindowRig rig;
    ASSERT_NE (rig.editor, nullptr);
    auto* shown = rig.shownPadEditor();
    ASSERT_NE (shown, nullptr);
    auto rows = rowsOf (*shown);
    ASSERT_EQ (rows.size(), 2);

    // The first layer expanded, its sound in the context area; the pointer crosses the views.
    SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f });
    test::pumpMessages (100);
    ASSERT_NE (test::findComponentById (rig.contextArea(), "WaveView"), nullptr);
    rows = rowsOf (*shown);
    // The pointer visits three views in turn and then leaves, so whatever hovering starts in them
    // has to stop again by itself.
    SyntheticInput::move (rows[0]->getSourceStrip(), { 150.0f, 10.0f });
    SyntheticInput::move (rig.grid(), { 50.0f, 50.0f });
    SyntheticInput::move (rig.contextArea(), { 100.0f, 40.0f });
    SyntheticInput::leaveWindow (*rig.editor);
    // One second for timers to run out, with 100 ms to spare.
    test::pumpMessages (1100);

    juce::StringArray running;
    listRunningTimers (*rig.editor, running);
    EXPECT_TRUE (running.isEmpty()) << running.joinIntoString ("\n");
    EXPECT_FALSE (rig.editor->hasPendingRequest()) << "no help waits";

    // Asking without creating matters: a popup that was never needed stays unmade and counts as
    // quiet.
    if (auto* popup = gui::CompPopup::getInstanceWithoutCreating())
    {
        EXPECT_FALSE (popup->isTimerRunning());
    }

    // What may run: the shared repaint timer that carries the grid's activity poll.
    auto* shared = gui::LimitedRepaintTimer::getInstanceWithoutCreating();
    ASSERT_NE (shared, nullptr);
    // The timer is shared, so other views may poll through it too; at least one poller is
    // expected, not exactly one.
    EXPECT_GE (shared->getNumPollers(), 1);
}

TEST (VromPadEditorInTheWindow, TheEditorOpensOnTheFullInstrument)
{
    // The editor window's opening on 128 pads of two layers, for the record (timed properly by
    // the editors' benchmark).
    test::clearDataFolders();
    gui::installEditorFactories();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope { choices };
    vrom::test::Instrument instrument;
    // 8 by 16 gives the 128 pads that the loop below fills. Their 256 layers all name the same
    // file.
    instrument.product->getPadGrid().setSize (8, 16);
    const auto file = vrom::test::writeStepWav ("full.wav", 44100.0, 4410, 0.5f, 2);

    for (int p = 0; p < 128; ++p)
        for (int l = 0; l < 2; ++l)
            instrument.addLayer (instrument.pad (p), file, false);

    instrument.prepare (44100.0, 512);
    instrument.product->getPadGrid().getSelection().selectOnly (&instrument.pad (0));
    instrument.pad (0).getSoundSetups().getSelection().selectOnly (instrument.pad (0).getSoundSetups().getItem (0));
    // Messages left over from building the instrument are handled before the clock starts, so they
    // do not count as construction time.
    test::pumpMessages (100);

    auto start = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<juce::AudioProcessorEditor> editor (instrument.frame.createEditor());
    const auto construction = juce::Time::getMillisecondCounterHiRes() - start;
    ASSERT_NE (editor, nullptr);

    start = juce::Time::getMillisecondCounterHiRes();
    editor->setBounds (0, 0, 900, 556);
    const auto layout = juce::Time::getMillisecondCounterHiRes() - start;

    start = juce::Time::getMillisecondCounterHiRes();
    // The image is made inside the timed span, so the paint figure includes allocating and
    // clearing it.
    juce::Image image (juce::Image::ARGB, 900, 556, true);
    {
        // The inner block ends the graphics context before the time is read and before the image
        // is saved.
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }
    const auto paint = juce::Time::getMillisecondCounterHiRes() - start;

    // The times are printed and not checked, so a slow machine cannot fail the test.
    std::cout << "editor on 128 pads x 2 layers (sanitizer build): construction " << construction << " ms, layout "
              << layout << " ms, first paint " << paint << " ms, total " << construction + layout + paint << " ms\n";
    test::Snapshots::saveImage (image, "vrom-editor-full-instrument");
    // The editor goes before the instrument whose frame made it, as JUCE requires of a processor's
    // editor, and before the folders are cleared.
    editor.reset();
    test::clearDataFolders();
}
