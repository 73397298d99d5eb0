// SPDX-License-Identifier: GPL-3.0-or-later
// The response curves of a scene on the EQ graph: the flat line of an empty scene, the gain range
// of 0, single-channel and "all" bands, dynamic bands' dashed curve, bands hidden in the view,
// and curves that follow the handles before any audio prepared the instance; checked through
// the curves' points and by pixels of a painted image.

#include "eq/EqTestHelpers.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQBandGraph.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tarq;
using namespace tarq::test;

namespace
{
    constexpr int width = 900, height = 400;

    struct Graph
    {
        Graph()
        {
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            instance = std::make_unique<eq::EQScenes>();
            instance->getScene().setComputeOnCallingThread (true);
            graph = std::make_unique<eqgui::EQBandGraph> (instance->getScene(), instance.get());
        }

        eq::EQScene& scene()        { return instance->getScene(); }

        eq::EQSceneBand& add (int type, double hz, double db, int channel = eq::allChannels)
        {
            auto& band = addSceneBand (scene());
            setBand (band, type, hz, db);
            band.getChannelParameter().setValue (channel);
            instance->prepareToPlay (44100.0, 512);
            return band;
        }

        const std::vector<eqgui::EQBandGraph::Curve>& curves()   { return graph->computeCurves (width, height); }

        std::unique_ptr<eq::EQScenes> instance;
        std::unique_ptr<eqgui::EQBandGraph> graph;
    };

    const eqgui::EQBandGraph::Curve* find (const std::vector<eqgui::EQBandGraph::Curve>& curves, int channel, bool dynamic)
    {
        for (auto& c : curves)
            if (c.channel == channel && c.dynamic == dynamic)
                return &c;
        return nullptr;
    }

    bool isFlat (const eqgui::EQBandGraph::Curve& c)
    {
        return std::all_of (c.y.begin(), c.y.end(), [] (float y) { return std::abs (y - height / 2.0f) < 1e-3f; });
    }

    /** The column of a frequency on the graph. */
    int columnOf (double hz)
    {
        return juce::roundToInt ((1.0 + std::log (hz / 22000.0) / std::log (2205.0)) * (width - 1));
    }
}

//==============================================================================
TEST (EQBandGraph, AnEmptySceneDrawsOneFlatLineInTheAllColour)
{
    Graph g;
    const auto& curves = g.curves();
    ASSERT_EQ (curves.size(), 1u);
    EXPECT_EQ (curves[0].channel, 0);
    EXPECT_FALSE (curves[0].dynamic);
    EXPECT_EQ (curves[0].thickness, 1.5f);
    EXPECT_EQ (curves[0].colour, eq::ChannelSwitches::getChannelColourByIndex (4));
    EXPECT_EQ (curves[0].y.size(), (size_t) width);
    EXPECT_TRUE (isFlat (curves[0]));

    g.graph->setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics graphics (image);
        g.graph->paint (graphics);
    }
    EXPECT_GT (image.getPixelAt (450, 200).getAlpha(), 100);
    EXPECT_EQ (image.getPixelAt (450, 196).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (450, 100).getAlpha(), 0);
}

TEST (EQBandGraph, ChannelsGainRangeDynamicsAndTheView)
{
    // A "left" band moves only the left curve, which holds the "all" bands as well.
    {
        Graph g;
        auto& leftBand = g.add (eq::peak, 1000.0, 6.0, eq::leftChannel);
        const auto& curves = g.curves();
        ASSERT_EQ (curves.size(), 2u);
        ASSERT_NE (find (curves, 0, false), nullptr);
        ASSERT_NE (find (curves, 1, false), nullptr);
        EXPECT_TRUE (isFlat (*find (curves, 0, false)));
        const auto& left = *find (curves, 1, false);
        EXPECT_EQ (left.thickness, 1.0f);
        EXPECT_EQ (left.colour, eq::ChannelSwitches::getChannelColourByIndex (0));
        EXPECT_NEAR (left.y[(size_t) columnOf (1000.0)], height * g.scene().gainToY (6.0), 0.5);

        // An "all" band moves every drawn curve.
        g.add (eq::peak, 100.0, -6.0);
        const auto& both = g.curves();
        const int at100 = columnOf (100.0);
        EXPECT_NEAR (find (both, 0, false)->y[(size_t) at100], height * g.scene().gainToY (-6.0), 0.5);
        const double leftPart = height * (g.scene().gainToY (leftBand.getResponseDb (at100 / (double) (width - 1), false)) - 0.5);
        EXPECT_NEAR (find (both, 1, false)->y[(size_t) at100], find (both, 0, false)->y[(size_t) at100] + leftPart, 1e-3);
        EXPECT_EQ (find (both, 2, false), nullptr);

        // Scale 0 puts every curve at H/2.
        g.scene().getScaleParameter().setValue (0.0);
        for (auto& c : g.curves())
            EXPECT_TRUE (isFlat (c)) << c.channel;
    }

    // A dynamic band: the solid curve without it, the dashed one with its full static response.
    {
        Graph g;
        auto& band = g.add (eq::peak, 1000.0, 9.0);
        band.getRatioParameter().setValue (0.5);
        ASSERT_TRUE (band.isDynamic());
        const auto& curves = g.curves();
        ASSERT_EQ (curves.size(), 2u);
        EXPECT_TRUE (curves[0].dynamic);     // drawn first, under the solid curve
        EXPECT_EQ (curves[0].thickness, 0.5f);
        EXPECT_TRUE (isFlat (curves[1]));
        const int x = columnOf (1000.0);
        EXPECT_NEAR (curves[0].y[(size_t) x],
                     height * g.scene().gainToY (band.getResponseDb (x / (double) (width - 1), false)), 1e-3);
    }

    // A band hidden in the view adds nothing.
    {
        Graph g;
        g.add (eq::peak, 1000.0, 6.0, eq::leftChannel);
        g.scene().getViewSwitches().getLeftSwitch().setValue (0.0);
        ASSERT_FALSE (g.scene().getTypedItems()[0]->isShownInView());
        const auto& curves = g.curves();
        ASSERT_EQ (curves.size(), 1u);
        EXPECT_TRUE (isFlat (curves[0]));
    }

    // No scene: nothing.
    {
        auto instance = std::make_unique<eq::EQScenes>();
        eqgui::EQBandGraph graph (instance->getScene());
        instance.reset();
        EXPECT_TRUE (graph.computeCurves (width, height).empty());
    }
}

TEST (EQBandGraph, KeptResponsesFollowEveryChangeAtOnce)
{
    // The graph keeps each band's sampled response between paints: a change of a parameter, of
    // the rate or of the dynamics, read before any message arrives, draws what a new graph draws.
    Graph g;
    auto& peak = g.add (eq::peak, 1000.0, 9.0);
    auto& shelf = g.add (eq::lowShelf, 200.0, -6.0, eq::leftChannel);

    const auto same = [&g] (const char* what)
    {
        eqgui::EQBandGraph fresh (g.scene(), g.instance.get());
        const auto kept = g.curves();
        const auto& made = fresh.computeCurves (width, height);
        ASSERT_EQ (kept.size(), made.size()) << what;

        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ (kept[i].y, made[i].y) << what << ", curve " << i;
    };

    same ("at first");
    const auto before = find (g.curves(), eq::allChannels, false)->y;

    peak.getGainParameter().setValue (peak.getGainParameter().getValue() * 0.5);
    same ("gain");
    EXPECT_NE (find (g.curves(), eq::allChannels, false)->y, before);

    peak.getFrequencyParameter().setValue (peak.getFrequencyParameter().getValue() * 0.8);
    same ("frequency");
    shelf.getTypeParameter().setValue (eq::peak);
    same ("type");
    g.instance->prepareToPlay (96000.0, 512);
    same ("rate");
    shelf.getRatioParameter().setValue (0.5);
    shelf.getRangeParameter().setValue (3.0);
    same ("dynamics and range");

    // A band that goes takes its samples with it; one made later starts afresh.
    peak.moveToList (nullptr, -1, nullptr);
    std::unique_ptr<eq::EQSceneBand> removed (&peak);
    same ("removed");
    removed.reset();
    g.add (eq::highPass, 80.0, 0.0);
    same ("added");
}

//==============================================================================
namespace
{
    /** The graph and the band handles over an instance that no audio has prepared. */
    struct UnpreparedGraph : public ::testing::Test
    {
        UnpreparedGraph()
        {
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            instance = std::make_unique<eq::EQScenes>();
            instance->getScene().setComputeOnCallingThread (true);
        }

        ~UnpreparedGraph() override
        {
            pane.reset();
            graph.reset();
        }

        void show()
        {
            graph = std::make_unique<eqgui::EQBandGraph> (instance->getScene(), instance.get());
            pane = std::make_unique<eqgui::EQBandGraphDotPane> (instance->getScene(), instance.get());
            host.show (*graph, { 0, 0, width, height });
            host.show (*pane, { 0, 0, width, height });
        }

        const eqgui::EQBandGraph::Curve& allCurve()
        {
            return *find (graph->computeCurves (width, height), eq::allChannels, false);
        }

        TestHost host { width, height };
        std::unique_ptr<eq::EQScenes> instance;
        std::unique_ptr<eqgui::EQBandGraph> graph;
        std::unique_ptr<eqgui::EQBandGraphDotPane> pane;
    };
}

TEST_F (UnpreparedGraph, DraggingAHandleUpRaisesTheCurveWithoutAudio)
{
    auto& band = addSceneBand (instance->getScene());
    setBand (band, eq::peak, 1000.0, 0.0);
    show();
    ASSERT_TRUE (isFlat (allCurve()));

    auto& handle = *pane->findHandle (&band);
    const auto from = handle.getBounds().getCentre().toFloat();
    SyntheticInput::press (handle, SyntheticInput::centreOf (handle));
    SyntheticInput::drag (*pane, from + juce::Point<float> (0.0f, -60.0f));
    SyntheticInput::drag (*pane, from + juce::Point<float> (0.0f, -120.0f));
    SyntheticInput::release (*pane, from + juce::Point<float> (0.0f, -120.0f));
    pumpMessages (20);

    const double gainDb = band.getGainDb();
    ASSERT_GT (gainDb, 6.0);
    const auto x = (size_t) columnOf (1000.0);
    EXPECT_NEAR (allCurve().y[x], height * instance->getScene().gainToY (gainDb), 1.5);
    Snapshots::savePng (host, "EQGraphWithoutAudio");

    // What the graph draws is what it draws once audio runs.
    const auto unprepared = allCurve().y;
    instance->prepareToPlay (48000.0, 512);
    const auto& prepared = allCurve().y;

    for (size_t i = 0; i < prepared.size(); i += 50)
        EXPECT_NEAR (unprepared[i], prepared[i], 0.05) << "column " << i;
}

TEST_F (UnpreparedGraph, FilterSlopesShowWithoutAudio)
{
    // The cookbook filters and the Butterworth ones draw, unprepared, what they draw at 48 kHz.
    for (int type : { (int) eq::highPass, (int) eq::lowShelf, (int) eq::highPass18 })
    {
        instance = std::make_unique<eq::EQScenes>();
        instance->getScene().setComputeOnCallingThread (true);
        auto& band = addSceneBand (instance->getScene());
        setBand (band, type, 200.0, -12.0);
        show();
        const auto unprepared = allCurve().y;
        EXPECT_GT (unprepared[(size_t) columnOf (30.0)], height * 0.5f + 10.0f) << "type " << type;

        instance->prepareToPlay (48000.0, 512);
        const auto& prepared = allCurve().y;

        for (size_t i = 0; i < prepared.size(); i += 50)
            EXPECT_NEAR (unprepared[i], prepared[i], 0.05) << "type " << type << ", column " << i;

        pane.reset();
        graph.reset();
    }
}
