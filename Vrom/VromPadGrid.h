// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromPad.h"

#include "Tarqlib/sampler/PadGrid.h"

namespace vrom
{

/** The instrument's grid: it makes VromPads, applies the default pad map ("default.xml" of the
    pad maps, the user's before the factory's) when it is built, or else makes 4 x 4 pads, and
    shows the selected pad's selected layer's sound in the sound list. [message thread] */
class VromPadGrid : public tarq::sampler::PadGrid,
                    private juce::ChangeListener
{
public:
    explicit VromPadGrid (tarq::sampler::SamplerInstrument& instrument);
    ~VromPadGrid() override;

    std::unique_ptr<tarq::sampler::Pad> createPad() override;

    /** The pad at the index of the list as a VromPad, or null. */
    VromPad* getVromPad (int index) const;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    tarq::sampler::SamplerInstrument& instrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPadGrid)
};

} // namespace vrom
