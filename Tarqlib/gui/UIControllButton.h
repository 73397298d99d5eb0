// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Connects a control to the pane it shows or hides, found by component ID anywhere in the
    window (depth first from the root, each component before its children, the last child
    first). [message thread] */
class UIController : public juce::ComponentListener
{
public:
    explicit UIController (const juce::String& paneId) : id (paneId) {}

    /** The pane, looked for again when the one found before has gone; null when there is none. */
    juce::Component* findTarget (juce::Component* from);

    const juce::String& getPaneId() const noexcept      { return id; }

    virtual void restoreState (juce::Component&) {}
    virtual void extraHook() {}

    void componentParentHierarchyChanged (juce::Component& component) override  { restoreState (component); }

protected:
    juce::String id;
    juce::Component::SafePointer<juce::Component> target;
};

/** A button listener that shows the pane while its button is on (off, when inverted). */
class UIControllerButtonListener : public juce::Button::Listener,
                                   public UIController
{
public:
    UIControllerButtonListener (const juce::String& paneId, bool shouldInvert)
        : UIController (paneId), invert (shouldInvert) {}

    void buttonClicked (juce::Button* button) override;

    bool invert;
};

/** A toggle icon button that shows and hides a pane, and takes its state from the pane's
    "visible" in the UI state whenever it is placed into a window. [message thread] */
class UIControllButton : public juce::Component,
                         public UIControllerButtonListener
{
public:
    UIControllButton (const juce::String& paneId, bool initiallyOn, const juce::String& iconId);
    UIControllButton (juce::Component& pane, const juce::String& iconId);
    ~UIControllButton() override;

    IconButton& getButton() noexcept                    { return button; }

    void resized() override                              { button.setBounds (getLocalBounds()); }
    void restoreState (juce::Component& component) override;

private:
    IconButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UIControllButton)
};

} // namespace tarq::gui
