// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlAbleUndoableAction.h"

#include "XmlAble.h"

namespace tarq::core
{

// Keeps two snapshots of an object's attributes and replays either one through the shared read().
// The old one is taken in this constructor, so the action has to be made before the object
// changes.
XmlAbleUndoableAction::XmlAbleUndoableAction (XmlAble& object, const juce::XmlElement& state, int mode)
    : target (&object),
      oldState (object.createXml()),
      newState (std::make_unique<juce::XmlElement> (state)),
      restoreMode (mode)
{
    object.writeXmlAttributes (*oldState, mode);
}

XmlAbleUndoableAction::~XmlAbleUndoableAction() = default;

bool XmlAbleUndoableAction::perform()
{
    return read (*newState);
}

bool XmlAbleUndoableAction::undo()
{
    return read (*oldState);
}

bool XmlAbleUndoableAction::read (const juce::XmlElement& state)
{
    // Looked up anew for each step, because the object may go between a perform and its undo.
    auto* object = target.get();

    if (object == nullptr)
        return false;

    object->readXmlAttributes (state, restoreMode, nullptr);
    return true;
}

} // namespace tarq::core
