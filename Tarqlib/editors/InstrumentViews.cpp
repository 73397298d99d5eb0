// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentViews.h"

#include "AudioFilePlayerGUI.h"
#include "PadGUI.h"
#include "SoundListGUI.h"
#include "TobbelSoundGUI.h"
#include "VoiceGroupViews.h"

namespace tarq::editors
{

// Registers the view factories of pads, file players, sounds and voice groups through static
// setters. The lambdas hold no state; when one is invoked it builds a view for the object it is
// given and passes ownership to the caller.
void installInstrumentViews()
{
    sampler::Pad::setViewMaker ([] (sampler::Pad& pad) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<PadGUI> (pad);
    });

    sampler::AudioFilePlayer::setViewMaker ([] (sampler::AudioFilePlayer& player) -> std::unique_ptr<juce::Component>
    {
        // This view takes a pointer where the others take a reference; coming from a reference, it
        // is not null here.
        return std::make_unique<AudioFilePlayerGUI> (&player);
    });

    sampler::TobbelSound::setRowMaker ([] (sampler::TobbelSound& sound) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<SoundListGUI> (sound);
    });

    sampler::TobbelSound::setEditorMaker ([] (sampler::TobbelSound& sound) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<TobbelSoundGUI> (sound);
    });

    sampler::VoiceGroup::setRowMaker ([] (sampler::VoiceGroup& group) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<VoiceGroupListItemGUI> (group);
    });
}

} // namespace tarq::editors
