// SPDX-License-Identifier: GPL-3.0-or-later
// The two XML forms of a parameter: the "parameter" element that owners and parameter lists
// write, and the XmlAble form of a parameter as an object of its own.

#include "Parameter.h"

#include "NumberText.h"
#include "TarqHistory.h"
#include "UndoableParameterChange.h"

#include <cmath>

namespace tarq::core
{

namespace
{
    bool hasName (const juce::XmlElement& element, const juce::String& key)
    {
        return element.hasAttribute ("name") && element.getStringAttribute ("name") == key;
    }

    /** A stored number, or nothing when the text is not a finite number: such a value never
        reaches the audio side. */
    std::optional<double> readStoredValue (const juce::XmlElement& element, const juce::String& attribute)
    {
        const auto text = element.getStringAttribute (attribute);

        if (! isNumberText (text))
            return std::nullopt;

        const auto number = readNumber (text);
        return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
    }
}

std::unique_ptr<juce::XmlElement> Parameter::createParameterXml (const juce::String& suffix, int restoreMode)
{
    auto element = std::make_unique<juce::XmlElement> ("parameter");
    element->setAttribute ("name", getName() + suffix);
    element->setAttribute ("value", toStoredText (value));
    writeModulationsXml (*element, restoreMode);
    return element;
}

juce::XmlElement* Parameter::addParameterXml (juce::XmlElement& parent, int restoreMode, const juce::String& suffix)
{
    auto* element = createParameterXml (suffix, restoreMode).release();
    parent.addChildElement (element);
    return element;
}

const juce::XmlElement* Parameter::findParameterXml (const juce::XmlElement& xml, const juce::String& suffix) const
{
    const auto key = getName() + suffix;

    if (xml.getTagName().equalsIgnoreCase ("parameter") && hasName (xml, key))
        return &xml;

    if (xml.getTagName().equalsIgnoreCase ("parameters"))
    {
        for (auto* child : xml.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("parameter") && hasName (*child, key))
                return child;

        return nullptr;
    }

    for (auto* child : xml.getChildIterator())
        if (hasName (*child, key))
            return child;

    return nullptr;
}

void Parameter::restoreParameterXml (const juce::XmlElement& xml, int restoreMode, TarqHistory* history, const juce::String& suffix)
{
    if (locked)
        return;

    auto* element = findParameterXml (xml, suffix);

    if (element == nullptr)
        return;

    // The value is checked to be a finite number and then set as any value is, clamped to the
    // range: a hostile file ("1000" for a level in decibels) never reaches the audio side.
    const auto key = getName() + suffix;
    std::optional<double> restored;

    if (element->hasAttribute (key))
        restored = readStoredValue (*element, key);
    else if (element->hasAttribute ("value"))
        restored = readStoredValue (*element, "value");
    else
        restored = 0.0;

    if (restored.has_value())
    {
        if (history != nullptr)
            history->perform (new UndoableParameterChange (*this, *restored));
        else
            setValue (*restored, nullptr);
    }

    restoreModulationsXml (*element, restoreMode, history);
}

void Parameter::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("name", getName());
    element.setAttribute ("value", toStoredText (value));
    writeModulationsXml (element, restoreMode);
}

void Parameter::readXmlAttributes (const juce::XmlElement& element, int restoreMode, TarqHistory* history)
{
    if (locked && restoreMode != 0)
        return;

    locked = element.getBoolAttribute ("locked", locked);

    if (element.hasAttribute ("value"))
        if (auto restored = readStoredValue (element, "value"))
            setValue (*restored, history);

    // An element without a name keeps the parameter's name: the name is what the owner's
    // stored elements are matched by.
    if (element.hasAttribute ("name"))
        setName (element.getStringAttribute ("name"));

    restoreModulationsXml (element, restoreMode, history);
}

} // namespace tarq::core
