// SPDX-License-Identifier: GPL-3.0-or-later
// The creation function that every deliverable's wrapper calls.

#include "VromStandalone.h"

#include "Tarqlib/frame/MessageThreadLock.h"
#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // A host may create the processor on a thread of its own while the plug-in's message thread
    // runs: the model is built under that thread's lock.
    const tarq::frame::MessageThreadLock messageThread;

    // Sample files open through the one format manager: WAV first and default, AIFF, FLAC, Ogg.
    tarq::sampler::AudioFormatManagerEx::registerBasicFormats();

    auto* frame = new tarq::frame::TarqStudioFrame();

    // The product binds itself to the frame, which owns it.
    new vrom::VromStandalone (*frame);
    return frame;
}
