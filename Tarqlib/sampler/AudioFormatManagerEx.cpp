// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioFormatManagerEx.h"

#include "SamplerConfig.h"

#include "Tarqlib/gui/UserChoices.h"

#include <cmath>

#include <sys/stat.h>

namespace tarq::sampler
{

JUCE_IMPLEMENT_SINGLETON (AudioFormatManagerEx)

AudioFormatManagerEx::~AudioFormatManagerEx()
{
    clearSingletonInstance();
}

void AudioFormatManagerEx::registerBasicFormats()
{
    static juce::CriticalSection registrationLock;
    const juce::ScopedLock sl (registrationLock);

    auto* manager = getInstance();

    if (manager->getNumKnownFormats() > 0)
        return;

    manager->registerFormat (new juce::WavAudioFormat(), true);
    manager->registerFormat (new juce::AiffAudioFormat(), false);
    manager->registerFormat (new juce::FlacAudioFormat(), false);
    manager->registerFormat (new juce::OggVorbisAudioFormat(), false);
}

bool AudioFormatManagerEx::canHandleFile (const juce::File& file) const
{
    for (int i = getNumKnownFormats(); --i >= 0;)
        if (getKnownFormat (i)->canHandleFile (file))
            return true;

    return false;
}

juce::String AudioFormatManagerEx::getFormatNameFor (const juce::File& file) const
{
    for (auto* format : *this)
        if (format->canHandleFile (file))
            return format->getFormatName();

    return {};
}

juce::StringArray AudioFormatManagerEx::getAllExtensions() const
{
    juce::StringArray extensions;

    for (auto* format : *this)
        extensions.addArray (format->getFileExtensions());

    return extensions;
}

juce::String AudioFormatManagerEx::getWildcardForAllFormats() const
{
    juce::String pattern;

    for (auto& extension : getAllExtensions())
        pattern << "*" << extension << ";";

    return pattern;
}

juce::StringArray AudioFormatManagerEx::filterAudioFiles (const juce::StringArray& paths) const
{
    juce::StringArray audioFiles;

    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path) && canHandleFile (juce::File (path)))
            audioFiles.add (path);

    return audioFiles;
}

void AudioFormatManagerEx::browseForAudioFile (std::function<void (const juce::File&)> onChosen) const
{
    gui::FileRequest request;
    request.title = "open audio file";
    request.start = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.wildcard = getWildcardForAllFormats();

    // The manager lives until shutdown; the callback asks for it again in case it has gone.
    gui::UserChoices::getCurrent().chooseFileToOpen (request, [onChosen] (std::optional<juce::File> chosen)
    {
        auto* manager = getInstanceWithoutCreating();
        const bool usable = chosen.has_value() && manager != nullptr && manager->canHandleFile (*chosen);

        if (onChosen)
            onChosen (usable ? *chosen : juce::File());
    });
}

//==============================================================================
namespace
{
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        const auto name = reader.getFormatName();
        return name == "WAV file" || name == "AIFF file";
    }

    juce::String describeFrames (std::int64_t frames)
    {
        return juce::String (frames) + " frames";
    }

    /** Walks the chunks of a RIFF (WAV) or FORM (AIFF) file and describes the first one that
        declares more than the file holds. JUCE's readers allocate and scan what such parts
        declare: a hostile "smpl" part of 2 GB, or an AIFF "COMT" part that claims 65535 notes in
        a few bytes, keeps them busy for seconds to minutes. These files are refused before the
        readers see them. The audio part ("data", "SSND") may run past the end: the file was cut
        short, and the frames that are there still load. Empty when the parts fit, or when the
        file is of another kind. */
    juce::String findOverlongChunk (juce::InputStream& in, std::int64_t fileSize)
    {
        char id[4];

        if (in.read (id, 4) != 4)
            return {};

        const juce::String container (id, 4);
        const bool isRiff = container == "RIFF" || container == "RF64";

        if (! isRiff && container != "FORM")
            return {};

        in.skipNextBytes (4);

        if (in.read (id, 4) != 4)
            return {};

        const juce::String kind (id, 4);

        if (isRiff ? kind != "WAVE" : (kind != "AIFF" && kind != "AIFC"))
            return {};

        while (in.getPosition() + 8 <= fileSize)
        {
            if (in.read (id, 4) != 4)
                break;

            const auto name = juce::String::createStringFromData (id, 4);
            const auto length = (std::int64_t) (juce::uint32) (isRiff ? in.readInt() : in.readIntBigEndian());
            const auto start = in.getPosition();
            const auto end = start + length + (length & 1);

            if (name == "data" || name == "SSND")
            {
                if (end >= fileSize)
                    break;
            }
            else if (start + length > fileSize)
            {
                return "the '" + name.trim() + "' part declares more bytes than the file holds";
            }
            else if (! isRiff && (name == "MARK" || name == "COMT"))
            {
                // Each marker or note takes at least 8 bytes after the 2-byte count.
                const auto count = (std::int64_t) (juce::uint16) in.readShortBigEndian();

                if (2 + count * 8 > length)
                    return "the '" + name + "' part declares " + juce::String (count) + " entries in "
                           + juce::String (length) + " bytes";
            }

            in.setPosition (end);
        }

        return {};
    }

    /** A file stream that knows its length: the framework's asks the file system for it every
        time (and every end-of-stream test does). The length is the one found when the file was
        opened. */
    class KnownLengthFileInputStream : public juce::FileInputStream
    {
    public:
        KnownLengthFileInputStream (const juce::File& file, std::int64_t lengthInBytes)
            : juce::FileInputStream (file), length (lengthInBytes) {}

        juce::int64 getTotalLength() override   { return length; }
        bool isExhausted() override             { return getPosition() >= length; }

    private:
        const std::int64_t length;
    };
}

OpenedAudioFile AudioFormatManagerEx::openAudioFile (const juce::File& file, int readBufferBytes)
{
    OpenedAudioFile opened;

    auto refuse = [&opened] (const juce::String& why) -> OpenedAudioFile
    {
        opened.reader.reset();
        opened.problem = why;
        opened.lengthInFrames = 0;
        return std::move (opened);
    };

    if (file == juce::File())
        return refuse ("no file is named");

    // One look at the file system answers whether it is there, a folder, and how long it is.
    struct stat info {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return refuse ("the file does not exist");

    if (S_ISDIR (info.st_mode))
        return refuse ("it is a folder, not a file");

    const auto fileSize = (std::int64_t) info.st_size;

    if (fileSize <= 0)
        return refuse ("the file is empty");

    const auto formatName = getFormatNameFor (file);

    if (formatName.isEmpty())
        return refuse ("its type is not a known audio format (known: " + getAllExtensions().joinIntoString (" ") + ")");

    // The file is opened once, and its first bytes read once: the header check walks them, then
    // the reader starts again from the buffer. Decoding reads in chunks, and each chunk of an
    // uncompressed file seeks first: the buffered stream turns those seeks into moves inside its
    // buffer.
    const auto openBuffered = [&file, fileSize, readBufferBytes] (juce::String& problem) -> std::unique_ptr<juce::InputStream>
    {
        auto raw = std::make_unique<KnownLengthFileInputStream> (file, fileSize);

        if (raw->failedToOpen())
        {
            problem = "the file cannot be opened (" + raw->getStatus().getErrorMessage() + ")";
            return nullptr;
        }

        return std::make_unique<juce::BufferedInputStream> (raw.release(), readBufferBytes, true);
    };

    juce::String problem;
    auto stream = openBuffered (problem);

    if (stream == nullptr)
        return refuse (problem);

    const auto overlong = findOverlongChunk (*stream, fileSize);

    if (overlong.isNotEmpty())
        return refuse ("its header is damaged: " + overlong);

    stream->setPosition (0);

    // A format that refuses the file deletes the stream; the next one opens the file again.
    for (auto* format : *this)
    {
        if (opened.reader == nullptr && format->canHandleFile (file))
        {
            auto source = stream != nullptr ? std::move (stream) : openBuffered (problem);

            if (source != nullptr)
                opened.reader.reset (format->createReaderFor (source.release(), true));
        }
    }

    if (opened.reader == nullptr)
        return refuse ("it is not a readable " + formatName + ": it is damaged or of another type");

    auto& reader = *opened.reader;
    const auto channels = (int) reader.numChannels;

    if (channels < 1 || channels > config::maxChannels)
        return refuse ("it has " + juce::String (channels) + " channels; at most "
                       + juce::String (config::maxChannels) + " can be loaded");

    if (! std::isfinite (reader.sampleRate) || reader.sampleRate < config::minSampleRate
        || reader.sampleRate > config::maxSampleRate)
        return refuse ("its sample rate (" + juce::String (reader.sampleRate) + " Hz) is out of range");

    // JUCE's readers of uncompressed files divide by the bytes per frame and convert 8, 16, 24
    // and 32 bits only: any other depth would crash or decode noise.
    const auto bits = (int) reader.bitsPerSample;

    if (isUncompressed (reader) && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return refuse ("its samples have " + juce::String (bits) + " bits; 8, 16, 24 and 32 can be loaded");

    auto frames = reader.lengthInSamples;

    if (frames < 0)
        return refuse ("its header declares an impossible length: it is damaged");

    if (isUncompressed (reader))
    {
        // The header's frame count may promise more than the file holds: a recording that was
        // cut short, or a damaged header. Only the frames that are there are decoded.
        const auto bytesPerFrame = (std::int64_t) channels * (std::int64_t) ((reader.bitsPerSample + 7) / 8);
        const auto framesInFile = bytesPerFrame > 0 ? fileSize / bytesPerFrame : 0;

        if (frames > framesInFile)
        {
            frames = framesInFile;
            opened.warning = "the file ends early, after " + describeFrames (frames) + " of the "
                             + describeFrames (reader.lengthInSamples) + " its header declares";
        }
    }
    else if (frames > fileSize * config::maxCompressedFramesPerByte)
    {
        return refuse ("its header declares " + describeFrames (frames) + ", far more than a file of "
                       + juce::String (fileSize) + " bytes can hold: it is damaged");
    }

    if (frames < 1)
        return refuse ("it holds no audio frames");

    const auto bytes = (std::int64_t) channels * (frames + 2 * config::guardFrames) * (std::int64_t) sizeof (float);

    if (frames > config::maxFrames || bytes > config::maxSampleBytes)
        return refuse ("it is too long to load (" + describeFrames (frames) + " of "
                       + juce::String (channels) + " channels)");

    opened.lengthInFrames = frames;
    return opened;
}

} // namespace tarq::sampler
