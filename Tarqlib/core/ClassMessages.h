// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::core
{

class ClassMessageBroadcaster;

/** Receives the class-wide messages of a broadcaster (markers, regions, loops and their views). */
class ClassMessageListener
{
public:
    virtual ~ClassMessageListener() = default;
    virtual void handleClassMessage (ClassMessageBroadcaster* broadcaster, int message) = 0;
};

/** Sends numbered messages synchronously to its listeners, last registered first. A positive
    suppress count swallows that many messages. */
class ClassMessageBroadcaster
{
public:
    void addClassMessageListener (ClassMessageListener* listener)     { listeners.addIfNotAlreadyThere (listener); }
    void removeClassMessageListener (ClassMessageListener* listener)  { listeners.removeFirstMatchingValue (listener); }

    /** Swallows the next count messages (added to any count still pending). */
    void suppressClassMessages (unsigned int count)                   { suppressCount += count; }
    unsigned int getSuppressCount() const                             { return suppressCount; }

    void sendClassMessage (int message);

private:
    juce::Array<ClassMessageListener*> listeners;
    unsigned int suppressCount = 0;
};

} // namespace tarq::core
