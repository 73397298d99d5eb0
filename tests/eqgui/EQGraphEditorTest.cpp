// SPDX-License-Identifier: GPL-3.0-or-later
// The interim EQ editor: what the instance's editors make once the editor factories are
// installed, its stacked layers, and the quiet-repaint check that wakes a dynamic fill whose
// state moved and stops while the editor is not showing.

#include "eq/EqTestHelpers.h"
#include "eqgui/EQViewFixture.h"
#include "support/RealInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQGraphEditor.h"
#include "Tarqlib/gui/EditorFactories.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

TEST (EQGraphEditor, TheInstancesEditorIsTheGraphAndItsCheckWakesMovedFills)
{
    eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
    gui::installEditorFactories();
    auto instance = std::make_unique<eq::EQScenes>();
    instance->getScene().setComputeOnCallingThread (true);
    auto& band = addSceneBand (instance->getScene());
    setBand (band, eq::peak, 1000.0, 9.0);
    band.getRatioParameter().setValue (0.5);
    instance->prepareToPlay (44100.0, 512);

    auto made = std::make_unique<eqgui::EQGraphEditor> (*instance);
    auto* editor = made.get();

    // The master strip over the graph, whose layers in their order cover the rest.
    ASSERT_EQ (editor->getNumChildComponents(), 6);
    ASSERT_NE (editor->getMasterStrip(), nullptr);
    EXPECT_EQ (editor->getChildComponent (0), editor->getMasterStrip());
    EXPECT_EQ (editor->getMasterStrip()->getReference()->getEQScenes(), instance.get());
    EXPECT_EQ (editor->getChildComponent (1), &editor->getGrid());
    EXPECT_EQ (editor->getChildComponent (2), editor->getAnalyserCurves());
    EXPECT_EQ (editor->getChildComponent (3), &editor->getGraph());
    EXPECT_EQ (editor->getChildComponent (4), &editor->getFills());
    EXPECT_EQ (editor->getChildComponent (5), &editor->getDotPane());
    EXPECT_EQ (editor->getMasterStrip()->getBounds(), juce::Rectangle<int> (0, 0, 900, 38));
    EXPECT_EQ (editor->getDotPane().getBounds(), juce::Rectangle<int> (0, 38, 900, 362));
    EXPECT_EQ (editor->getAnalyserCurves()->getBounds(), editor->getDotPane().getBounds());

    // Not showing: no check runs.
    EXPECT_FALSE (editor->isChecking());

    TestHost host (900, 400);
    host.show (*editor, { 0, 0, 900, 400 });
    EXPECT_TRUE (editor->isChecking());
    pumpMessages (30);

    eqgui::EQBandFill* fill = nullptr;
    for (int i = 0; i < editor->getFills().getNumFills(); ++i)
        if (editor->getFills().getFill (i)->getBand() == &band)
            fill = editor->getFills().getFill (i);

    ASSERT_NE (fill, nullptr);
    pumpMessages (1300);
    EXPECT_FALSE (fill->isRepainting());

    band.storeDynamicProportion (0.2f);
    editor->checkQuietViews();
    EXPECT_TRUE (fill->isRepainting());

    editor->setVisible (false);
    EXPECT_FALSE (editor->isChecking());

    // Painting the whole editor into an image is clean.
    editor->setVisible (true);
    juce::Image image (juce::Image::ARGB, 900, 400, true);
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }
    EXPECT_GT (image.getPixelAt (100, 38 + 181).getAlpha(), 0);
}

TEST (EQGraphEditor, TheAnalyserCurvesWakeWhenFramesArrive)
{
    EQViewFixture f;
    gui::installEditorFactories();
    auto made = std::make_unique<eqgui::EQGraphEditor> (f.getInstance());
    auto* editor = made.get();
    ASSERT_NE (editor->getAnalyserCurves(), nullptr);
    TestHost host (900, 400);
    host.show (*editor, { 0, 0, 900, 400 });
    f.getInstance().getTaps().getSettings().getSettings().getReleaseParameter().setValue (0.0);
    auto& curves = *editor->getAnalyserCurves();

    // The strip's level meter keeps a timer of its own; its repaints are not the curves'.
    editor->getMasterStrip()->getMeter()->stopTimer();

    // Settled without frames, the curves stop; the check brings them back with the first block.
    EXPECT_TRUE (RealInput::waitUntil ([&] { return ! curves.isRepainting(); }, 3000));
    const int paints = curves.getNumPaints();
    pumpMessages (300);
    EXPECT_FALSE (curves.isRepainting());
    f.pushFrames (512);
    EXPECT_FALSE (curves.isRepainting());
    editor->checkQuietViews();
    EXPECT_TRUE (curves.isRepainting());
    EXPECT_TRUE (RealInput::waitUntil ([&] { return curves.getNumPaints() > paints; }, 2000));
}
