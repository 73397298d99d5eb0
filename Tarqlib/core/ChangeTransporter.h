// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_events/juce_events.h>

namespace tarq::core
{

/** Relays the change messages of several broadcasters, so that one registration on the
    transporter follows all of them. Its own listeners are called synchronously, last registered
    first, on the message thread where the relayed change message arrives. */
class ChangeTransporter : public juce::ChangeListener,
                          public juce::ChangeBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void transportedChange (ChangeTransporter* transporter) = 0;
    };

    void addTransporterListener (Listener* listener)     { transporterListeners.addIfNotAlreadyThere (listener); }
    void removeTransporterListener (Listener* listener)  { transporterListeners.removeFirstMatchingValue (listener); }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Array<Listener*> transporterListeners;
};

} // namespace tarq::core
