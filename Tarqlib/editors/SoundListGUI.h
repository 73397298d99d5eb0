// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/sampler/TobbelSound.h"

namespace tarq::editors
{

/** The row of a sound in a sound list: its name, the ">" handle, mute and solo. A press selects
    as rows do; a release changes nothing and opens no menu. A drag from the name or from the row
    is one drag that carries the sound. Paints nothing once the sound has gone. [message thread] */
class SoundListGUI : public gui::AudioItemComp
{
public:
    explicit SoundListGUI (sampler::TobbelSound& sound);
    ~SoundListGUI() override;

    juce::TextButton& getHandle() noexcept                      { return handle; }
    sampler::TobbelSound* getSound() const                      { return sound.get(); }

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void resized() override;

private:
    juce::WeakReference<sampler::TobbelSound> sound;
    juce::TextButton handle { ">" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundListGUI)
};

} // namespace tarq::editors
