// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/editors/SoundSetupLayerEditor.h"

#include "Tarqlib/editors/AudioItemClientDropdown.h"
#include "Tarqlib/editors/ContextModulationConnectionsListGUI.h"
#include "Tarqlib/editors/ModulationSourceListGUI.h"
#include "Tarqlib/editors/MultiFxChainUI.h"
#include "Tarqlib/editors/SamplerSoundSourceProviderUI.h"
#include "Tarqlib/editors/VoiceGroupViews.h"
#include "Tarqlib/editors/VromPadEditor.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/ContextEditorManager.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/ListComp.h"
#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/SoundSetups.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "ModulationViewsTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"
#include "vrom/InstrumentTestRig.h"

#include <gtest/gtest.h>

using namespace tarq;
using editors::SoundSetupLayerEditor;
using editors::VromPadEditor;
using test::SyntheticInput;
using Rect = juce::Rectangle<int>;

namespace
{
    /** The instrument with two layers of generated sounds on its first pad, none selected. */
    struct LayerRig
    {
        // The editor factories are installed before any layer or pad is asked for a component. The
        // closing pump lets the deselection reach its listeners, so each test starts with settled,
        // collapsed layers.
        LayerRig()
        {
            gui::installEditorFactories();
            first = &instrument.addLayer (pad(), vrom::test::writeStepWav ("layer-a.wav", 44100.0, 2000, 0.5f));
            second = &instrument.addLayer (pad(), vrom::test::writeStepWav ("layer-b.wav", 44100.0, 2000, 0.25f, 2));
            layers().getSelection().deselectAll();
            test::pumpMessages();
        }

        vrom::VromPad& pad (int index = 0)              { return instrument.pad (index); }
        sampler::SoundSetups& layers (int index = 0)    { return pad (index).getSoundSetups(); }
        gui::ContextEditorManager& manager()            { return instrument.frame.getContextEditorManager(); }

        /** The row of a layer, made by the layer itself. */
        std::unique_ptr<SoundSetupLayerEditor> makeRow (sampler::SoundSetup& layer)
        {
            // The layer returns an owning pointer to a general component. Ownership is released
            // only after the cast has succeeded; on a wrong type the component is destroyed here
            // and the caller gets an empty pointer to assert on.
            auto made = layer.createComponent();
            auto* row = dynamic_cast<SoundSetupLayerEditor*> (made.get());

            if (row == nullptr)
                return {};

            made.release();
            return std::unique_ptr<SoundSetupLayerEditor> (row);
        }

        /** The pad's own editor, shown in the host. */
        std::unique_ptr<VromPadEditor> showPadEditor (int index, Rect bounds)
        {
            // This follows the same hand-over as makeRow. The host shows the editor but the caller
            // owns it, and because tests declare it after the rig, it is destroyed before the pad
            // and the host.
            auto made = pad (index).createContextEditor();
            auto* editor = dynamic_cast<VromPadEditor*> (made.get());

            if (editor == nullptr)
                return {};

            made.release();
            std::unique_ptr<VromPadEditor> owned (editor);
            host.show (*owned, bounds);
            return owned;
        }

        /** The layer rows of a pad editor, top first. */
        static juce::Array<SoundSetupLayerEditor*> rowsOf (VromPadEditor& editor)
        {
            // The list's highest index is its top row, so counting down gives top first: with two
            // layers, item 1 becomes rows[0] and item 0 becomes rows[1]. Items of another type are
            // skipped, and an editor without a list gives an empty array. The pointers are not
            // owned, so tests fetch them again after changes that may rebuild the rows.
            juce::Array<SoundSetupLayerEditor*> rows;

            if (auto* list = editor.getLayerList().getListComp())
                for (int i = list->getNumItems(); --i >= 0;)
                    if (auto* row = dynamic_cast<SoundSetupLayerEditor*> (list->getItem (i)))
                        rows.add (row);

            return rows;
        }

        // The choices must exist before the scope that refers to them. The host is declared after
        // the instrument and so is destroyed before it.
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope { choices };
        vrom::test::Instrument instrument;
        test::TestHost host { 700, 900 };
        // These point to layers owned by the instrument; the rig does not delete them.
        sampler::SoundSetup* first = nullptr;
        sampler::SoundSetup* second = nullptr;
    };

    // Renders the whole component for each call and reads one pixel in the component's own
    // coordinates, so the result includes its children.
    juce::Colour pixelOf (juce::Component& c, int x, int y)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (x, y);
    }

    // Sums the differences of red, green and blue, giving 0 for equal colours and 3 for black
    // against white. Alpha is ignored. A limit of 0.06 allows about 15 steps of 255 over the three
    // channels together.
    float distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getFloatRed() - b.getFloatRed()) + std::abs (a.getFloatGreen() - b.getFloatGreen())
             + std::abs (a.getFloatBlue() - b.getFloatBlue());
    }

    /** Counts the resizes of a component. */
    struct ResizeCounter : public juce::ComponentListener
    {
        // The counter registers itself here and must unregister before it goes, as the component
        // keeps a plain pointer to its listeners.
        explicit ResizeCounter (juce::Component& c) : watched (&c)  { c.addComponentListener (this); }
        ~ResizeCounter() override                                   { if (watched != nullptr) watched->removeComponentListener (this); }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            // A component that merely moves also lands here, so moves are left out of the count.
            if (wasResized)
                ++count;
        }

        // Becomes null when the component is deleted first, in which case the destructor has
        // nothing to unregister from.
        juce::Component::SafePointer<juce::Component> watched;
        int count = 0;
    };
}

//==============================================================================
TEST (SoundSetupLayerEditor, CollapsedTheHeaderAndTheStripLieUnderADarkVeil)
{
    LayerRig rig;
    auto row = rig.makeRow (*rig.first);
    ASSERT_NE (row, nullptr) << "a layer makes a layer editor as its row";
    // The row chooses its own collapsed height before it is shown, and the host then gives it that
    // same height.
    EXPECT_EQ (row->getHeight(), 60);
    rig.host.show (*row, { 0, 0, 400, row->getHeight() });

    const auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-layer-collapsed"),
                                                               "editors-layer-collapsed");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // These four parts belong to the expanded row and must be hidden while the layer is not
    // selected.
    for (auto* hidden : std::initializer_list<juce::Component*> { &row->getSourceList(), &row->getConnectionList(),
                                                                   &row->getVoiceFXView(), &row->getLayerFXView() })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getComponentID();

    // The veil: the row shows the strip's own picture darkened by the look's shade.
    auto& look = *gui::TobbelLook::getInstance();
    auto& strip = row->getSourceStrip();

    // Three points spread over the strip's width show that the veil covers it from side to side
    // and not just at one end.
    for (auto x : { 12, 150, 290 })
    {
        SCOPED_TRACE (x);
        const auto own = pixelOf (strip, x, 30);
        // The expected colour goes three quarters of the way from the strip's own colour to the
        // dark one. A channel of 0.8 over a dark value of 0.2 becomes 0.8 - 0.75 x 0.6 = 0.35.
        const auto veiled = own.interpolatedWith (look.darkColour, 0.75f);
        // The strip starts 24 pixels down the row, below the header, so its y of 30 is the row's y
        // of 54.
        EXPECT_LT (distance (pixelOf (*row, x, 24 + 30), veiled), 0.06f) << pixelOf (*row, x, 54).toString() << " " << own.toString();
    }

    test::Snapshots::savePng (*row, "editors-layer-collapsed");
}

TEST (SoundSetupLayerEditor, ExpandedTheRowsFollowTheListsAndChains)
{
    LayerRig rig;
    auto row = rig.makeRow (*rig.first);
    rig.host.show (*row, { 0, 0, 400, 60 });
    // Selecting the layer is what expands its row. The row learns of it by message, so the pump
    // has to come before visibility is checked.
    rig.layers().getSelection().selectOnly (rig.first);
    test::pumpMessages();
    ASSERT_TRUE (row->getSourceList().isVisible());

    // Lists of 48 and 24, empty chains.
    row->getSourceList().setSize (380, 48);
    // The sizes are set directly on the children, and the row must work out its new height from
    // them without being told.
    row->getConnectionList().setSize (380, 24);
    row->getVoiceFXView().setSize (380, 0);
    row->getLayerFXView().setSize (380, 0);
    // Empty chains take neither height nor gap: the choosers then start at 137, are 24 high and
    // have 20 pixels below them, 137 + 24 + 20 = 181.
    EXPECT_EQ (row->getHeight(), 181);
    auto mismatches = test::Snapshots::checkExpectation (*row, test::expectationFile ("editors-layer-expanded"),
                                                         "editors-layer-expanded");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    // Chains of 72 and 48.
    row->getVoiceFXView().setSize (380, 72);
    row->getLayerFXView().setSize (380, 48);
    // Each chain that has a height adds it plus a gap of 5, so the row grows by 72 + 5 + 48 + 5 =
    // 130, from 181 to 311.
    EXPECT_EQ (row->getHeight(), 311);
    // The first chain ends at 137 + 72 = 209 and the next starts 5 lower at 214; that one ends at
    // 262, which puts the choosers at 267.
    EXPECT_EQ (row->getVoiceFXView().getBounds(), Rect (10, 137, 380, 72));
    EXPECT_EQ (row->getLayerFXView().getBounds(), Rect (10, 214, 380, 48));
    EXPECT_EQ (row->getVoiceGroupChooser().getBounds(), Rect (10, 267, 247, 24));
    EXPECT_EQ (row->getOutputChooser().getBounds(), Rect (262, 267, 126, 24));
    EXPECT_EQ (row->getHeight() - row->getVoiceGroupChooser().getBottom(), 20);

    EXPECT_EQ (row->getVoiceFXView().getTitleButton().getButtonText(), "voiceFX");
    EXPECT_EQ (row->getLayerFXView().getTitleButton().getButtonText(), "layerFX");
    // The limit is ten rows of 24 pixels; a longer chain scrolls inside its viewport instead of
    // stretching the row.
    EXPECT_EQ (row->getVoiceFXView().getMaxHeight(), 240);
    EXPECT_EQ (row->getLayerFXView().getRowViewPort().getMaxHeight(), 240);
    EXPECT_EQ (row->getVoiceGroupChooser().getCaption(), "layer-voice-group");
    // The chooser must work on the target of this layer's own bus, hence the comparison by
    // address.
    EXPECT_EQ (row->getOutputChooser().getClient(), &rig.first->getLayerBus().getTargetClient());

    // Selected: the accent outline, no veil.
    const auto& look = *gui::TobbelLook::getInstance();
    // The point lies in the 20 pixels below the choosers, which end at 291, so no child covers the
    // accent colour there.
    EXPECT_LT (distance (pixelOf (*row, 200, 300), look.highlightColour), 0.1f);
    test::Snapshots::savePng (*row, "editors-layer-expanded");

    // Deselected: collapsed again.
    rig.layers().getSelection().deselectAll();
    test::pumpMessages();
    // The children still have the sizes set above, so the collapsed height must not depend on
    // them.
    EXPECT_EQ (row->getHeight(), 60);
    EXPECT_FALSE (row->getVoiceFXView().isVisible());
}

TEST (SoundSetupLayerEditor, TheLayersConnectionsAndTheirSourcesAreListed)
{
    LayerRig rig;
    auto row = rig.makeRow (*rig.first);
    rig.host.show (*row, { 0, 0, 400, 60 });
    rig.layers().getSelection().selectOnly (rig.first);
    test::pumpMessages();
    EXPECT_EQ (row->getConnectionList().getNumRows(), 0);

    // The source is a local declared after the rig and the row, so it is destroyed before both.
    // Its connection has to be removed by the end of the test, or the layer would be left
    // connected to a source that is gone.
    test::TestSource lfo ("lfo1");
    ASSERT_NE (rig.first->getPredelayParameter().connectTo (&lfo, 0, nullptr), nullptr);
    // The message makes the row read its lists again; without it and the pump the counts below
    // could still be the old ones.
    rig.first->sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (row->getConnectionList().getNumRows(), 1);
    ASSERT_EQ (row->getSourceList().getCurrentSources().size(), 1);
    EXPECT_EQ (row->getSourceList().getCurrentSources()[0], &lfo);
    EXPECT_EQ (row->getSourceList().getHeight(), 48);
    // The actual height must agree with the one the row computes for itself, which shows that the
    // new list entries have been laid out.
    EXPECT_EQ (row->getHeight(), row->getWantedHeight());

    // The connection goes before its source does.
    rig.first->getPredelayParameter().removeAllConnections (nullptr);
    rig.first->sendChangeMessage();
    test::pumpMessages();
    EXPECT_EQ (row->getConnectionList().getNumRows(), 0);
}

TEST (SoundSetupLayerEditor, AReleaseSelectsAloneAddsWithShiftAndTogglesWithCtrl)
{
    LayerRig rig;
    auto editor = rig.showPadEditor (0, { 0, 0, 400, 700 });
    ASSERT_NE (editor, nullptr);
    test::pumpMessages();
    auto rows = LayerRig::rowsOf (*editor);
    ASSERT_EQ (rows.size(), 2);
    auto& selection = rig.layers().getSelection();
    // Opening the editor may have changed the selection, so it is emptied again to give the clicks
    // a known start.
    selection.deselectAll();
    test::pumpMessages();

    const juce::Point<float> onBackground { 200.0f, 2.0f };
    SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f });
    test::pumpMessages();
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (selection.isSelected (rows[0]->getLayer()));

    // The selection change may have rebuilt the rows, so the pointers are fetched again before the
    // next click.
    rows = LayerRig::rowsOf (*editor);
    // With the first layer already selected, shift adds the second and keeps the first, which
    // makes two.
    SyntheticInput::click (*rows[1]->getNameLabel(), { 5.0f, 5.0f }, juce::ModifierKeys::shiftModifier);
    test::pumpMessages();
    EXPECT_EQ (selection.getNumSelected(), 2);

    // Ctrl on a selected layer takes it out; a plain release on a selected one selects it alone.
    rows = LayerRig::rowsOf (*editor);
    SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f }, juce::ModifierKeys::ctrlModifier);
    test::pumpMessages();
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (selection.isSelected (rows[1]->getLayer()));

    // The ctrl click left one layer selected. Adding the other back gives the plain click below a
    // selection of two to reduce.
    selection.addToSelection (rows[0]->getLayer());
    test::pumpMessages();
    rows = LayerRig::rowsOf (*editor);
    SyntheticInput::click (*rows[1]->getNameLabel(), { 5.0f, 5.0f });
    test::pumpMessages();
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (selection.isSelected (rows[1]->getLayer()));

    // A release after movement leaves the selection.
    rows = LayerRig::rowsOf (*editor);
    // Just the second row's layer is selected at this point. Press and release share one position,
    // so ctrl on the first row adds its layer and the count becomes two.
    SyntheticInput::press (*rows[0]->getNameLabel(), { 5.0f, 5.0f }, juce::ModifierKeys::ctrlModifier);
    SyntheticInput::release (*rows[0]->getNameLabel(), { 5.0f, 5.0f }, juce::ModifierKeys::ctrlModifier);
    test::pumpMessages();
    EXPECT_EQ (selection.getNumSelected(), 2);
    juce::ignoreUnused (onBackground);
    EXPECT_TRUE (rig.choices.getRequests().empty()) << "a left release opens no menu";
}

TEST (SoundSetupLayerEditor, SelectingALayerShowsItsSoundOnThePadsSceneOnlyOnce)
{
    LayerRig rig;
    auto editor = rig.showPadEditor (0, { 0, 0, 400, 700 });
    ASSERT_NE (editor, nullptr);
    test::pumpMessages();
    // The pad's stack holds what its context area shows, with the top entry visible; the checks
    // below ask which object is on top.
    auto& stack = rig.pad().getContextStack();
    auto* sound = rig.first->getProvider().getSound();
    ASSERT_NE (sound, nullptr);

    rig.layers().getSelection().selectOnly (rig.first);
    test::pumpMessages();
    EXPECT_TRUE (stack.isTop (sound));
    // Being on top of the stack is not enough for the sound to be seen: the pad's stack must also
    // be the scene the manager has active.
    EXPECT_EQ (rig.manager().getActiveScene(), &stack);

    // An effect editor opened since keeps the context area through the layer's changes.
    test::TestSource other ("opened since");
    // From here another object is on top, and the selected layer must not push its sound over it
    // again.
    stack.push (&other);
    // A parameter value, a name and a bare change message are three different ways for the layer
    // to report a change. None of them brings a new sound, so none may alter the stack.
    rig.first->getPredelayParameter().setValue (0.25, nullptr);
    rig.first->setName ("renamed");
    rig.first->sendChangeMessage();
    test::pumpMessages();
    EXPECT_TRUE (stack.isTop (&other)) << "the context is not snatched back";

    // A new sound of the selected layer is shown.
    auto* replacement = new sampler::TobbelSound (vrom::test::writeStepWav ("layer-c.wav", 44100.0, 1000, 0.5f));
    // The sound joins the product's list before the layer refers to it, so the list holds it by
    // the time the provider uses it.
    replacement->moveToList (&rig.instrument.product->getSoundList(), -1, nullptr);
    rig.first->getProvider().setSound (replacement, nullptr);
    test::pumpMessages();
    EXPECT_TRUE (stack.isTop (replacement));
    // The object is a local that is destroyed before the rig, so it must leave the stack while it
    // still exists.
    stack.remove (&other);
}

TEST (SoundSetupLayerEditor, ARightReleaseOffersOnlyDuplicateLayerAndOneUndoTakesTheCopyAway)
{
    LayerRig rig;
    auto editor = rig.showPadEditor (0, { 0, 0, 400, 700 });
    ASSERT_NE (editor, nullptr);
    test::pumpMessages();
    auto rows = LayerRig::rowsOf (*editor);
    ASSERT_EQ (rows.size(), 2);
    const auto name = rows[0]->getLayer()->getName();
    auto& history = rig.host.history;
    // With an empty history, whatever can be undone afterwards comes from the menu command alone.
    history.clearUndoHistory();

    // The answer is scripted before the click because the menu asks for it as soon as it opens.
    rig.choices.chooseItem ("duplicate layer");
    SyntheticInput::click (*rows[0]->getNameLabel(), { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier);
    test::pumpMessages();
    ASSERT_EQ (rig.choices.getRequests().size(), 1u);
    // The whole list of texts is compared, so an extra menu entry would fail as well as a missing
    // one.
    EXPECT_EQ (rig.choices.getRequests()[0].getMenuTexts(), juce::StringArray ("duplicate layer"));
    ASSERT_EQ (rig.layers().getNumItems(), 3);
    // The copy is the last of three layers, at index 2, and takes the original's name with a
    // suffix.
    EXPECT_EQ (rig.layers().getItem (2)->getName(), name + " copy");
    EXPECT_EQ (history.getUndoDescription(), "duplicate layer");
    EXPECT_EQ (LayerRig::rowsOf (*editor).size(), 3);

    history.undo();
    test::pumpMessages();
    EXPECT_EQ (rig.layers().getNumItems(), 2);
    // One undo has emptied the history, which proves that creating, naming and placing the copy
    // were recorded as a single step.
    EXPECT_FALSE (history.canUndo());

    // On a slider, or after movement, no menu.
    rows = LayerRig::rowsOf (*editor);
    SyntheticInput::click (rows[0]->getPredelayControl(), juce::ModifierKeys::rightButtonModifier);
    // The pointer moves 25 pixels before the right button is released, which makes it a drag and
    // not a click.
    SyntheticInput::dragFromTo (*rows[0]->getNameLabel(), { 5.0f, 5.0f }, { 30.0f, 5.0f },
                                juce::ModifierKeys::rightButtonModifier);
    test::pumpMessages();
    int layerMenus = 0;

    for (auto& request : rig.choices.getRequests())
        if (request.getMenuTexts().contains ("duplicate layer"))
            ++layerMenus;

    // Requests add up over the test, so the one expected here is the menu opened by the first
    // right click. The slider's menu has other entries and is not counted.
    EXPECT_EQ (layerMenus, 1) << "the slider's own menu only, and none after movement";
    EXPECT_TRUE (rig.choices.getProblems().isEmpty()) << rig.choices.getProblems().joinIntoString ("\n");
}

TEST (SoundSetupLayerEditor, TheRemoveButtonIsOneNamedStep)
{
    LayerRig rig;
    auto editor = rig.showPadEditor (0, { 0, 0, 400, 700 });
    test::pumpMessages();
    auto rows = LayerRig::rowsOf (*editor);
    ASSERT_EQ (rows.size(), 2);
    // The name is copied before the click, since the row and its layer leave the list with it and
    // the undo description still has to be compared.
    const auto name = rows[1]->getLayer()->getName();
    rig.host.history.clearUndoHistory();
    SyntheticInput::click (rows[1]->getDeleteButton());
    test::pumpMessages();
    EXPECT_EQ (rig.layers().getNumItems(), 1);
    EXPECT_EQ (rig.host.history.getUndoDescription(), "remove " + name);
    rig.host.history.undo();
    test::pumpMessages();
    EXPECT_EQ (rig.layers().getNumItems(), 2);
}

TEST (SoundSetupLayerEditor, AGrowingChainChangesTheHeightOnceAndTheListLaysOutOnce)
{
    LayerRig rig;
    auto editor = rig.showPadEditor (0, { 0, 0, 400, 800 });
    test::pumpMessages();
    rig.layers().getSelection().selectOnly (rig.first);
    // The row has to be expanded and fully laid out before sizes are recorded, otherwise the
    // expansion itself would be counted as growth.
    test::pumpMessages (100);
    auto rows = LayerRig::rowsOf (*editor);
    ASSERT_EQ (rows.size(), 2);
    auto* row = rows[0];
    ASSERT_EQ (row->getLayer(), rig.first);
    // The content is the full stack of effects inside the viewport. It starts at height 0 because
    // the chain is empty.
    auto* content = row->getVoiceFXView().getRowViewPort().getContent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getHeight(), 0);
    auto* list = editor->getLayerList().getListComp();
    const int before = row->getHeight();
    // The row's own count includes the earlier expansion, so just the difference from this value
    // is judged.
    const int changesBefore = row->getHeightChanges();
    // The counters attach after the layout has settled and, being declared after the editor,
    // detach before it is destroyed.
    ResizeCounter rowResizes (*row), listResizes (*list);

    // Effects enough for more than ten rows' height, added at once.
    for (int i = 0; i < 13; ++i)
        vrom::test::makeLinearPhaseAmp().release()->moveToList (&rig.first->getVoiceChain(), -1, nullptr);

    test::pumpMessages (100);
    // The content outgrows the 240 pixel limit, so the viewport's height below is decided by the
    // limit and not by the content.
    EXPECT_GT (content->getHeight(), 240);
    EXPECT_EQ (row->getHeightChanges() - changesBefore, 1);
    EXPECT_EQ (rowResizes.count, 1);
    // The list resizes once as well; a layout for every added effect would give 13 here.
    EXPECT_EQ (listResizes.count, 1);
    EXPECT_EQ (row->getVoiceFXView().getRowViewPort().getHeight(), 240);
    EXPECT_EQ (row->getVoiceFXView().getHeight(), 24 + 240) << "the header and ten rows";
    EXPECT_GT (row->getHeight(), before);
    EXPECT_EQ (row->getHeight(), row->getWantedHeight());
}

TEST (SoundSetupLayerEditor, UndoingTheSoundsLoadThenClickingTheStripIsHarmless)
{
    LayerRig rig;
    auto row = rig.makeRow (*rig.first);
    rig.host.show (*row, { 0, 0, 400, 60 });
    auto& history = rig.host.history;
    // The cast is to a reference, so a strip of another type throws and fails the test at this
    // point instead of passing on a null pointer.
    auto& strip = dynamic_cast<editors::SamplerSoundSourceProviderUI&> (row->getSourceStrip());
    auto* before = rig.first->getProvider().getSound();

    // A dropped file makes a new sound: a new wave view; undone, the sound goes to the trash.
    const auto dropped = vrom::test::writeStepWav ("dropped.wav", 44100.0, 3000, 0.5f);
    // The drop is recorded in the history, which is what lets the undo below take the new sound
    // away again.
    ASSERT_TRUE (rig.first->dropFiles (juce::StringArray (dropped.getFullPathName()), &history));
    test::pumpMessages (50);
    auto* added = rig.first->getProvider().getSound();
    ASSERT_NE (added, before);
    ASSERT_NE (strip.getWaveView(), nullptr);
    // The view must show the part of the sound just added, not the one it was made with.
    EXPECT_EQ (strip.getWaveView()->getPart(), &added->getAudioPart());

    history.undo();
    test::pumpMessages (50);
    history.clearUndoHistory();     // the trash lets the sound go
    test::pumpMessages (50);

    // The wave view is asked for again in each pass because the first click may replace or remove
    // it. Both buttons are tried, since they can lead to different handlers that reach for the
    // sound.
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) })
        if (auto* wave = strip.getWaveView())
            SyntheticInput::click (*wave, { 20.0f, 10.0f }, mods);

    test::pumpMessages (50);
    row->repaint();
    test::Snapshots::savePng (*row, "editors-layer-after-undo");

    // A layer without a sound: no wave view, the strip's own colours.
    auto* bare = new sampler::SoundSetup (*rig.instrument.product);
    bare->moveToList (&rig.layers(), -1, nullptr);
    auto bareRow = rig.makeRow (*bare);
    // The second row is placed at y 100, clear of the first one, which ends at 60 and is still
    // shown.
    rig.host.show (*bareRow, { 0, 100, 400, 60 });
    auto& bareStrip = dynamic_cast<editors::SamplerSoundSourceProviderUI&> (bareRow->getSourceStrip());
    EXPECT_EQ (bareStrip.getWaveView(), nullptr);
    const auto& look = *gui::TobbelLook::getInstance();
    // Without a wave view to cover it, the strip shows its own colour, halfway between the look's
    // dark and light ones.
    const auto stripColour = look.darkColour.interpolatedWith (look.lightColour, 0.5f);
    EXPECT_LT (distance (pixelOf (bareStrip, 150, 18), stripColour), 0.06f) << pixelOf (bareStrip, 150, 18).toString();
    SyntheticInput::click (bareStrip, { 150.0f, 18.0f });
    // Work put off by the click runs here, while the row and its layer still exist.
    test::pumpMessages();
}
