// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PresetListGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** A settings row that carries the preset bar of a preset list, named after the list's type.
    [message thread] */
class PresetPropertyComp : public juce::PropertyComponent
{
public:
    explicit PresetPropertyComp (frame::PresetListBase& list);
    ~PresetPropertyComp() override;

    PresetListGUI& getPresetBar() noexcept              { return bar; }
    void refresh() override {}

private:
    PresetListGUI bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPropertyComp)
};

} // namespace tarq::gui
