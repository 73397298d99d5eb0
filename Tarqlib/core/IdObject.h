// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::core
{

/** The empty root of every model object, so that lists can hold objects of any kind. */
class Object
{
public:
    virtual ~Object() = default;
};

/** A random version-4 identity, written as 32 lower-case hexadecimal digits.

    Copies of objects call setNewId() so that a copy never shares the identity it was made from.
    Changes of the identity are announced with the (asynchronous) change message of the one
    broadcaster that the object shares with its other bases. [message thread]
*/
class IdObject : public virtual juce::ChangeBroadcaster
{
public:
    IdObject() = default;
    ~IdObject() override = default;

    juce::Uuid getId() const                 { return objectId; }
    juce::String getIdText() const           { return objectId.toString(); }

    /** Stores the id and sends a change message when it differs from the current one. */
    void setId (const juce::Uuid& newId);

    /** Draws a fresh random id and stores it as setId() does. */
    void setNewId();

    /** Reads an id text leniently: hexadecimal digits are taken in pairs, other characters are
        skipped, digits past the 32nd are ignored and missing bytes are zero. */
    static juce::Uuid parseId (const juce::String& text);

private:
    juce::Uuid objectId;

    JUCE_DECLARE_NON_COPYABLE (IdObject)
};

} // namespace tarq::core
