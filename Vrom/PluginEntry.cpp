// SPDX-License-Identifier: GPL-3.0-or-later
// The creation function that every deliverable's wrapper calls.

#include "VromPassThrough.h"

#include "Tarqlib/frame/TarqStudioFrame.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* frame = new tarq::frame::TarqStudioFrame();

    // The product binds itself to the frame, which owns it.
    new vrom::VromPassThrough (*frame);
    return frame;
}
