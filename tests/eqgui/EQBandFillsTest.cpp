// SPDX-License-Identifier: GPL-3.0-or-later
// The band fills of the EQ graph: their alpha with hover and activity, the hatch of
// single-channel bands, dynamic regions that follow the stored state, the repaint timer that
// stops when nothing moves, and the container that rebuilds only when its bands change.

#include "eq/EqTestHelpers.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQBandFills.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    constexpr int width = 900, height = 400;

    std::unique_ptr<eq::EQScenes> makeInstance()
    {
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
        auto e = std::make_unique<eq::EQScenes>();
        e->getScene().setComputeOnCallingThread (true);
        return e;
    }

    eq::EQSceneBand& addBand (eq::EQScenes& e, double hz, double db, int channel)
    {
        auto& band = addSceneBand (e.getScene());
        setBand (band, eq::peak, hz, db);
        band.getChannelParameter().setValue (channel);
        e.prepareToPlay (44100.0, 512);
        return band;
    }

    juce::Image paintFill (eqgui::EQBandFill& fill)
    {
        fill.setSize (width, height);
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        fill.paint (g);
        return image;
    }

    int columnOf (double hz)
    {
        return juce::roundToInt ((1.0 + std::log (hz / 22000.0) / std::log (2205.0)) * (width - 1));
    }
}

//==============================================================================
TEST (EQBandFill, AlphaHatchAndRegions)
{
    auto e = makeInstance();
    auto& all = addBand (*e, 1000.0, 12.0, eq::allChannels);
    eqgui::EQBandFill fill (all, e.get());

    // Hover raises the alpha by half.
    EXPECT_FLOAT_EQ (fill.getFillAlpha(), 0.15f);
    all.setHovered (true);
    EXPECT_FLOAT_EQ (fill.getFillAlpha(), 0.225f);
    all.setHovered (false);
    all.setMuted (true);
    EXPECT_FLOAT_EQ (fill.getFillAlpha(), 0.05f);
    all.setHovered (true);
    EXPECT_FLOAT_EQ (fill.getFillAlpha(), 0.075f);
    all.setHovered (false);
    all.setMuted (false);

    // The region lies between the response and H/2; an "all" band is a plain tint.
    std::vector<float> y;
    fill.computeRegion (width, height, false, y);
    const int peak = columnOf (1000.0);
    EXPECT_NEAR (y[(size_t) peak], height * e->getScene().gainToY (12.0), 0.5);
    auto image = paintFill (fill);
    const int row = (int) (0.5f * (y[(size_t) peak] + height / 2.0f));
    EXPECT_NEAR (image.getPixelAt (peak, row).getAlpha(), 0.15 * 255, 2);
    EXPECT_EQ (image.getPixelAt (peak, row).getAlpha(), image.getPixelAt (peak + 5, row).getAlpha());
    EXPECT_EQ (image.getPixelAt (20, 50).getAlpha(), 0);

    // A "left" band is hatched in the left tile: full on its diagonals, 0.8 between them.
    auto& left = addBand (*e, 1000.0, 12.0, eq::leftChannel);
    eqgui::EQBandFill hatched (left, e.get());
    image = paintFill (hatched);
    const int x0 = peak - ((peak - row) % 10 + 10) % 10;     // x0 - row is a multiple of 10
    const double on = image.getPixelAt (x0, row).getAlpha();
    const double between = image.getPixelAt (x0 + 5, row).getAlpha();
    EXPECT_NEAR (on, 0.15 * 255, 2);
    EXPECT_NEAR (between / on, 0.8, 0.06);
}

TEST (EQBandFill, ADynamicRegionFollowsTheStoredState)
{
    auto e = makeInstance();
    auto& band = addBand (*e, 1000.0, 12.0, eq::allChannels);
    band.getRatioParameter().setValue (0.5);
    ASSERT_TRUE (band.isDynamic());
    eqgui::EQBandFill fill (band, e.get());
    const int peak = columnOf (1000.0);
    std::vector<float> y;

    for (float state : { 1.0f, 0.25f })
    {
        band.storeDynamicProportion (state);
        fill.computeRegion (width, height, true, y);
        EXPECT_NEAR (y[(size_t) peak], height * e->getScene().gainToY (band.getResponseDb (peak / (width - 1.0), true)), 1e-3);
    }

    std::vector<float> full;
    band.storeDynamicProportion (1.0f);
    fill.computeRegion (width, height, true, full);
    EXPECT_GT (std::abs (full[(size_t) peak] - y[(size_t) peak]), 1.0f);
}

TEST (EQBandFills, TheTimerStopsWhenNothingMovesAndStartsAgain)
{
    auto e = makeInstance();
    auto& band = addBand (*e, 1000.0, 12.0, eq::allChannels);
    band.getRatioParameter().setValue (0.5);

    juce::Component window;
    window.setBounds (0, 0, width, height);
    eqgui::EQBandFills fills (e->getChildren().getActiveBandLists(), e.get());
    window.addAndMakeVisible (fills);
    fills.setBounds (window.getLocalBounds());
    window.addToDesktop (0);
    window.setVisible (true);

    ASSERT_EQ (fills.getNumFills(), 2);     // the band and the listen band
    eqgui::EQBandFill* dynamicFill = nullptr;
    for (int i = 0; i < fills.getNumFills(); ++i)
        if (fills.getFill (i)->getBand() == &band)
            dynamicFill = fills.getFill (i);

    ASSERT_NE (dynamicFill, nullptr);
    EXPECT_TRUE (dynamicFill->isRepainting());
    pumpMessages (800);
    EXPECT_TRUE (dynamicFill->isRepainting());

    // It stops a second after the state last moved (later on a loaded machine, never much sooner).
    for (int i = 0; i < 60 && dynamicFill->isRepainting(); ++i)
        pumpMessages (50);

    EXPECT_FALSE (dynamicFill->isRepainting());

    band.storeDynamicProportion (0.1f);
    fills.checkDynamicStates();
    EXPECT_TRUE (dynamicFill->isRepainting());

    // A static band paints from the image cache and has no timer.
    band.getRatioParameter().setValue (0.0);
    pumpMessages (30);
    EXPECT_FALSE (dynamicFill->isRepainting());
    window.removeFromDesktop();
}

TEST (EQBandFills, RebuiltOnlyWhenTheBandsChange)
{
    auto e = makeInstance();
    addBand (*e, 1000.0, 6.0, eq::allChannels);
    auto& lists = e->getChildren().getActiveBandLists();
    eqgui::EQBandFills fills (lists, e.get());
    fills.setSize (width, height);
    ASSERT_EQ (fills.getNumFills(), 2);
    juce::Component::SafePointer<eqgui::EQBandFill> kept (fills.getFill (0));
    EXPECT_EQ (kept->getBounds(), juce::Rectangle<int> (0, 0, width, height));

    // A change of a band's value keeps the fills.
    e->getScene().getTypedItems()[0]->getGainParameter().setValue (0.2);
    pumpMessages (30);
    fills.changeListenerCallback (&lists);
    EXPECT_EQ (kept.getComponent(), fills.getFill (0));

    // A new band in the edited scene rebuilds them.
    addBand (*e, 100.0, -6.0, eq::leftChannel);
    pumpMessages (30);
    EXPECT_EQ (fills.getNumFills(), 3);
    EXPECT_EQ (kept.getComponent(), nullptr);
}
