// SPDX-License-Identifier: GPL-3.0-or-later
// The EQ editor's quiet-repaint check: it ticks only while the editor shows (its own visibility,
// a parent's, or being taken off the screen), and each look wakes the views whose audio-driven
// data moved: a dynamic fill, the analyser curves and the strip's level meter. An idle editor,
// every row shown, repaints nothing.

#include "eqgui/EQViewFixture.h"
#include "support/RealInput.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/EQScenesInstanceReference.h"
#include "Tarqlib/eqgui/EQEditorViews.h"
#include "Tarqlib/eqgui/EQScenesGUI.h"
#include "Tarqlib/eqgui/QuietRepaintCheck.h"
#include "Tarqlib/eqgui/ReferenceGUI.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    /** A transparent component over the others whose paint counts: every repaint of a view
        under it repaints it too. */
    struct PaintCounter : public juce::Component
    {
        PaintCounter()                                  { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override           { ++paints; }
        int paints = 0;
    };

    eqgui::EQBandFill* fillOf (eqgui::EQScenesGUI& shell, eq::EQSceneBand* band)
    {
        auto* fills = shell.getMasterPane()->getGraphs().getFills();

        for (int i = 0; fills != nullptr && i < fills->getNumFills(); ++i)
            if (fills->getFill (i)->getBand() == band)
                return fills->getFill (i);

        return nullptr;
    }

    /** Whether a whole second passes without a paint under the counter; on a loaded machine the
        last messages of earlier work may come late, so a few seconds are tried. */
    bool aSecondWithoutPaints (PaintCounter& counter)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            counter.paints = 0;
            pumpMessages (1000);

            if (counter.paints == 0)
                return true;
        }

        return false;
    }

    struct EQEditorQuiet : public ::testing::Test
    {
        EQEditorQuiet()
        {
            gui::installEditorFactories();
            eqgui::installEQEditorViews();
            fixture.getInstance().getTaps().getSettings().getSettings().getReleaseParameter().setValue (0.0);
        }

        eqgui::EQScenesGUI& showShell (int height = 500)
        {
            shell = std::make_unique<eqgui::EQScenesGUI> (fixture.getInstance());
            host.show (*shell, { 0, 0, 900, height });
            pumpMessages (30);
            return *shell;
        }

        eqgui::ReferenceGUI* ownStrip()
        {
            return dynamic_cast<eqgui::ReferenceGUI*> (shell->getMasterStrip());
        }

        EQViewFixture fixture;
        TestHost host { 900, 700 };
        std::unique_ptr<eqgui::EQScenesGUI> shell;
    };
}

TEST (QuietRepaintCheck, TicksOnlyWhileTheEditorShows)
{
    juce::Component holder, editor;
    holder.addAndMakeVisible (editor);
    editor.setBounds (0, 0, 100, 100);
    eqgui::QuietRepaintCheck check (editor, {});
    EXPECT_FALSE (check.isChecking());

    TestHost host (200, 200);
    host.show (holder, { 0, 0, 200, 200 });
    EXPECT_TRUE (check.isChecking());
    EXPECT_TRUE (RealInput::waitUntil ([&] { return check.getNumChecks() >= 2; }, 3000));

    // A parent hidden, the editor hidden, the editor taken out of the window: each stops it.
    holder.setVisible (false);
    EXPECT_FALSE (check.isChecking());
    holder.setVisible (true);
    EXPECT_TRUE (check.isChecking());
    editor.setVisible (false);
    EXPECT_FALSE (check.isChecking());
    editor.setVisible (true);
    EXPECT_TRUE (check.isChecking());
    holder.removeChildComponent (&editor);
    EXPECT_FALSE (check.isChecking());
    const int checks = check.getNumChecks();
    pumpMessages (600);
    EXPECT_EQ (check.getNumChecks(), checks);
    holder.addAndMakeVisible (editor);
    EXPECT_TRUE (check.isChecking());
}

TEST_F (EQEditorQuiet, ALookWakesMovedFillsCurvesAndMeters)
{
    auto& band = fixture.addBand ({ 0, 0, 1000.0, 9.0, 0.5 });
    auto& editor = showShell();
    EXPECT_TRUE (editor.getQuietCheck().isChecking());

    auto* fill = fillOf (editor, &band);
    ASSERT_NE (fill, nullptr);
    ASSERT_EQ (editor.getMasterPane()->getAnalysers().getNumViews(), 1);
    auto& curves = *editor.getMasterPane()->getAnalysers().getView (0);
    auto* strip = ownStrip();
    ASSERT_NE (strip, nullptr);
    ASSERT_NE (strip->getMeter(), nullptr);

    // Settled without audio: the fill, the curves and the meter all stop.
    EXPECT_TRUE (RealInput::waitUntil ([&] { return ! fill->isRepainting() && ! curves.isRepainting()
                                                    && ! strip->getMeter()->isTimerRunning(); }, 5000));

    // The dynamic state moves: one look wakes the fill.
    band.storeDynamicProportion (0.2f);
    EXPECT_FALSE (fill->isRepainting());
    editor.checkQuietViews();
    EXPECT_TRUE (fill->isRepainting());

    // Frames arrive: one look wakes the curves.
    fixture.pushFrames (512);
    editor.checkQuietViews();
    EXPECT_TRUE (curves.isRepainting());

    // The meter's levels move: one look wakes it at its interval; four still looks stop it.
    routing::SSE2Buffer block (64);
    for (int i = 0; i < block.getSize(); ++i)
        block[i] = { 0.5, 0.25 };

    fixture.getInstance().getMeter().measureBlock (block);
    EXPECT_TRUE (strip->checkQuietMeter());
    EXPECT_EQ (strip->getMeter()->getTimerInterval(), strip->getMeterIntervalMs());

    for (int look = 0; look < 3; ++look)
        EXPECT_TRUE (strip->checkQuietMeter()) << look;

    EXPECT_FALSE (strip->checkQuietMeter());

    // Hidden, the editor stops checking.
    editor.setVisible (false);
    EXPECT_FALSE (editor.getQuietCheck().isChecking());
}

TEST_F (EQEditorQuiet, AnIdleEditorWithEveryRowRepaintsNothing)
{
    fixture.addTypicalBands();

    // A second instance referenced, so the references row holds a strip of another instance.
    EQViewFixture other;
    other.getInstance().setName ("other");
    other.getInstance().getReferenceGroupParameter().setValue (fixture.getInstance().getReferenceGroupParameter().getValue());
    fixture.getInstance().getChildren().getOrAddReference (other.getInstance());

    auto& editor = showShell (700);
    editor.getReferencesPane()->setVisible (true);
    editor.getBandListHolder()->setVisible (true);
    editor.resized();

    PaintCounter counter;
    host.show (counter, { 0, 0, 900, 700 });
    SyntheticInput::move (*editor.getMasterPane(), { 450.0f, 30.0f });
    SyntheticInput::leaveWindow (editor);
    pumpMessages (1300);

    // A second after the last input nothing repaints; only the check ticks.
    EXPECT_TRUE (aSecondWithoutPaints (counter));
    EXPECT_TRUE (editor.getQuietCheck().isChecking());
    const int checks = editor.getQuietCheck().getNumChecks();
    pumpMessages (600);
    EXPECT_GT (editor.getQuietCheck().getNumChecks(), checks);

    // The dynamic band's state moves: the next tick wakes its fill, which repaints (the wait is
    // only reported: timed on a loaded machine).
    auto* dynamic = fixture.getScene().getTypedItem (3);
    dynamic->storeDynamicProportion (0.6f);
    auto start = juce::Time::getMillisecondCounter();
    counter.paints = 0;
    EXPECT_TRUE (RealInput::waitUntil ([&] { return counter.paints > 0; }, 2000));
    std::printf ("a moved dynamic state repainted after %u ms\n", juce::Time::getMillisecondCounter() - start);
    EXPECT_TRUE (aSecondWithoutPaints (counter));

    // New frames: the curves come back.
    fixture.pushFrames (2048);
    start = juce::Time::getMillisecondCounter();
    counter.paints = 0;
    EXPECT_TRUE (RealInput::waitUntil ([&] { return counter.paints > 0; }, 2000));
    std::printf ("new frames repainted after %u ms\n", juce::Time::getMillisecondCounter() - start);
}
