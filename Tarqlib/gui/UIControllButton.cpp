// SPDX-License-Identifier: GPL-3.0-or-later
#include "UIControllButton.h"

#include "UIStateSource.h"

namespace tarq::gui
{

namespace
{
    // Ties a toggle button to a pane known by its component ID and shows or hides that pane as the
    // button switches. A click reaches the pane through findTarget(), which remembers it; a change
    // in the button's parent hierarchy leads to restoreState(), which sets the button from the
    // stored state and reuses the click handler to update the pane.
    juce::Component* findById (juce::Component& c, const juce::String& id)
    {
        if (c.getComponentID() == id)
            return &c;

        for (int i = c.getNumChildComponents(); --i >= 0;)
            if (auto* found = findById (*c.getChildComponent (i), id))
                return found;

        return nullptr;
    }
}

juce::Component* UIController::findTarget (juce::Component* from)
{
    // The SafePointer turns null when the pane is deleted, which starts a new search; a failed
    // search also leaves it null, so the next call tries again.
    if (auto* t = target.getComponent())
        return t;

    if (from == nullptr || id.isEmpty())
        return nullptr;

    target = findById (*from->getTopLevelComponent(), id);
    return target.getComponent();
}

void UIControllerButtonListener::buttonClicked (juce::Button* button)
{
    if (auto* pane = findTarget (button))
        pane->setVisible (invert ? ! button->getToggleState() : button->getToggleState());
}

//==============================================================================
UIControllButton::UIControllButton (const juce::String& paneId, bool initiallyOn, const juce::String& iconId)
    : UIControllerButtonListener (paneId, false), button (iconId)
{
    addAndMakeVisible (button);
    // Listening to itself is what makes a parent change call restoreState().
    addComponentListener (this);
    button.setToggleStateSilently (initiallyOn);
    button.addListener (this);
    button.setClickingTogglesState (true);
}

UIControllButton::UIControllButton (juce::Component& pane, const juce::String& iconId)
    : UIControllButton (pane.getComponentID(), true, iconId)
{
}

UIControllButton::~UIControllButton()
{
    button.removeListener (this);
    removeComponentListener (this);
}

void UIControllButton::restoreState (juce::Component& component)
{
    auto* source = UIStateSource::findFor (&component);

    if (source == nullptr)
        return;

    if (auto* state = source->getStateFor (id))
    {
        // getStateFor() creates missing entries without "visible"; the button then keeps its
        // initial state.
        if (state->hasAttribute ("visible"))
        {
            button.setToggleStateSilently (state->getBoolAttribute ("visible", button.getToggleState()));
            // Called directly so the pane follows even when the toggle already had the stored
            // value.
            buttonClicked (&button);
        }
    }
}

} // namespace tarq::gui
