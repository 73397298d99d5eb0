// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterList.h"

#include "Parameter.h"

namespace tarq::core
{

// Keeps an ordered list of parameters beside a parallel list of keys and a key-to-parameter map,
// so that a parameter can be reached by position or by key. Inserting and replacing update all
// three, register the list as change listener and then send the list's own change message. The
// destructor deletes the parameters still held, whereas the removing and replacing methods hand
// them back undeleted. Saving and restoring pass through the list to each parameter's own XML
// methods.
juce::Array<Parameter*> ParameterSource::getAllParameters() const
{
    juce::Array<Parameter*> all;

    for (int i = 0; i < getNumParameters(); ++i)
        all.add (getParameter (i));

    return all;
}

//==============================================================================
ParameterList::ParameterList() = default;

ParameterList::~ParameterList()
{
    parameters.clear (true);
}

void ParameterList::listenTo (Parameter* parameter)
{
    parameter->addChangeListener (this);
}

void ParameterList::stopListeningTo (Parameter* parameter)
{
    if (parameter != nullptr)
        parameter->removeChangeListener (this);
}

void ParameterList::addParameter (Parameter* parameter, const juce::String& key)
{
    insertParameter (-1, parameter, key);
}

void ParameterList::insertParameter (int index, Parameter* parameter, const juce::String& key)
{
    if (parameter == nullptr)
        return;

    const auto useKey = key.isNotEmpty() ? key : parameter->getDisplayName();

    // A negative or too large index means append: with 3 parameters, both -1 and 7 become 3.
    // Settling it here gives both arrays the same position.
    if (index < 0 || index > parameters.size())
        index = parameters.size();

    parameters.insert (index, parameter);
    keys.insert (index, useKey);
    // With a duplicate key the newer parameter answers look-ups by key, while the earlier one
    // stays reachable by index.
    byKey[useKey] = parameter;
    listenTo (parameter);
    sendChangeMessage();
}

void ParameterList::replaceParameter (int index, Parameter* parameter)
{
    if (index < 0 || parameter == nullptr)
        return;

    if (auto* previous = parameters[index])
    {
        stopListeningTo (previous);
        const auto entry = byKey.find (previous->getDisplayName());

        // The entry goes only if it still points at the replaced parameter, since another one may
        // have taken over the same name.
        if (entry != byKey.end() && entry->second == previous)
            byKey.erase (entry);
    }

    listenTo (parameter);
    const auto name = parameter->getDisplayName();
    byKey[name] = parameter;

    if (index < parameters.size())
    {
        // The false keeps the replaced parameter alive, so whoever holds it must delete it.
        parameters.set (index, parameter, false);
        keys.set (index, name);
    }
    else
    {
        parameters.add (parameter);
        keys.add (name);
    }

    sendChangeMessage();
}

void ParameterList::removeParameter (const juce::String& key)
{
    const auto found = byKey.find (key);

    if (found == byKey.end() || found->second == nullptr)
        return;

    auto* parameter = found->second;
    stopListeningTo (parameter);

    // The index must be read before the parameter leaves the array, because it also locates the
    // key to remove.
    const auto index = parameters.indexOf (parameter);

    if (index >= 0)
    {
        parameters.removeObject (parameter, false);
        keys.remove (index);
    }

    byKey.erase (found);
}

Parameter* ParameterList::getParameter (const juce::String& key) const
{
    const auto found = byKey.find (key);
    return found != byKey.end() ? found->second : nullptr;
}

Parameter* ParameterList::getParameterAt (int index) const
{
    return parameters[index];
}

int ParameterList::getNumParameters() const
{
    return parameters.size();
}

int ParameterList::indexOf (const Parameter* parameter) const
{
    return parameters.indexOf (parameter);
}

juce::String ParameterList::getParameterDisplayName (int index) const
{
    if (auto* parameter = parameters[index])
        return parameter->getDisplayName();

    return {};
}

void ParameterList::clearWithoutDeleting()
{
    // The parameters outlive their place in the list, so each must drop it as listener before the
    // pointers are forgotten.
    for (auto* parameter : parameters)
        stopListeningTo (parameter);

    parameters.clear (false);
    keys.clear();
    byKey.clear();
}

void ParameterList::addToXml (juce::XmlElement& parent, int restoreMode)
{
    auto element = std::make_unique<juce::XmlElement> ("parameters");
    element->setAttribute ("name", getName());

    for (int i = parameters.size(); --i >= 0;)
        parameters.getUnchecked (i)->addParameterXml (*element, restoreMode, {});

    parent.addChildElement (element.release());
}

void ParameterList::restoreFromXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history)
{
    const juce::XmlElement* chosen = nullptr;

    for (auto* child : xml.getChildIterator())
    {
        if (! child->getTagName().equalsIgnoreCase ("parameters"))
            continue;

        // An element without a name suits any list; the first that fits wins.
        if (! child->hasAttribute ("name") || child->getStringAttribute ("name") == getName())
        {
            chosen = child;
            break;
        }
    }

    // Without a fitting child, the parameters search the given element itself.
    const auto& source = chosen != nullptr ? *chosen : xml;

    for (int i = parameters.size(); --i >= 0;)
        if (auto* parameter = parameters[i])
            parameter->restoreParameterXml (source, restoreMode, history, {});
}

void ParameterList::changeListenerCallback (juce::ChangeBroadcaster*) {}

} // namespace tarq::core
