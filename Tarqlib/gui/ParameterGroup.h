// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class ParameterSlider;

/** Popup content: one parameter with a slider of its own, shown by the shared popup under the
    widget that opened it. Its controls find the history and lock through that widget.
    [message thread] */
class ParameterPopup : public juce::Component,
                       public core::HistorySource,
                       public core::LockSource
{
public:
    ParameterPopup (core::Parameter* parameter, juce::Component* widget);
    ~ParameterPopup() override;

    core::Parameter* getParameter() const               { return parameter.get(); }
    ParameterSlider& getSlider() noexcept               { return *slider; }

    core::TarqHistory* getHistory() override;
    juce::CriticalSection& getLock() override;
    void resized() override;

private:
    juce::WeakReference<core::Parameter> parameter;
    juce::Component::SafePointer<juce::Component> widget;
    std::unique_ptr<ParameterSlider> slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPopup)
};

/** How a parameter widget opens the shared parameter popup. [message thread] */
class ParameterGroup
{
public:
    virtual ~ParameterGroup() = default;

    /** Whether the widgets below group their popups; no by default. */
    virtual bool groupsPopups() const                   { return false; }

    /** The first group among the component's parents, else the process-wide default group. */
    static ParameterGroup& findGroup (juce::Component* component);

    /** Shows the parameter in the shared popup under the widget; a popup already showing the
        parameter is only attached to the widget again. With grabFocus its slider opens its text
        editor and the popup stays open. */
    static void showPopup (core::Parameter* parameter, juce::Component* widget, bool grabFocus);
};

} // namespace tarq::gui
