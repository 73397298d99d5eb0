// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NamedObject.h"

#include <juce_events/juce_events.h>

#include <map>

namespace tarq::core
{

class Parameter;
class TarqHistory;

/** The small interface through which editors and the host wrapper enumerate the parameters of
    an object. */
class ParameterSource : public virtual juce::ChangeBroadcaster
{
public:
    virtual int getNumParameters() const = 0;

    /** The parameter at index; callers pass an index below the count. */
    virtual Parameter* getParameter (int index) const = 0;

    /** Every parameter in order, asking for the count again after each one. */
    juce::Array<Parameter*> getAllParameters() const;

private:
    // Views that show a source (parameter panels) hold it weakly.
    JUCE_DECLARE_WEAK_REFERENCEABLE (ParameterSource)
};

/** The parameters of one owner under string keys, written and restored as one "parameters"
    element whose "parameter" children are matched by parameter name, not by key.

    Ownership: the list deletes the parameters in its array (last first) when it is destroyed.
    Owners whose parameters are their own members call clearWithoutDeleting() first, so the
    list deletes only the parameters it was given to own. [message thread]
*/
class ParameterList : public juce::ChangeListener,
                      public ParameterSource,
                      public SimpleNamableObject
{
public:
    ParameterList();
    ~ParameterList() override;

    /** Appends the parameter under the key (the display name when the key is empty); a later
        parameter under the same key replaces the look-up entry. Sends a change message. */
    void addParameter (Parameter* parameter, const juce::String& key = {});

    /** As addParameter(), at index (outside 0..count: appended). */
    void insertParameter (int index, Parameter* parameter, const juce::String& key = {});

    /** Puts the parameter at index (appended at or past the end) under its display name; the
        one that was there is released, not deleted. A negative index changes nothing. */
    void replaceParameter (int index, Parameter* parameter);

    /** Takes the parameter under the key out of the list without deleting it, with its key.
        No change message. */
    void removeParameter (const juce::String& key);

    /** The parameter under the key, or null. */
    Parameter* getParameter (const juce::String& key) const;
    Parameter* getParameterAt (int index) const;
    Parameter* getParameter (int index) const override     { return getParameterAt (index); }
    int getNumParameters() const override;
    int indexOf (const Parameter* parameter) const;

    /** The key stored for the parameter at index, or an empty text. */
    juce::String getKey (int index) const                   { return keys[index]; }

    /** The display name of the parameter at index, or an empty text outside the list. */
    juce::String getParameterDisplayName (int index) const;

    /** Empties the list without deleting any parameter; it also stops listening to them and
        forgets their keys, so parameters that outlive the list never call it. */
    void clearWithoutDeleting();

    /** Appends a "parameters" element named after the list, with the parameters written from
        the last to the first. */
    void addToXml (juce::XmlElement& parent, int restoreMode);

    /** Restores every parameter (last first) from the first "parameters" child of xml that has
        no name or the list's name; without one, each parameter looks for itself in xml. */
    void restoreFromXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history);

    /** The list listens to its parameters but reacts to nothing. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void listenTo (Parameter* parameter);
    void stopListeningTo (Parameter* parameter);

    std::map<juce::String, Parameter*> byKey;
    juce::StringArray keys;
    juce::OwnedArray<Parameter> parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterList)
};

} // namespace tarq::core
