// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NamedObject.h"

#include <juce_events/juce_events.h>

namespace tarq::core
{

class Parameter;

/** One named value of a parameter, optionally standing for an object (its tag, such as another
    effect instance) and optionally handled by a listener instead of setting the value.
    The parameter owns its options. [message thread] */
class ParameterOption : public SimpleNamableObject,
                        public virtual juce::ChangeBroadcaster
{
public:
    /** Decides what choosing an option does. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** Answers true when it has handled the choice itself, so the value is left alone. */
        virtual bool optionSelected (Parameter* parameter, ParameterOption* option) = 0;
    };

    ParameterOption (const juce::String& name, double value, const juce::String& iconName = {});
    ParameterOption (const juce::String& name, double value, Listener* listener, void* tag);
    ~ParameterOption() override;

    /** The icon id used in menus and as the parameter's icon while the option is current. */
    const juce::String& getIconName() const noexcept    { return iconName; }
    double getValue() const noexcept                    { return value; }
    void* getTag() const noexcept                       { return tag; }
    Listener* getListener() const noexcept              { return listener; }

private:
    juce::String iconName;
    double value = 0.0;
    void* tag = nullptr;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterOption)
};

} // namespace tarq::core
