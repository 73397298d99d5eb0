// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"

namespace tarq::eq
{
class EQScene;
}

namespace tarq::eqgui
{

/** The row of an EQ scene: its name, delete, and "D", which duplicates the scene into its own
    list in one step "duplicate scene" (inactive while the scene is in no list). Holds the scene
    weakly. [message thread] */
class EQSceneComp : public gui::AudioItemCompLight
{
public:
    explicit EQSceneComp (eq::EQScene& scene);
    ~EQSceneComp() override;

    juce::TextButton& getDuplicateButton() noexcept    { return duplicateButton; }

    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void updateDuplicateButton();

    juce::WeakReference<eq::EQScene> scene;
    juce::TextButton duplicateButton { "D" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQSceneComp)
};

} // namespace tarq::eqgui
