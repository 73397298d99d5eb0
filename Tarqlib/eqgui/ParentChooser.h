// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::eq
{
class EQScenes;
}

namespace tarq::eqgui
{

/** Shows the name of an EQ instance's parent ("-" for none) on the dark colour, and chooses it:
    a click offers every other live instance, last first, and "none". An instance that follows
    the chooser's own (directly or through others) is offered disabled, since choosing it would
    close a loop. The choice is one "change parent" step. The instance is held weakly, and the
    menu's entries stand for the instances captured when it was built. [message thread] */
class ParentChooser : public juce::Label,
                      public juce::ChangeListener
{
public:
    explicit ParentChooser (eq::EQScenes& instance);
    ~ParentChooser() override;

    void refresh();
    void showParentMenu();

    void changeListenerCallback (juce::ChangeBroadcaster*) override     { refresh(); }
    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<eq::EQScenes> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParentChooser)
};

} // namespace tarq::eqgui
