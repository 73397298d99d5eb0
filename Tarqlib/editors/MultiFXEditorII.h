// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/PresetListGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

/** The full editor of one effect in the context area: the "gear" switch and the effect type's
    preset list in the top row, the effect's editor below, and over it, while the effect's
    settings flag is set, a dark backdrop with the effect's settings rows. The flag lives on the
    effect, so every open editor of the effect follows it; it is no undo step.

    The rows are made when the overlay opens; the effect's later change messages (its parameters,
    gauges, hover flags) only set the gear, so an open combo box or a typed text stays. Holds the
    effect weakly. [message thread]
*/
class MultiFXEditorII : public juce::Component,
                        private juce::Button::Listener,
                        private juce::ChangeListener
{
public:
    /** The dark layer under the settings rows. */
    class BackDrop : public juce::Component
    {
    public:
        BackDrop();
        void paint (juce::Graphics& g) override;
    };

    /** editorComponent: the effect's inline editor; null makes a knob grid of its parameters. */
    MultiFXEditorII (fx::MultiFXChainElement& effect, std::unique_ptr<juce::Component> editorComponent);
    ~MultiFXEditorII() override;

    fx::MultiFXChainElement* getEffect() const                  { return effect.get(); }

    gui::IconButton& getGearButton() noexcept                   { return gear; }
    gui::PresetListGUI* getPresetList() const noexcept          { return presets.get(); }
    juce::Component& getEditorComponent() const noexcept        { return *editor; }
    BackDrop& getBackDrop() noexcept                            { return backDrop; }
    juce::PropertyPanel& getPropertyPanel() noexcept            { return properties; }

    /** Whether the settings overlay shows. */
    bool isShowingSettings() const                              { return properties.isVisible(); }

    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void update();

    juce::WeakReference<fx::MultiFXChainElement> effect;
    std::unique_ptr<gui::PresetListGUI> presets;
    std::unique_ptr<juce::Component> editor;
    gui::IconButton gear { "gear" };
    BackDrop backDrop;
    juce::PropertyPanel properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXEditorII)
};

} // namespace tarq::editors
