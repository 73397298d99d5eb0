// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"

#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::frame
{

class PresetListBase;

/** Makes presets of an object's current state. The owner of a preset list registers itself with
    PresetListBase::setPresetSource(). [message thread] */
class PresetSource
{
public:
    virtual ~PresetSource() = default;

    /** A new preset holding the source's current state; the list asking, or null when no list
        asks (a saved default state, a preview). Every caller passes restore mode 1. */
    virtual std::unique_ptr<Preset> createPreset (PresetListBase* list, int restoreMode) = 0;

    /** A text naming presets made from this source. */
    virtual juce::String getPresetName()        { return {}; }
};

/** Is told when a preset or snapshot was chosen on a preset list. The owner of a list registers
    itself with PresetListBase::addListener(). [message thread] */
class PresetListListener
{
public:
    virtual ~PresetListListener() = default;

    /** A preset element was chosen. The list is null when the element does not come from a list
        (a saved default state). By default a listener that is also an XmlAble reads the element
        with its readXmlAttributes(); others ignore it. */
    virtual void presetChanged (PresetListBase* list, const juce::XmlElement& element,
                                core::TarqHistory* history, int restoreMode);

    /** Whether the listener is to be told at the moment. */
    virtual bool acceptsPresets()               { return true; }
};

} // namespace tarq::frame
