// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterRadioGroup.h"

#include "LiveModifierKeys.h"
#include "WeakReferenceArray.h"

#include "Tarqlib/core/TarqHistory.h"

namespace tarq::gui
{

ParameterRadioGroup::~ParameterRadioGroup()
{
    for (auto& p : parameters)
        if (auto* parameter = p.get())
            parameter->removeListener (this);
}

void ParameterRadioGroup::addParameter (core::Parameter* parameter)
{
    if (appendWeakReferenceOnce (parameters, parameter))
        parameter->addListener (this);
}

void ParameterRadioGroup::parameterChanged (core::Parameter* changed, core::TarqHistory* history)
{
    // Live keys belong to the message thread. An undo or redo (often Ctrl+Z, so with Ctrl held)
    // replays every member's own step and must not couple them again.
    if (! juce::MessageManager::existsAndIsCurrentThread() || core::TarqHistory::isAnyUndoingOrRedoing())
        return;

    const auto keys = LiveModifierKeys::get();

    if (! keys.isCtrlDown() || keys.isShiftDown())
        return;

    const auto target = changed->getValue() == 0.0 ? 1.0 : 0.0;
    const auto members = parameters;

    for (int i = members.size(); --i >= 0;)
    {
        auto* other = members.getReference (i).get();

        if (other == nullptr || other == changed)
            continue;

        other->removeListener (this);
        other->setValue (target, history);
        other->addListener (this);
    }
}

} // namespace tarq::gui
