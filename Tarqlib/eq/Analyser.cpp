// SPDX-License-Identifier: GPL-3.0-or-later
#include "Analyser.h"

#include <cmath>

namespace tarq::eq
{

//==============================================================================
AnalyzerClient::AnalyzerClient (int index)
    : channelIndex (index)
{
}

// A broadcaster keeps plain pointers to its listeners, so the client must leave settings that
// still live.
AnalyzerClient::~AnalyzerClient()
{
    if (auto* s = settings.get())
        s->removeChangeListener (this);
}

// Leaving the old settings first means that passing the same ones again registers the client just
// once.
void AnalyzerClient::setSettings (AnalyserSettings* newSettings)
{
    if (auto* old = settings.get())
        old->removeChangeListener (this);

    settings = newSettings;

    if (newSettings != nullptr)
    {
        newSettings->addChangeListener (this);
        // Called directly, since a change message would arrive only later and only on a change.
        // The member is already set, so getSettings() gives the new settings inside the callback.
        changeListenerCallback (newSettings);
    }
}

//==============================================================================
AnalyserChannel::AnalyserChannel (Analyser* owner)
    : analyser (owner)
{
}

// Weak references read null from here on, before the base classes are torn down.
AnalyserChannel::~AnalyserChannel()
{
    masterReference.clear();
}

bool AnalyserChannel::isActive() const
{
    return MuteSoloItem::isAudible();
}

Analyser* AnalyserChannel::getAnalyser() const
{
    return analyser.get();
}

void AnalyserChannel::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    AudioItem::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("colour", colour.toString());
}

void AnalyserChannel::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);
    // Differs from a new channel, which is opaque black. The colour is set directly, without a
    // step in the history.
    colour = juce::Colour::fromString (element.getStringAttribute ("colour", "00000000"));
}

//==============================================================================
Analyser::Analyser (AnalyserSettings* settingsToUse)
    : settings (settingsToUse)
{
}

// Channels refer to their analyser weakly, so getAnalyser() gives null while the rest of this
// object is destroyed.
Analyser::~Analyser()
{
    masterReference.clear();
}

AnalyserSettings* Analyser::getSettings() const
{
    return settings.get();
}

// Never fails: the analyser stands in for a source that was not set or has gone.
core::NamableObject& Analyser::getNameSource()
{
    if (auto* source = nameSource.get())
        return *source;

    return *this;
}

void Analyser::setNameSource (core::NamableObject* source)
{
    nameSource = source;
}

double Analyser::getReleaseFactor() const
{
    if (auto* s = getSettings())
        return s->getReleaseFactor();

    return 1.0;
}

std::unique_ptr<AnalyserChannel> Analyser::makeChannel()
{
    return std::make_unique<AnalyserChannel> (this);
}

// Ignores the element and goes through makeChannel(), so a subclass changes the kind of channel by
// overriding that alone.
std::unique_ptr<routing::AudioItem> Analyser::createItem (const juce::XmlElement*)
{
    return makeChannel();
}

void Analyser::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("instanceName", getNameSource().getName());
    TypedAudioItemList::writeXmlAttributes (element, restoreMode);
}

void Analyser::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Keeps two reads from mixing the name of one with the channels of the other.
    const juce::ScopedLock sl (xmlLock);
    auto& source = getNameSource();
    // A missing attribute leaves the name as it is.
    source.setName (element.getStringAttribute ("instanceName", source.getName()));
    TypedAudioItemList::readXmlAttributes (element, restoreMode, history);
}

//==============================================================================
AnalyzerList::~AnalyzerList()
{
    masterReference.clear();
}

// Adding a listed analyser again keeps its id, because it is not compared with itself, but still
// sends the message. Null is ignored.
void AnalyzerList::addAnalyser (Analyser* analyser)
{
    if (analyser == nullptr)
        return;

    for (int i = analysers.size(); --i >= 0;)
    {
        auto* other = analysers.getUnchecked (i);

        if (other != analyser && other->getId() == analyser->getId())
            analyser->setNewId();
    }

    analysers.addIfNotAlreadyThere (analyser);
    sendChangeMessage();
}

// The list holds plain pointers, so an analyser must be removed before it is deleted.
void AnalyzerList::removeAnalyser (Analyser* analyser)
{
    analysers.removeAllInstancesOf (analyser);
    sendChangeMessage();
}

// The map refers to the lists weakly and owns none. An unknown key and a list that has gone both
// read as null, and either way a new list is made and stored under the key.
AnalyzerList& getAnalyzerList (const juce::String& key)
{
    static juce::HashMap<juce::String, juce::WeakReference<AnalyzerList>> lists;

    if (auto* existing = lists[key].get())
        return *existing;

    // Deleted at shutdown with the framework's other shared objects.
    auto* fresh = new AnalyzerList();
    lists.set (key, fresh);
    return *fresh;
}

} // namespace tarq::eq
