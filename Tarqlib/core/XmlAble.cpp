// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlAble.h"

#include "XmlTools.h"

namespace tarq::core
{

// Writes an object as a tagged child element and reads it back. Both directions build the tag in
// the same way, handle the id here and leave the remaining content to the class's own attribute
// methods.
XmlAble::XmlAble (const juce::String& tagPrefixToUse)
    : tagPrefix (tagPrefixToUse)
{
}

XmlAble::~XmlAble()
{
    masterReference.clear();
}

juce::String XmlAble::xmlTagFor (const juce::String& className) const
{
    // The prefix is lowered too: "Fx" and "Gain" give "fxgain".
    return (getXmlTagPrefix() + className).toLowerCase();
}

std::unique_ptr<juce::XmlElement> XmlAble::createXmlElement()
{
    auto element = std::make_unique<juce::XmlElement> (getXmlTag());
    element->setAttribute ("type", getTypeName());
    return element;
}

juce::XmlElement* XmlAble::findXmlChild (const juce::XmlElement& parent) const
{
    return findChildIgnoringCase (parent, getXmlTag());
}

void XmlAble::addElementToXml (juce::XmlElement& parent, int restoreMode)
{
    auto element = createXml();
    element->setAttribute ("id", getIdText());
    writeXmlAttributes (*element, restoreMode);
    // The parent takes ownership of the released element.
    parent.addChildElement (element.release());
}

void XmlAble::restoreElementFromXml (const juce::XmlElement& parent, int restoreMode, TarqHistory* history)
{
    xmlFlags = restoreMode;

    if (auto* child = getXmlChild (parent))
    {
        // The id is set before the class reads its attributes; without an "id" attribute the
        // current id's text is parsed instead.
        setId (parseId (child->getStringAttribute ("id", getIdText())));
        readXmlAttributes (*child, restoreMode, history);
    }

    // Reached with or without a matching child, so the mode does not linger.
    xmlFlags = noRestore;
}

void XmlAble::saveStateToTemporaryElement (XmlAble& source, TarqHistory* history, int restoreMode)
{
    juce::XmlElement element ("a");
    source.writeXmlAttributes (element, restoreMode);
    readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::core
