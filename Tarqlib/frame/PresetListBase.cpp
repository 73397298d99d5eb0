// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetListBase.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/frame/PresetChange.h"

namespace tarq::frame
{

// Keeps the current preset, the last file and the snapshots of one preset list, and moves them to
// and from XML. A chosen preset goes through setCurrentPreset(), which stores it, directly or by a
// PresetChange in the history, and then hands a copy of its element to the listeners. Reading the
// list back takes the same path, while undo and redo of a PresetChange come in through
// replaceCurrentPreset() and skip the listeners. The last file changes through setLastFile(),
// which also drops the cached match answer.
PresetListBase::PresetListBase (const juce::String& typeNameToUse, const juce::String& folderToUse,
                                const juce::String& subFolderToUse)
    : typeName (typeNameToUse), subFolder (subFolderToUse), folder (folderToUse)
{
}

PresetListBase::~PresetListBase()
{
    // Cleared before the members go, so that undo actions and menu callbacks that outlive the list
    // find null.
    masterReference.clear();
    currentPreset.reset();
    snapshots.clear();
}

PresetSource* PresetListBase::getPresetSource() const
{
    if (presetSource != nullptr)
        return presetSource;

    if (! listeners.isEmpty())
        return dynamic_cast<PresetSource*> (listeners.getFirst());

    return nullptr;
}

std::unique_ptr<PresetPreparation> PresetListBase::prepare (const juce::XmlElement& document) const
{
    return preparer != nullptr ? preparer (document) : nullptr;
}

const juce::XmlElement* PresetListBase::setCurrentPreset (std::unique_ptr<Preset> preset, core::TarqHistory* history,
                                                          int restoreMode)
{
    if (preset == nullptr)
        return nullptr;

    // What was made ready for the preset is let go once the listeners have applied it.
    const auto preparation = preset->takePreparation();

    try
    {
        // Listeners get their own copy: one of them may make another preset current meanwhile.
        const juce::XmlElement element (*preset);
        const auto file = preset->getFile();

        if (history != nullptr)
        {
            // PresetChange::perform() puts a copy of the preset into the list, so currentPreset is
            // set before the listeners run. On failure they are not told.
            if (! history->perform (new PresetChange (*this, std::move (preset))))
                return nullptr;
        }
        else
        {
            currentPreset = std::move (preset);
        }

        setLastFile (file);

        // A listener may remove itself or others during its call. Counting down keeps the
        // remaining indexes valid, and an index past the end reads as null.
        for (int i = listeners.size(); --i >= 0;)
            if (auto* listener = listeners[i])
                if (listener->acceptsPresets())
                    listener->presetChanged (this, element, history, restoreMode);

        sendChangeMessage();
        // This may be another preset than the one passed in, if a listener made one current
        // meanwhile.
        return currentPreset.get();
    }
    catch (...)
    {
        return nullptr;
    }
}

juce::String PresetListBase::getCurrentPresetLabel() const
{
    if (currentPreset != nullptr)
    {
        const auto name = currentPreset->getName();

        if (name.isNotEmpty())
            return name;
    }

    return "(select " + typeName + " preset)";
}

void PresetListBase::replaceCurrentPreset (std::unique_ptr<Preset> preset, const juce::String& newLastFile)
{
    currentPreset = std::move (preset);
    setLastFile (newLastFile);
    sendChangeMessage();
}

void PresetListBase::setLastFile (const juce::String& path)
{
    // Also for the same path: the file or the owner's state may have changed with it.
    matchCache = -1;
    lastFile = path;
}

//==============================================================================
juce::String PresetListBase::formatSnapshotTime (juce::Time time)
{
    // Only the hour is left unpadded. Nine seconds past 00:07 gives "12:07:09am", and the same
    // past 12:07 gives "12:07:09pm".
    return juce::String (time.getHoursInAmPmFormat())
         + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2)
         + ":" + juce::String (time.getSeconds()).paddedLeft ('0', 2)
         + (time.isAfternoon() ? "pm" : "am");
}

void PresetListBase::takeSnapshot()
{
    if (presetSource == nullptr)
        return;

    auto snapshot = presetSource->createPreset (this, 1);

    if (snapshot == nullptr)
        return;

    snapshot->setAttribute ("time", formatSnapshotTime (juce::Time::getCurrentTime()));
    snapshots.add (snapshot.release());
    sendChangeMessage();
}

void PresetListBase::recallSnapshot (int index, core::TarqHistory* history)
{
    if (! juce::isPositiveAndBelow (index, snapshots.size()) || snapshots[index] == nullptr)
        return;

    // Copied, so that the element stays valid if a listener removes or replaces the snapshots
    // during the loop.
    const juce::XmlElement element (*snapshots[index]);

    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            if (listener->acceptsPresets())
                listener->presetChanged (this, element, history, 1);
}

//==============================================================================
void PresetListBase::writeXmlAttributes (juce::XmlElement& element, int)
{
    element.setAttribute ("type", typeName);
    element.setAttribute ("id", getIdText());
    element.setAttribute ("lastfile", getLastFile());

    if (presetSource != nullptr)
    {
        // The live state is stored rather than the chosen preset, so changes made since that
        // preset was loaded are kept.
        if (auto state = presetSource->createPreset (this, 1))
        {
            auto* child = new juce::XmlElement (*state);
            child->setAttribute ("presetName", getCurrentPresetLabel());
            element.addChildElement (child);
        }
    }
    else if (currentPreset != nullptr)
    {
        element.addChildElement (new juce::XmlElement (*currentPreset));
    }

    // Added after the state, which findStoredState() expects as the first child. It is written
    // even when empty, so that reading it back clears the snapshots.
    auto* snapshotsElement = element.createNewChildElement ("snapshots");

    for (auto* snapshot : snapshots)
        snapshotsElement->addChildElement (new juce::XmlElement (*snapshot));
}

// Tests the element itself whatever its tag, then its later siblings with the tag "presetlist",
// and answers the first whose "type" is exactly typeName. For a "Vrom" list, an element of type
// "VromPad" followed by a "presetlist" of type "Vrom" gives the second one. Null means that no
// sibling was left.
const juce::XmlElement* PresetListBase::findListElement (const juce::XmlElement& element) const
{
    const juce::XmlElement* listElement = &element;

    while (listElement != nullptr && listElement->getStringAttribute ("type") != typeName)
    {
        auto* next = listElement->getNextElement();

        while (next != nullptr && ! next->getTagName().equalsIgnoreCase ("presetlist"))
            next = next->getNextElement();

        listElement = next;
    }

    return listElement;
}

const juce::XmlElement* PresetListBase::findStoredState (const juce::XmlElement& listElement)
{
    // The state is the first child; a list written without any state has only its
    // "snapshots", which must not be applied to the owner as if it were a preset.
    auto* state = listElement.getFirstChildElement();
    return state != nullptr && ! state->getTagName().equalsIgnoreCase ("snapshots") ? state : nullptr;
}

// Picks the document as readXmlAttributes() does, but applies nothing. The two must change
// together, or the preparation is made for another document than the one applied.
std::unique_ptr<PresetPreparation> PresetListBase::prepareStoredState (const juce::XmlElement& parent)
{
    auto* element = getXmlChild (parent);

    if (element == nullptr)
        return {};

    if (auto* listElement = findListElement (*element))
    {
        auto* state = findStoredState (*listElement);
        return state != nullptr ? prepare (*state) : nullptr;
    }

    return prepare (*element);
}

void PresetListBase::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    if (auto* listElement = findListElement (element))
    {
        if (auto* state = findStoredState (*listElement))
            setCurrentPreset (createPresetFromXml (*state), history, restoreMode);

        const auto path = listElement->getStringAttribute ("lastfile");
        // Set after setCurrentPreset(), which has made the preset's own file the last file; the
        // stored path has to win. An empty or relative path becomes empty, since juce::File
        // expects an absolute one.
        setLastFile (juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : juce::String());
    }
    else
    {
        // createPresetFromXml() runs before setCurrentPreset() is entered, so the try block in
        // there does not cover it.
        try
        {
            setCurrentPreset (createPresetFromXml (element), history, restoreMode);
        }
        catch (...)
        {
        }
    }

    if (auto* snapshotsElement = core::findChildIgnoringCase (element, "snapshots"))
    {
        snapshots.clear();

        for (auto* snapshot = snapshotsElement->getFirstChildElement(); snapshot != nullptr;
             snapshot = snapshot->getNextElement())
            snapshots.add (new Preset (*snapshot));
    }

    sendChangeMessage();
}

} // namespace tarq::frame
