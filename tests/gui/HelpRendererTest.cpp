// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/HelpRenderer.h"
#include "Tarqlib/gui/StatusBar.h"

#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;
using tarq::test::SyntheticInput;

namespace
{
    /** Asks the host for the help of every component the mouse enters, as the editor does. */
    struct HelpOnEnter : public juce::MouseListener
    {
        // Passing true also delivers the events of nested children, so buttons added to the host
        // later are heard too. The host is kept by reference and must outlive this listener; the
        // sweep test declares the host first for that reason.
        explicit HelpOnEnter (test::TestHost& h) : host (h)    { host.addMouseListener (this, true); }
        ~HelpOnEnter() override                                 { host.removeMouseListener (this); }

        void mouseEnter (const juce::MouseEvent& e) override   { host.requestHelpFor (e.eventComponent); }

        test::TestHost& host;
    };

    struct Panel : public gui::HelpCompSource
    {
        // Each call makes a new label and hands its ownership to the caller.
        std::unique_ptr<juce::Component> createHelpComponent() override  { return std::make_unique<juce::Label>(); }
    };

    /** A control that asks the renderer above it for its panel when the mouse enters it. */
    struct PanelControl : public juce::Component, public Panel
    {
        // The control passes itself twice, once as the component that asks and once as the source
        // of the panel. Entering passes true and a press passes false; the tests expect the first
        // to wait for the delay and the second to be answered at once.
        void mouseEnter (const juce::MouseEvent&) override  { gui::HelpRenderer::requestHelp (this, this, true); }
        void mouseDown (const juce::MouseEvent&) override   { gui::HelpRenderer::requestHelp (this, this, false); }
        void mouseDoubleClick (const juce::MouseEvent&) override { gui::HelpRenderer::requestValueEdit (this); }
    };
}

TEST (HelpRenderer, AQuickSweepShowsOnlyTheLastControlAfterTheDelay)
{
    // Each request restarts the delay. The sweep takes less than the delay from one control to the
    // next, so nothing may show until the delay has passed since the last one entered, although
    // more than the delay has passed since the first. "Nothing yet" is checked only while the
    // clock proves that the delay since the last request has not passed; a sweep that a loaded
    // machine slowed past the delay proves nothing and is made again.
    constexpr double delayMs = 400.0, stepMs = 100.0, slackMs = 10.0;
    test::TestHost host;
    host.helpDelayMs = (int) delayMs;
    HelpOnEnter helpOnEnter (host);
    // Declared after the host and the listener, so the buttons are destroyed first, while the host
    // they are shown in still exists.
    juce::OwnedArray<juce::TextButton> buttons;

    for (auto* id : { "first", "second", "third" })
    {
        auto* b = buttons.add (new juce::TextButton (id));
        b->setComponentID (id);
        b->setTooltip (juce::String ("help of ") + id);
        // The size is read after the add, so it counts 1, 2, 3 and the buttons start at x = 80,
        // 140 and 200. With a width of 50 they stay 10 pixels apart, and a move to one can't touch
        // its neighbour.
        host.show (*b, { 20 + 60 * buttons.size(), 40, 50, 24 });
    }

    const auto now = [] { return juce::Time::getMillisecondCounterHiRes(); };
    bool provedQuiet = false;

    for (int attempt = 0; attempt < 5 && ! provedQuiet; ++attempt)
    {
        // Cancels a request that a failed attempt left waiting; otherwise its help could land in
        // the log of the new sweep.
        host.requestHelpFor (nullptr);
        host.helpLog.clear();
        bool inTime = true;
        double firstEntered = 0.0, lastEntered = 0.0;

        for (auto* b : buttons)
        {
            // The time is taken before the move, so it is never later than the real request. The
            // measured wait can then only be too long, which makes the checks against the delay
            // strict rather than lenient.
            const auto entering = now();
            // The first button has no predecessor to measure from. For the others the gap must
            // stay below 400 - 10 = 390 ms, and one slow gap keeps the flag false for the rest of
            // the sweep.
            inTime = inTime && (b == buttons.getFirst() || entering - lastEntered < delayMs - slackMs);
            lastEntered = entering;

            if (b == buttons.getFirst())
                firstEntered = entering;

            SyntheticInput::move (*b, SyntheticInput::centreOf (*b));
            // At about 100 ms a step the buttons are entered near 0, 100 and 200 ms. The wait
            // below ends about 420 ms after the first entry, which is only some 220 ms after the
            // last.
            test::pumpMessages ((int) stepMs);
        }

        // Past the first control's delay, still inside the last one's.
        while (now() - firstEntered < delayMs + 2.0 * slackMs)
            test::pumpMessages (5);

        // The log is read before the clock. If the clock then still shows less than the delay, the
        // log was certainly read in time; the other order would prove nothing.
        const auto quiet = host.helpLog.isEmpty();

        if (inTime && now() - lastEntered < delayMs - slackMs)
        {
            EXPECT_TRUE (quiet) << host.helpLog.joinIntoString (", ");
            provedQuiet = true;
        }
    }

    // Fatal, because the checks below need the pending request of a sweep that was in time.
    ASSERT_TRUE (provedQuiet) << "no sweep was quick enough to prove that the delay restarts";
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! host.helpLog.isEmpty(); }));
    // A single entry shows that the requests for the first two buttons were dropped, not merely
    // postponed.
    EXPECT_EQ (host.helpLog, juce::StringArray { "help third" });
    EXPECT_FALSE (host.hasPendingRequest());
}

TEST (HelpRenderer, NoDelayShowsOnTheNextTick)
{
    test::TestHost host;
    host.helpDelayMs = 0;
    juce::TextButton button ("now");
    host.show (button, { 10, 40, 50, 24 });

    host.requestHelpFor (&button);
    // Even with a delay of zero the call itself shows nothing; the answer comes once messages are
    // pumped.
    EXPECT_TRUE (host.helpLog.isEmpty());
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! host.helpLog.isEmpty(); }));
    EXPECT_EQ (host.helpLog, juce::StringArray { "help now" });

    // A null request cancels.
    host.requestHelpFor (&button);
    host.requestHelpFor (nullptr);
    EXPECT_FALSE (host.hasPendingRequest());
}

TEST (HelpRenderer, AControlOrSourceDeletedWhileWaitingShowsNothing)
{
    test::TestHost host;
    host.helpDelayMs = 20;

    auto button = std::make_unique<juce::TextButton> ("gone");
    host.show (*button, { 10, 40, 50, 24 });
    host.requestHelpFor (button.get());
    // No message runs between the request and the deletion, so the renderer still holds the
    // request when its component goes away.
    button.reset();

    auto panel = std::make_unique<Panel>();
    host.requestHelpComponent (panel.get());
    // The same for a bare source. It is no component, so the renderer can't rely on a component's
    // deletion to learn that the panel's source is gone.
    panel.reset();

    test::pumpMessages (80);
    EXPECT_TRUE (host.helpLog.isEmpty());
}

TEST (HelpRenderer, ControlsAskTheRendererAboveThem)
{
    test::TestHost host;
    host.helpDelayMs = 20;
    PanelControl control;
    control.setComponentID ("control");
    host.show (control, { 10, 40, 50, 24 });

    SyntheticInput::move (control, { 5.0f, 5.0f });
    test::pumpMessages (60);
    SyntheticInput::click (control, { 5.0f, 5.0f });
    SyntheticInput::doubleClick (control, { 5.0f, 5.0f });
    // The move gives one panel after the delay, the click a second, and the two presses of the
    // double click a third and fourth. The edit request comes last, since a double click is
    // reported after its second press.
    EXPECT_EQ (host.helpLog, (juce::StringArray { "panel", "panel", "panel", "panel", "edit control" }));
}

TEST (HelpRenderer, RequestsFromInsideTheHelpBarChangeNothing)
{
    test::TestHost host;
    host.helpDelayMs = 20;
    gui::StatusBar bar;
    // The bar itself lets clicks through but its children still get them, so the control inside
    // can be entered and pressed.
    bar.setInterceptsMouseClicks (false, true);
    EXPECT_EQ (bar.getComponentID(), "InlineHelpBar");
    host.show (bar, { 0, 400, 640, 48 });
    PanelControl control;
    bar.addAndMakeVisible (control);
    control.setBounds (10, 10, 50, 24);

    SyntheticInput::move (control, { 5.0f, 5.0f });
    SyntheticInput::click (control, { 5.0f, 5.0f });
    // The nearest renderer above the control is the bar, not the host, so the request waits there
    // and the host never logs it.
    EXPECT_TRUE (bar.hasPendingRequest());
    // Gives the bar's request time to run out, so that the checks below see both that it ended and
    // that the host stayed silent.
    test::pumpMessages (600);
    EXPECT_TRUE (host.helpLog.isEmpty());
    EXPECT_FALSE (bar.hasPendingRequest());
}

TEST (HelpRenderer, RichTextTakesItsLayoutsSizeAndTheBevelIgnoresClicks)
{
    juce::AttributedString text;
    text.append ("A title\n", juce::Font (16.0f, juce::Font::bold), juce::Colours::white);
    text.append ("some words of help that wrap onto more than one line of the box", juce::Font (12.0f), juce::Colours::white);
    gui::RichTextComp rich (text, 150);
    // The layout's size is fractional and the cast cuts it off, so the test must truncate in the
    // same way.
    EXPECT_EQ (rich.getWidth(), (int) rich.getLayout().getWidth());
    EXPECT_EQ (rich.getHeight(), (int) rich.getLayout().getHeight());
    EXPECT_LE (rich.getWidth(), 150);
    // The title ends with a line break and takes one line, and the text after it must wrap to at
    // least two, which makes three or more.
    EXPECT_GT (rich.getLayout().getNumLines(), 2);

    test::TestHost host;
    int clicks = 0;
    juce::TextButton below ("below");
    below.onClick = [&clicks] { ++clicks; };
    host.show (below, { 10, 40, 100, 30 });
    gui::BevelOverlayComp bevel;
    host.show (bevel, { 0, 30, 200, 60 });
    juce::TextButton inBevel ("in the bevel");
    bevel.addAndMakeVisible (inBevel);
    inBevel.setBounds (20, 15, 60, 20);

    // The point is in host coordinates and lies inside all three components: the lower button
    // covers x 10 to 110 and y 40 to 70, the bevel y 30 to 90, and the button in the bevel x 20 to
    // 80 and y 45 to 65. The lower button's click therefore shows that neither the bevel nor its
    // child takes the mouse.
    SyntheticInput::click (host, { 50.0f, 55.0f });
    EXPECT_EQ (clicks, 1);
}
