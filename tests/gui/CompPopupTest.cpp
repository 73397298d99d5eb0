// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/CompPopup.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using gui::CompPopup;
using tarq::test::SyntheticInput;

namespace
{
    // The result has no owner yet. Hand it to CompPopup::showFor, which deletes it once other
    // content takes its place.
    juce::Component* makeContent (int w = 50, int h = 20)
    {
        auto* c = new juce::Component();
        c->setSize (w, h);
        return c;
    }

    /** Lets the fades and moves of the desktop's animator finish. */
    void letAnimationsEnd()
    {
        // The wait must outlast the longest animation used here. A move is still under way after
        // 200 ms in FollowsItsContentAndItsAnchor, so a much shorter wait would make the checks
        // that follow fail.
        test::pumpMessages (650);
    }

    // The popup is a single instance for the whole process, so its content, position and alpha
    // would carry over from one test to the next. The fixture therefore deletes it both before and
    // after each test.
    struct CompPopupTest : public ::testing::Test
    {
        CompPopupTest()
        {
            // Without an instance this is null, and deleting null does nothing.
            delete CompPopup::getInstanceWithoutCreating();
            host.show (anchor, { 100, 100, 100, 24 });
        }

        ~CompPopupTest() override
        {
            // A destructor's body runs before its members are destroyed, so the popup goes while
            // its anchor and the host still exist.
            delete CompPopup::getInstanceWithoutCreating();
        }

        // Valid only once showFor has created the instance. Before that it would dereference null.
        CompPopup& popup()  { return *CompPopup::getInstanceWithoutCreating(); }

        test::TestHost host;
        juce::Component anchor;
    };
}

TEST_F (CompPopupTest, NewContentDeletesTheOldEvenFromTheSameCaller)
{
    // A SafePointer becomes null when its component is deleted, so the test can see the deletion
    // without reading a dangling pointer.
    juce::Component::SafePointer<juce::Component> first (makeContent());
    CompPopup::showFor (first, &anchor);
    ASSERT_NE (CompPopup::getInstanceWithoutCreating(), nullptr);
    EXPECT_EQ (popup().getContent(), first.getComponent());

    juce::Component::SafePointer<juce::Component> second (makeContent());
    CompPopup::showFor (second, &anchor);
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (popup().getContent(), second.getComponent());

    // Content that is passed in again is both the old and the new one. It must survive, and must
    // not be added as a second child.
    CompPopup::showFor (second, &anchor);
    EXPECT_NE (second, nullptr);
    EXPECT_EQ (popup().getNumChildComponents(), 1);
}

TEST_F (CompPopupTest, SitsCentredUnderItsAnchor)
{
    struct Case { int anchorWidth, contentWidth, expectedOffset; };

    // The offset is half the difference in width, rounded towards zero: (100 - 50) / 2 = 25, (31 -
    // 50) / 2 = -9 and (50 - 51) / 2 = 0. Rounding down would give -10 and -1 in the last two.
    for (auto c : { Case { 100, 50, 25 }, Case { 31, 50, -9 }, Case { 50, 51, 0 }, Case { 40, 40, 0 } })
    {
        SCOPED_TRACE (c.anchorWidth);
        // Each case starts without a popup. One left over from the previous case would follow the
        // resized anchor with an animation instead of being placed directly.
        delete CompPopup::getInstanceWithoutCreating();
        anchor.setSize (c.anchorWidth, 24);
        CompPopup::showFor (makeContent (c.contentWidth, 20), &anchor);

        const auto area = anchor.getScreenBounds();
        EXPECT_EQ (popup().getBounds(), juce::Rectangle<int> (area.getX() + c.expectedOffset, area.getBottom(), c.contentWidth, 20));
        EXPECT_TRUE (popup().isOnDesktop());
        EXPECT_TRUE (popup().isVisible());
        // The fade in has just begun, so the target alpha is compared and not the current one.
        EXPECT_FLOAT_EQ (popup().getTargetAlpha(), CompPopup::shownAlpha);
    }
}

TEST_F (CompPopupTest, FollowsItsContentAndItsAnchor)
{
    CompPopup::showFor (makeContent(), &anchor);
    letAnimationsEnd();
    EXPECT_NEAR (popup().getAlpha(), CompPopup::shownAlpha, 0.01f);
    const auto placed = popup().getBounds();

    // Shown again at the same place: no new fade.
    CompPopup::showFor (nullptr, &anchor);
    // No messages are pumped after the second showFor, so a fade restarted from a lower alpha
    // would still be visible here.
    EXPECT_NEAR (popup().getAlpha(), CompPopup::shownAlpha, 0.01f);
    EXPECT_EQ (popup().getBounds(), placed);

    // A change of content size applies at once and keeps the top left corner. The popup is not
    // centred again, while a move of the anchor below is animated.
    popup().getContent()->setSize (80, 30);
    EXPECT_EQ (popup().getBounds(), placed.withSize (80, 30));

    anchor.setTopLeftPosition (160, 120);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating (&popup()));
    const auto target = popup().getTargetBounds();
    EXPECT_EQ (animator.getComponentDestination (&popup()), target);
    EXPECT_EQ (target.getY(), anchor.getScreenBounds().getBottom());
    test::pumpMessages (200);
    EXPECT_NE (popup().getBounds(), target);        // still on its way
    letAnimationsEnd();
    EXPECT_EQ (popup().getBounds(), target);
}

TEST_F (CompPopupTest, TheMouseInTheContentHoldsTheCountdown)
{
    auto* content = makeContent (120, 40);
    CompPopup::showFor (content, &anchor);
    letAnimationsEnd();

    popup().startTimer (CompPopup::hideDelayMs);
    // The countdown was started by hand above. A mouse move inside the content stops it, and
    // leaving the window starts it again with the full delay.
    SyntheticInput::move (*content, { 10.0f, 10.0f });
    EXPECT_FALSE (popup().isTimerRunning());

    SyntheticInput::leaveWindow (*content);
    EXPECT_TRUE (popup().isTimerRunning());
    EXPECT_EQ (popup().getTimerInterval(), CompPopup::hideDelayMs);
}

TEST_F (CompPopupTest, AFadeOutHidesAndTheNextShowJumps)
{
    // Hiding without a popup, at once or delayed, must not create one.
    CompPopup::hide (0);
    CompPopup::hide (500);
    EXPECT_EQ (CompPopup::getInstanceWithoutCreating(), nullptr);

    CompPopup::showFor (makeContent(), &anchor);
    letAnimationsEnd();
    CompPopup::hide (0);
    bool clicksHere = true, clicksInside = true;
    // Clicks are already let through while the fade out is still running, so this is read before
    // the animation ends.
    popup().getInterceptsMouseClicks (clicksHere, clicksInside);
    EXPECT_FALSE (clicksHere || clicksInside);
    letAnimationsEnd();
    EXPECT_FALSE (popup().isVisible());
    EXPECT_EQ (popup().getTargetAlpha(), 0.0f);

    juce::Component other;
    host.show (other, { 300, 300, 60, 24 });
    // Null content keeps what the popup holds. As it was hidden, it takes its place under the new
    // anchor directly: its bounds equal the target without any pumping.
    CompPopup::showFor (nullptr, &other);
    EXPECT_EQ (popup().getBounds(), popup().getTargetBounds());
    EXPECT_EQ (popup().getY(), other.getScreenBounds().getBottom());
    EXPECT_TRUE (popup().isVisible());
}

TEST_F (CompPopupTest, LooksUpThroughItsAnchorAndFadesWhenItGoes)
{
    auto doomed = std::make_unique<juce::Component>();
    host.show (*doomed, { 10, 10, 40, 20 });
    CompPopup::showFor (makeContent(), doomed.get());
    // The popup sits on the desktop and not inside the host, so it finds the history and the lock
    // by way of its anchor.
    EXPECT_EQ (popup().getHistory(), &host.history);
    EXPECT_EQ (&popup().getLock(), &host.lock);

    // Controls in the content find them through the popup.
    EXPECT_EQ (core::HistorySource::findHistory (popup().getContent()), &host.history);

    doomed.reset();
    EXPECT_EQ (popup().getHistory(), nullptr);
    // The lock is returned by reference and cannot be null, so without an anchor a fallback takes
    // its place, while the history is simply null.
    EXPECT_EQ (&popup().getLock(), &core::LockSource::getFallbackLock());
    EXPECT_EQ (popup().getTargetAlpha(), 0.0f);

    // Placing without an anchor fades out too.
    popup().updatePosition();
    letAnimationsEnd();
    EXPECT_FALSE (popup().isVisible());
}

TEST_F (CompPopupTest, PictureOfAPopupBelowItsAnchor)
{
    juce::TextButton button ("anchor");
    host.show (button, { 200, 150, 120, 28 });
    auto* content = new juce::Label ("content", "popup content");
    content->setSize (160, 40);
    CompPopup::showFor (content, &button);
    letAnimationsEnd();

    // The popup is a desktop window of its own and is missing from the host's snapshot. It is
    // drawn on top at its offset from the host. Its alpha is applied by hand, as a component
    // snapshot leaves it out.
    auto picture = host.createComponentSnapshot (host.getLocalBounds());
    {
        juce::Graphics g (picture);
        const auto at = popup().getScreenPosition() - host.getScreenPosition();
        g.setOpacity (popup().getAlpha());
        g.drawImageAt (popup().createComponentSnapshot (popup().getLocalBounds()), at.x, at.y);
    }

    EXPECT_TRUE (test::Snapshots::saveImage (picture, "popup-below-anchor").existsAsFile());
}
