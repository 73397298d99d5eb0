// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PresetList.h"
#include "Product.h"

namespace tarq::frame
{

/** A product with a preset list of its own presets (type: the product's name; folder: the name
    followed by "/presets"), through which the processor state carries the product's content.
    The derived product adds its content to createPreset() and reads it in readXmlAttributes().
    [message thread]
*/
template <class PresetType>
class SimpleProduct : public Product
{
public:
    SimpleProduct (TarqFrame& frameToUse, const juce::String& name)
        : Product (frameToUse, name), presets (name, name + "/presets")
    {
        presets.addListener (this);
        presets.setPresetSource (this);
    }

    ~SimpleProduct() override
    {
        presets.removeListener (this);
        presets.setPresetSource (nullptr);
    }

    PresetListBase* getPresetList() override                    { return &presets; }
    PresetList<PresetType>& getPresets() noexcept               { return presets; }

    /** Type and version only: the host parameters travel in the frame's state, and the derived
        product adds its own content. */
    std::unique_ptr<Preset> createPreset (PresetListBase* list, int restoreMode) override
    {
        juce::ignoreUnused (list, restoreMode);
        auto preset = std::make_unique<Preset> (getProductName(), (double) getVersion());

        if (getPresetList() == nullptr)
            addHostParametersTo (*preset);

        return preset;
    }

    void presetChanged (PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override
    {
        Product::presetChanged (list, element, history, restoreMode);
    }

private:
    PresetList<PresetType> presets;
};

} // namespace tarq::frame
