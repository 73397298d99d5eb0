// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The recipes of the factory kit's sounds. Each one fills a buffer that is already sized (its
    channels and length chosen by the kit) with the raw sound from its first sample; the kit then
    removes DC, shapes the ends and sets the level. Deterministic: fixed seeds, no state kept. */
namespace vrom::kit
{

using RawSound = juce::AudioBuffer<double>;

// Skins and wood (DrumVoices.cpp)
void renderKick (RawSound& out, double sampleRate);
void renderSideStick (RawSound& out, double sampleRate);
void renderSnare (RawSound& out, double sampleRate);
void renderElectricSnare (RawSound& out, double sampleRate);
void renderClap (RawSound& out, double sampleRate);

/** A tom tuned to fundamentalHz (where its pitch settles), ringing for about decaySeconds. */
void renderTom (RawSound& out, double sampleRate, double fundamentalHz, double decaySeconds, std::uint64_t seed);

// Metal (CymbalVoices.cpp): the three hi-hats are one cymbal pair played three ways.
void renderClosedHat (RawSound& out, double sampleRate);
void renderPedalHat (RawSound& out, double sampleRate);
void renderOpenHat (RawSound& out, double sampleRate);
void renderCrash (RawSound& out, double sampleRate);
void renderRide (RawSound& out, double sampleRate);

} // namespace vrom::kit
