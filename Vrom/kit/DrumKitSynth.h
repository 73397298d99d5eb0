// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace vrom::kit
{

/** One sound of the factory kit and the pad note it is made for (MIDI channel 1). */
struct KitSound
{
    int midiNote;           // its note in the General MIDI percussion map
    const char* name;       // "Kick"
    const char* fileName;   // "36 Kick.wav": the note, a space, the name
    int numChannels;        // 1, or 2 where width helps (clap, open hi-hat, cymbals)
    double lengthSeconds;
    double peakDecibels;    // the level its peak is set to, which balances the kit
};

/** Synthesises the factory drum kit: sixteen sounds for notes 36 to 51, laid out as the General
    MIDI percussion map, made here from oscillators, noise and filters, so that a fresh instrument
    plays something at once.

    The result depends on nothing but this code: fixed seeds, our own arithmetic (see KitDsp.h),
    no time or machine. So the committed WAV files can be checked against a fresh rendering, and
    rewritten by running the kit tool again. Every sound starts at its first sample, has no DC,
    ends in a short fade to exact zero, and peaks at its own level.

    Threading: everything is offline and allocates; call it from any one thread. */
class DrumKitSynth
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int bitsPerSample = 24;
    static constexpr size_t numSounds = 16;

    /** Where the kit's files lie below the factory data folder ("Tarq"). */
    static constexpr const char* factorySubfolder = "Vrom/kit";

    /** The sounds in note order, 36 to 51. */
    static const std::array<KitSound, numSounds>& getSounds();

    /** The sound made for a note, or nullptr. */
    static const KitSound* findSound (int midiNote);

    /** Renders one sound at the kit's sample rate: its channels and length, its final level. */
    static juce::AudioBuffer<float> render (const KitSound& sound);

    /** Renders one sound and writes it as a 24-bit WAV file, through a temporary file beside it
        so that a failed write leaves the old file. */
    static juce::Result writeSound (const KitSound& sound, const juce::File& file);

    /** Writes every sound under its file name into a folder, which is created if missing. */
    static juce::Result writeKit (const juce::File& folder);
};

} // namespace vrom::kit
