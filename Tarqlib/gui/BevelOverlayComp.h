// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** A panel with the look's raised rim drawn over its children. Neither it nor its children take
    mouse clicks unless told otherwise; its painting is cached in an image. [message thread] */
class BevelOverlayComp : public juce::Component
{
public:
    BevelOverlayComp();
    void paintOverChildren (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BevelOverlayComp)
};

} // namespace tarq::gui
