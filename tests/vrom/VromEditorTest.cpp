// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom/Vrom3ColLayout.h"
#include "Vrom/VromPadGUI.h"
#include "Tarqlib/editors/PadGridGUI.h"
#include "Vrom/VromGUIState.h"
#include "Vrom/VromToolbar.h"

#include "Tarqlib/editors/VoiceGroupViews.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/gui/ContextEditorSource.h"
#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/core/ParameterSourceGUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/library/gui/TagomatGUI.h"

#include "frame/PresetTestOwner.h"
#include "InstrumentTestRig.h"
#include "routing/AudioItemTestTypes.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace tarq;

namespace
{
    /** A small instrument for the editor: four pads, two buses, the switches of the toolbar, a
        sample library with the product's seven kinds of items, and the editor's toolbar and main
        layout. New instruments show the browser and hide the bus mixer. */
    class TestInstrument : public frame::SimpleProduct<frame::Preset>,
                           public vrom::InstrumentControls
    {
        TARQ_XMLABLE (TestInstrument)

    public:
        explicit TestInstrument (frame::TarqFrame& f) : SimpleProduct (f, "Vrom")
        {
            // The items are made with a bare new and put into the list by moveToList; this class
            // keeps no other pointer to them.
            for (auto* name : { "Kick", "Snare", "Hat", "Tom" })
                (new test::TestItem (name))->moveToList (&pads, -1, nullptr);

            for (auto* name : { "Drums", "FX" })
                (new test::TestItem (name))->moveToList (&busses, -1, nullptr);

            // A VromGUIState starts with both parts visible, so the mixer has to be switched off
            // here. The toolbar and column tests count on this starting point.
            guiState.browserVisible = true;
            guiState.bussesVisible = false;

            library.registerAudioFileTypes();
            library.addItemType (std::make_unique<library::TaggedVromPad>(), nullptr);
            library.addItemType (std::make_unique<library::TaggedVromPreset>(), nullptr);
            library.addItemType (std::make_unique<library::TaggedVromLayerPreset>(), nullptr);
        }

        // The tests that use this instrument render no audio, so there is nothing to prepare or to
        // release.
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}

        frame::Product& getInstrumentProduct() override                 { return *this; }
        vrom::VromGUIState& getGUIState() override                      { return guiState; }
        // The instrument is its own broadcaster, so a plain sendChangeMessage on it is what the
        // toolbar and the layout hear.
        juce::ChangeBroadcaster& getInstrumentBroadcaster() override    { return *this; }
        bool areBussesVisible() override                                { return guiState.bussesVisible; }
        // Unlike setMidiSelectOn, this sends a message even when the value stays the same.
        void setBussesVisible (bool v) override                         { guiState.bussesVisible = v; sendChangeMessage(); }
        bool isMidiSelectOn() override                                    { return midiSelect; }
        core::Parameter* getMidiChannel() override             { return &midiChannel; }
        routing::AudioItemList& getPads() override                   { return pads; }
        routing::AudioItemList& getBusses() override                   { return busses; }
        library::Tagomat* getLibrary() override                         { return &library; }

        void setMidiSelectOn (bool v) override
        {
            // Setting the same value again sends no message, so a listener that writes the value
            // back ends the exchange here.
            if (v == midiSelect)
                return;

            midiSelect = v;
            sendChangeMessage();
        }

        std::unique_ptr<juce::Component> createToolbar() override       { return std::make_unique<vrom::VromToolbar> (*this); }
        std::unique_ptr<juce::Component> createMainComponent() override { return std::make_unique<vrom::Vrom3ColLayout> (*this); }

        // The base class makes the preset, then the UI state is copied into it. Without that copy
        // the pane widths would not reach another instrument through a preset, which
        // PaneSizesSurviveReopeningTheEditorAndTravelInAPreset checks.
        std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override
        {
            auto preset = SimpleProduct::createPreset (list, restoreMode);
            getUIState().addCopyTo (*preset);
            return preset;
        }

        test::TestItemList pads, busses;
        library::Tagomat library;
        vrom::VromGUIState guiState;
        core::SimpleParameter midiChannel { "midiChannel", 0.0, 16.0, 0.0 };
        bool midiSelect = false;
    };

    /** Empties the data folders when made: before the instrument, whose library makes its
        database file there at once and would lose it under its worker. */
    struct EmptiedDataFolders
    {
        EmptiedDataFolders()        { test::clearDataFolders(); }
    };

    // Fixture for the tests that work on TestInstrument. A test calls openEditor first, since
    // toolbar and layout read through the editor pointer. The scripted choices are in force from
    // before the frame is made until after it is gone, so a question asked in between is recorded
    // instead of opening a window.
    class VromEditorTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            // The editor goes first and the waiting messages are delivered next, so that a request
            // made while closing is already in the list when it is read below.
            editor.reset();
            test::pumpMessages();

            // A message to the user would be a modal window that takes the clicks meant for the
            // editor.
            for (const auto& request : choices.getRequests())
                ADD_FAILURE() << "the user was told: " << request.title << ": " << request.text;

            test::clearDataFolders();
        }

        // On reassignment the new window would open before the old editor is destroyed, so a test
        // that reopens the editor resets it first.
        gui::TarqFrameGUI& openEditor()
        {
            editor = test::openEditorWindow (frame);
            EXPECT_NE (editor, nullptr);
            return *editor;
        }

        // This and layout look their component up on each call, so after a reopening they give the
        // new editor's parts. References taken from the old editor are dangling by then.
        vrom::VromToolbar& toolbar()        { return *dynamic_cast<vrom::VromToolbar*> (editor->getToolbar()); }
        vrom::Vrom3ColLayout& layout()      { return *dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent()); }

        // The order of these members matters: the folders are emptied before the frame and the
        // instrument exist, the instrument needs the frame, and the editor, declared last, would
        // also be destroyed first.
        EmptiedDataFolders emptied;
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices choicesScope { choices };
        frame::TarqStudioFrame frame;
        // A plain pointer that the fixture never deletes; it is used only while the frame above is
        // alive.
        TestInstrument* instrument = new TestInstrument (frame);
        std::unique_ptr<gui::TarqFrameGUI> editor;
    };
}

namespace
{
    /** The instrument's editor open in a window, with its layout and its pad grid. */
    struct OpenInstrumentEditor
    {
        // Each lookup is skipped when the one before it gave null, so a failed opening ends in
        // null pointers instead of a crash, and isComplete reports it. Pane 1 of the middle bar is
        // the pad grid; pane 0 is the context area.
        OpenInstrumentEditor()
            : editor (test::openEditorWindow (instrument.frame)),
              main (editor != nullptr ? dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent()) : nullptr),
              grid (main != nullptr ? dynamic_cast<tarq::editors::PadGridGUI*> (main->getMiddleBar()->getPane (1)) : nullptr)
        {
        }

        bool isComplete() const     { return editor != nullptr && main != nullptr && grid != nullptr; }

        // The instrument is declared before the editor, so the editor is destroyed first. The two
        // pointers below lead into the editor and own nothing. A structured binding in a test
        // below also relies on this order of the four members.
        vrom::test::Instrument instrument;
        std::unique_ptr<gui::TarqFrameGUI> editor;
        vrom::Vrom3ColLayout* main;
        tarq::editors::PadGridGUI* grid;
    };
}

// The second argument of addToXml decides what is written: with 1 the element is there but carries
// none of the six attributes, with 0 it carries the values. The first case must still give an
// element, as it is read back right after.
TEST (VromGUIState, WritesOnlyForTheInstrumentsOwnStateAndKeepsWhatAStateLeavesOut)
{
    vrom::VromGUIState state;
    juce::XmlElement parent ("parent");
    state.addToXml (parent, 1);
    auto* written = state.getXmlChild (parent);
    ASSERT_NE (written, nullptr);

    for (auto* name : { "browserVisible", "bussesVisible", "browserWidth", "rightColWidth", "bussesHeight", "waveViewHeight" })
        EXPECT_FALSE (written->hasAttribute (name)) << name;

    // A width with a fraction shows that the value is written as it is and not rounded to whole
    // pixels.
    state.browserWidth = 300.5;
    juce::XmlElement full ("parent");
    state.addToXml (full, 0);
    EXPECT_EQ (state.getXmlChild (full)->getStringAttribute ("browserWidth"), "300.5");
    EXPECT_EQ (state.getXmlChild (full)->getStringAttribute ("browserVisible"), "1");

    // Only two attributes are given here. The visibility is taken over, while "nan" is not a
    // usable height, so bussesHeight stays at 200. The attributes left out keep their starting
    // values, such as 350 for browserWidth.
    vrom::VromGUIState read;
    juce::XmlElement partial ("parent");
    auto* element = partial.createNewChildElement (read.getXmlTag());
    element->setAttribute ("browserVisible", "0");
    element->setAttribute ("bussesHeight", "nan");
    read.restoreFromXml (partial, 0, nullptr);
    EXPECT_FALSE (read.browserVisible);
    EXPECT_TRUE (read.bussesVisible);
    EXPECT_EQ (read.browserWidth, 350.0);
    EXPECT_EQ (read.bussesHeight, 200.0);
    EXPECT_EQ (read.rightColWidth, 350.0);
    EXPECT_EQ (read.waveViewHeight, 180.0);

    // The round trip: what was written with 0 above comes back into a fresh state whose width was
    // 350 before.
    vrom::VromGUIState copy;
    copy.restoreFromXml (full, 0, nullptr);
    EXPECT_EQ (copy.browserWidth, 300.5);
}

TEST_F (VromEditorTest, TheToolbarHoldsTheInstrumentSwitchesInOneRow)
{
    auto& e = openEditor();
    auto& bar = toolbar();
    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 900, 28));

    struct Case { juce::Component* c; int x; int w; };
    // The parts follow one another without a gap. Six squares of 28 end at 168, the preset bar of
    // 600 ends at 768, the history panel of 76 at 844, and two more squares reach the full 900. A
    // changed width therefore shifts the parts after it.
    const Case cases[] = {
        { &bar.getPowerSwitch(), 0, 28 }, { &bar.getSettingsButton(), 28, 28 }, { &bar.getBrowserButton(), 56, 28 },
        { &bar.getMixerButton(), 84, 28 }, { &bar.getMidiSelectButton(), 112, 28 }, { &bar.getMidiChannelSlider(), 140, 28 },
        { bar.getPresetBar(), 168, 600 }, { &bar.getHistoryPanel(), 768, 76 }, { &bar.getHelpSwitch(), 844, 28 },
        { &bar.getLogoButton(), 872, 28 },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.c, nullptr);
        SCOPED_TRACE (c.x);
        EXPECT_EQ (c.c->getBounds(), juce::Rectangle<int> (c.x, 0, c.w, 28));
    }

    EXPECT_EQ (bar.getMidiChannelSlider().getIconName(), "midiChannel");
    // The two buttons show the state set in the instrument's constructor, before any click.
    EXPECT_TRUE (bar.getBrowserButton().getToggleState());
    EXPECT_FALSE (bar.getMixerButton().getToggleState());
    juce::ignoreUnused (e);
}

TEST_F (VromEditorTest, TheSwitchesChangeTheInstrumentAndFollowItsMessagesWithoutUndoSteps)
{
    openEditor();
    auto& bar = toolbar();
    auto& main = layout();
    ASSERT_NE (main.getBrowserColumn(), nullptr);

    // The browser is shown at the start, so the first click hides it and the second brings it
    // back. The loop thus leaves the state it found.
    for (const bool shown : { false, true })
    {
        test::SyntheticInput::click (bar.getBrowserButton());
        // Change messages are delivered asynchronously, so the button and the column follow only
        // once the message thread has run.
        test::pumpMessages();
        EXPECT_EQ (instrument->guiState.browserVisible, shown);
        EXPECT_EQ (bar.getBrowserButton().getToggleState(), shown);
        EXPECT_EQ (main.getBrowserColumn()->isVisible(), shown);
    }

    test::SyntheticInput::click (bar.getMixerButton());
    test::pumpMessages();
    EXPECT_TRUE (instrument->guiState.bussesVisible);
    EXPECT_TRUE (bar.getMixerButton().getToggleState());
    EXPECT_TRUE (main.getBussesPane()->isVisible());
    // The second click shows that the same button also hides the mixer again, and leaves the
    // layout as a new editor has it.
    test::SyntheticInput::click (bar.getMixerButton());
    test::pumpMessages();
    EXPECT_FALSE (main.getBussesPane()->isVisible());

    test::SyntheticInput::click (bar.getMidiSelectButton());
    test::pumpMessages();
    EXPECT_TRUE (instrument->midiSelect);
    EXPECT_TRUE (bar.getMidiSelectButton().getToggleState());

    // A change made elsewhere reaches the button after the message.
    instrument->setMidiSelectOn (false);
    test::pumpMessages();
    EXPECT_FALSE (bar.getMidiSelectButton().getToggleState());

    // Checked last, so it covers the clicks above as well as the direct call: showing a pane or
    // switching the MIDI selection is not something the user can undo.
    EXPECT_FALSE (frame.getHistory().canUndo());
}

TEST_F (VromEditorTest, TheColumnsFillTheMainAreaWithAndWithoutTheBrowser)
{
    auto& e = openEditor();
    auto& main = layout();
    // Of the 556 pixels, 28 go to the toolbar above and 28 stay free below, which leaves the 500
    // that the browser column is checked for.
    EXPECT_EQ (main.getBounds(), juce::Rectangle<int> (0, 28, 900, 556 - 28 - 28));
    EXPECT_EQ (main.getComponentID(), "MainLayout");
    EXPECT_EQ (main.getMiddleBar()->getComponentID(), "MiddleBar");
    EXPECT_EQ (main.getRightBar()->getComponentID(), "RightBar");
    EXPECT_EQ (main.getBussesPane()->getComponentID(), "Busses");
    EXPECT_FALSE (main.getResizeBorder().isVisible());

    // A new instrument: the browser is shown, the bus mixer hidden, so the right column holds
    // the selected pad's editor alone.
    EXPECT_TRUE (main.getBrowserColumn()->isVisible());
    // This is the width in the layout, which is not the 350 that a fresh state holds for
    // browserWidth.
    EXPECT_EQ (main.getBrowserColumn()->getWidth(), 336);
    EXPECT_EQ (main.getBrowserColumn()->getHeight(), 500);

    // The library's browser: the results keep four rows and the tag grid scrolls.
    auto* browser = main.getBrowserColumn();
    // Four rows of 24 pixels make 96. The viewport being lower than the grid inside it is what
    // makes the tags scroll.
    EXPECT_GE (browser->getResultArea()->getFileList()->getHeight(), 4 * 24);
    EXPECT_LT (browser->getSearchArea()->getTagGridViewport().getHeight(),
               browser->getSearchArea()->getTagGrid().getHeight());
    EXPECT_FALSE (main.getBussesPane()->isVisible());
    auto* padEditor = main.getRightBar()->getPane (0);
    // With the mixer hidden, pane 0 has the whole height of the right bar.
    EXPECT_EQ (padEditor->getHeight(), main.getRightBar()->getHeight());
    EXPECT_EQ (main.getRightBar()->getRight(), 900);
    EXPECT_EQ (main.getBrowserColumn()->getX(), 0);

    EXPECT_TRUE (test::Snapshots::savePng (e, "vrom-editor").existsAsFile());
    // The component tree is compared with a stored description, and differences come back as lines
    // of text. A mismatch does not end the test, so the dump below is saved in either case.
    const auto mismatches = test::Snapshots::checkExpectation (
        e, juce::File (TARQ_VROM_EXPECTED_DIR).getChildFile ("vrom-editor.json"), "vrom-editor-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    test::Snapshots::saveDump (e, "vrom-editor");

    // The field is set directly, past any setter, so the message has to be sent by hand for the
    // layout to notice.
    instrument->guiState.browserVisible = false;
    instrument->sendChangeMessage();
    test::pumpMessages();
    EXPECT_FALSE (main.getBrowserColumn()->isVisible());
    EXPECT_EQ (main.getWidth(), 900);
    // The middle column moves to the left edge and the right column keeps its edge at 900, so the
    // freed width stays in use.
    EXPECT_EQ (main.getMiddleBar()->getX(), 0);
    EXPECT_EQ (main.getRightBar()->getRight(), 900);
}

TEST_F (VromEditorTest, PaneSizesSurviveReopeningTheEditorAndTravelInAPreset)
{
    openEditor();
    auto* right = layout().getRightBar();
    // Both widths are kept as numbers because the pointer to the right bar dies with the editor
    // further down.
    const auto widthBefore = right->getWidth();

    // Drag the bar between the middle and the right column 60 pixels to the left.
    auto* bar = layout().getBar (layout().getNumBars() - 1);
    ASSERT_NE (bar, nullptr);
    // The points are relative to the bar: from 3 to -57 is 60 pixels to the left, which widens the
    // right column.
    test::SyntheticInput::dragFromTo (*bar, { 3.0f, 100.0f }, { -57.0f, 100.0f });
    const auto widthAfter = right->getWidth();
    // Only half of the dragged distance is demanded, as the layout may share out the space in its
    // own way. The exact result is then compared after the reopening.
    EXPECT_GT (widthAfter, widthBefore + 30);
    editor.reset();

    openEditor();
    EXPECT_EQ (layout().getRightBar()->getWidth(), widthAfter);

    // The UI state travels in the instrument's presets.
    const auto preset = instrument->createPreset (nullptr, 0);
    // The preset has been made by now, so the first editor can close before the second instrument
    // gets its own.
    editor.reset();

    frame::TarqStudioFrame otherFrame;
    auto* other = new TestInstrument (otherFrame);
    // The preset is applied before the other editor opens, so its layout is built with the width
    // that came along. The other instrument was never dragged, so the width can only come from the
    // preset.
    other->presetChanged (nullptr, *preset, nullptr, 0);
    auto reopened = test::openEditorWindow (otherFrame);
    ASSERT_NE (reopened, nullptr);
    auto* otherLayout = dynamic_cast<vrom::Vrom3ColLayout*> (reopened->getMainComponent());
    EXPECT_EQ (otherLayout->getRightBar()->getWidth(), widthAfter);
}

// The same starting state as in the fixture's tests, but checked on the instrument of the test rig
// instead of the small TestInstrument.
TEST (VromStandaloneEditor, TheInstrumentsEditorHasItsToolbarAndLayoutAndANewInstrumentHidesTheMixer)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        auto* bar = dynamic_cast<vrom::VromToolbar*> (editor->getToolbar());
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (bar, nullptr);
        ASSERT_NE (main, nullptr);
        EXPECT_TRUE (main->getBrowserColumn()->isVisible());
        EXPECT_FALSE (main->getBussesPane()->isVisible());
        EXPECT_TRUE (bar->getBrowserButton().getToggleState());
        EXPECT_EQ (main->getRightBar()->getRight(), main->getWidth());

        test::SyntheticInput::click (bar->getMixerButton());
        test::pumpMessages();
        // The click must reach the instrument's own state as well as the pane on the screen.
        EXPECT_TRUE (instrument.product->isBussesVisible());
        EXPECT_TRUE (main->getBussesPane()->isVisible());
        EXPECT_TRUE (test::Snapshots::savePng (*editor, "vrom-standalone-editor").existsAsFile());
    }
    test::clearDataFolders();
}

TEST (VromStandaloneEditor, TheMiddleColumnShowsThePadGridAndAClickOnAPadSelectsIt)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        ASSERT_NE (main, nullptr);
        auto* grid = dynamic_cast<tarq::editors::PadGridGUI*> (main->getMiddleBar()->getPane (1));
        ASSERT_NE (grid, nullptr);
        EXPECT_EQ (grid->getGrid(), &instrument.product->getPadGrid());
        ASSERT_EQ (grid->getNumViewColumns(), 4);

        // A pad view starts 2 pixels inside its cell and is 2 pixels smaller than it. With cells
        // 100 wide, the first view would cover 2 to 100 and the second 102 to 200, so neighbours
        // stay 2 pixels apart.
        const int cellWidth = grid->getWidth() / 4, cellHeight = grid->getHeight() / 4;

        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
            {
                auto* view = dynamic_cast<vrom::VromPadGUI*> (grid->getPadView (c, r));
                ASSERT_NE (view, nullptr);
                EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (2 + c * cellWidth, 2 + r * cellHeight,
                                                                    cellWidth - 2, cellHeight - 2));
            }

        // Both getPadView and getPadAt take the column first, then the row, so the same pair names
        // the clicked view and the pad that must be selected.
        auto* view = grid->getPadView (2, 1);
        test::SyntheticInput::click (*view, { 40.0f, 4.0f });
        test::pumpMessages();
        auto& selection = instrument.product->getPadGrid().getSelection();
        EXPECT_EQ (selection.getNumSelected(), 1);
        EXPECT_TRUE (selection.isSelected (instrument.product->getPadGrid().getPadAt (2, 1)));

        // The activity is noted by hand and the grid is polled directly, so the picture shows a
        // lit pad without any audio or waiting for a timer.
        instrument.product->getPadGrid().getPadAt (1, 1)->getActivityBroadcaster().noteActivity (1.0f);
        grid->pollActivity();
        test::Snapshots::savePng (*editor, "vrom-editor-pad-grid");
        test::Snapshots::saveDump (*editor, "vrom-editor-pad-grid");
    }
    test::clearDataFolders();
}

TEST (VromStandaloneEditor, AtTheMinimumSizeTheContextAreaGivesWayToThePads)
{
    // An EQ editor in the context area asks for its rows; at the editor's minimum size the
    // area gives way, so every pad keeps its name, buttons, light and controls apart.
    test::clearDataFolders();
    {
        OpenInstrumentEditor open;
        ASSERT_TRUE (open.isComplete());
        // Binds the four members by their position in OpenInstrumentEditor, not by name.
        auto& [instrument, editor, main, grid] = open;
        auto& bus = vrom::test::addPadsBus (instrument);
        auto* eq = bus.addElement (vrom::test::makeElement ("Ommatavel"));
        ASSERT_NE (eq, nullptr);

        // The press is a direct call through the element's ContextEditorSource base. It brings the
        // element's editor into the context area, which is pane 0 of the middle bar.
        static_cast<gui::ContextEditorSource&> (*eq).mouseDown (grid);
        test::pumpMessages (100);
        const auto* context = main->getMiddleBar()->getPane (0);
        // Makes sure the area really took its space first; otherwise the shrinking below would
        // prove nothing.
        EXPECT_GT (context->getHeight(), 200);

        // A size of 1 by 1 is below any usable minimum, so the editor stops at its own limit,
        // which is then read back.
        editor->setSize (1, 1);
        test::pumpMessages (100);
        EXPECT_EQ (editor->getWidth(), 900);
        EXPECT_EQ (editor->getHeight(), 556);
        EXPECT_GE (grid->getHeight(), grid->getMinimumHeight());
        test::Snapshots::savePng (*editor, "vrom-editor-minimum-size-after-eq");

        const int h = gui::TobbelLook::getInstance()->rowHeight;

        for (int c = 0; c < grid->getColumns(); ++c)
            for (int r = 0; r < grid->getRows(); ++r)
            {
                auto* view = dynamic_cast<vrom::VromPadGUI*> (grid->getPadView (c, r));
                ASSERT_NE (view, nullptr);
                EXPECT_GE (view->getHeight(), tarq::editors::PadGUI::getMinimumHeight()) << c << ", " << r;
                EXPECT_GE (view->getLight().getHeight(), 4) << c << ", " << r;
                // The light must end at least one row and 12 pixels above the pad's lower edge,
                // and the name must end above the light. Together these keep the three zones of a
                // pad from overlapping.
                EXPECT_LE (view->getLight().getBottom(), view->getHeight() - h - 12) << c << ", " << r;
                EXPECT_LE (view->getNameLabel()->getBottom(), view->getLight().getY()) << c << ", " << r;
            }

        // A grid of more rows raises the editor's minimum height with it.
        instrument.product->getPadGrid().setSize (4, 6);
        // The new row count reaches the editor's limits through messages, so they are delivered
        // before the size is asked for again.
        test::pumpMessages (100);
        editor->setSize (1, 1);
        test::pumpMessages (100);
        EXPECT_GE (grid->getHeight(), tarq::editors::PadGridGUI::getMinimumHeightFor (6));
        EXPECT_GT (editor->getHeight(), 556);
    }
    test::clearDataFolders();
}

TEST (VromStandaloneEditor, ControlsNameTheirParameterInTheHelpBarUntilTheMouseLeaves)
{
    test::clearDataFolders();
    {
        OpenInstrumentEditor open;
        ASSERT_TRUE (open.isComplete());
        auto& editor = open.editor;
        auto* grid = open.grid;
        auto* view = dynamic_cast<vrom::VromPadGUI*> (grid->getPadView (0, 0));
        ASSERT_NE (view, nullptr);
        auto& helpBar = *editor->getHelpBar();
        // Looks at the help bar's first child anew on each call. It gives null both when the bar
        // is empty and when something other than a parameter panel is shown, such as the label
        // further below.
        auto shownPanel = [&] { return dynamic_cast<core::ParameterAnalyzer*> (helpBar.getChildComponent (0)); };

        // Each control of the pad names its parameter in its tooltip and in the help bar.
        for (int i = 0; i < view->getNumControls(); ++i)
        {
            auto* control = dynamic_cast<gui::ParameterSlider*> (view->getControl (i));
            ASSERT_NE (control, nullptr);
            ASSERT_NE (control->getParameter(), nullptr);
            const auto name = control->getParameter()->getDisplayName();
            ASSERT_TRUE (name.isNotEmpty()) << i;
            EXPECT_TRUE (control->getTooltip().startsWith (name)) << control->getTooltip();

            test::SyntheticInput::move (*control, test::SyntheticInput::centreOf (*control));
            // The panel appears only some time after the pointer arrives, so the test waits up to
            // three seconds for it.
            ASSERT_TRUE (test::pumpMessagesUntil ([&] { return shownPanel() != nullptr; }, 3000)) << name;
            EXPECT_EQ (shownPanel()->getTitleLabel().getText(), name);

            if (i == 0)
                test::Snapshots::savePng (*editor, "help-bar-names-the-hovered-control");

            // Leaving the control takes its panel away at once.
            test::SyntheticInput::move (*view, { view->getWidth() / 2.0f, view->getHeight() / 2.0f });
            test::pumpMessages();
            EXPECT_EQ (shownPanel(), nullptr) << name;
        }

        // A name that the pad's label cuts is the label's tooltip, which the help bar shows.
        const juce::String longName ("Kick drum with a long tail and a room");
        view->getVromPad()->setName (longName);
        // The label takes the new name over after messages have run, and sets its tooltip then
        // too.
        test::pumpMessages (50);
        auto* label = view->getNameLabel();
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), longName);
        EXPECT_EQ (label->getTooltip(), longName);
        test::SyntheticInput::move (*label, test::SyntheticInput::centreOf (*label));
        EXPECT_TRUE (test::pumpMessagesUntil ([&]
        {
            auto* shown = dynamic_cast<juce::Label*> (helpBar.getChildComponent (0));
            return shown != nullptr && shown->getText() == longName;
        }, 3000));

        view->getVromPad()->setName ("Kick");
        test::pumpMessages (50);
        // A name that fits needs no tooltip, so the one from the long name must be gone and not
        // merely replaced.
        EXPECT_EQ (label->getTooltip(), juce::String());
        test::SyntheticInput::leaveWindow (*editor);
    }
    test::clearDataFolders();
}

TEST (VromStandaloneEditor, ADesktopDropAddsASelectedLayerAndThePadMenuLoadsASampleIntoIt)
{
    test::clearDataFolders();
    {
        OpenInstrumentEditor open;
        ASSERT_TRUE (open.isComplete());
        auto& instrument = open.instrument;
        auto* grid = open.grid;
        const auto first = vrom::test::writeStepWav ("first.wav", 44100.0, 4410, 0.5f);
        const auto second = vrom::test::writeStepWav ("second.wav", 44100.0, 4410, 0.25f);
        auto* view = dynamic_cast<vrom::VromPadGUI*> (grid->getPadView (1, 1));
        ASSERT_NE (view, nullptr);
        auto& pad = *view->getVromPad();
        auto& layers = pad.getSoundSetups();
        // The pad's layers are counted relative to this number, which is also the index at which
        // the dropped file's layer must appear.
        const int before = layers.getNumItems();

        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);

        // A file from the desktop, as the window hands it over, becomes the selected layer at once.
        view->filesDropped ({ first.getFullPathName() }, 40, 40);
        test::pumpMessages (50);
        // Any question the drop had asked would be answered here; the empty list then shows that
        // it asked none.
        choices.deliverPendingAnswers();
        EXPECT_TRUE (choices.getRequests().empty());
        ASSERT_EQ (layers.getNumItems(), before + 1);
        auto* layer = dynamic_cast<tarq::sampler::SoundSetup*> (layers.getItem (before));
        ASSERT_NE (layer, nullptr);
        EXPECT_EQ (layers.getSelection().getNumSelected(), 1);
        EXPECT_TRUE (layers.getSelection().isSelected (layer));
        ASSERT_NE (layer->getProvider().getSound(), nullptr);
        EXPECT_EQ (layer->getProvider().getSound()->getAudioPart().getPath(), first);

        // The pad's right-button menu loads another sample into that layer.
        choices.chooseItem ("load sample").chooseFile (second);
        test::SyntheticInput::click (*view, { view->getWidth() / 2.0f, view->getHeight() / 2.0f },
                                     juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        test::pumpMessages (50);
        // Two deliveries are needed: the first picks the menu entry, which opens the file chooser,
        // and the second answers that chooser.
        choices.deliverPendingAnswers();
        choices.deliverPendingAnswers();
        EXPECT_TRUE (choices.getProblems().isEmpty()) << choices.getProblems().joinIntoString ("\n");
        // The count is unchanged and the same layer now names the second file, so the sample was
        // replaced and no layer was added.
        EXPECT_EQ (layers.getNumItems(), before + 1);
        EXPECT_EQ (layer->getProvider().getSound()->getAudioPart().getPath(), second);
        EXPECT_EQ (instrument.frame.getHistory().getUndoDescription(), "load sample");
    }
    test::clearDataFolders();
}

TEST (VromStandaloneEditor, TheFramesStateBringsBackWhatTheWindowShowed)
{
    // The preset list carries the instrument; what the window showed travels beside it.
    test::clearDataFolders();
    {
        juce::MemoryBlock block;
        {
            // The source instrument is gone before the other one is made, so the state can reach
            // it only through the memory block.
            vrom::test::Instrument instrument;
            // Both values are the opposite of what a new instrument has, so a restore that did
            // nothing could not pass.
            instrument.product->setBrowserVisible (false);
            instrument.product->setBussesVisible (true);
            instrument.frame.getStateInformation (block);
        }

        vrom::test::Instrument restored;
        // Checks the starting value before the restore, so that the change seen afterwards is due
        // to the state.
        ASSERT_TRUE (restored.product->getGUIState().browserVisible);
        restored.frame.setStateInformation (block.getData(), (int) block.getSize());
        test::pumpMessages();
        EXPECT_FALSE (restored.product->getGUIState().browserVisible);
        EXPECT_TRUE (restored.product->isBussesVisible());

        // The editor opens only after the restore, so this checks that the layout and the toolbar
        // take the restored values from the start.
        auto editor = test::openEditorWindow (restored.frame);
        ASSERT_NE (editor, nullptr);
        auto* main = dynamic_cast<vrom::Vrom3ColLayout*> (editor->getMainComponent());
        auto* bar = dynamic_cast<vrom::VromToolbar*> (editor->getToolbar());
        ASSERT_NE (main, nullptr);
        ASSERT_NE (bar, nullptr);
        EXPECT_FALSE (main->getBrowserColumn()->isVisible());
        EXPECT_FALSE (bar->getBrowserButton().getToggleState());
        EXPECT_TRUE (main->getBussesPane()->isVisible());
    }
    test::clearDataFolders();
}

namespace
{
    /** What runs a timer for the editor: its components that are timers and run, by class, and
        the views' shared timers. */
    juce::StringArray runningTimers (juce::Component& root)
    {
        juce::StringArray names;
        // A std::function is used because the lambda has to call itself for the children.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
        {
            // The cast finds components that are themselves timers. A timer held as a member of a
            // component is not seen here. The class name may be in the compiler's raw form, which
            // is enough for a failure message.
            if (auto* timer = dynamic_cast<juce::Timer*> (&c); timer != nullptr && timer->isTimerRunning())
                names.add (typeid (c).name());

            for (auto* child : c.getChildren())
                visit (*child);
        };

        visit (root);

        // Asks for the shared timer without creating it, so that looking does not change what is
        // being measured.
        if (auto* shared = gui::LimitedRepaintTimer::getInstanceWithoutCreating(); shared != nullptr && shared->isTimerRunning())
            names.add ("the shared repaint timer");

        // The poll is not tied to this component tree, so it is asked for once, apart from the
        // walk.
        if (editors::VoiceRead::isPolling())
            names.add ("the voice readouts' poll");

        return names;
    }

    // Counts the component itself and everything below it, whether visible or not.
    int countMeters (juce::Component& root)
    {
        int n = dynamic_cast<gui::MeterGUI*> (&root) != nullptr ? 1 : 0;

        for (auto* child : root.getChildren())
            n += countMeters (*child);

        return n;
    }
}

TEST (VromStandaloneEditor, AnIdleEditorRunsNoTimerANoteRunsThemUntilItHasSoundedAndAHiddenOneNone)
{
    test::clearDataFolders();
    {
        vrom::test::Instrument instrument;
        auto& pad = instrument.pad (0);
        pad.setKey (36);
        instrument.addLayer (pad, vrom::test::writeStepWav ("step.wav", instrument.rate, 4410, 0.5f, 2));
        auto* bus = new routing::Bus (instrument.product->getBusList());
        bus->moveToList (&instrument.product->getBusList(), -1, nullptr);
        // With a bus in the list and the mixer shown, the editor has meters that a note can set
        // going.
        instrument.product->setBussesVisible (true);
        auto editor = test::openEditorWindow (instrument.frame);
        ASSERT_NE (editor, nullptr);
        EXPECT_GT (countMeters (*editor), 0);

        // Opening the editor may start timers that run out by themselves, so rest is awaited for
        // up to ten seconds. On failure the names of those still running are printed.
        const auto idle = [&] { return runningTimers (*editor).isEmpty(); };
        EXPECT_TRUE (test::pumpMessagesUntil (idle, 10000)) << runningTimers (*editor).joinIntoString (", ");

        // A note: the pad's light, the readouts and the meters move, then rest again.
        juce::AudioBuffer<float> buffer (2, instrument.block);
        juce::MidiBuffer midi;
        // The note starts with the first block only, and no note-off is sent, so the sound ends
        // with its short sample. Pumping after each block lets the editor react while the audio
        // goes on.
        const auto playFor = [&] (int blocks, bool note)
        {
            for (int b = 0; b < blocks; ++b)
            {
                midi.clear();

                if (note && b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, pad.getKey(), (juce::uint8) 100), 0);

                instrument.render (buffer, midi);
                test::pumpMessages (5);
            }
        };

        playFor (4, true);
        // Shows that a note does start timers; without this the checks for rest would also pass
        // for an editor that never moves.
        EXPECT_FALSE (idle());
        // Blocks without a new note let the sound run out before the wait for rest begins.
        playFor (40, false);
        EXPECT_TRUE (test::pumpMessagesUntil (idle, 10000)) << runningTimers (*editor).joinIntoString (", ");

        // Hidden, nothing runs for the editor while notes play.
        editor->setVisible (false);
        // Gives the editor time to react to being hidden before the next note starts.
        test::pumpMessages (100);
        playFor (20, true);
        // Checked straight after the last block, without waiting, since a hidden editor must not
        // have started anything that would first have to run out.
        EXPECT_TRUE (idle()) << runningTimers (*editor).joinIntoString (", ");
    }
    test::clearDataFolders();
}
