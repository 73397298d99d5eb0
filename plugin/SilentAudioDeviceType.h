// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

namespace vrom
{

/** A device type with one stereo output that plays to nowhere: its device asks for blocks on a
    thread of its own at the pace of its sample rate and drops them. The standalone program
    offers it, under Options > Audio/MIDI Settings, only when the environment variable
    TARQ_SILENT_AUDIO_DEVICE is set: it lets the program run its audio on a machine without a
    sound card, and lets a test choose a device there as a user would. [message thread], but
    for the device's own thread. */
class SilentAudioDeviceType : public juce::AudioIODeviceType
{
public:
    SilentAudioDeviceType();

    static constexpr const char* typeName = "Silent";
    static constexpr const char* deviceName = "Silent output";

    /** Whether the environment asks for the silent device type. */
    static bool isWanted();

    void scanForDevices() override                                          {}
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool) const override                         { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override                       { return true; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SilentAudioDeviceType)
};

} // namespace vrom
