// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/Zoomer.h"
#include "Tarqlib/gui/ZoomerViewPort.h"

#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using test::SyntheticInput;

namespace
{
    const juce::ModifierKeys middle (juce::ModifierKeys::middleButtonModifier);

    /** A target that shows where it is: numbered stripes every 50 pixels of its unzoomed width. */
    struct Ruler : public juce::Component
    {
        // The stripes are eighths of the current width, so they grow with the zoom and their
        // numbers tell which part is in view. At zoom 4 the target is 1600 wide and a stripe 200,
        // so an offset of one window width shows stripes 3 and 4.
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkslategrey);
            // The floor of 1 keeps the stripes from collapsing when the target is narrower than 8
            // pixels.
            const auto step = juce::jmax (1.0f, (float) getWidth() / 8.0f);

            for (int i = 0; i < 8; ++i)
            {
                g.setColour (i % 2 == 0 ? juce::Colours::steelblue : juce::Colours::darkslateblue);
                g.fillRect (juce::Rectangle<float> ((float) i * step, 0.0f, step, (float) getHeight()));
                g.setColour (juce::Colours::white);
                g.drawText (juce::String (i + 1), juce::Rectangle<float> ((float) i * step, 0.0f, step, 20.0f),
                            juce::Justification::centred);
            }
        }
    };

    /** A zoomer of 400 x 200 in a test window, onto a target that zooms horizontally up to 8. */
    struct ZoomSetup
    {
        // The window, the target size and the limits are in place before the target is attached. A
        // limit of 0, the default for the vertical axis, leaves that axis at zoom 1.
        explicit ZoomSetup (float maxZoomX = 8.0f, float maxZoomY = 0.0f, int targetWidth = 400)
        {
            host.show (zoomer, { 10, 10, 400, 200 });
            target.setSize (targetWidth, 200);
            zoomed.setMaxZoomX (maxZoomX);
            zoomed.setMaxZoomY (maxZoomY);
            zoomer.setZoomed (&zoomed);
        }

        test::TestHost host;
        gui::Zoomer zoomer;
        Ruler target;
        // Declared after the target because it is built on a reference to it. Members are
        // destroyed in reverse, so this one goes while the target and the zoomer still exist.
        gui::Zoomed zoomed { target };
    };

    bool isFinite (const gui::Zoomer& z)
    {
        return std::isfinite (z.getXzoom()) && std::isfinite (z.getYzoom())
            && std::isfinite (z.getXoff()) && std::isfinite (z.getYoff());
    }

    // Builds a saved state by hand. Values are passed as text so that tests can also supply "nan"
    // or "inf", and an attribute left out exercises the default.
    juce::XmlElement guistate (std::initializer_list<std::pair<const char*, const char*>> attributes)
    {
        juce::XmlElement e ("guistate");

        for (auto& a : attributes)
            e.setAttribute (a.first, a.second);

        return e;
    }
}

TEST (Zoomer, WheelStepsStayBetweenOneAndTheLimit)
{
    ZoomSetup s;
    EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));

    // Zooming out at zoom 1 must change nothing, because 1 is the lower limit.
    SyntheticInput::wheel (s.zoomer, { 200.0f, 100.0f }, -0.5f);
    EXPECT_EQ (s.zoomer.getXzoom(), 1.0f);
    EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));

    // Twelve steps overshoot on purpose. A step of 0.5 multiplies the zoom by 1.5, so five steps
    // give about 7.6 and the sixth would give 11.4, which is cut to 8. The remaining steps check
    // that the limit holds.
    for (int i = 0; i < 12; ++i)
        SyntheticInput::wheel (s.zoomer, { 200.0f, 100.0f }, 0.5f);

    EXPECT_EQ (s.zoomer.getXzoom(), 8.0f);
    EXPECT_EQ (s.zoomer.getYzoom(), 1.0f);
    EXPECT_EQ (s.target.getWidth(), 3200);
    EXPECT_EQ (s.target.getHeight(), 200);      // the vertical axis is not zoomable

    // Shift turns the wheel into a vertical zoom, which this target does not have.
    SyntheticInput::wheel (s.zoomer, { 200.0f, 100.0f }, 0.5f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (s.zoomer.getYzoom(), 1.0f);
    EXPECT_EQ (s.target.getHeight(), 200);
}

TEST (Zoomer, ThePointUnderThePointerStaysWhileZooming)
{
    struct Case { float pointerX; float delta; };

    for (auto c : { Case { 50.0f, 0.5f }, Case { 200.0f, 0.25f }, Case { 333.0f, 1.0f }, Case { 397.0f, 0.5f } })
    {
        SCOPED_TRACE (c.pointerX);
        // Each case gets its own setup because the four steps build on each other. Both axes are
        // zoomable here, for the vertical check after the loop.
        ZoomSetup s (16.0f, 16.0f);

        for (int step = 0; step < 4; ++step)
        {
            // The content point under the pointer, as a fraction of the target.
            const auto fraction = (c.pointerX - (float) s.target.getX()) / (float) s.target.getWidth();
            SyntheticInput::wheel (s.zoomer, { c.pointerX, 60.0f }, c.delta);
            const auto nowAt = (float) s.target.getX() + fraction * (float) s.target.getWidth();
            // The fraction was taken before the wheel step, so this asks where the same content
            // lies afterwards. With the pointer at 50 the fraction starts at 0.125. A width of 600
            // puts that content at 75, so the target has to move to -25. The tolerance of one
            // pixel allows for component bounds being whole numbers.
            EXPECT_NEAR (nowAt, c.pointerX, 1.0f) << step << " x " << s.target.getX() << " w " << s.target.getWidth() << " z " << s.zoomer.getXzoom();
            // These two checks together mean that the target still covers the window from 0 to
            // 400.
            EXPECT_LE (s.target.getX(), 0);
            EXPECT_GE (s.target.getRight(), 400);
        }

        // Vertically too.
        const auto fraction = (60.0f - (float) s.target.getY()) / (float) s.target.getHeight();
        SyntheticInput::wheel (s.zoomer, { c.pointerX, 60.0f }, 0.5f, juce::ModifierKeys::shiftModifier);
        // The plain wheel steps left the height at 200, so one step of 0.5 gives 300. The pointer
        // at 60 is at 0.3 of the height, which is 90 after the zoom, so the top has to be at -30.
        EXPECT_EQ (s.target.getHeight(), 300);
        EXPECT_NEAR ((float) s.target.getY() + fraction * (float) s.target.getHeight(), 60.0f, 1.0f);
    }
}

TEST (Zoomer, PanningAndZoomingOutNeverUncoverTheBackground)
{
    {
        ZoomSetup s;
        // With no offset given, the zoomed target starts at its left end, so the drag to the right
        // that follows has nowhere to go.
        s.zoomer.restoreStateXml (guistate ({ { "xzoom", "4" } }));
        EXPECT_EQ (s.target.getWidth(), 1600);

        SyntheticInput::dragFromTo (s.zoomer, { 100.0f, 100.0f }, { 390.0f, 100.0f }, middle);
        EXPECT_EQ (s.target.getX(), 0);
        EXPECT_EQ (s.zoomer.getXoff(), 0.0f);

        // Five drags of 380 pixels ask for 1900, more than the 1200 that are hidden. Each also
        // moves down by 50, which must have no effect because the whole height is already visible.
        for (int i = 0; i < 5; ++i)
            SyntheticInput::dragFromTo (s.zoomer, { 390.0f, 100.0f }, { 10.0f, 150.0f }, middle);

        // The lowest position is the window width minus the target width, 400 - 1600 = -1200.
        // Offsets are counted in window widths, so that is -3, or 1 minus the zoom.
        EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (-1200, 0, 1600, 200));
        EXPECT_EQ (s.zoomer.getXoff(), -3.0f);
        EXPECT_EQ (s.zoomer.getYoff(), 0.0f);

        // Zooming out at the right end keeps the window covered.
        SyntheticInput::wheel (s.zoomer, { 10.0f, 100.0f }, -0.5f);
        EXPECT_EQ (s.zoomer.getXzoom(), 2.0f);
        EXPECT_EQ (s.target.getWidth(), 800);
        // Here covering the window takes precedence over holding the point under the pointer.
        // Holding it would put the target near -595 and its right edge near 205, so it is moved to
        // -400 instead, an offset of -1.
        EXPECT_EQ (s.target.getRight(), 400);
        EXPECT_EQ (s.zoomer.getXoff(), -1.0f);
    }

    // A target narrower than the window stays at 0.
    ZoomSetup narrow (0.0f, 0.0f, 250);
    // The target keeps its own width of 250 instead of being stretched to the window. With both
    // limits at 0, neither the drag nor the wheel step below may change its bounds.
    EXPECT_EQ (narrow.target.getBounds(), juce::Rectangle<int> (0, 0, 250, 200));
    SyntheticInput::dragFromTo (narrow.zoomer, { 100.0f, 100.0f }, { 200.0f, 120.0f }, middle);
    EXPECT_EQ (narrow.target.getPosition(), juce::Point<int> (0, 0));
    SyntheticInput::wheel (narrow.zoomer, { 100.0f, 100.0f }, 0.5f);
    EXPECT_EQ (narrow.target.getBounds(), juce::Rectangle<int> (0, 0, 250, 200));
}

TEST (Zoomer, TheStateRoundTripsAndRefusesWhatIsNotANumber)
{
    {
        ZoomSetup s (8.0f, 4.0f);
        s.zoomer.restoreStateXml (guistate ({ { "xzoom", "4" }, { "yzoom", "2" }, { "xoff", "-1.5" }, { "yoff", "-0.5" } }));
        // The offsets are multiples of the window size: -1.5 x 400 = -600 and -0.5 x 200 = -100.
        // Both lie within the ranges that zoom 4 and zoom 2 allow, so nothing is clipped.
        EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (-600, -100, 1600, 400));

        const auto xml = s.zoomer.createStateXml();
        EXPECT_EQ (xml->getTagName(), "guistate");
        EXPECT_EQ (xml->getStringAttribute ("xoff"), "-1.5");

        // This zoomer has no target and was given no size, yet it has to keep the restored values,
        // so a state can be restored before a target is attached.
        gui::Zoomer fresh;
        fresh.restoreStateXml (*xml);
        EXPECT_EQ (fresh.getXzoom(), 4.0f);
        EXPECT_EQ (fresh.getYzoom(), 2.0f);
        EXPECT_EQ (fresh.getXoff(), -1.5f);
        EXPECT_EQ (fresh.getYoff(), -0.5f);

        // Missing attributes stand for the defaults, zoom 1 and offset 0. They do not leave the
        // previous values in place.
        fresh.restoreStateXml (juce::XmlElement ("guistate"));
        EXPECT_EQ (fresh.getXzoom(), 1.0f);
        EXPECT_EQ (fresh.getYzoom(), 1.0f);
        EXPECT_EQ (fresh.getXoff(), 0.0f);
        EXPECT_EQ (fresh.getYoff(), 0.0f);
    }

    // The inputs are strings because the state is read from text. A value that is not finite is
    // refused and the old one stays, while a finite one is brought into range: an offset may run
    // from 1 minus the zoom up to 0. Thus "1e9" with "-1e30" ends at 8 and -7, and zoom 2 with
    // -1.75 ends at -1.
    struct Case { const char* name; const char* xzoom; const char* xoff; float expectedZoom; float expectedOff; };

    // Zoom 3 at offset -1 before each restore.
    for (auto c : { Case { "nan", "nan", "nan", 3.0f, -1.0f }, Case { "infinite", "inf", "-inf", 3.0f, -1.0f },
                    Case { "beyond the limit", "1e9", "-1e30", 8.0f, -7.0f }, Case { "below one", "0.25", "5", 1.0f, 0.0f },
                    Case { "negative", "-4", "0", 1.0f, 0.0f }, Case { "past the end", "2", "-1.75", 2.0f, -1.0f } })
    {
        SCOPED_TRACE (c.name);
        ZoomSetup s;
        // The starting values differ from the defaults, so a refused value that keeps 3 and -1 can
        // be told apart from a reset to 1 and 0.
        s.zoomer.restoreStateXml (guistate ({ { "xzoom", "3" }, { "xoff", "-1" } }));
        s.zoomer.restoreStateXml (guistate ({ { "xzoom", c.xzoom }, { "xoff", c.xoff } }));
        EXPECT_EQ (s.zoomer.getXzoom(), c.expectedZoom);
        EXPECT_EQ (s.zoomer.getXoff(), c.expectedOff);
        EXPECT_LE (s.target.getX(), 0);
        EXPECT_GE (s.target.getRight(), 400);

        // The saved text is checked as well as the numbers, since a bad value written there would
        // come back with the next restore.
        const auto text = s.zoomer.createStateXml()->toString();
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
    }
}

TEST (Zoomer, TargetsAndWindowsOfSizeZeroAndOneGiveNoNaN)
{
    struct Case { int windowSize; int targetSize; };

    for (auto c : { Case { 0, 0 }, Case { 1, 0 }, Case { 0, 1 }, Case { 1, 1 }, Case { 400, 0 }, Case { 400, 1 }, Case { 1, 400 } })
    {
        SCOPED_TRACE (juce::String (c.windowSize) + " " + juce::String (c.targetSize));
        test::TestHost host;
        gui::ZoomerViewPort view;
        // The navigator strip takes 24 pixels of the height, so the zoomer is left windowSize
        // high. A window size of 0 therefore gives a zoomer with no height.
        host.show (view, { 0, 0, juce::jmax (1, c.windowSize), 24 + c.windowSize });
        juce::Component target;
        target.setSize (c.targetSize, c.targetSize);
        gui::Zoomed zoomed (target);
        zoomed.setMaxZoomX (8.0f);
        zoomed.setMaxZoomY (8.0f);
        view.setZoomed (&zoomed);
        auto& zoomer = view.getZoomer();

        // From here on the calls feed in values that could end in a division by zero or a result
        // that is not finite. The checks at the end ask just for finite numbers, not for
        // particular ones.
        zoomed.zoomBy (2.0f, 3.0f, 0.5f, 0.5f);
        zoomed.zoomBy (0.0f, 0.5f, 1.0f, 0.0f);
        // Zooming resizes the target, so this puts its original size back from outside, between
        // two zooms.
        target.setSize (c.targetSize, c.targetSize);
        zoomed.zoomBy (4.0f, 4.0f, (float) c.targetSize, (float) c.targetSize);
        zoomed.zoomBy (std::nanf (""), 2.0f, std::nanf (""), INFINITY);
        // Delivers pending messages before the navigator rectangle is driven by hand.
        test::pumpMessages();

        auto& rect = view.getNavigator (gui::ZoomerViewPort::top)->getRect();
        // The zoom matches the strip width divided by the rectangle width, for example 400 / 100 =
        // 4. An empty rectangle, and then an empty strip as well, test both sides of that ratio.
        rect.setBounds (0, 0, 0, 0);
        rect.applyRect();
        rect.updateFromZoomer();
        view.getNavigator (gui::ZoomerViewPort::top)->setSize (0, 0);
        rect.applyRect();
        // The setters are also called directly, so that the check on their arguments is not left
        // to zoomBy() alone.
        zoomed.setXzoom (std::nanf (""));
        zoomer.setXoff (INFINITY);

        EXPECT_TRUE (isFinite (zoomer)) << zoomer.createStateXml()->toString();
        EXPECT_TRUE (std::isfinite (zoomed.getXzoom()) && std::isfinite (zoomed.getYoff()));
        const auto text = zoomer.createStateXml()->toString();
        EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << text;
    }
}

TEST (Zoomer, ACtrlDragWithTheMiddleButtonDrawsARubberBandThatZoomsNothing)
{
    ZoomSetup s;
    const juce::ModifierKeys ctrlMiddle (juce::ModifierKeys::middleButtonModifier | juce::ModifierKeys::ctrlModifier);

    SyntheticInput::press (s.zoomer, { 50.0f, 50.0f }, ctrlMiddle);
    // The press already attaches the band to the target, but it stays hidden until the first drag
    // gives it an area.
    EXPECT_EQ (s.zoomed.getRubberBand().getParentComponent(), &s.target);
    EXPECT_FALSE (s.zoomed.getRubberBand().isVisible());

    SyntheticInput::drag (s.zoomer, { 150.0f, 120.0f }, ctrlMiddle);
    EXPECT_TRUE (s.zoomed.getRubberBand().isVisible());
    // The band is a child of the target. At zoom 1 and offset 0 the target's coordinates equal the
    // zoomer's, so the expected bounds can be read straight from the pointer positions.
    EXPECT_EQ (s.zoomed.getRubberBand().getBounds(), juce::Rectangle<int> (50, 50, 100, 70));
    SyntheticInput::drag (s.zoomer, { 20.0f, 30.0f }, ctrlMiddle);
    // The pointer is now above and to the left of the press at (50, 50). The corners have to be
    // sorted, giving (20, 30) with a size of 30 x 20 and not a negative one.
    EXPECT_EQ (s.zoomed.getRubberBand().getBounds(), juce::Rectangle<int> (20, 30, 30, 20));
    EXPECT_TRUE (test::Snapshots::savePng (s.host, "zoom-rubber-band").existsAsFile());

    SyntheticInput::release (s.zoomer, { 20.0f, 30.0f }, ctrlMiddle);
    // The release has to take the band out of the target again and leave zoom and bounds as they
    // were.
    EXPECT_EQ (s.zoomed.getRubberBand().getParentComponent(), nullptr);
    EXPECT_FALSE (s.zoomed.getRubberBand().isVisible());
    EXPECT_EQ (s.zoomer.getXzoom(), 1.0f);
    EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
}

TEST (Zoomer, DragsPanWithTheMiddleButtonOrTheSpaceBarHeld)
{
    ZoomSetup s;
    s.zoomer.restoreStateXml (guistate ({ { "xzoom", "4" } }));
    // Clears the change messages caused by the restore, so that the counter created next does not
    // count them.
    test::pumpMessages();
    test::ChangeCounter zoomerChanges (s.zoomer);

    // A plain left drag is the target's own business.
    SyntheticInput::dragFromTo (s.zoomer, { 200.0f, 100.0f }, { 100.0f, 100.0f });
    EXPECT_EQ (s.target.getX(), 0);
    EXPECT_EQ (zoomerChanges.pumpAndCount(), 0);

    {
        gui::ScopedModifierKeys keys ({});
        // The key has to be down before the press. The cursor checks below show that the pan
        // begins with the press and ends with the release.
        keys.setKeyDown (juce::KeyPress::spaceKey, true);
        SyntheticInput::press (s.zoomer, { 200.0f, 100.0f });
        EXPECT_EQ (s.target.getMouseCursor(), gui::Zoomed::getPanCursor());
        SyntheticInput::drag (s.zoomer, { 150.0f, 100.0f });
        SyntheticInput::drag (s.zoomer, { 100.0f, 100.0f });
        SyntheticInput::release (s.zoomer, { 100.0f, 100.0f });
        // The two drags of 50 pixels add up to 100, which is a quarter of the 400-pixel window,
        // hence the offset of -0.25.
        EXPECT_EQ (s.target.getX(), -100);
        EXPECT_EQ (s.zoomer.getXoff(), -0.25f);
        EXPECT_EQ (s.target.getMouseCursor(), juce::MouseCursor::NormalCursor);
        // At least one is asked for, not an exact count, because change messages that are still
        // pending can be merged into one.
        EXPECT_GE (zoomerChanges.pumpAndCount(), 1);

        // Released: left drags leave the target alone again.
        keys.setKeyDown (juce::KeyPress::spaceKey, false);
        SyntheticInput::dragFromTo (s.zoomer, { 200.0f, 100.0f }, { 100.0f, 100.0f });
        EXPECT_EQ (s.target.getX(), -100);
    }

    // The middle button pans without any key held. It continues from where the space bar drag
    // ended, -100 + 50 = -50.
    SyntheticInput::dragFromTo (s.zoomer, { 100.0f, 100.0f }, { 150.0f, 100.0f }, middle);
    EXPECT_EQ (s.target.getX(), -50);
}

//==============================================================================
namespace
{
    /** The zoom view 400 wide: a 24-pixel strip above a zoomer of 400 x 200. */
    struct ViewSetup
    {
        // The height of 224 leaves the zoomer 200 under the strip, the same height as the target.
        // The last step delivers pending messages, so a test can read the rectangle straight away.
        explicit ViewSetup (float maxZoomX = 8.0f, float maxZoomY = 1.0f)
        {
            host.show (view, { 10, 10, 400, 224 });
            target.setSize (400, 200);
            zoomed.setMaxZoomX (maxZoomX);
            zoomed.setMaxZoomY (maxZoomY);
            view.setZoomed (&zoomed);
            test::pumpMessages();
        }

        gui::ZoomerNavigator& strip()               { return *view.getNavigator (gui::ZoomerViewPort::top); }
        gui::ZoomerNavigatorRect& rect()            { return strip().getRect(); }
        gui::Zoomer& zoomer()                       { return view.getZoomer(); }

        // Replaces the whole state, not just the horizontal zoom: the vertical values are left out
        // and so return to their defaults. Messages are delivered afterwards so that the rectangle
        // has followed before the caller looks at it.
        void zoomTo (const char* xzoom, const char* xoff = "0")
        {
            view.restoreStateXml (guistate ({ { "xzoom", xzoom }, { "xoff", xoff } }));
            test::pumpMessages();
        }

        test::TestHost host;
        gui::ZoomerViewPort view;
        Ruler target;
        gui::Zoomed zoomed { target };
    };
}

TEST (ZoomerViewPort, TheRectangleShowsTheVisiblePartAndPansTheZoomer)
{
    ViewSetup s;
    EXPECT_EQ (s.strip().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    EXPECT_EQ (s.zoomer().getBounds(), juce::Rectangle<int> (0, 24, 400, 200));
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));

    s.zoomTo ("4");
    // The rectangle is to the strip what the window is to the target, so zoom 4 shows a quarter
    // and gives 400 / 4 = 100 pixels.
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (0, 0, 100, 24));

    s.rect().setComponentID ("rect");
    s.strip().setComponentID ("strip");
    s.view.setComponentID ("view");
    s.zoomTo ("4", "-1");
    const auto mismatches = test::Snapshots::checkExpectation (
        s.host, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("zoom-view-x4.json"), "zoom-view-x4-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");
    EXPECT_TRUE (test::Snapshots::savePng (s.host, "zoom-view-x4").existsAsFile());
    test::Snapshots::saveDump (s.host, "zoom-view-x4");

    // At offset -1 the rectangle covers 100 to 200, so the press at 150 takes hold of its middle.
    // The drag of 450 would bring it to 550, but it stops at 400 - 100 = 300. That is three
    // rectangle widths, so the offset is -3.
    SyntheticInput::dragFromTo (s.strip(), { 150.0f, 12.0f }, { 600.0f, 12.0f });
    test::pumpMessages();
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (300, 0, 100, 24));
    EXPECT_FLOAT_EQ (s.zoomer().getXoff(), -3.0f);
    EXPECT_FLOAT_EQ (s.zoomer().getXzoom(), 4.0f);
    EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (-1200, 0, 1600, 200));
}

TEST (ZoomerViewPort, TheEdgesZoomWithinTheLimitsAndOnlyOnZoomableAxes)
{
    ViewSetup s;
    auto& border = s.rect().getBorder();
    // The order is top, left, bottom, right. The 5-pixel edges explain the press positions below:
    // 398 and 2 lie on an edge, where a drag resizes instead of panning.
    EXPECT_EQ (border.getBorderThickness(), juce::BorderSize<int> (0, 5, 0, 5));

    // The right edge dragged far to the left stops at an eighth of the strip.
    SyntheticInput::dragFromTo (s.strip(), { 398.0f, 12.0f }, { 20.0f, 12.0f });
    test::pumpMessages();
    // The drag asks for a width of about 22, but the zoom limit of 8 sets a minimum of 400 / 8 =
    // 50.
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (0, 0, 50, 24));
    EXPECT_FLOAT_EQ (s.zoomer().getXzoom(), 8.0f);
    EXPECT_EQ (s.target.getWidth(), 3200);

    // The left edge dragged to the right stops there as well, the right edge staying put.
    s.zoomTo ("2");
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (0, 0, 200, 24));
    SyntheticInput::dragFromTo (s.strip(), { 2.0f, 12.0f }, { 390.0f, 12.0f });
    test::pumpMessages();
    // The right edge stays at 200, so the minimum width of 50 puts the left edge at 150. The
    // offset follows as -150 / 50 = -3.
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (150, 0, 50, 24));
    EXPECT_FLOAT_EQ (s.zoomer().getXzoom(), 8.0f);
    EXPECT_FLOAT_EQ (s.zoomer().getXoff(), -3.0f);

    // With a vertical limit of 1 there is no top or bottom edge, and the height stays whole.
    EXPECT_EQ (s.rect().getHeight(), 24);
    // Calls the constrainer directly, as a resizing border would while its top edge is dragged.
    // The requested top of 5 and height of 10 must be replaced by the full strip height.
    s.rect().setBoundsForComponent (&s.rect(), { 150, 5, 50, 10 }, true, false, false, false);
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (150, 0, 50, 24));

    ViewSetup tall (8.0f, 4.0f);
    // An axis gets its pair of edges when its limit is above 1. Limits of 1 and 0, as in the flat
    // setup below, give none.
    EXPECT_EQ (tall.rect().getBorder().getBorderThickness(), juce::BorderSize<int> (5, 5, 5, 5));
    ViewSetup flat (1.0f, 0.0f);
    EXPECT_EQ (flat.rect().getBorder().getBorderThickness(), juce::BorderSize<int> (0));
}

TEST (ZoomerViewPort, AClickOnTheStripCentresTheRectangleThereClipped)
{
    // The rectangle is 100 wide at zoom 4, so a click puts its left side at clickX - 50, kept
    // between 0 and 300. A click at 260 gives 210 and offset -2.1, while 390 would give 340 and is
    // cut to 300.
    struct Case { float clickX; int expectedX; float expectedOff; };

    for (auto c : { Case { 260.0f, 210, -2.1f }, Case { 390.0f, 300, -3.0f }, Case { 10.0f, 0, 0.0f }, Case { 77.0f, 27, -0.27f } })
    {
        SCOPED_TRACE (c.clickX);
        ViewSetup s;
        s.zoomTo ("4", "-1");
        SyntheticInput::click (s.strip(), { c.clickX, 12.0f });
        test::pumpMessages();
        EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (c.expectedX, 0, 100, 24));
        EXPECT_FLOAT_EQ (s.zoomer().getXoff(), c.expectedOff);
    }
}

TEST (ZoomerViewPort, ARightDragZoomsByItsDistanceWithinTheLimits)
{
    // The expected values fit a factor of 1 + distance / 100, with upward counted as positive.
    // From zoom 2, 50 down gives 2 x 0.5 = 1, and 400 up would give 2 x 5 = 10, which is cut to 8.
    struct Case { const char* name; float dy; float expectedZoom; };
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);

    // From zoom 2: 100 px up doubles it, 50 px down halves it, 100 px down or more gives 1, and the
    // limit holds.
    for (auto c : { Case { "up", -100.0f, 4.0f }, Case { "down", 50.0f, 1.0f }, Case { "far down", 150.0f, 1.0f },
                    Case { "far up", -400.0f, 8.0f } })
    {
        SCOPED_TRACE (c.name);
        ViewSetup s;
        s.zoomTo ("2");
        SyntheticInput::press (s.rect(), { 100.0f, 12.0f }, right);
        SyntheticInput::drag (s.rect(), { 100.0f, 12.0f + c.dy }, right);
        SyntheticInput::release (s.rect(), { 100.0f, 12.0f + c.dy }, right);
        test::pumpMessages();
        EXPECT_FLOAT_EQ (s.zoomer().getXzoom(), c.expectedZoom);
        EXPECT_FLOAT_EQ (s.zoomer().getYzoom(), 1.0f);
        // The rectangle has to follow the new zoom: 100 wide at zoom 4, 400 at 1 and 50 at 8.
        EXPECT_EQ (s.rect().getWidth(), juce::roundToInt (400.0f / c.expectedZoom));
    }
}

TEST (ZoomerViewPort, ADoubleClickResetsTheZoom)
{
    ViewSetup s;
    s.zoomTo ("4", "-2");
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (200, 0, 100, 24));

    // The position is relative to the rectangle, so 50 is its middle and not a resizing edge.
    SyntheticInput::doubleClick (s.rect(), { 50.0f, 12.0f });
    test::pumpMessages();
    EXPECT_EQ (s.zoomer().getXzoom(), 1.0f);
    EXPECT_EQ (s.zoomer().getXoff(), 0.0f);
    EXPECT_EQ (s.rect().getBounds(), juce::Rectangle<int> (0, 0, 400, 24));
    EXPECT_EQ (s.target.getBounds(), juce::Rectangle<int> (0, 0, 400, 200));
}

TEST (ZoomerViewPort, WithoutAZoomedTheRectangleIsHiddenAndEitherMayGoFirst)
{
    test::TestHost host;
    // Held by pointer so that the view can be destroyed in the middle of the test, while the host
    // and the target live on.
    auto view = std::make_unique<gui::ZoomerViewPort>();
    host.show (*view, { 10, 10, 400, 224 });
    auto& rect = view->getNavigator (gui::ZoomerViewPort::top)->getRect();
    EXPECT_FALSE (rect.isVisible());
    // Nothing is asserted about this click. With no zoomed part attached, it just has to be
    // handled without failing.
    SyntheticInput::click (*view->getNavigator (gui::ZoomerViewPort::top), { 100.0f, 12.0f });

    juce::Component target;
    target.setSize (400, 200);
    auto zoomed = std::make_unique<gui::Zoomed> (target);
    zoomed->setMaxZoomX (8.0f);
    view->setZoomed (zoomed.get());
    test::pumpMessages();
    EXPECT_TRUE (rect.isVisible());
    EXPECT_EQ (target.getParentComponent(), &view->getZoomer());

    // The zoomed part goes first: its target leaves the zoomer.
    zoomed.reset();
    test::pumpMessages();
    // The zoomer must drop its pointer when the zoomed part is destroyed, or it would go on using
    // a deleted object.
    EXPECT_EQ (view->getZoomer().getZoomed(), nullptr);
    EXPECT_EQ (target.getParentComponent(), nullptr);
    // The navigators are refreshed explicitly before the check that the rectangle is hidden again.
    view->updateNavigators();
    EXPECT_FALSE (rect.isVisible());

    // The view goes first: the zoomed part is detached.
    gui::Zoomed second (target);
    view->setZoomed (&second);
    // The rect reference above points into the view, so it must not be used after this line.
    view.reset();
    EXPECT_EQ (second.getZoomer(), nullptr);
    EXPECT_EQ (target.getParentComponent(), nullptr);
    // With the view gone there is no zoomer to act on. The call has no result to check and just
    // has to return.
    second.zoomBy (2.0f, 1.0f, 10.0f, 10.0f);
}
