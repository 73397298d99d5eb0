// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumKitSynth.h"

#include "DrumVoices.h"
#include "KitDsp.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vrom::kit
{

namespace
{
    // Turns each row of this table into a finished drum sound and, on request, a WAV file. A row's
    // note selects a voice from the recipe table below; render() lets that voice fill a
    // double-precision buffer, then removes DC, fades the ends and scales the peak, in that order.
    // writeSound() puts the result on disk and writeKit() repeats this for the whole table. The
    // two tables are joined by note number, so a note added to one needs a partner in the other.
    // Both are constant, and nothing is kept between calls.
    constexpr std::array<KitSound, DrumKitSynth::numSounds> sounds { {
        { 36, "Kick",           "36 Kick.wav",           1, 0.60, -1.0 },
        { 37, "Side Stick",     "37 Side Stick.wav",     1, 0.22, -3.0 },
        { 38, "Snare",          "38 Snare.wav",          1, 0.50, -1.5 },
        { 39, "Clap",           "39 Clap.wav",           2, 0.60, -1.5 },
        { 40, "Electric Snare", "40 Electric Snare.wav", 1, 0.45, -2.0 },
        { 41, "Low Floor Tom",  "41 Low Floor Tom.wav",  1, 0.90, -4.5 },
        { 42, "Closed Hi-Hat",  "42 Closed Hi-Hat.wav",  1, 0.16, -5.0 },
        { 43, "High Floor Tom", "43 High Floor Tom.wav", 1, 0.80, -4.5 },
        { 44, "Pedal Hi-Hat",   "44 Pedal Hi-Hat.wav",   1, 0.30, -8.0 },
        { 45, "Low Tom",        "45 Low Tom.wav",        1, 0.70, -4.5 },
        { 46, "Open Hi-Hat",    "46 Open Hi-Hat.wav",    2, 1.10, -5.5 },
        { 47, "Low-Mid Tom",    "47 Low-Mid Tom.wav",    1, 0.65, -4.5 },
        { 48, "High-Mid Tom",   "48 High-Mid Tom.wav",   1, 0.60, -4.5 },
        { 49, "Crash Cymbal",   "49 Crash Cymbal.wav",   2, 2.50, -3.0 },
        { 50, "High Tom",       "50 High Tom.wav",       1, 0.55, -4.5 },
        { 51, "Ride Cymbal",    "51 Ride Cymbal.wav",    2, 2.40, -5.0 },
    } };

    /** The pitch of a MIDI note in equal temperament (A4 = 440 Hz). */
    double noteHz (int midiNote)
    {
        // Twelve semitones double the frequency, so each one multiplies it by e^(ln 2 / 12). Note
        // 41 is 28 semitones below A4 and gives about 87.3 Hz.
        return 440.0 * exponential ((midiNote - 69) * (0.6931471805599453094 / 12.0));
    }

    // The toms settle on F2, G#2, C3, D#3, F3 and G#3: a minor pentatonic run across the six,
    // so any fill sounds in tune with itself.
    template <int pitchNote, int decayMs>
    void renderTunedTom (RawSound& out, double sampleRate)
    {
        // Pitch and decay are template arguments so that each tom becomes a plain function that
        // fits Recipe::render. The pitch note also seeds the noise, which gives each tom its own
        // stick sound.
        renderTom (out, sampleRate, noteHz (pitchNote), decayMs / 1000.0, (std::uint64_t) pitchNote);
    }

    // Links a note to the voice that plays it.
    struct Recipe
    {
        int midiNote;
        void (*render) (RawSound&, double);
    };

    // The tom's first argument is the pitch it settles on, not its pad: pad 43 plays note 44
    // (about 103.8 Hz) with a 270 ms decay. Changing that number also changes the noise seed.
    constexpr std::array<Recipe, DrumKitSynth::numSounds> recipes { {
        { 36, renderKick },
        { 37, renderSideStick },
        { 38, renderSnare },
        { 39, renderClap },
        { 40, renderElectricSnare },
        { 41, renderTunedTom<41, 300> },
        { 42, renderClosedHat },
        { 43, renderTunedTom<44, 270> },
        { 44, renderPedalHat },
        { 45, renderTunedTom<48, 240> },
        { 46, renderOpenHat },
        { 47, renderTunedTom<51, 210> },
        { 48, renderTunedTom<53, 190> },
        { 49, renderCrash },
        { 50, renderTunedTom<56, 170> },
        { 51, renderRide },
    } };

    constexpr double dcCutoffHz = 20.0;
    constexpr int fadeInSamples = 4;
    constexpr double fadeOutShare = 0.2;

    /** A second-order high-pass well below the lowest tone, so no sound carries DC. */
    void removeDc (RawSound& sound)
    {
        for (int c = 0; c < sound.getNumChannels(); ++c)
        {
            // The filter remembers earlier samples, so each channel needs a fresh one; sharing it
            // would let the end of one channel leak into the start of the next.
            StateVariableFilter highPass (dcCutoffHz, 0.7071067811865476, DrumKitSynth::sampleRate);
            auto* data = sound.getWritePointer (c);

            for (int i = 0; i < sound.getNumSamples(); ++i)
                data[i] = highPass.highPass (data[i]);
        }
    }

    /** A few samples of fade-in take the edge off the first sample without softening the hit;
        a raised-cosine fade over the last fifth ends the sound at exact zero. */
    void shapeEnds (RawSound& sound)
    {
        const auto length = sound.getNumSamples();
        // At least two samples, because the fade below divides by fadeOutSamples - 1. A side stick
        // of 0.22 s has 9702 samples, of which the last 1940 fade.
        const auto fadeOutSamples = juce::jmax (2, juce::roundToInt (fadeOutShare * length));

        for (int c = 0; c < sound.getNumChannels(); ++c)
        {
            auto* data = sound.getWritePointer (c);

            // The first four samples are scaled by 1/5, 2/5, 3/5 and 4/5; the fifth is untouched.
            // Starting at 1/5 rather than 0 keeps the very first sample audible.
            for (int i = 0; i < juce::jmin (fadeInSamples, length); ++i)
                data[i] *= (i + 1) / (double) (fadeInSamples + 1);

            const auto fadeStart = length - fadeOutSamples;

            // The cosine's argument runs from 0 to half a cycle, so the factor goes from exactly 1
            // or very nearly so down to about 0, with no corner at either end.
            for (int i = 0; i < fadeOutSamples; ++i)
                data[fadeStart + i] *= 0.5 * (1.0 + cosineOfCycles (0.5 * i / (fadeOutSamples - 1)));

            // The polynomial cosine may miss -1 by a rounding error, so the last sample is set to
            // zero outright.
            data[length - 1] = 0.0;
        }
    }

    // One peak is taken over all channels together, so that a single gain keeps the balance
    // between left and right.
    double findPeak (const RawSound& sound)
    {
        auto peak = 0.0;

        for (int c = 0; c < sound.getNumChannels(); ++c)
            for (int i = 0; i < sound.getNumSamples(); ++i)
                peak = juce::jmax (peak, std::abs (sound.getSample (c, i)));

        return peak;
    }
}

const std::array<KitSound, DrumKitSynth::numSounds>& DrumKitSynth::getSounds()
{
    return sounds;
}

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// deleted.
const KitSound* DrumKitSynth::findSound (int midiNote)
{
    for (const auto& s : sounds)
        if (s.midiNote == midiNote)
            return &s;

    return nullptr;
}

juce::AudioBuffer<float> DrumKitSynth::render (const KitSound& sound)
{
    // Seconds become whole samples here: the kick's 0.60 s makes 26460.
    const auto length = juce::roundToInt (sound.lengthSeconds * sampleRate);
    RawSound raw (sound.numChannels, length);
    // A newly sized JUCE buffer holds undefined samples. Clearing it means that a note without a
    // recipe yields silence.
    raw.clear();

    // Matching goes by note and not by table position, so the two tables need not share an order.
    for (const auto& r : recipes)
        if (r.midiNote == sound.midiNote)
            r.render (raw, sampleRate);

    // DC goes first, since filtering after the fades would disturb the final zero. The peak is
    // measured last because both steps can change it.
    removeDc (raw);
    shapeEnds (raw);

    const auto peak = findPeak (raw);
    // Dividing by the peak brings it to 1 before the wanted level is applied. For the kick at -1
    // dB (about 0.891) and a raw peak of 1.1, the gain is about 0.81. A silent buffer gets 0
    // instead of a division by zero.
    const auto gain = peak > 0.0 ? decibelsToGain (sound.peakDecibels) / peak : 0.0;

    juce::AudioBuffer<float> result (sound.numChannels, length);

    // Samples stay in double until the gain is applied, so they are rounded to float just once.
    for (int c = 0; c < sound.numChannels; ++c)
        for (int i = 0; i < length; ++i)
            result.setSample (c, i, (float) (raw.getSample (c, i) * gain));

    return result;
}

juce::Result DrumKitSynth::writeSound (const KitSound& sound, const juce::File& file)
{
    const auto fail = [&file] (const juce::String& why)
    {
        return juce::Result::fail ("Could not write '" + file.getFullPathName() + "': " + why);
    };

    const auto audio = render (sound);
    // Its destructor deletes the temporary file if it is still there, so the early returns below
    // need no cleanup.
    juce::TemporaryFile temporary (file);

    {
        // This inner scope closes the writer and its stream before the temporary file replaces the
        // target; an open file could block the replacement on Windows.
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr || ! stream->openedOk())
            return fail ("the folder cannot be written.");

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) sound.numChannels,
                                                                              bitsPerSample, {}, 0));

        if (writer == nullptr)
            return fail ("no WAV writer for this format.");

        // Release must wait until the writer is known to exist: on the failure path above, the
        // unique_ptr still has to delete the stream.
        stream.release(); // the writer owns it now

        // Flushing here lets a late write error reach the caller, which the writer's destructor
        // could not report.
        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || ! writer->flush())
            return fail ("the disk refused the data.");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("the old file could not be replaced.");

    return juce::Result::ok();
}

juce::Result DrumKitSynth::writeKit (const juce::File& folder)
{
    if (const auto created = folder.createDirectory(); created.failed())
        return juce::Result::fail ("Could not make the folder '" + folder.getFullPathName() + "': " + created.getErrorMessage());

    // Stops at the first sound that fails and returns its message; sounds written before it stay
    // in the folder.
    for (const auto& s : sounds)
        if (const auto written = writeSound (s, folder.getChildFile (s.fileName)); written.failed())
            return written;

    return juce::Result::ok();
}

} // namespace vrom::kit
