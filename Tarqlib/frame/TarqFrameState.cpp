// SPDX-License-Identifier: GPL-3.0-or-later
// The processor state of the frame: one element written and read on the host's state calls.

#include "TarqFrame.h"

#include "PresetListBase.h"
#include "Product.h"

#include "Tarqlib/core/NumberText.h"

namespace tarq::frame
{

std::unique_ptr<juce::XmlElement> TarqFrame::createStateXml()
{
    if (product == nullptr)
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (product->getProductName());

    // Only the differences from the default mappings, so the element is there even when the
    // user changed none.
    element->addChildElement (getKeyMappings()->createXml (true).release());

    element->setAttribute ("instanceid", getIdText());
    element->setAttribute ("guiw", guiWidth);
    element->setAttribute ("guih", guiHeight);
    element->setAttribute ("bypassed", isBypassed() ? 1 : 0);
    showHelp->addParameterXml (*element, 0);
    product->getHelpDelay().addParameterXml (*element, 0);
    element->setAttribute ("version", core::toStoredText ((double) product->getVersion()));

    if (auto* presets = product->getPresetList())
        presets->addToXml (*element, 0);
    else
        getHostParameters().addToXml (*element, 0);

    product->writeXmlAttributes (*element, 0);
    return element;
}

void TarqFrame::restoreStateXml (const juce::XmlElement& element)
{
    // Another plug-in's state, or any element that is not ours, leaves everything as it is.
    if (product == nullptr || ! element.getTagName().equalsIgnoreCase (product->getProductName()))
        return;

    if (element.hasAttribute ("guiw"))
        guiWidth = element.getIntAttribute ("guiw", guiWidth);

    if (element.hasAttribute ("guih"))
        guiHeight = element.getIntAttribute ("guih", guiHeight);

    showHelp->restoreParameterXml (element, 0, nullptr);
    product->getHelpDelay().restoreParameterXml (element, 0, nullptr);

    setBypassed (element.getBoolAttribute ("bypassed", isBypassed()));

    if (element.hasAttribute ("instanceid"))
    {
        const auto storedId = core::IdObject::parseId (element.getStringAttribute ("instanceid"));

        if (storedId != getId())
            setId (storedId);
    }

    suspendProcessing (true);

    if (auto* first = element.getFirstChildElement())
        getKeyMappings()->restoreFromXml (*first);

    if (auto* presets = product->getPresetList())
    {
        presets->restoreFromXml (element, 0, nullptr);
    }
    else
    {
        getHostParameters().restoreFromXml (element, 0, nullptr);
        product->readXmlAttributes (element, 0, nullptr);
    }

    suspendProcessing (false);

    history->clearUndoHistory();
    sendChangeMessage();
}

} // namespace tarq::frame
