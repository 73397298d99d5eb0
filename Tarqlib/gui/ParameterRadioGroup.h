// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Parameter.h"

namespace tarq::gui
{

/** Couples on/off parameters: a change made while Ctrl (and not Shift) is held sets every other
    member to the opposite state, with the history of that change, so one undo reverts them all.
    Without Ctrl the members are independent.

    Threading: the live keys are read on the message thread only; a change that arrives on another
    thread, or one made by an undo or redo, leaves the other members alone.
*/
class ParameterRadioGroup : public core::ParameterListener
{
public:
    ParameterRadioGroup() = default;

    /** Stops listening to the members that still exist. */
    ~ParameterRadioGroup() override;

    /** Adds the parameter (once) and listens to it. [message thread] */
    void addParameter (core::Parameter* parameter);

    int getNumParameters() const noexcept      { return parameters.size(); }

    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;

private:
    juce::Array<juce::WeakReference<core::Parameter>> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRadioGroup)
};

} // namespace tarq::gui
