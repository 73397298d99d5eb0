// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHost.h"

#include "RealInput.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::test
{

TestHost::TestHost (int width, int height)
    : history (&lock)
{
    juce::LookAndFeel::setDefaultLookAndFeel (gui::TobbelLook::getInstance());
    setOpaque (true);
    setBounds (40, 40, width, height);
    addToDesktop (0);
    setVisible (true);

    // The real pointer waits far from the window, so it sends the window no events of its own.
    RealInput::parkPointer();
}

TestHost::~TestHost()
{
    removeFromDesktop();
}

void TestHost::show (juce::Component& content, juce::Rectangle<int> bounds)
{
    addAndMakeVisible (content);

    if (! bounds.isEmpty())
        content.setBounds (bounds);
}

void TestHost::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

} // namespace tarq::test
