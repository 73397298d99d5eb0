// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/sampler/Part.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tarq::test
{

/** The four formats that sample files come in. */
enum class SampleFormat { wav, aiff, flac, ogg };

const char* getExtension (SampleFormat format);

/** A test signal with a different sine per channel, so that swapped or copied channels show:
    channel c is 0.5 sin (2 pi (220 + 110 c) t) at the given rate. */
juce::AudioBuffer<float> makeSines (int numChannels, int numFrames, double sampleRate);

/** A ramp from -1 towards 1 over the frames, the same on every channel (a zero crossing in the
    middle and nowhere else). */
juce::AudioBuffer<float> makeRamp (int numChannels, int numFrames);

/** Writes the frames as a file of the format (bits: 16, 24 or 32; 32 is float for WAV). */
void writeSampleFile (const juce::File& file, SampleFormat format, const juce::AudioBuffer<float>& frames,
                      double sampleRate, int bitsPerSample);

/** Bytes of a WAV file whose header declares what it is told to, followed by dataBytes bytes of
    16-bit data (whatever the header says): for hostile files. */
juce::MemoryBlock makeWavBytes (int channels, int sampleRate, int bitsPerSample, juce::uint32 declaredDataBytes,
                                int dataBytes);

/** A part of a fixed length in frames, for markers and regions. */
class FixedLengthPart : public sampler::Part
{
public:
    explicit FixedLengthPart (double lengthInFrames) : length (lengthInFrames) {}
    double getLength() const override                               { return length; }
    std::unique_ptr<juce::Component> createPlacement() override    { return {}; }
    double length;
};

/** The fixture of every test that loads samples: a fresh resource manager and sample folder,
    the basic formats registered, and scripted user choices that record what the user is shown.
    Problems reported during the test are shown before it ends. */
class SampleFileTest : public ::testing::Test
{
protected:
    SampleFileTest();
    ~SampleFileTest() override;

    /** A file of this name in the test's own folder. */
    juce::File fileNamed (const juce::String& name) const;

    /** Writes a file of generated sines into the test's folder. */
    juce::File writeSines (const juce::String& name, SampleFormat format, int channels, int frames,
                           double rate = 44100.0, int bits = 16);

    /** The texts of the messages shown so far, after showing every pending report. */
    juce::StringArray shownMessages();

    juce::File folder;
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope { choices };
};

} // namespace tarq::test
