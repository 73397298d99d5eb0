// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/PresetSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace vrom
{

/** What the freeze dialog needs of the instrument product: the folder of its settings, the rate
    at which it renders, and its preview instance, which renders a pad into a writer in the
    background. The product answers it; tests give the dialog a renderer of their own.
    [message thread] */
class PadRenderer
{
public:
    virtual ~PadRenderer()                                  { masterReference.clear(); }

    /** The product's name, which names its folder in the data folders ("Vrom"). */
    virtual juce::String getProductName() const = 0;

    /** The sample rate of the files a freeze writes. */
    virtual double getRenderSampleRate() const = 0;

    /** Renders the pad's current state into the writer on a worker; the job owns the writer and
        deletes it (which completes the file) before it reports. onFinished then runs on the
        message thread, with false when the render did not complete. */
    virtual void renderToFile (tarq::frame::PresetSource& pad, std::unique_ptr<juce::AudioFormatWriter> writer,
                               std::function<void (bool completed)> onFinished) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PadRenderer)
};

} // namespace vrom
