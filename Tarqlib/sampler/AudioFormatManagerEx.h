// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tarq::sampler
{

/** A sample file opened for decoding, or the reason why it cannot be loaded. */
struct OpenedAudioFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;    // null when the file cannot be loaded
    juce::String problem;                               // why there is no reader, for the user
    juce::String warning;                               // a flaw of a readable file, for the user
    std::int64_t lengthInFrames = 0;                    // the frames to decode
};

/** The one place through which the program opens audio files: JUCE's format manager with the
    queries that file lists, file choosers and the sample loader need.

    The instance starts without formats; registerBasicFormats() adds WAV (the default), AIFF,
    FLAC and Ogg Vorbis, as the plug-in does when it is created. There is no Windows Media format
    on this platform.

    Threading: the instance is made under a lock on first use and deleted at shutdown. Register
    the formats before any thread opens files; afterwards every query may run on any thread
    (loading threads, overview threads) and the format list never changes.
*/
class AudioFormatManagerEx : public juce::AudioFormatManager,
                             private juce::DeletedAtShutdown
{
public:
    ~AudioFormatManagerEx() override;

    JUCE_DECLARE_SINGLETON (AudioFormatManagerEx, false)

    /** Registers WAV (as the default), AIFF, FLAC and Ogg Vorbis, unless formats are registered
        already. [any thread, before files are opened] */
    static void registerBasicFormats();

    /** Whether a registered format, asked from the last registered to the first, takes the file
        by its extension (compared ignoring case). */
    bool canHandleFile (const juce::File& file) const;

    /** The name of the first registered format that takes the file ("WAV file"), else empty. */
    juce::String getFormatNameFor (const juce::File& file) const;

    bool hasFormatFor (const juce::File& file) const    { return getFormatNameFor (file).isNotEmpty(); }

    /** Every format's extensions (".wav", ".bwf", ...), format by format in registration order. */
    juce::StringArray getAllExtensions() const;

    /** "*.wav;*.bwf;...;" : every extension with a leading "*", joined and ended by ";". */
    juce::String getWildcardForAllFormats() const;

    /** The paths, in their order, of the files that some registered format takes. */
    juce::StringArray filterAudioFiles (const juce::StringArray& paths) const;

    /** Lets the user pick one audio file (a chooser titled "open audio file" on the home folder).
        The callback receives the file when a registered format takes it, else the empty file,
        also when the user cancelled. [message thread; the callback runs on it later] */
    void browseForAudioFile (std::function<void (const juce::File&)> onChosen) const;

    /** Opens a sample file for decoding after checking that what its header declares can be
        loaded: a channel count from 1 to the limit, a sane sample rate, at least one frame, a
        size that fits in memory, and (for compressed files) no more frames than such a file can
        hold. An uncompressed file that ends before its declared end is opened for the frames it
        holds, with a warning. Every refusal names its reason. [any thread] */
    OpenedAudioFile openAudioFile (const juce::File& file, int readBufferBytes = decodingBufferBytes);

    /** The read-ahead of a reader for decoding; a caller that only wants the header (a library
        import) asks for headerBufferBytes, so that no more of a long file is read than its
        header. */
    static constexpr int decodingBufferBytes = 1 << 16;
    static constexpr int headerBufferBytes = 4096;

private:
    AudioFormatManagerEx() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFormatManagerEx)
};

} // namespace tarq::sampler
