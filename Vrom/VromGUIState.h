// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlAble.h"

namespace vrom
{

/** What the instrument's editor shows besides its layout: the library browser and the mixer
    buses. Stored as "vromguistate" with "browserVisible" and "bussesVisible". [message thread] */
class VromGUIState : public tarq::core::XmlAble
{
    TARQ_XMLABLE (VromGUIState)

public:
    VromGUIState() = default;

    bool browserVisible = true;
    bool bussesVisible = false;

    void writeXmlAttributes (juce::XmlElement& element, int) override
    {
        element.setAttribute ("browserVisible", browserVisible ? 1 : 0);
        element.setAttribute ("bussesVisible", bussesVisible ? 1 : 0);
    }

    void readXmlAttributes (const juce::XmlElement& element, int, tarq::core::TarqHistory*) override
    {
        browserVisible = element.getBoolAttribute ("browserVisible", browserVisible);
        bussesVisible = element.getBoolAttribute ("bussesVisible", bussesVisible);
    }

    JUCE_DECLARE_NON_COPYABLE (VromGUIState)
};

} // namespace vrom
