// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioLoaderFuzzEntry.h"

#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFileProblems.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace tarq::test
{

namespace
{
    // The order is shared with the seeds' formatIndex: the selector byte modulo 4 picks an entry,
    // so 6 gives 6 % 4 = 2, ".flac".
    const char* const extensions[] = { ".wav", ".aif", ".flac", ".ogg" };
}

void runAudioLoader (const std::uint8_t* data, std::size_t size, const juce::File& scratchFolder)
{
    if (size < 1)
        return;

    // The name is the same for each input, so an input overwrites the last one that had its
    // extension.
    const auto file = scratchFolder.getChildFile (juce::String ("input") + extensions[data[0] % 4]);

    if (! file.replaceWithData (data + 1, size - 1))
        return;

    {
        sampler::AudioDataPart part (file);
        part.reload();

        if (auto buffer = part.getBuffer())
        {
            const int length = buffer->getLengthInFrames();
            const int guard = sampler::PaddedSampleBuffer::guardFrames;
            float sum = 0.0f;

            // Both ends with their guards (the middle of a long file tells the sanitizers nothing new).
            const int edge = juce::jmin (length, 4096);

            for (int c = 0; c < buffer->getNumChannels(); ++c)
            {
                const float* x = buffer->getReadPointer (c);

                // Negative indices are valid: guard frames lie before frame 0 and after the last
                // one. A file of 300 frames is read whole by both loops, as edge is then 300.
                for (int i = -guard; i < edge; ++i)
                    sum += std::abs (x[i]);

                for (int i = length - edge; i < length + guard; ++i)
                    sum += std::abs (x[i]);
            }

            // Writing the sum to a volatile makes it a used result; otherwise the compiler could
            // drop the reads, and the sanitizers would see none.
            volatile float keep = sum;
            (void) keep;

            if (length <= 100000)
                part.findZeroCrossing (length / 2);
        }
    }

    // Called once the part is gone, so that problems reported for this input do not pile up into
    // the next.
    sampler::AudioFileProblems::takePendingReports();
}

std::vector<juce::MemoryBlock> makeAudioLoaderSeeds()
{
    struct Seed { int formatIndex; int channels; int bits; };
    const Seed seeds[] = {
        { 0, 1, 8 }, { 0, 2, 16 }, { 0, 1, 24 }, { 0, 2, 32 }, { 0, 3, 16 },
        { 1, 1, 8 }, { 1, 2, 16 }, { 1, 2, 24 },
        { 2, 1, 16 }, { 2, 2, 24 },
        { 3, 1, 32 }, { 3, 2, 32 },
    };

    std::vector<juce::MemoryBlock> blocks;

    for (auto& seed : seeds)
    {
        std::unique_ptr<juce::AudioFormat> format;

        switch (seed.formatIndex)
        {
            case 0:  format = std::make_unique<juce::WavAudioFormat>(); break;
            case 1:  format = std::make_unique<juce::AiffAudioFormat>(); break;
            case 2:  format = std::make_unique<juce::FlacAudioFormat>(); break;
            default: format = std::make_unique<juce::OggVorbisAudioFormat>(); break;
        }

        const int frames = 300;
        juce::AudioBuffer<float> signal (seed.channels, frames);

        // Each channel has its own multiple of the base frequency, and i + 1 keeps the first
        // sample off zero.
        for (int c = 0; c < seed.channels; ++c)
            for (int i = 0; i < frames; ++i)
                signal.setSample (c, i, (float) (0.7 * std::sin (0.05 * (i + 1) * (c + 1))));

        juce::MemoryBlock bytes;
        const auto selector = (std::uint8_t) seed.formatIndex;
        bytes.append (&selector, 1);

        juce::MemoryBlock file;
        {
            auto stream = std::make_unique<juce::MemoryOutputStream> (file, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 44100.0,
                                                                                      (unsigned int) seed.channels,
                                                                                      seed.bits, {}, 0));
            // On failure the stream still belongs to the unique_ptr, which frees it, and this seed
            // is left out. On success the writer owns it, so release() must follow or it would be
            // deleted twice.
            if (writer == nullptr)
                continue;

            stream.release();
            writer->writeFromAudioSampleBuffer (signal, 0, frames);
        }

        // The writer has to be destroyed first, by the scope above, because it completes the
        // file's header and flushes only then.
        bytes.append (file.getData(), file.getSize());
        blocks.push_back (std::move (bytes));
    }

    return blocks;
}

} // namespace tarq::test
