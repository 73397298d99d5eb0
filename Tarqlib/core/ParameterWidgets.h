// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::core
{

class Parameter;

/** How the generic parameter views (panels, property rows, help components) make the widget of
    one parameter. The editor shell installs its own sliders; until it does, a PlainParameterSlider
    stands in. [message thread]
*/
struct ParameterWidgets
{
    /** Where the widget goes: a panel row (toolbar slider), a property row, a help component. */
    enum class Kind { toolbar, property, help };

    /** Makes a widget for the parameter (which may be null: a widget without a parameter). */
    using Factory = std::function<std::unique_ptr<juce::Component> (Parameter* parameter,
                                                                    const juce::String& label, Kind kind)>;

    /** Replaces the factory; an empty one puts the plain slider back. */
    static void setFactory (Factory factory);

    static std::unique_ptr<juce::Component> create (Parameter* parameter, const juce::String& label, Kind kind);

    /** A widget that drives several parameters: a menu choice made on it applies to all of them. */
    struct MultiParameterWidget
    {
        virtual ~MultiParameterWidget() = default;

        /** Sets the value on every parameter the widget drives, with the history above it. */
        virtual void setValueOnAllParameters (double value) = 0;
    };
};

/** A framework slider bound to a parameter by weak reference: it shows the value text, follows
    the parameter's change messages, and changes the value under the lock found above it, one
    undo step per drag on the history found above it. Options snap the slider to their values.
    A slider without a parameter (or whose parameter has gone) is disabled. [message thread]
*/
class PlainParameterSlider : public juce::Slider,
                             private juce::ChangeListener
{
public:
    PlainParameterSlider (Parameter* parameter, const juce::String& label);
    ~PlainParameterSlider() override;

    Parameter* getParameter() const;

    /** The label the slider was made with (the parameter's display name when empty). */
    juce::String getLabel() const;

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    void valueChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateFromParameter();

    juce::WeakReference<Parameter> parameter;
    juce::String label;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlainParameterSlider)
};

} // namespace tarq::core
