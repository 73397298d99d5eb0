// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The push and toggle button of the editor: one icon of the icon sheet on the look's base
    colour, drawn in textColour while off, highlightColour while on or pressed and edgeColour
    under the mouse, with a raised rim that sinks while the button is pressed. A disabled button
    is covered by the look's shadeColour. [message thread]
*/
class IconButton : public juce::ShapeButton,
                   public juce::Button::Listener
{
public:
    /** A button showing the icon of that id (an id the sheet lacks shows no shape). */
    explicit IconButton (const juce::String& iconId);
    ~IconButton() override;

    /** Shows another icon; nothing happens for the current one. The size stays. */
    void setIconName (const juce::String& iconId);
    const juce::String& getIconName() const noexcept            { return iconName; }

    /** Active: takes clicks, enabled, a pointing hand, opaque. Inactive: deaf to clicks,
        disabled, the parent's cursor, alpha 0.3. */
    void setActive (bool shouldBeActive);

    /** Sets the toggle state without telling any listener, then updates the colours; nothing
        happens when the state is already that. */
    void setToggleStateSilently (bool shouldBeOn);

    /** Makes the colours follow the toggle state (run on every state change of the button). */
    void updateColours();

    /** The depth of the rim: -10 while pressed, else 10. */
    float getRimDepth() const noexcept                          { return isDown() ? -10.0f : 10.0f; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override            { updateColours(); }

private:
    juce::String iconName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace tarq::gui
