// SPDX-License-Identifier: GPL-3.0-or-later
#include "VromPadGrid.h"

#include "Tarqlib/core/XmlTools.h"

namespace vrom
{

using namespace tarq;

VromPadGrid::VromPadGrid (sampler::SamplerInstrument& instrumentToUse)
    : PadGrid (&instrumentToUse.getHub()), instrument (instrumentToUse)
{
    // A default pad map that does not read, or is of another type, is as if there were none: the
    // grid keeps its 4 x 4 pads rather than none at all.
    std::unique_ptr<juce::XmlElement> defaultMap;

    if (getPadMaps().hasDefaultPresetOfType())
        core::readXmlFile (getPadMaps().findDefaultPresetFile(), defaultMap);

    if (defaultMap != nullptr)
        applyPadMap (*defaultMap);
    else
        setSize (4, 4);

    getSelection().addChangeListener (this);
}

VromPadGrid::~VromPadGrid()
{
    getSelection().removeChangeListener (this);
}

std::unique_ptr<sampler::Pad> VromPadGrid::createPad()
{
    return std::make_unique<VromPad> (instrument);
}

VromPad* VromPadGrid::getVromPad (int index) const
{
    return dynamic_cast<VromPad*> (getTypedItem (index));
}

void VromPadGrid::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The selected pad's selected layer shows its sound in the sound list.
    auto& sounds = instrument.getSoundList();
    auto* pad = dynamic_cast<VromPad*> (getSelection().getNumSelected() > 0 ? getSelection().getSelectedItem (0) : nullptr);
    auto* layer = pad != nullptr ? dynamic_cast<sampler::SoundSetup*> (pad->getSoundSetups().getFirstSelectedItem()) : nullptr;

    if (layer != nullptr)
        layer->getProvider().getSoundClient().showInList();
    else
        sounds.getSelection().deselectAll();

    for (auto* item : getTypedItems())
        if (auto* vromPad = dynamic_cast<VromPad*> (item))
            vromPad->refreshSenders();
}

} // namespace vrom
