// SPDX-License-Identifier: GPL-3.0-or-later
// The band popup: its size and sliders, kept for the same band and replaced for another, none
// while "showPopUps" is off, and slider edits recorded in the history above the handle.

#include "eq/EqTestHelpers.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/eqgui/EQPopup.h"
#include "Tarqlib/gui/CompPopup.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // The popup is one shared window that outlives a single test, so the fixture deletes it on the
    // way in and on the way out. The destructor body runs before the members go, so the popup is
    // removed while the handle it is anchored to and the instance owning its band still exist.
    struct EQPopupTest : public ::testing::Test
    {
        EQPopupTest()
        {
            // Without this, a popup left by an earlier test would be found by shown(). Deleting
            // null does nothing, so no check is needed.
            delete gui::CompPopup::getInstanceWithoutCreating();
            eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
            instance = std::make_unique<eq::EQScenes>();
            instance->getShowPopUpsParameter().setValue (1.0);
            host.show (handle, { 100, 100, 30, 30 });
            host.show (otherHandle, { 200, 100, 30, 30 });
        }

        ~EQPopupTest() override
        {
            delete gui::CompPopup::getInstanceWithoutCreating();
        }

        // Null stands both for no popup at all and for a popup with some other content, so one
        // comparison covers either case. The caller does not own the result.
        eqgui::EQPopup* shown() const
        {
            auto* popup = gui::CompPopup::getInstanceWithoutCreating();
            return popup != nullptr ? dynamic_cast<eqgui::EQPopup*> (popup->getContent()) : nullptr;
        }

        TestHost host;
        juce::Component handle, otherHandle;
        std::unique_ptr<eq::EQScenes> instance;
    };
}

TEST_F (EQPopupTest, SizeSlidersAndWhichPopupShows)
{
    auto& a = addSceneBand (instance->getScene());
    auto& b = addSceneBand (instance->getScene());

    eqgui::showBandPopup (&a, &handle);
    auto* first = shown();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getBand(), &a);
    EXPECT_EQ (first->getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 100, 72));
    EXPECT_EQ (first->getSlider (0).getBounds(), juce::Rectangle<int> (0, 0, 100, 24));
    EXPECT_EQ (first->getSlider (1).getBounds(), juce::Rectangle<int> (0, 24, 100, 24));
    EXPECT_EQ (first->getSlider (2).getBounds(), juce::Rectangle<int> (0, 48, 100, 24));
    EXPECT_EQ (first->getSlider (0).getParameter(), &a.getGainParameter());
    EXPECT_EQ (first->getSlider (1).getParameter(), &a.getFrequencyParameter());
    EXPECT_EQ (first->getSlider (2).getParameter(), &a.getWidthParameter());

    // The same band keeps its popup (anchored again); another band's replaces it.
    juce::Component::SafePointer<eqgui::EQPopup> kept (first);
    // A SafePointer turns null once its component is deleted, so the comparison below fails if the
    // popup was rebuilt, even at the same address.
    eqgui::showBandPopup (&a, &otherHandle);
    EXPECT_EQ (shown(), kept.getComponent());
    EXPECT_EQ (gui::CompPopup::getInstanceWithoutCreating()->getAnchor(), &otherHandle);

    eqgui::showBandPopup (&b, &otherHandle);
    EXPECT_EQ (kept.getComponent(), nullptr);
    ASSERT_NE (shown(), nullptr);
    EXPECT_EQ (shown()->getBand(), &b);

    // With "showPopUps" off none opens.
    delete gui::CompPopup::getInstanceWithoutCreating();
    instance->getShowPopUpsParameter().setValue (0.0);
    eqgui::showBandPopup (&a, &handle);
    EXPECT_EQ (shown(), nullptr);
    eqgui::showBandPopup (nullptr, &handle);
    EXPECT_EQ (shown(), nullptr);
}

TEST_F (EQPopupTest, SliderEditsAreStepsOfTheHistoryAboveTheHandle)
{
    auto& band = addSceneBand (instance->getScene());
    const double before = band.getGainParameter().getValue();
    eqgui::showBandPopup (&band, &handle);
    ASSERT_NE (shown(), nullptr);

    // Emptied first, so the single undo below can only take back the slider's edit.
    host.history.clearUndoHistory();
    // The value goes through the slider and not straight to the parameter, because the slider is
    // what has to find the history of the host its handle sits in.
    shown()->getSlider (0).setValueOnAllParameters (0.5);
    EXPECT_EQ (band.getGainParameter().getValue(), 0.5);
    ASSERT_TRUE (host.history.canUndo());
    host.history.undo();
    EXPECT_EQ (band.getGainParameter().getValue(), before);
}
