// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser window and its parts: the settings bar, the reference rows and their menu, the
// curves of every reference in the instance's colour, their repaint interval and idle stop, and
// the window layouts of one tap and of an EQ's two taps.

#include "eqgui/EQViewFixture.h"
#include "support/RealInput.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/AnalyserReferences.h"
#include "Tarqlib/eq/zarnoviewIO.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/zarnoviewUI.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    void installViews()
    {
        eqgui::installEQEditorViews();
    }

    /** An EQ whose taps can reference the taps of others made beside it. */
    struct Tapped
    {
        Tapped()
        {
            installViews();
            pumpMessages (20);
        }

        eq::zarnoview& post()                                   { return f.getInstance().getTaps().getOutputTap(); }
        eq::zarnoview& pre()                                    { return f.getInstance().getTaps().getInputTap(); }
        EQViewFixture f;
    };

    eqgui::StereoAnalyzerReferenceUI* ownRowOf (eqgui::AnalyzerReferencesGUI& list)
    {
        return dynamic_cast<eqgui::StereoAnalyzerReferenceUI*> (list.getRow (0));
    }

    juce::String nameOf (eq::zarnoview& tap)
    {
        return tap.getAnalyser().getNameSource().getName();
    }

    /** Chooses the other tap's analyser in the own row's reference menu. */
    void toggleThroughMenu (eqgui::AnalyzerReferencesGUI& list, eq::zarnoview& other, gui::ScriptedUserChoices& choices)
    {
        auto* row = ownRowOf (list);
        ASSERT_NE (row, nullptr);
        choices.chooseItem (nameOf (other));
        row->getAddButton().triggerClick();
        pumpMessages (10);
        choices.deliverPendingAnswers();
        pumpMessages (10);
    }
}

TEST (AnalyserWindow, TheSettingsBar)
{
    EQViewFixture f;
    auto& settings = f.getInstance().getTaps().getSettings().getSettings();
    TestHost host (400, 200);
    eqgui::AnalyserSetupGUI bar (settings);
    host.show (bar, { 0, 0, 168, 24 });
    const char* order[] = { "range", "center", "slope", "smooth", "release", "refreshRate", "order" };

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (bar.getKnob (i).getParameter()->getName(), order[i]);
        EXPECT_EQ (bar.getKnob (i).getBounds(), juce::Rectangle<int> (24 * i, 0, 24, 24)) << order[i];
    }

    // Taller than wide: "range" alone in sight, the others without room of their own.
    bar.setBounds (0, 0, 24, 72);
    EXPECT_EQ (bar.getKnob (0).getBounds(), juce::Rectangle<int> (0, 0, 24, 72));

    for (int i = 1; i < 7; ++i)
        EXPECT_FALSE (bar.getKnob (i).getBounds().intersects (bar.getLocalBounds())) << order[i];

    // A release on "release" asks once for a peak reset; one on another knob does not.
    bar.setBounds (0, 0, 168, 24);
    const int before = settings.getPeakResetCount();
    SyntheticInput::click (bar.getKnob (4), { 12.0f, 12.0f });
    EXPECT_EQ (settings.getPeakResetCount(), before + 1);
    SyntheticInput::click (bar.getKnob (2), { 12.0f, 12.0f });
    EXPECT_EQ (settings.getPeakResetCount(), before + 1);
    pumpMessages (20);
    EXPECT_EQ (settings.getPeakResetCount(), before + 1);
}

TEST (AnalyserWindow, ReferenceRowsAndTheirMenu)
{
    Tapped a, b;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    TestHost host (400, 300);
    eqgui::AnalyzerReferencesGUI list (a.post().getReferences());
    host.show (list, { 0, 0, 96, list.getHeight() });

    // Only the own reference: one row of 24 px with its switches and the add button.
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_EQ (list.getHeight(), 24);
    auto* own = ownRowOf (list);
    ASSERT_NE (own, nullptr);
    EXPECT_TRUE (own->getAddButton().isVisible());
    EXPECT_EQ (own->getAddButton().getBounds(), juce::Rectangle<int> (72, 0, 24, 24));
    EXPECT_EQ (own->getSwitchBar().getBounds(), juce::Rectangle<int> (0, 0, 72, 24));
    EXPECT_FALSE (own->getDeleteButton().isVisible());

    // The menu never lists the own analyser.
    choices.dismissMenu();
    own->getAddButton().triggerClick();
    pumpMessages (10);
    ASSERT_FALSE (choices.getRequests().empty());
    EXPECT_EQ (choices.getRequests().back().findMenuEntry (nameOf (a.post())), nullptr);
    EXPECT_NE (choices.getRequests().back().findMenuEntry (nameOf (b.post())), nullptr);
    choices.deliverPendingAnswers();

    // Choosing an entry adds it ("add reference"): a row of 48 px with its label, delete button
    // and switch bar.
    toggleThroughMenu (list, b.post(), choices);
    EXPECT_EQ (host.history.getUndoDescription(), "add reference");
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getHeight(), 72);
    auto* other = dynamic_cast<eqgui::StereoAnalyzerReferenceUI*> (list.getRow (1));
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->getNameLabel().getBounds(), juce::Rectangle<int> (0, 0, 96, 24));
    EXPECT_EQ (other->getDeleteButton().getBounds(), juce::Rectangle<int> (72, 24, 24, 24));
    EXPECT_EQ (other->getSwitchBar().getBounds(), juce::Rectangle<int> (0, 24, 72, 24));
    EXPECT_TRUE (other->getNameLabel().isEditable() || other->getNameLabel().isEditableOnSingleClick());

    // A rename typed into the row keeps the row while the list sends its messages.
    juce::Component::SafePointer<juce::Component> kept (other);
    other->getReference()->setName ("renamed", true);
    pumpMessages (30);
    EXPECT_EQ (kept.getComponent(), list.getRow (1));

    // Chosen again it goes ("remove reference"); undo brings the row back.
    toggleThroughMenu (list, b.post(), choices);
    EXPECT_EQ (host.history.getUndoDescription(), "remove reference");
    EXPECT_EQ (list.getNumRows(), 1);
    host.history.undo();
    pumpMessages (20);
    EXPECT_EQ (list.getNumRows(), 2);
}

TEST (AnalyserWindow, AReferenceWithoutItsAnalyserIsDimmedAndFixed)
{
    Tapped a;
    auto b = std::make_unique<Tapped>();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    TestHost host (400, 300);
    eqgui::AnalyzerReferencesGUI list (a.post().getReferences());
    host.show (list, { 0, 0, 96, 24 });
    toggleThroughMenu (list, b->post(), choices);
    ASSERT_EQ (list.getNumRows(), 2);

    b.reset();
    pumpMessages (30);
    ASSERT_EQ (list.getNumRows(), 2);
    auto* row = dynamic_cast<eqgui::AnalyserReferenceGUI*> (list.getRow (1));
    ASSERT_NE (row, nullptr);
    EXPECT_NEAR (row->getNameLabel().getAlpha(), 0.5f, 0.005f);
    EXPECT_FALSE (row->getNameLabel().isEditableOnSingleClick());
    EXPECT_FALSE (row->getNameLabel().isEnabled());
}

TEST (AnalyserWindow, LayoutsOfOneTapAndOfTheEQsTwoTaps)
{
    Tapped a, b, c;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    TestHost host (900, 500);

    {
        eqgui::zarnoviewUI window (a.post());
        host.show (window, { 0, 0, 800, 400 });
        EXPECT_EQ (window.getReferenceList().getBounds(), juce::Rectangle<int> (704, 0, 96, 24));
        ASSERT_NE (window.getTitle(), nullptr);
        EXPECT_EQ (window.getTitle()->getBounds(), juce::Rectangle<int> (0, 0, 96, 24));
        EXPECT_EQ (window.getSettingsBar().getBounds(), juce::Rectangle<int> (96, 0, 608, 24));

        for (auto* layer : std::initializer_list<juce::Component*> { &window.getGrid(), &window.getPicture(), &window.getCurves() })
            EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 24, 800, 376));

        EXPECT_FALSE (window.getGrid().isOpaque());
        toggleThroughMenu (window.getReferenceList(), b.post(), choices);
        EXPECT_EQ (window.getReferenceList().getBounds(), juce::Rectangle<int> (704, 0, 96, 72));
        EXPECT_EQ (window.getGrid().getBounds(), juce::Rectangle<int> (0, 24, 704, 376));
    }

    auto window = a.f.getInstance().getTaps().createEditor();
    auto* io = dynamic_cast<eqgui::zarnoviewIOUI*> (window.get());
    ASSERT_NE (io, nullptr);
    host.show (*io, { 0, 0, 800, 400 });
    toggleThroughMenu (io->getPreReferenceList(), b.pre(), choices);
    toggleThroughMenu (io->getPreReferenceList(), c.pre(), choices);

    // The "post" list is back to its own reference (the one-tap window's addition undone).
    if (io->getReferenceList().getNumReferences() > 1)
        toggleThroughMenu (io->getReferenceList(), b.post(), choices);

    EXPECT_EQ (io->getPreReferenceList().getBounds(), juce::Rectangle<int> (0, 0, 96, 72 + 48));
    EXPECT_EQ (io->getReferenceList().getBounds(), juce::Rectangle<int> (704, 0, 96, 24));
    EXPECT_EQ (io->getSettingsBar().getBounds(), juce::Rectangle<int> (96, 0, 608, 24));
    EXPECT_EQ (io->getGrid().getBounds(), juce::Rectangle<int> (96, 24, 704, 376));
    EXPECT_EQ (io->getPreCurves().getBounds(), io->getGrid().getBounds());
    EXPECT_FALSE (io->getTitle()->isVisible());

    // Two "pre" references and curves of a noise-plus-sine signal.
    for (auto* t : { &a, &b, &c })
        t->f.fillTaps();

    pumpMessages (300);
    EXPECT_TRUE (Snapshots::savePng (*io, "analyser-window").existsAsFile());
}

TEST (AnalyserWindow, TheCurvesDrawInTheInstancesColourAndStopWhenIdle)
{
    Tapped a;
    TestHost host (900, 500);
    a.f.getInstance().setColour (juce::Colour (0xffd04040));
    eqgui::AnalyzerReferencesGraph graph (a.post().getReferences(), a.post().getOwnerColour());
    host.show (graph, { 0, 0, 800, 376 });

    // Never a null: the own reference's switched-on channels.
    ASSERT_GT (graph.getNumClients(), 0);

    for (int i = 0; i < graph.getNumClients(); ++i)
        EXPECT_NE (graph.getClient (i), nullptr);

    EXPECT_EQ (graph.getCurveColour(), juce::Colour (0xffd04040));
    a.f.getInstance().setColour (juce::Colour (0xff40d040));
    EXPECT_EQ (graph.getCurveColour(), juce::Colour (0xff40d040));

    // A loud sine: the area under its peak shows the instance's colour.
    a.f.pushFrames (1 << 16, 1000.0, 0.8f, 0.01f, false);
    auto image = graph.createComponentSnapshot (graph.getLocalBounds());
    auto* curve = dynamic_cast<eq::StereoAnalyzerClientChannel*> (graph.getClient (0));
    ASSERT_NE (curve, nullptr);
    int sineColumn = 0;
    float top = 1.0e9f;

    for (size_t j = 0; j < curve->getPointY().size(); ++j)
        if (curve->getPointY()[j] < top)
            top = curve->getPointY()[(size_t) (sineColumn = (int) j)];

    const auto sample = image.getPixelAt (sineColumn, image.getHeight() - 3);
    EXPECT_GT (sample.getAlpha(), 0);
    EXPECT_GT (sample.getGreen(), sample.getRed());

    // The repaint interval follows the refresh rate.
    auto& rate = a.f.getInstance().getTaps().getSettings().getSettings().getRefreshRateParameter();
    EXPECT_EQ (graph.getRepaintIntervalMs(), 50);
    rate.setValue (50.0);
    pumpMessages (20);
    EXPECT_EQ (graph.getRepaintIntervalMs(), 20);
    rate.setValue (20.0);
    pumpMessages (20);

    // With no frames the curves settle and it stops; a new block brings it back within 250 ms
    // (the window's check), and only the list's item changes rebuild the curves.
    const int rebuilds = graph.getNumRebuilds();
    a.f.getInstance().getTaps().getSettings().getSettings().getReleaseParameter().setValue (0.0);
    RealInput::waitUntil ([&] { return ! graph.isRepainting(); }, 3000);
    EXPECT_FALSE (graph.isRepainting());
    const int paints = graph.getNumPaints();
    pumpMessages (300);
    EXPECT_FALSE (graph.isRepainting());
    a.f.pushFrames (512);
    EXPECT_TRUE (graph.wakeIfFramesArrived());
    EXPECT_TRUE (graph.isRepainting());
    EXPECT_TRUE (RealInput::waitUntil ([&] { return graph.getNumPaints() > paints; }, 2000));
    a.post().getReferences().sendChangeMessage();
    pumpMessages (20);
    EXPECT_EQ (graph.getNumRebuilds(), rebuilds);
}
