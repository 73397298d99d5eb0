// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlAble.h"

namespace vrom
{

/** What the instrument's editor shows: whether the library browser column and the bus mixer are
    visible, and four sizes kept with the instrument (the layout takes its sizes from the UI
    state of its panes). Saved with the instrument's own state only (write flags 0); a state
    without an attribute leaves that value as it is. Whoever changes a flag sends the instrument's
    change message, which the toolbar and the layout follow. [message thread]
*/
class VromGUIState : public tarq::core::XmlAble
{
    TARQ_XMLABLE (VromGUIState)

public:
    VromGUIState() = default;

    bool browserVisible = true;
    double browserWidth = 350.0;
    bool bussesVisible = true;
    double bussesHeight = 200.0;
    double rightColWidth = 350.0;
    double waveViewHeight = 180.0;

    void writeXmlAttributes (juce::XmlElement& element, int flags) override;
    void readXmlAttributes (const juce::XmlElement& element, int flags, tarq::core::TarqHistory* history) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromGUIState)
};

} // namespace vrom
