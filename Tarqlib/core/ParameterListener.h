// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

class Parameter;
class TarqHistory;

/** Is told of every value change of the parameters it listens to, synchronously on the thread
    that changed the value. A listener must stop listening before it is deleted (a parameter that
    listens to another does so itself). */
class ParameterListener
{
public:
    virtual ~ParameterListener() = default;

    /** history is the history of the change, or null. */
    virtual void parameterChanged (Parameter* parameter, TarqHistory* history) = 0;

    /** The parameter is being destroyed (told to deletion watchers, Parameter::addDeletionWatcher):
        a watcher that reaches it from another thread stops doing so before this returns. Empty
        by default. [the destroying thread] */
    virtual void parameterGoingAway (Parameter* /*parameter*/) {}
};

/** Is told of mouse interaction with a parameter's widget. Every hook is empty by default; the
    widget calls mouseUpOnParameter when a press on it is released. [message thread] */
class ParameterInteractionListener
{
public:
    virtual ~ParameterInteractionListener() = default;

    virtual void mouseDownOnParameter (Parameter*, const juce::MouseEvent&) {}
    virtual void mouseUpOnParameter (Parameter*, const juce::MouseEvent&) {}
    virtual void mouseDragOnParameter (Parameter*, const juce::MouseEvent&) {}
    virtual void mouseDoubleClickOnParameter (Parameter*, const juce::MouseEvent&) {}
};

} // namespace tarq::core
