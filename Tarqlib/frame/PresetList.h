// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/PresetListBase.h"

namespace tarq::frame
{

/** A preset list whose presets are of class PresetType (the instrument's own list uses its
    product preset class, every other list Preset). PresetType needs the constructors from a file
    path and from an element. */
template <class PresetType>
class PresetList : public PresetListBase
{
public:
    /** See PresetListBase. A product's list: the product's name, its name followed by
        "/presets", no sub-folder. */
    PresetList (const juce::String& typeNameToUse, const juce::String& folderToUse,
                const juce::String& subFolderToUse = {})
        : PresetListBase (typeNameToUse, folderToUse, subFolderToUse)
    {
    }

    std::unique_ptr<Preset> createPresetFromFile (const juce::String& path) override
    {
        return std::make_unique<PresetType> (path);
    }

    std::unique_ptr<Preset> createPresetFromXml (const juce::XmlElement& element) override
    {
        return std::make_unique<PresetType> (element);
    }
};

} // namespace tarq::frame
