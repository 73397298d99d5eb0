// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tarq::core
{

class XmlAble;

/** An undoable change of an object's state through XML: perform reads the new state into the
    object, undo the state it had when the action was made. Both states are what the object's
    attribute methods carry (never its id), read without a history so that nothing nested is
    recorded again. An object that has gone makes both steps answer false.

    Hand it to a history, whose first perform applies the new state.
*/
class XmlAbleUndoableAction : public juce::UndoableAction
{
public:
    /** Keeps the target's current state (written with the mode) and a copy of the new one. */
    XmlAbleUndoableAction (XmlAble& target, const juce::XmlElement& newState, int restoreMode);
    ~XmlAbleUndoableAction() override;

    bool perform() override;
    bool undo() override;

    const juce::XmlElement& getOldState() const noexcept           { return *oldState; }
    const juce::XmlElement& getNewState() const noexcept           { return *newState; }

private:
    bool read (const juce::XmlElement& state);

    juce::WeakReference<XmlAble> target;
    std::unique_ptr<juce::XmlElement> oldState;
    std::unique_ptr<juce::XmlElement> newState;
    int restoreMode;

    JUCE_DECLARE_NON_COPYABLE (XmlAbleUndoableAction)
};

} // namespace tarq::core
