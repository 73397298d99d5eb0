// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"

namespace vrom
{

/** A preset of the instrument's own preset list. */
class VromPreset : public tarq::frame::Preset
{
public:
    explicit VromPreset (const juce::String& filePath) : Preset (filePath) {}
    explicit VromPreset (const juce::XmlElement& element) : Preset (element) {}

    /** A copy of the element; file and type stay empty. */
    VromPreset (const VromPreset& other)
        : juce::ChangeBroadcaster(), NamedObject(), NamableObject(), Preset (other) {}
};

} // namespace vrom
