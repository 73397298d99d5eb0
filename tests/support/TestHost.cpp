// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestHost.h"

#include "RealInput.h"
#include "TestHelpers.h"

#include "Tarqlib/frame/TarqFrame.h"
#include "Tarqlib/gui/EditorFactories.h"
#include "Tarqlib/gui/TarqFrameGUI.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::test
{

namespace
{
    // The component ID goes before the name, so log entries for components with an ID do not
    // depend on their names.
    juce::String nameOf (const juce::Component* c)
    {
        if (c == nullptr)
            return "(none)";

        return c->getComponentID().isNotEmpty() ? c->getComponentID() : c->getName();
    }
}

// The state base is listed first in the class, so the layout store already exists when it is
// handed to the slot provider.
TestHost::TestHost (int width, int height, juce::CriticalSection* modelLock)
    : TestHostState (modelLock), gui::LayoutSlotProvider (layoutStore, *this)
{
    juce::LookAndFeel::setDefaultLookAndFeel (gui::TobbelLook::getInstance());
    gui::installEditorFactories();
    setOpaque (true);
    // The slot only marks an area, so clicks go through it to the views it covers.
    productSlot.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (productSlot);
    // Setting the size calls resized(), so the slot has its bounds before it is registered.
    setBounds (40, 40, width, height);
    registerSlot (productSlot, "product");
    addToDesktop (0);
    setVisible (true);

    // The real pointer waits far from the window, so it sends the window no events of its own.
    RealInput::parkPointer();
}

TestHost::~TestHost()
{
    // Closes the window while the host's own members and overrides still exist; the component base
    // is destroyed only after them.
    removeFromDesktop();
}

void TestHost::show (juce::Component& content, juce::Rectangle<int> bounds)
{
    // The host does not take ownership: the caller keeps the content alive for as long as it is
    // shown.
    addAndMakeVisible (content);

    if (! bounds.isEmpty())
        content.setBounds (bounds);

    // The backdrop stays above everything else.
    if (getBackdrop().isVisible())
        getBackdrop().toFront (false);
}

void TestHost::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
}

void TestHost::resized()
{
    // For a height of 480 and a row height of 20, the slot would be 440 high and start at y = 20.
    productSlot.setBounds (getLocalBounds().reduced (0, gui::TobbelLook::getInstance()->rowHeight));
}

void TestHost::showHelpFor (juce::Component* component)
{
    helpLog.add ("help " + nameOf (component));
    // Kept as a safe pointer, which turns null when the component is deleted, while the log keeps
    // its text.
    helpShownFor.add (component);
}

void TestHost::showHelpComponent (gui::HelpCompSource*)
{
    helpLog.add ("panel");
}

void TestHost::editHelpValue (juce::Component* component)
{
    helpLog.add ("edit " + nameOf (component));
}

std::unique_ptr<gui::TarqFrameGUI> openEditorWindow (frame::TarqFrame& frame)
{
    std::unique_ptr<gui::TarqFrameGUI> editor (dynamic_cast<gui::TarqFrameGUI*> (frame.createEditor()));

    if (editor != nullptr)
    {
        // The real pointer stays out of the window, as for the host window.
        RealInput::parkPointer();
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages();
    }

    return editor;
}

juce::Component* findComponentById (juce::Component& root, const juce::String& id)
{
    if (root.getComponentID() == id)
        return &root;

    // Searches depth first: the whole tree below one child is searched before the next child, so
    // with a shared ID a deep match in the first child wins over the second child itself.
    for (auto* child : root.getChildren())
        if (auto* found = findComponentById (*child, id))
            return found;

    return nullptr;
}

} // namespace tarq::test
