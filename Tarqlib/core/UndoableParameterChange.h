// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::core
{

class EnableAbleObject;
class Parameter;

/** An undoable change of a parameter to an absolute value, as XML restores with a history record
    it. Holds the parameter weakly: once it is deleted, perform and undo do nothing and fail.
    Undo and redo change the value without a history, so they record nothing new. */
class UndoableParameterChange : public juce::UndoableAction
{
public:
    /** The old value is the parameter's value now. */
    UndoableParameterChange (Parameter& parameter, double newValue);

    bool perform() override;
    bool undo() override;

private:
    double oldValue;
    double newValue;
    juce::WeakReference<Parameter> parameter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableParameterChange)
};

/** The undo step of one gesture on a parameter: from the proportion cached at the start of the
    gesture to the proportion at its end. It is recorded after the change has happened, so its
    first perform does nothing; every later perform is a redo. Proportions, not values, are
    stored, so a range that changed in between is honoured. */
class ParameterChangeHistoryItem : public juce::UndoableAction
{
public:
    /** The old proportion is the parameter's cached gesture start. */
    ParameterChangeHistoryItem (Parameter& parameter, double newProportion);

    bool perform() override;
    bool undo() override;

private:
    double oldProportion;
    double newProportion;
    juce::WeakReference<Parameter> parameter;
    bool firstPerformPending = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterChangeHistoryItem)
};

/** An undoable switch of an object's enabled flag. Holds the object weakly. */
class UndoableEnablement : public juce::UndoableAction
{
public:
    /** The old state is the object's flag now. */
    UndoableEnablement (EnableAbleObject& object, bool newState);

    bool perform() override;
    bool undo() override;

private:
    bool apply (bool state);

    bool oldState;
    bool newState;
    juce::WeakReference<EnableAbleObject> object;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoableEnablement)
};

} // namespace tarq::core
