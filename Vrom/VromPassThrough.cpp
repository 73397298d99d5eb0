// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPassThrough.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/ElementTypes.h"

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

PassThroughNode::PassThroughNode (tarq::routing::BusList& outputBuses)
    : buses (outputBuses)
{
    setName ("pass through");
    addOutputAudioPort (audioPort);
    addInputMidiPort (midiPort);
}

PassThroughNode::~PassThroughNode()
{
    leaveRenderOrder();
}

void PassThroughNode::reserveBlockSize (int maxNumSamples)
{
    AudioNode::reserveBlockSize (maxNumSamples);
    input.reserve (maxNumSamples);
}

void PassThroughNode::processBlock()
{
    auto& channels = audioPort.getChannels();
    const int n = std::min (getCurrentBlockSize(), channels.getNumSamples());
    buses.prepareBlock (n);

    if (channels.getNumChannels() >= 2 && channels.getWriteCount (0) > 0 && input.setSizeWithinCapacity (n))
    {
        const auto* left = channels.getReadPointer (0);
        const auto* right = channels.getReadPointer (1);
        auto* frames = input.getFrames();

        for (int i = 0; i < n; ++i)
            frames[i] = { (double) right[i], (double) left[i] };

        {
            // The buses are read under their list's lock, which the audio thread only tries.
            const tarq::routing::BusList::ScopedActiveItems active (buses);

            if (active.isLocked() && ! active->isEmpty())
                if (auto* bus = active->getFirst(); bus->acceptsWrites())
                    bus->getInput().receive (input, n);
        }

        // The bus writes the pair back; what it does not write (an edit held it) is silence.
        channels.clearWriteCounts();
    }

    buses.processBlock (n, &channels);
}

//==============================================================================
VromPassThrough::VromPassThrough (tarq::frame::TarqFrame& frameToUse)
    : SimpleProduct (frameToUse, "Vrom")
{
    // The output bus's chain is read back through the element registry.
    tarq::fx::registerElementTypes();
    ensureOutputBus();
    buses.addChangeListener (this);

    // Input and output are the same port: the host's channels are in it when the web renders,
    // counted as written, and go back to the host through the output bus.
    if (auto* studio = dynamic_cast<tarq::frame::TarqStudioFrame*> (&frameToUse))
    {
        studio->setAudioInputPort (&node.getAudioPort());
        studio->setAudioOutputPort (&node.getAudioPort());
        studio->setMidiInputPort (&node.getMidiPort());
    }
}

VromPassThrough::~VromPassThrough()
{
    // Out of the frame first: no block may render a product that is going.
    if (auto* studio = dynamic_cast<tarq::frame::TarqStudioFrame*> (getFrame()))
    {
        studio->setAudioInputPort (nullptr);
        studio->setAudioOutputPort (nullptr);
        studio->setMidiInputPort (nullptr);
    }

    node.leaveRenderOrder();
    buses.removeChangeListener (this);
}

void VromPassThrough::ensureOutputBus()
{
    if (buses.getNumItems() > 0)
        return;

    // Made from an element, so that no effect menu is offered.
    const juce::XmlElement description ("bus");
    auto bus = buses.createItem (&description);
    bus->setName ("output");
    auto* made = bus.get();
    made->moveToList (&buses, -1, nullptr);

    if (made->getList() == &buses)
        bus.release();
}

void VromPassThrough::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    buses.prepareToPlay (sampleRate, maximumBlockSize);
    node.reserveBlockSize (maximumBlockSize);
}

void VromPassThrough::releaseResources()
{
    buses.releaseResources();
}

int VromPassThrough::getLatencySamples() const
{
    auto* bus = getOutputBus();
    return bus != nullptr ? bus->getChainLatencySamples() : 0;
}

std::unique_ptr<juce::Component> VromPassThrough::createMainComponent()
{
    return std::make_unique<SettingsPanel> (*this);
}

std::unique_ptr<tarq::frame::Preset> VromPassThrough::createPreset (tarq::frame::PresetListBase* list, int restoreMode)
{
    auto preset = SimpleProduct::createPreset (list, restoreMode);
    buses.addToXml (*preset, restoreMode);
    return preset;
}

void VromPassThrough::readXmlAttributes (const juce::XmlElement& element, int restoreMode, tarq::core::TarqHistory* history)
{
    SimpleProduct::readXmlAttributes (element, restoreMode, history);
    buses.restoreFromXml (element, restoreMode, history);
    ensureOutputBus();
    latencyChanged();
}

} // namespace vrom
