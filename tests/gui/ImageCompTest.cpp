// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/ImageComp.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq;

namespace
{
    juce::File writePicture (const juce::String& name, int w, int h, juce::Colour colour)
    {
        // The pixels are left uninitialised because the next line fills the whole image.
        juce::Image picture (juce::Image::ARGB, w, h, false);
        picture.clear (picture.getBounds(), colour);
        auto file = test::getTestUserFolder().getChildFile (name);
        // An output stream on an existing file writes after its old content, so a file from an
        // earlier run must go first.
        file.deleteFile();
        // The stream is closed when the function returns, so the caller gets a file that is
        // completely written.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return file;
    }
}

TEST (ImageComp, FollowsTheFileOfItsObject)
{
    test::getTestUserFolder().createDirectory();
    const auto red = writePicture ("red.png", 100, 50, juce::Colours::red);
    const auto text = test::getTestUserFolder().getChildFile ("notes.txt");
    text.replaceWithText ("not a picture");

    library::ManagedFile source (red);
    gui::ImageComp view (source);
    view.setSize (200, 200);
    // The picture is loaded by the constructor, before any message is pumped.
    EXPECT_EQ (view.getNumLoads(), 1);
    EXPECT_EQ (view.getImage().getWidth(), 100);

    // Stretched over the whole component.
    auto shot = view.createComponentSnapshot (view.getLocalBounds());
    // The 100 by 50 picture fills a square of 200, so its proportions are not kept; keeping them
    // would leave bands at the top and bottom, where these pixels lie.
    EXPECT_EQ (shot.getPixelAt (2, 2), juce::Colours::red);
    EXPECT_EQ (shot.getPixelAt (197, 197), juce::Colours::red);

    source.sendChangeMessage();
    // Change messages are delivered by the message loop, so the view hears of a change only here.
    test::pumpMessages();
    EXPECT_EQ (view.getNumLoads(), 1);      // the same file is not loaded again

    source.setFile (text);
    test::pumpMessages();
    // A file that exists but can't be decoded doesn't count as a load, unlike a file that doesn't
    // exist, which clears the picture below.
    EXPECT_EQ (view.getNumLoads(), 1);
    EXPECT_EQ (view.getImage().getWidth(), 100);    // the previous picture stays

    source.setFile (test::getTestUserFolder().getChildFile ("missing.png"));
    test::pumpMessages();
    EXPECT_FALSE (view.getImage().isValid());
    shot = view.createComponentSnapshot (view.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (100, 100), gui::TobbelLook::getInstance()->darkColour);
}
