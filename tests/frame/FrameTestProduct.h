// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/SimpleProduct.h"
#include "Tarqlib/frame/TarqFrame.h"

namespace tarq::test
{

/** A product for frame tests: named "Vrom", with two host parameters ("level", and "fixed",
    whose range is empty) and one piece of content of its own ("content"), which its presets
    carry and its element reads back. */
class FrameTestProduct : public frame::SimpleProduct<frame::Preset>
{
    TARQ_XMLABLE (FrameTestProduct)

public:
    explicit FrameTestProduct (frame::TarqFrame& frameToUse, const juce::String& name = "Vrom")
        : SimpleProduct (frameToUse, name)
    {
        frameToUse.getHostParameters().addParameter (&level);
        frameToUse.getHostParameters().addParameter (&fixed);
        frameToUse.refreshHostParameters();
    }

    ~FrameTestProduct() override
    {
        if (auto* f = getFrame())
        {
            f->getHostParameters().clearWithoutDeleting();
            f->refreshHostParameters();
        }
    }

    void prepareToPlay (double rate, int block) override   { preparedRate = rate; preparedBlock = block; ++prepareCount; }
    void releaseResources() override                        { ++releaseCount; }
    void clearAll() override                                { content = {}; }

    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override
    {
        auto preset = SimpleProduct::createPreset (list, restoreMode);
        writeXmlAttributes (*preset, restoreMode);
        getUIState().addCopyTo (*preset);
        return preset;
    }

    void writeXmlAttributes (juce::XmlElement& element, int) override
    {
        element.setAttribute ("content", content);
    }

    void readXmlAttributes (const juce::XmlElement& element, int, core::TarqHistory*) override
    {
        content = element.getStringAttribute ("content", content);
    }

    core::SimpleParameter level { "level", -10.0, 10.0, 0.0 };
    core::SimpleParameter fixed { "fixed", 3.0, 3.0, 3.0 };
    juce::String content;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int prepareCount = 0;
    int releaseCount = 0;
};

} // namespace tarq::test
