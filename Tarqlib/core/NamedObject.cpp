// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedObject.h"

namespace tarq::core
{

// Turns name edits into change messages. A label's text goes through the virtual setName(), and
// SimpleNamableObject stores the name before it announces it, so that a listener asking for the
// name then gets the new one.
NamedObject::~NamedObject()
{
    masterReference.clear();
}

NamableObject::~NamableObject()
{
    masterReference.clear();
}

void NamableObject::labelTextChanged (juce::Label* label)
{
    if (label != nullptr)
        setName (label->getText());
}

void SimpleNamableObject::setName (const juce::String& newName, bool force)
{
    const bool differs = newName != nameText;
    nameText = newName;

    if (force || differs)
        sendNameChange (newName);
}

void SimpleNamableObject::setNameState (int newState)
{
    nameState = newState;
    sendChangeMessage();
}

void SimpleNamableObject::sendNameChange (const juce::String&)
{
    sendChangeMessage();
}

} // namespace tarq::core
