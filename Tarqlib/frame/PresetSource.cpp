// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetSource.h"

#include "Tarqlib/core/XmlAble.h"

namespace tarq::frame
{

// Hands a chosen preset element to the listener's own XmlAble side, found by a cast at run time
// because PresetListListener does not derive from XmlAble.
void PresetListListener::presetChanged (PresetListBase*, const juce::XmlElement& element,
                                        core::TarqHistory* history, int restoreMode)
{
    if (auto* xmlAble = dynamic_cast<core::XmlAble*> (this))
        xmlAble->readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::frame
