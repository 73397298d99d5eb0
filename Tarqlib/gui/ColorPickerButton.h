// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ColouredObjects.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace tarq::gui
{

/** A colour swatch. A right click opens a colour selector inside a menu (shown through the
    user-choice service); every colour chosen there reaches the colour listeners at once, while
    the menu is still open. Made on a coloured object, the swatch follows that object's colour.

    The button owns the selector; a menu still open when the button goes simply loses it.
    [message thread]
*/
class ColorPickerButton : public juce::Component,
                          public juce::ChangeListener,
                          public juce::SettableTooltipClient
{
public:
    explicit ColorPickerButton (juce::Colour colour);
    explicit ColorPickerButton (core::ColorableObject& object);
    ~ColorPickerButton() override;

    /** Adds a listener that is told of every colour chosen (once; not owned). */
    void addColorListener (core::ColorListener* listener);

    /** The selector that the menu shows. */
    juce::ColourSelector& getSelector() noexcept         { return *selector; }

    /** The colour shown. */
    juce::Colour getColour() const                        { return selector->getCurrentColour(); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    std::unique_ptr<juce::ColourSelector> selector;
    juce::Array<juce::WeakReference<core::ColorListener>> colourListeners;
    juce::WeakReference<core::ColorableObject> object;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorPickerButton)
};

} // namespace tarq::gui
