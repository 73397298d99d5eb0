// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/core/ResourceManager.h"
#include "Tarqlib/sampler/AudioFileProblems.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include "support/TestHelpers.h"

#include <cmath>

namespace tarq::test
{

// Builds the audio that the sampler tests load, and the fixture that keeps those tests apart.
// Signals are generated as float buffers, encoded by the JUCE writer of the chosen format and
// stored in a folder named after the running test. WAV bytes with a made-up header take a separate
// path that uses no writer, so header and data can disagree. The fixture releases the shared
// resource manager at both ends, because a single instance would otherwise carry its state from
// one test into the next.
const char* getExtension (SampleFormat format)
{
    switch (format)
    {
        case SampleFormat::wav:     return ".wav";
        case SampleFormat::aiff:    return ".aif";
        case SampleFormat::flac:    return ".flac";
        case SampleFormat::ogg:     return ".ogg";
    }

    return "";
}

juce::AudioBuffer<float> makeSines (int numChannels, int numFrames, double sampleRate)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);

    // Channel 0 runs at 220 Hz and channel 1 at 330 Hz. The phase is computed in double and
    // narrowed last, which keeps long buffers accurate, and the peak of 0.5 stays clear of
    // clipping in integer formats.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            b.setSample (c, i, (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * i / sampleRate)));

    return b;
}

juce::AudioBuffer<float> makeRamp (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> b (numChannels, numFrames);

    // Dividing by numFrames keeps the ramp below 1: four frames give -1, -0.5, 0 and 0.5.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            b.setSample (c, i, -1.0f + 2.0f * (float) i / (float) numFrames);

    return b;
}

// The fatal assertions need a void function and leave only this one, so a caller carries on after
// a failure.
void writeSampleFile (const juce::File& file, SampleFormat format, const juce::AudioBuffer<float>& frames,
                      double sampleRate, int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> audioFormat;

    switch (format)
    {
        case SampleFormat::wav:     audioFormat = std::make_unique<juce::WavAudioFormat>(); break;
        case SampleFormat::aiff:    audioFormat = std::make_unique<juce::AiffAudioFormat>(); break;
        case SampleFormat::flac:    audioFormat = std::make_unique<juce::FlacAudioFormat>(); break;
        case SampleFormat::ogg:     audioFormat = std::make_unique<juce::OggVorbisAudioFormat>(); break;
    }

    // A JUCE file stream opens at the end of an existing file, so old content has to go first or
    // the new data would follow it.
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();

    // The quality is an index into the format's options; Ogg takes the last one. The bit depth
    // passed in is then replaced, because JUCE's Ogg writer works with 32 only.
    const int quality = format == SampleFormat::ogg ? audioFormat->getQualityOptions().size() - 1 : 0;
    if (format == SampleFormat::ogg)
        bitsPerSample = 32;
    std::unique_ptr<juce::AudioFormatWriter> writer (audioFormat->createWriterFor (stream.get(), sampleRate,
                                                                                  (unsigned int) frames.getNumChannels(),
                                                                                  bitsPerSample, {}, quality));
    ASSERT_NE (writer, nullptr) << file.getFullPathName() << " " << bitsPerSample;
    // The writer owns the stream only once it has been created. Releasing before the null check
    // would leak the stream on failure, and not releasing at all would delete it twice.
    stream.release();
    // The writer is destroyed on return, which completes the file and closes it.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (frames, 0, frames.getNumSamples()));
}

juce::MemoryBlock makeWavBytes (int channels, int sampleRate, int bitsPerSample, juce::uint32 declaredDataBytes,
                                int dataBytes)
{
    juce::MemoryOutputStream out;
    // Bytes per frame over all channels: 2 channels of 16 bits give 4.
    const auto blockAlign = (juce::uint16) (channels * bitsPerSample / 8);

    out.write ("RIFF", 4);
    // The RIFF size counts 36 header bytes besides the data: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's head. The sum is made in 64 bits and capped, as 0xffffffff + 36
    // would wrap to 35 in 32 bits.
    out.writeInt ((int) juce::jmin ((juce::uint64) 0xffffffffu, (juce::uint64) declaredDataBytes + 36));
    out.write ("WAVE", 4);
    out.write ("fmt ", 4);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort ((short) bitsPerSample);
    out.write ("data", 4);
    out.writeInt ((int) declaredDataBytes);

    // Writes whole 16-bit values whatever bitsPerSample says, so 5 bytes asked for give two
    // values, 4 bytes.
    for (int i = 0; i < dataBytes / 2; ++i)
        out.writeShort ((short) (1000 * std::sin (0.01 * i)));

    return out.getMemoryBlock();
}

//==============================================================================
SampleFileTest::SampleFileTest()
{
    core::ResourceManager::releaseInstance();
    sampler::AudioFormatManagerEx::registerBasicFormats();

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = getTestUserFolder().getChildFile ("samples")
                                .getChildFile (juce::String (info->test_suite_name()) + "." + info->name());
    // A run that ended early may have left files here, so the folder is emptied before use.
    folder.deleteRecursively();
    folder.createDirectory();
}

SampleFileTest::~SampleFileTest()
{
    // Pending reports are shown while the scripted choices are still installed: members are
    // destroyed after this body.
    sampler::AudioFileProblems::showPendingReports();
    core::ResourceManager::releaseInstance();
    folder.deleteRecursively();
}

juce::File SampleFileTest::fileNamed (const juce::String& name) const
{
    return folder.getChildFile (name);
}

juce::File SampleFileTest::writeSines (const juce::String& name, SampleFormat format, int channels, int frames,
                                       double rate, int bits)
{
    // The name comes without an extension: "kick" as flac becomes "kick.flac".
    const auto file = fileNamed (name + getExtension (format));
    writeSampleFile (file, format, makeSines (channels, frames, rate), rate, bits);
    return file;
}

juce::StringArray SampleFileTest::shownMessages()
{
    // Reports wait until they are shown, so they are flushed before the requests are read. Menus
    // are requests too and are left out by the kind check.
    sampler::AudioFileProblems::showPendingReports();
    juce::StringArray texts;

    for (auto& request : choices.getRequests())
        if (request.kind == gui::ScriptedUserChoices::RequestKind::message)
            texts.add (request.text);

    return texts;
}

} // namespace tarq::test
