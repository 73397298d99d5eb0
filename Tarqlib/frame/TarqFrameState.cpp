// SPDX-License-Identifier: GPL-3.0-or-later
// The processor state of the frame: one element written and read on the host's state calls.

#include "TarqFrame.h"

#include "PresetListBase.h"
#include "Product.h"

#include "FrameConfig.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/XmlTools.h"

#include <cmath>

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

    // What the product reads slowly (sample files) it reads now, while it still plays.
    auto* presetList = product->getPresetList();
    const auto preparation = presetList != nullptr ? presetList->prepareStoredState (element) : nullptr;

    // A size no screen holds (or no number at all) leaves the size as it is.
    guiWidth = core::readIntAttribute (element, "guiw", config::minimumGuiSize, config::maximumGuiSize).value_or (guiWidth);
    guiHeight = core::readIntAttribute (element, "guih", config::minimumGuiSize, config::maximumGuiSize).value_or (guiHeight);

    const auto version = core::readNumber (element.getStringAttribute ("version", "0"));
    restoredStateVersion = std::isfinite (version) && version >= 0.0 ? version : 0.0;

    showHelp->restoreParameterXml (element, 0, nullptr);
    product->getHelpDelay().restoreParameterXml (element, 0, nullptr);

    setBypassed (element.getBoolAttribute ("bypassed", isBypassed()));

    if (element.hasAttribute ("instanceid"))
    {
        const auto storedId = core::IdObject::parseId (element.getStringAttribute ("instanceid"));

        if (storedId != getId())
            setId (storedId);
    }

    // Processing goes on: the product keeps the block away (under the frame's lock) only while
    // it exchanges what the block reads, so the sound plays on while files load, and a block
    // that meets the exchange is silent, counted, and keeps its MIDI for the next.
    if (auto* first = element.getFirstChildElement())
        getKeyMappings()->restoreFromXml (*first);

    if (auto* presets = product->getPresetList())
    {
        presets->restoreFromXml (element, 0, nullptr);
        product->readFrameStateAttributes (element);
    }
    else
    {
        const core::ScopedRankedLock sl (getLock(), core::LockRank::frame);
        getHostParameters().restoreFromXml (element, 0, nullptr);
        product->readXmlAttributes (element, 0, nullptr);
    }

    history->clearUndoHistory();
    updateLatency();
    sendChangeMessage();
}

} // namespace tarq::frame
