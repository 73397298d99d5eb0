// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A generated ten-minute stereo file in a temporary folder of its own, and the framework's own
// thumbnail of it: the peer beside which the wave views are measured.

#include "support/GeneratedAudio.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace tarq::bench
{

struct FileWithThumbnail
{
    static constexpr double rate = 44100.0;
    static constexpr int frames = 10 * 60 * 44100;

    /** Writes the file: a stereo tone at `step` radians a frame, with noise from the seed. */
    FileWithThumbnail (const juce::String& folderName, double step, int seed)
        : folder (juce::File::createTempFile ("tarq-" + folderName)), file (folder.getChildFile ("ten minutes.wav"))
    {
        folder.createDirectory();
        writeWav (file, makeStereoTone (frames, step, seed), rate);
    }

    /** The folder goes with its file; the thumbnail lets go of the file first. */
    ~FileWithThumbnail()
    {
        thumbnail.clear();
        folder.deleteRecursively();
    }

    /** Reads the whole file into the thumbnail (after our own peaks are made, so that the two
        reads do not share the disk). */
    void loadThumbnail()
    {
        formats.registerBasicFormats();
        thumbnail.setSource (new juce::FileInputSource (file));

        while (! thumbnail.isFullyLoaded())
            juce::Thread::sleep (5);
    }

    /** The thumbnail's whole length drawn into an image of the size. */
    void drawThumbnail (int width, int height)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        thumbnail.drawChannels (g, { 0, 0, width, height }, 0.0, thumbnail.getTotalLength(), 1.0f);
    }

    const juce::File folder, file;
    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache { 1 };
    juce::AudioThumbnail thumbnail { 256, formats, cache };
};

} // namespace tarq::bench
