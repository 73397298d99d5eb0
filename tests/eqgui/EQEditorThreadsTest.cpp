// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ editor beside a rendering thread: while audio runs through the instance (dynamic band,
// analyser taps), the editor paints, its quiet-repaint check looks at the audio-driven states,
// a handle is dragged, a band made by double-click and removed again, and a parameter moved.
// Run under ThreadSanitizer by the script's second stage.

#include "eqgui/EQViewFixture.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/gui/EditorFactories.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tarq;
using namespace tarq::test;

TEST (EQEditorThreads, TheEditorPaintsAndEditsWhileAudioRuns)
{
    gui::installEditorFactories();
    eqgui::installEQEditorViews();
    EQViewFixture fixture;
    fixture.addTypicalBands();

    TestHost host (600, 400);
    auto shell = std::make_unique<eqgui::EQScenesGUI> (fixture.getInstance());
    host.show (*shell, { 0, 0, 600, 400 });
    pumpMessages (30);

    auto* master = shell->getMasterPane();
    ASSERT_NE (master, nullptr);
    auto* dots = master->getGraphs().getDotPane();
    ASSERT_NE (dots, nullptr);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    // The fixture's own generator, used by this thread alone from here on.
    std::thread audio ([&]
    {
        while (running.load())
        {
            fixture.pushFrames (256);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    juce::Image frame (juce::Image::ARGB, 600, 400, true);
    auto* dragged = fixture.getScene().getTypedItem (0);
    auto* handle = dots->findHandle (dragged);
    ASSERT_NE (handle, nullptr);
    const auto start = SyntheticInput::centreOf (*handle);
    SyntheticInput::press (*handle, start);

    // Each step: the drag, a parameter moved, a look of the check, and the editor's own timers
    // repainting from what the audio thread leaves; every other step a whole paint besides.
    for (int i = 1; i <= 6; ++i)
    {
        SyntheticInput::drag (*handle, start + juce::Point<float> (8.0f * (float) i, (float) (i % 5)));
        fixture.getScene().getTypedItem (1)->getGainParameter().setValue (-6.0 + (double) (i % 7));
        shell->checkQuietViews();

        if (i % 2 == 0)
        {
            juce::Graphics g (frame);
            shell->paintEntireComponent (g, true);
        }

        pumpMessages (20);
    }

    SyntheticInput::release (*handle, start + juce::Point<float> (48.0f, 0.0f));
    EXPECT_EQ (host.history.getUndoDescription(), "drag band");

    // A band made in the graph and removed again, while audio runs.
    const int before = fixture.getScene().getNumItems();
    auto& areas = dots->getAddAreaPane();
    SyntheticInput::doubleClick (areas, { 300.0f, 60.0f });
    pumpMessages (20);
    ASSERT_EQ (fixture.getScene().getNumItems(), before + 1);
    auto* added = fixture.getScene().getTypedItem (before);

    for (int i = 0; i < 2; ++i)
    {
        shell->checkQuietViews();
        pumpMessages (20);
    }

    auto* addedHandle = dots->findHandle (added);
    ASSERT_NE (addedHandle, nullptr);
    SyntheticInput::doubleClick (*addedHandle, SyntheticInput::centreOf (*addedHandle));
    pumpMessages (20);
    EXPECT_EQ (fixture.getScene().getNumItems(), before);
    EXPECT_EQ (host.history.getUndoDescription(), "remove");

    {
        juce::Graphics g (frame);
        shell->paintEntireComponent (g, true);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    shell.reset();
}
