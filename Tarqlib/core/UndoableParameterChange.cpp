// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoableParameterChange.h"

#include "EnableAbleObject.h"
#include "Parameter.h"

namespace tarq::core
{

// Provides undo steps that share one pattern: the constructor captures the old state from the live
// object, perform() applies the new state and undo() puts the old one back. Each replay looks up
// its weak reference again and answers false once the object has gone. The steps for parameters
// pass a null history to the setter.
UndoableParameterChange::UndoableParameterChange (Parameter& p, double value)
    : oldValue (p.getValue()), newValue (value), parameter (&p)
{
}

bool UndoableParameterChange::perform()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return false;

    p->setValue (newValue, nullptr);
    return true;
}

bool UndoableParameterChange::undo()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return false;

    p->setValue (oldValue, nullptr);
    return true;
}

//==============================================================================
ParameterChangeHistoryItem::ParameterChangeHistoryItem (Parameter& p, double proportion)
    : oldProportion (p.getCachedNormalisedValue()), newProportion (proportion), parameter (&p)
{
}

bool ParameterChangeHistoryItem::perform()
{
    if (firstPerformPending)
    {
        // The gesture has already moved the parameter, so this call only reports success; clearing
        // the flag lets the next perform(), a redo, reach the setter.
        firstPerformPending = false;
        return true;
    }

    auto* p = parameter.get();

    if (p == nullptr)
        return false;

    p->setNormalisedValue (newProportion, nullptr);
    return true;
}

bool ParameterChangeHistoryItem::undo()
{
    auto* p = parameter.get();

    if (p == nullptr)
        return false;

    p->setNormalisedValue (oldProportion, nullptr);
    return true;
}

//==============================================================================
UndoableEnablement::UndoableEnablement (EnableAbleObject& o, bool state)
    : oldState (o.isEnabled()), newState (state), object (&o)
{
}

bool UndoableEnablement::perform()  { return apply (newState); }
bool UndoableEnablement::undo()     { return apply (oldState); }

bool UndoableEnablement::apply (bool state)
{
    auto* o = object.get();

    if (o == nullptr)
        return false;

    // setEnabled sends the change message only when the flag changes.
    o->setEnabled (state);
    // True even if the flag already had this state; only a deleted object counts as a failure.
    return true;
}

} // namespace tarq::core
