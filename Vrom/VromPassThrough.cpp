// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPassThrough.h"

#include "Tarqlib/frame/TarqFrame.h"

namespace vrom
{

namespace
{
    /** The settings panel shown as the main component. */
    class SettingsPanel : public juce::Component
    {
    public:
        explicit SettingsPanel (tarq::frame::PropertySource& source)
        {
            source.addToPropertyPanel (panel);
            addAndMakeVisible (panel);
        }

        void resized() override     { panel.setBounds (getLocalBounds().reduced (8)); }

    private:
        juce::PropertyPanel panel;
    };
}

VromPassThrough::VromPassThrough (tarq::frame::TarqFrame& frameToUse)
    : SimpleProduct (frameToUse, "Vrom")
{
}

VromPassThrough::~VromPassThrough() = default;

void VromPassThrough::prepareToPlay (double, int)
{
}

void VromPassThrough::releaseResources()
{
}

std::unique_ptr<juce::Component> VromPassThrough::createMainComponent()
{
    return std::make_unique<SettingsPanel> (*this);
}

} // namespace vrom
