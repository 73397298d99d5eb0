// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Vrom/VromStandalone.h"

#include "Tarqlib/frame/TarqStudioFrame.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/sampler/SoundSetup.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace vrom::test
{

/** A mono or stereo WAV in the test user folder: a step of the level held for the length (so the
    first sample of the sound is easy to find), then silence. */
juce::File writeStepWav (const juce::String& name, double rate, int lengthFrames, float level, int channels = 1);

/** A mono WAV in the test user folder: a sine of the frequency and level, from phase 0. */
juce::File writeSineWav (const juce::String& name, double rate, int lengthFrames, double frequencyHz, float level);

/** The deliverables' frame with the instrument product in it (no default loaded by the test
    folders), prepared for a rate and block size. */
struct Instrument
{
    explicit Instrument (double rate = 44100.0, int block = 256);
    ~Instrument();

    /** Prepares the frame again (rate and block size first, then prepareToPlay). */
    void prepare (double rate, int block);

    /** Reads a kept state, as a host or the program's start gives it, its messages delivered. */
    void restore (const juce::XmlElement& state);

    /** The pad at the list's index. */
    VromPad& pad (int index);

    /** A new sound of the instrument playing the file (one shot), as a new layer of the pad in
        the first voice group; the frame is prepared again unless a thread renders meanwhile
        (the lists prepare what joins them, the pad's voices follow its change message). */
    tarq::sampler::SoundSetup& addLayer (VromPad& pad, const juce::File& file, bool prepareAgain = true);

    /** One block through the frame: stereo, the given MIDI, the output left in the buffer. */
    void render (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    /** Renders blocks of the size until n frames are recorded; notes are put at their absolute
        frames (note-ons for key/frame pairs, note-offs with velocity 0). Left channel recorded. */
    std::vector<float> record (int numFrames, int blockSize, const std::vector<std::pair<int, int>>& noteOns,
                               const std::vector<std::pair<int, int>>& noteOffs = {});

    double rate;
    int block;
    tarq::frame::TarqStudioFrame frame;
    VromStandalone* product;
};

/** The first index from `from` whose value is not zero, or -1. */
int firstNonZero (const std::vector<float>& samples, int from = 0);

/** Whether every sample in [from, to) is zero. */
bool silentBetween (const std::vector<float>& samples, int from, int to);

/** The first frame at which the samples reach half of their largest magnitude (where a step
    rises through half its level, whatever the filters it went through), or -1. */
int halfRise (const std::vector<float>& samples);

/** The largest magnitude of the samples. */
float largest (const std::vector<float>& samples);

/** A stereo amp oversampled x2 with the linear-phase filter: 48 frames of latency. */
std::unique_ptr<tarq::fx::MultiFXChainElement> makeLinearPhaseAmp();

/** An element as the registry makes it for its type name ("GR-U-M-E", "Ommatavel" ...). */
std::unique_ptr<tarq::fx::MultiFXChainElement> makeElement (const juce::String& typeName);

/** The EQ ("Ommatavel") with one linear-phase peak band at 1 kHz, +6 dB, DFT size 1024. */
std::unique_ptr<tarq::fx::MultiFXChainElement> makeLinearPhaseEQ();

/** A new mixer bus of the instrument that every pad's strip delivers into. */
tarq::routing::Bus& addPadsBus (Instrument& instrument);

/** The repository's factory defaults and kit in the test's factory folder while it lives, so
    that a new instrument starts with the factory kit. */
struct InstalledFactoryDefaults
{
    InstalledFactoryDefaults();
    ~InstalledFactoryDefaults();

    static juce::File repositoryDefaults();

    juce::File folder;
};

} // namespace vrom::test
