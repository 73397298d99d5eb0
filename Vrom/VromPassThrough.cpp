// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPassThrough.h"

#include "Tarqlib/frame/TarqStudioFrame.h"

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

PassThroughNode::PassThroughNode()
{
    setName ("pass through");
    addOutputAudioPort (audioPort);
    addInputMidiPort (midiPort);
}

PassThroughNode::~PassThroughNode() = default;

//==============================================================================
VromPassThrough::VromPassThrough (tarq::frame::TarqFrame& frameToUse)
    : SimpleProduct (frameToUse, "Vrom")
{
    // Input and output are the same port: the host's channels are in it when the web renders,
    // counted as written, and go back to the host unchanged.
    if (auto* studio = dynamic_cast<tarq::frame::TarqStudioFrame*> (&frameToUse))
    {
        studio->setAudioInputPort (&node.getAudioPort());
        studio->setAudioOutputPort (&node.getAudioPort());
        studio->setMidiInputPort (&node.getMidiPort());
    }
}

VromPassThrough::~VromPassThrough()
{
    if (auto* studio = dynamic_cast<tarq::frame::TarqStudioFrame*> (getFrame()))
    {
        studio->setAudioInputPort (nullptr);
        studio->setAudioOutputPort (nullptr);
        studio->setMidiInputPort (nullptr);
    }
}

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
