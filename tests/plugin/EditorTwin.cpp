// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorTwin.h"

#include "support/RealInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// X names its event types with macros that clash with the framework's classes.
#undef KeyPress
#undef KeyRelease

namespace tarq::test
{

namespace
{
    /** The test's own connection to the display, for pictures and the keyboard's focus. */
    Display* display()
    {
        // The static opens the connection on the first call, and later calls share it until the
        // program exits. A failed open leaves a null pointer and is not tried again, so both users
        // below test for null.
        struct Connection
        {
            Connection() : d (XOpenDisplay (nullptr)) {}
            ~Connection()   { if (d != nullptr) XCloseDisplay (d); }
            Display* d;
        };

        static Connection connection;
        return connection.d;
    }

    /** Gives the keyboard to the top-level window under the screen point. */
    void focusWindowAt (juce::Point<int> screen)
    {
        auto* d = display();

        if (d == nullptr)
            return;

        const auto root = DefaultRootWindow (d);
        int x = 0, y = 0;
        Window child = 0;
        // Source and destination are both the root, so the coordinates come back unchanged. The
        // call is made for the child it reports, the root's mapped child holding the point, which
        // is 0 where bare root shows.
        XTranslateCoordinates (d, root, root, screen.x, screen.y, &x, &y, &child);

        if (child != 0)
        {
            XSetInputFocus (d, child, RevertToParent, CurrentTime);
            // Waits until the server has handled the focus request, so that a key sent afterwards
            // over another connection can't overtake it.
            XSync (d, False);
        }
    }
}

juce::Image captureScreen (juce::Rectangle<int> area)
{
    auto* d = display();

    if (d == nullptr || area.isEmpty())
        return {};

    XSync (d, False);
    // The area must lie wholly on the screen: otherwise the server answers BadMatch, which ends
    // the process under Xlib's default error handler.
    auto* pixels = XGetImage (d, DefaultRootWindow (d), area.getX(), area.getY(), (unsigned int) area.getWidth(),
                              (unsigned int) area.getHeight(), AllPlanes, ZPixmap);

    if (pixels == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Takes red, green and blue from bits 16, 8 and 0 upwards without asking the visual
            // for its masks: 0x336699 gives 51, 102, 153.
            const auto value = XGetPixel (pixels, x, y);
            data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff),
                                                     (juce::uint8) (value & 0xff)));
        }

    // Frees the pixel data along with the structure; the image holds its own copy by now.
    XDestroyImage (pixels);
    return image;
}

double differingFraction (const juce::Image& a, const juce::Image& b)
{
    // A failed capture is an invalid image, so it counts as wholly different and can't pass for a
    // match.
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 1.0;

    return differingFraction (a, b, a.getBounds());
}

double differingFraction (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    // Parts outside either picture drop out of the count and the divisor alike: a 10 by 10 area at
    // x 95 of pictures 100 wide is judged on 50 pixels, and 5 differing ones give 0.1.
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());

    if (area.isEmpty())
        return 1.0;

    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    // The comparison is exact, so one step in one channel makes a pixel differ. Any tolerance
    // belongs to the caller.
    int differing = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                ++differing;

    return differing / (double) (area.getWidth() * area.getHeight());
}

double brightFraction (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return 0.0;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    int bright = 0;

    // Brightness is the largest channel over 255, so pure red counts as bright just as white does.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += data.getPixelColour (x, y).getBrightness() > 0.6f ? 1 : 0;

    return bright / (double) (area.getWidth() * area.getHeight());
}

void savePicture (const juce::Image& picture, const juce::String& name)
{
    const auto file = juce::File (TARQ_SCREENSHOT_FOLDER).getChildFile (name + ".png");
    // The stream would append to an existing file, so the old picture goes first. It is gone even
    // when the new one turns out invalid.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (stream.openedOk() && picture.isValid())
        juce::PNGImageFormat().writeImageToStream (picture, stream);
}

//==============================================================================
EditorTwin::EditorTwin (const juce::XmlElement& state, juce::Point<int> screenTopLeft, juce::Point<int> size)
{
    // The state goes in before the editor is opened, so the editor is built on the restored
    // instrument.
    instrument.restore (state);

    editor = openEditorWindow (instrument.frame);
    jassert (editor != nullptr);
    editor->setTopLeftPosition (screenTopLeft);
    editor->setSize (size.x, size.y);
    pumpMessages (200);
}

EditorTwin::~EditorTwin()
{
    // The editor goes first, and the messages it leaves behind are handled while the instrument
    // still lives.
    editor.reset();
    pumpMessages (50);
}

core::TarqHistory& EditorTwin::getHistory() noexcept
{
    return instrument.frame.getHistory();
}

juce::Point<int> EditorTwin::pointOf (juce::Component& component, std::optional<juce::Point<int>> local) const
{
    const auto inComponent = local.value_or (component.getLocalBounds().getCentre());
    return editor->getLocalPoint (&component, inComponent);
}

juce::Rectangle<int> EditorTwin::boundsOf (juce::Component& component) const
{
    return editor->getLocalArea (&component, component.getLocalBounds());
}

juce::Image EditorTwin::capture (std::optional<juce::Rectangle<int>> area) const
{
    return captureScreen (area.value_or (editor->getLocalBounds()) + getScreenTopLeft());
}

//==============================================================================
TwinDriver::TwinDriver (EditorTwin& t, std::function<juce::Point<int>()> deliverableTopLeft, std::function<void()> letDeliverableRun)
    : twin (t), deliverableOrigin (std::move (deliverableTopLeft)), letRun (std::move (letDeliverableRun))
{
}

// The screen has one pointer, so the two windows get the action in turn, each at its own origin.
// The deliverable's origin is asked for anew on each call. Parking the pointer afterwards keeps
// hover effects out of later pictures.
void TwinDriver::onBoth (std::function<void (juce::Point<int>)> act)
{
    act (deliverableOrigin());
    letRun();
    act (twin.getScreenTopLeft());
    pumpMessages (100);
    RealInput::parkPointer();
    letRun();
}

void TwinDriver::click (juce::Point<int> inEditor, int button)
{
    onBoth ([=] (juce::Point<int> origin)
    {
        RealInput::moveToScreenPoint (origin + inEditor);
        RealInput::pressButton (button);
        RealInput::releaseButton (button);
    });
}

void TwinDriver::drag (juce::Point<int> from, juce::Point<int> to, int steps)
{
    // The deliverable takes in each step before the next one comes, as the twin does: a program
    // of its own that fell behind would otherwise take the whole drag at once, without the
    // layouts and updates that run between the steps in the twin.
    const auto dragAt = [=] (juce::Point<int> origin, const std::function<void()>& betweenSteps)
    {
        RealInput::moveToScreenPoint (origin + from);
        RealInput::pressButton();
        betweenSteps();

        for (int i = 1; i <= steps; ++i)
        {
            // Multiplying before dividing makes the last step land exactly on the target: 100
            // pixels in 12 steps start with 8 and end at 100, where whole steps of 8 would stop at
            // 96.
            RealInput::moveToScreenPoint (origin + from + (to - from) * i / steps);
            betweenSteps();
        }

        RealInput::releaseButton();
        pumpMessages (50);
    };

    dragAt (deliverableOrigin(), letRun);
    letRun();
    dragAt (twin.getScreenTopLeft(), [] {});
    pumpMessages (100);
    RealInput::parkPointer();
    letRun();
}

void TwinDriver::wheel (juce::Point<int> inEditor, int notches)
{
    onBoth ([=] (juce::Point<int> origin)
    {
        RealInput::moveToScreenPoint (origin + inEditor);

        // X reports a wheel notch as a click of button 4 (up) or 5 (down). Notches of -3 click
        // button 4 three times; 0 just moves the pointer.
        for (int i = 0; i < std::abs (notches); ++i)
        {
            RealInput::pressButton (notches > 0 ? 5 : 4);
            RealInput::releaseButton (notches > 0 ? 5 : 4);
        }
    });
}

void TwinDriver::typeKey (const juce::KeyPress& key)
{
    onBoth ([=] (juce::Point<int> origin)
    {
        RealInput::moveToScreenPoint (origin + juce::Point<int> (5, 5));
        // Keyboard focus is also single, so it must move within each pass, or the twin's key would
        // go to the deliverable again. The point lies just inside the window's corner, and the
        // pause lets the focus change arrive before the key.
        focusWindowAt (origin + juce::Point<int> (5, 5));
        pumpMessages (50);
        RealInput::typeKey (key);
    });
}

juce::Image TwinDriver::captureDeliverable (std::optional<juce::Rectangle<int>> area) const
{
    // The twin's bounds stand for the deliverable's, as both editors are kept at one size.
    return captureScreen (area.value_or (twin.getEditor().getLocalBounds()) + deliverableOrigin());
}

double TwinDriver::differenceFromTwin (std::optional<juce::Rectangle<int>> area)
{
    // Both sides must settle after the pointer has left, before either picture is taken; a
    // highlight still fading would count as a difference.
    RealInput::parkPointer();
    letRun();
    pumpMessages (100);
    return differingFraction (captureDeliverable (area), twin.capture (area));
}

} // namespace tarq::test
