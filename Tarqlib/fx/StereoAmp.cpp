// SPDX-License-Identifier: GPL-3.0-or-later
#include "StereoAmp.h"

#include "Tarqlib/fx/dsp/StereoAmpDsp.h"

namespace tarq::fx
{

namespace
{
    // Applies volume and pan to a block in two ways. process() is the chain element's route and
    // takes per-sample values, including the mid and side shares. applyVolumeAndPan() leaves the
    // shares out and passes the previous block's gain and pan along with the current ones. That
    // memory is shared: passSilence() moves it on without audio, and isNeutral() consults it.
    std::unique_ptr<core::DBParameter> makeVolume()
    {
        auto p = std::make_unique<core::DBParameter> ("volume", -128.0, 128.0, 0.0);

        // Connections scale the gain down from the set level, never invert it.
        p->setDepthRange (0.0f, 1.0f, 1.0f);
        return p;
    }

    std::unique_ptr<core::PercentageParameter> makeShare (const juce::String& name, const juce::String& style)
    {
        auto p = std::make_unique<core::PercentageParameter> (name, 1.0, 0.0, 1.0);
        p->setStyleName (style);
        return p;
    }
}

StereoAmp::StereoAmp()
    : MultiFXChainElement (0),
      volume (addParameter (makeVolume())),
      pan (addParameter (std::make_unique<core::PanParameter> ("pan"))),
      mid (addParameter (makeShare ("mid", "c_mid"))),
      side (addParameter (makeShare ("side", "c_side")))
{
}

StereoAmp::~StereoAmp() = default;

void StereoAmp::process (routing::SSE2Buffer& block, StatePair*) noexcept
{
    stereoamp::process (block, getPerSampleValues (volume), getPerSampleValues (pan),
                        getPerSampleValues (mid), getPerSampleValues (side));
}

void StereoAmp::applyVolumeAndPan (routing::SSE2Buffer& block) noexcept
{
    const auto gain = (double) volume.getAudioValue();
    const auto newPan = (double) pan.getAudioValue();

    // On the first call the start values equal the targets, so there is no change from an
    // arbitrary initial gain.
    if (! hasLastStage)
    {
        lastGain = gain;
        lastPan = newPan;
        hasLastStage = true;
    }

    stereoamp::applyVolumeAndPan (block, lastGain, lastPan, gain, newPan);
    lastGain = gain;
    lastPan = newPan;
}

void StereoAmp::passSilence() noexcept
{
    // The next block with audio then starts from these settings, not from those before the
    // silence.
    lastGain = (double) volume.getAudioValue();
    lastPan = (double) pan.getAudioValue();
    hasLastStage = true;
}

bool StereoAmp::isNeutral() const noexcept
{
    const auto gain = (double) volume.getAudioValue();
    const auto newPan = (double) pan.getAudioValue();
    // Current settings alone do not decide: if the last gain was 0.5 and the new one is 1.0, one
    // more block must run before this returns true.
    return gain == 1.0 && newPan == 0.0 && (! hasLastStage || (lastGain == 1.0 && lastPan == 0.0));
}

void StereoAmp::setVolume (float decibels)
{
    volume.setValue ((double) decibels, nullptr);
    sendChangeMessage();
}

void StereoAmp::setPan (float newPan)
{
    pan.setValue ((double) newPan, nullptr);
    sendChangeMessage();
}

} // namespace tarq::fx
