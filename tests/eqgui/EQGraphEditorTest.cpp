// SPDX-License-Identifier: GPL-3.0-or-later
// The interim EQ editor: what the instance's editors make once the editor factories are
// installed, its stacked layers, and the quiet-repaint check that wakes a dynamic fill whose
// state moved and stops while the editor is not showing.

#include "eq/EqTestHelpers.h"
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

    // The layers in their order, each over the whole area.
    ASSERT_EQ (editor->getNumChildComponents(), 5);
    EXPECT_EQ (editor->getChildComponent (0), &editor->getGrid());
    EXPECT_EQ (editor->getChildComponent (1), &editor->getAnalyserCurves());
    EXPECT_EQ (editor->getChildComponent (2), &editor->getGraph());
    EXPECT_EQ (editor->getChildComponent (3), &editor->getFills());
    EXPECT_EQ (editor->getChildComponent (4), &editor->getDotPane());
    EXPECT_EQ (editor->getDotPane().getBounds(), editor->getLocalBounds());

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
    EXPECT_GT (image.getPixelAt (450, 200).getAlpha(), 0);
}
