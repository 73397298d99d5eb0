// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency and gain grid: its lines and labels on the EQ scene's and the analysers' axes,
// frequency lines where the curves put their frequencies at every rate, lists without
// frequencies or rates, the grid alpha, and the info bar's read-out.

#include "Tarqlib/eq/AnalyserSettings.h"
#include "Tarqlib/eq/EQScene.h"
#include "Tarqlib/eqgui/GritComp.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;

namespace
{
    struct ExpectedLabel
    {
        const char* text;
        int x, y;
    };

    void expectLevelLabels (const eqgui::GritComp::Layout& layout, int width, const std::vector<ExpectedLabel>& expected)
    {
        juce::Array<eqgui::GritComp::Label> levels;
        for (auto& l : layout.labels)
            if (! l.turned)
                levels.add (l);

        ASSERT_EQ (levels.size(), (int) expected.size());

        for (auto& e : expected)
        {
            bool found = false;

            for (auto& l : levels)
            {
                if (l.text == e.text)
                {
                    found = true;
                    EXPECT_EQ (l.box, juce::Rectangle<int> (e.x, e.y, width, 15)) << e.text;
                }
            }

            EXPECT_TRUE (found) << e.text;
        }
    }

    /** The position that the EQ and analyser curves give a frequency on a view of the width. */
    double curveColumn (double hz, int width)
    {
        const double p = 1.0 + std::log (hz / 22000.0) / std::log (2205.0);
        return p * (width - 1);
    }
}

//==============================================================================
TEST (GritComp, LevelLinesAndLabelsOnBothAxes)
{
    // The EQ graph: the scene's own axis, +15 dB at the top and -15 dB at the bottom.
    eq::EQScene scene;
    scene.getScaleParameter().setValue (15.0);
    scene.frequencies.clear();
    eqgui::GritComp eqGrid (&scene);
    const auto eqLayout = eqGrid.layout (900, 360);
    juce::Array<int> rows = eqLayout.rows;
    rows.sort();
    EXPECT_EQ (rows, (juce::Array<int> { 0, 60, 120, 180, 240, 300 }));
    EXPECT_TRUE (eqLayout.columns.isEmpty());
    expectLevelLabels (eqLayout, 900, { { "15.0db", 5, 0 }, { "10.0db", 5, 60 }, { "5.0db", 5, 120 },
                                        { "-5.0db", 5, 225 }, { "-10.0db", 5, 285 }, { "-15.0db", 5, 345 } });

    // The analysers: -center at the top, range below it.
    eq::AnalyserSettings settings;
    settings.getCenterParameter().setValue (45.0);
    settings.getRangeParameter().setValue (60.0);
    settings.setSampleRate (44100.0);
    eqgui::GritComp analyserGrid (&settings);
    expectLevelLabels (analyserGrid.layout (900, 360), 900,
                       { { "-45.0db", 5, 0 }, { "-55.0db", 5, 60 }, { "-65.0db", 5, 120 },
                         { "-85.0db", 5, 225 }, { "-95.0db", 5, 285 }, { "-105.0db", 5, 345 } });
}

TEST (GritComp, FrequencyLinesSitWhereTheCurvesPutTheirFrequencies)
{
    constexpr int width = 900;

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        eq::AnalyserSettings settings;
        settings.setSampleRate (rate);
        settings.frequencies = { 62.5f, 1000.0f };
        eqgui::GritComp grid (&settings);
        const auto layout = grid.layout (width, 400);
        ASSERT_EQ (layout.columns.size(), 2);

        // The list is drawn from its last entry to its first.
        EXPECT_NEAR (layout.columns[0], curveColumn (1000.0, width), 1.0);
        EXPECT_NEAR (layout.columns[1], curveColumn (62.5, width), 1.0);

        juce::StringArray texts;
        for (auto& l : layout.labels)
            if (l.turned)
                texts.add (l.text);

        EXPECT_EQ (texts, (juce::StringArray { "1000hz", "62.5hz" }));
    }

    // The EQ scene's axis is the same.
    eq::EQScene scene;
    scene.frequencies = { 1000.0f };
    eqgui::GritComp eqGrid (&scene);
    EXPECT_NEAR (eqGrid.layout (width, 400).columns[0], curveColumn (1000.0, width), 1.0);

    // No rate yet: no frequency line, only the six level lines.
    eq::AnalyserSettings noRate;
    noRate.frequencies = { 100.0f, 1000.0f };
    eqgui::GritComp waiting (&noRate);
    const auto none = waiting.layout (width, 400);
    EXPECT_TRUE (none.columns.isEmpty());
    EXPECT_EQ (none.rows.size(), 6);
    EXPECT_EQ (none.labels.size(), 6);

    // A grid whose pane has gone draws nothing.
    auto gone = std::make_unique<eq::AnalyserSettings>();
    eqgui::GritComp orphan (gone.get());
    gone.reset();
    EXPECT_TRUE (orphan.layout (width, 400).rows.isEmpty());
}

TEST (GritComp, PaintingAndTheInfoBar)
{
    eq::EQScene scene;
    eqgui::GritComp grid (&scene);
    grid.setOpaque (false);
    grid.setSize (900, 360);

    // Grid alpha 1: the lines are fully opaque.
    grid.setGridAlpha (1.0);
    juce::Image image (juce::Image::ARGB, 900, 360, true);
    {
        juce::Graphics g (image);
        grid.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (600, 60).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (600, 90).getAlpha(), 0);

    // At the default alpha of 0.2.
    grid.setGridAlpha ((double) 0.2f);
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        grid.paint (g);
    }
    EXPECT_NEAR (image.getPixelAt (600, 60).getAlpha(), 51, 1);

    // The info bar reads the grid's own axis in whole hertz.
    auto help = grid.createHelpComponent();
    auto* bar = dynamic_cast<eqgui::GritComp::InfoBar*> (help.get());
    ASSERT_NE (bar, nullptr);
    const auto centre = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 450.0f, 100.0f },
                                          {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, juce::Time::getCurrentTime(),
                                          { 450.0f, 100.0f }, juce::Time::getCurrentTime(), 1, false);
    bar->mouseMove (centre);
    EXPECT_EQ (bar->getText(), juce::String (juce::roundToInt (22000.0 / std::sqrt (2205.0))) + "hz");
    EXPECT_EQ (bar->getText(), "469hz");
}
