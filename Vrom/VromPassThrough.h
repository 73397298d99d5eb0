// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "VromPreset.h"

#include "Tarqlib/frame/SimpleProduct.h"

namespace vrom
{

/** The product that the deliverables host until the instrument exists: a simple product named
    "Vrom" with its own preset list, which lets its input through to its output. Its main
    component is the "global settings" panel. [message thread]
*/
class VromPassThrough : public tarq::frame::SimpleProduct<VromPreset>
{
    TARQ_XMLABLE (VromPassThrough)

public:
    /** Binds itself to the frame, which owns it from then on. */
    explicit VromPassThrough (tarq::frame::TarqFrame& frame);
    ~VromPassThrough() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    std::unique_ptr<juce::Component> createMainComponent() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VromPassThrough)
};

} // namespace vrom
