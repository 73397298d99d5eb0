// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerTestHelpers.h"

#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/SamplerConfig.h"

#include <cstring>

using tarq::sampler::AudioFormatManagerEx;
using namespace tarq::test;

namespace
{
    // The instance is shared by the whole process and is created on demand, so a call after
    // deleteInstance gets a fresh one with no formats.
    AudioFormatManagerEx& formats()     { return *AudioFormatManagerEx::getInstance(); }

    // Gives these tests a suite name of their own while keeping the fixture's folder and helpers.
    class AudioFormats : public SampleFileTest {};
}

TEST_F (AudioFormats, BeforeRegistrationNothingIsHandled)
{
    const auto wav = writeSines ("kick", SampleFormat::wav, 1, 100);
    // Dropping the shared instance is what brings back the state before registration; the next
    // formats() call builds an empty one.
    AudioFormatManagerEx::deleteInstance();

    EXPECT_FALSE (formats().canHandleFile (wav));
    EXPECT_FALSE (formats().hasFormatFor (wav));
    EXPECT_EQ (formats().openAudioFile (wav).reader, nullptr);
    EXPECT_TRUE (formats().getWildcardForAllFormats().isEmpty());

    // Besides being tested, this gives the shared instance its formats back. The second call must
    // add nothing, so the count stays 4 instead of growing to 8.
    AudioFormatManagerEx::registerBasicFormats();
    AudioFormatManagerEx::registerBasicFormats();       // once only
    EXPECT_EQ (formats().getNumKnownFormats(), 4);
    EXPECT_TRUE (formats().canHandleFile (wav));
}

TEST_F (AudioFormats, FormatsNamesExtensionsAndWildcardInRegistrationOrder)
{
    EXPECT_EQ (formats().getDefaultFormat()->getFormatName(), "WAV file");
    // Four formats bring six extensions, because WAV and AIFF have two each. The order is that of
    // registration, and the wildcard below follows it, closing semicolon included.
    EXPECT_EQ (formats().getAllExtensions(), juce::StringArray ({ ".wav", ".bwf", ".aiff", ".aif", ".flac", ".ogg" }));
    EXPECT_EQ (formats().getWildcardForAllFormats(), "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg;");

    struct Case { const char* name; const char* format; };
    // None of these files is created: the name alone decides. Upper and lower case are treated
    // alike, and "wav" without a dot is a name with no extension, so it matches nothing.
    for (auto c : { Case { "LOOP.WAV", "WAV file" }, Case { "a.bwf", "WAV file" }, Case { "b.aif", "AIFF file" },
                    Case { "c.AIFF", "AIFF file" }, Case { "d.flac", "FLAC file" }, Case { "e.ogg", "Ogg-Vorbis file" },
                    Case { "f.txt", "" }, Case { "g.wma", "" }, Case { "wav", "" } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (formats().getFormatNameFor (fileNamed (c.name)), c.format);
        EXPECT_EQ (formats().canHandleFile (fileNamed (c.name)), juce::String (c.format).isNotEmpty());
    }
}

TEST_F (AudioFormats, AFileListFiltersToTheSamplesInTheirOrder)
{
    juce::StringArray paths;
    paths.add (fileNamed ("b.WAV").getFullPathName());
    paths.add (fileNamed ("notes.txt").getFullPathName());
    paths.add (fileNamed ("a.flac").getFullPathName());
    // The extension is a known one, so this entry is dropped for not being a full path.
    paths.add ("relative.wav");

    juce::StringArray expected;
    // The two samples keep their given order and spelling: b.WAV stays ahead of a.flac.
    expected.add (paths[0]);
    expected.add (paths[2]);
    EXPECT_EQ (formats().filterAudioFiles (paths), expected);
}

TEST_F (AudioFormats, BrowsingAsksThroughTheUserChoicesAndReturnsOnlyAudioFiles)
{
    const auto sample = writeSines ("pick", SampleFormat::flac, 2, 64);
    const auto text = fileNamed ("readme.txt");
    text.replaceWithText ("not audio");

    juce::Array<juce::File> answers;
    // The scripted answers are used up in this order, one for each request made below.
    choices.chooseFile (sample).chooseFile (text).cancel();

    for (int i = 0; i < 3; ++i)
    {
        formats().browseForAudioFile ([&answers] (const juce::File& f) { answers.add (f); });
        // The answer arrives only when it is delivered, so the callback runs here and not inside
        // browseForAudioFile.
        choices.deliverPendingAnswers();
    }

    // Has to hold before the first request is read by index.
    ASSERT_EQ (choices.getRequests().size(), 3u);
    const auto& request = choices.getRequests()[0];
    EXPECT_EQ (request.kind, tarq::gui::ScriptedUserChoices::RequestKind::openFile);
    EXPECT_EQ (request.title, "open audio file");
    EXPECT_EQ (request.start, juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    EXPECT_EQ (request.wildcard, formats().getWildcardForAllFormats());
    // The callback runs in all three cases. A file that is not audio gives the same empty File as
    // a cancelled dialog, so callers have one case to check.
    EXPECT_EQ (answers, juce::Array<juce::File> ({ sample, juce::File(), juce::File() }));
}

TEST_F (AudioFormats, HostileFilesAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        // Only a part of the message is compared, so its wording can change around that part.
        const char* reasonPart;
    };

    // The block is captured by value, because the bytes made for a table entry are gone before its
    // function runs. The text version below keeps just the pointer, so it may only be given string
    // literals.
    auto bytes = [] (juce::MemoryBlock block) { return [block] (const juce::File& f) { f.replaceWithData (block.getData(), block.getSize()); }; };
    auto text = [] (const char* t) { return [t] (const juce::File& f) { f.replaceWithText (t); }; };

    const Case cases[] = {
        { "missing.wav",        [] (const juce::File&) {},                              "does not exist" },
        { "empty.wav",          [] (const juce::File& f) { f.create(); },               "empty" },
        { "text.wav",           text ("this is a text file, not a sample"),             "not a readable WAV file" },
        { "text.flac",          text ("fLaC but not really"),                            "not a readable FLAC file" },
        { "text.ogg",           text ("OggS.........."),                                 "not a readable Ogg-Vorbis file" },
        { "text.aif",           text ("FORM....AIFF"),                                   "not a readable AIFF file" },
        { "notes.txt",          text ("hello"),                                          "not a known audio format" },
        { "channels.wav",       bytes (makeWavBytes (200, 44100, 16, 4000, 4000)),       "200 channels" },
        { "fast.wav",           bytes (makeWavBytes (2, 10000000, 16, 4000, 4000)),      "sample rate" },
        { "slow.wav",           bytes (makeWavBytes (2, 10, 16, 4000, 4000)),            "sample rate" },
        { "nodata.wav",         bytes (makeWavBytes (2, 44100, 16, 0, 0)),               "no audio frames" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = fileNamed (c.name);
        c.make (file);

        // A refusal has two sides, and both are checked: no reader comes back, and the problem
        // says why.
        const auto opened = formats().openAudioFile (file);
        EXPECT_EQ (opened.reader, nullptr);
        EXPECT_TRUE (opened.problem.contains (c.reasonPart)) << opened.problem;
    }

    // A WAV whose "smpl" part declares 2 GB in a file of a few hundred bytes.
    {
        const auto file = fileNamed ("smpl.wav");
        auto block = makeWavBytes (1, 44100, 16, 200, 200);
        // The true makes the stream append after the WAV bytes already in the block instead of
        // overwriting them.
        juce::MemoryOutputStream extra (block, true);
        extra.write ("smpl", 4);
        // Written as a little-endian size of about 2.01 billion bytes, while only 64 follow.
        extra.writeInt (0x78127f34);
        extra.writeRepeatedByte (0, 64);
        // Flushing trims the block to what was written. The stream is still alive here and may
        // have reserved more, which would otherwise end up in the file.
        extra.flush();
        file.replaceWithData (block.getData(), block.getSize());
        EXPECT_TRUE (formats().openAudioFile (file).problem.contains ("'smpl' part declares more bytes")) << formats().openAudioFile (file).problem;
    }

    // An AIFF of 4-bit samples (JUCE's reader would divide by zero bytes per frame).
    {
        const auto file = fileNamed ("nibbles.aif");
        // Written as a valid 8-bit file first, so that the sample size is the one thing wrong with
        // it after the patch.
        writeSampleFile (file, SampleFormat::aiff, makeSines (1, 100, 44100.0), 44100.0, 8);
        juce::MemoryBlock data;
        ASSERT_TRUE (file.loadFileAsData (data));
        auto* b = static_cast<char*> (data.getData());
        int comm = -1;
        // The position of the COMM chunk is searched for rather than assumed. The bound i + 4
        // keeps the comparison inside the data, and the loop stops at the first match.
        for (int i = 0; i + 4 <= (int) data.getSize() && comm < 0; ++i)
            if (std::memcmp (b + i, "COMM", 4) == 0)
                comm = i;
        ASSERT_GT (comm, 0);
        // Counted from the chunk's name: 4 bytes of name, 4 of length, 2 of channels and 4 of
        // frame count put the big-endian sample size at bytes 14 and 15. Its high byte is already
        // 0.
        b[comm + 15] = 4;       // the low byte of the sample size, after the channels and the frames
        file.replaceWithData (data.getData(), data.getSize());
        EXPECT_TRUE (formats().openAudioFile (file).problem.contains ("4 bits")) << formats().openAudioFile (file).problem;
    }

    // The name has a known extension, so the refusal has to come from its being a folder.
    const auto folderAsFile = fileNamed ("folder.wav");
    folderAsFile.createDirectory();
    EXPECT_TRUE (formats().openAudioFile (folderAsFile).problem.contains ("folder"));
}

TEST_F (AudioFormats, AnUncompressedFileThatEndsEarlyOpensForTheFramesItHolds)
{
    // The header promises 2 GB or 4 GB (a recorder that never finished its header) of stereo
    // frames; 1000 bytes follow.
    for (auto declared : { 0x7ffffff0u, 0xfffffff0u })
    {
        SCOPED_TRACE (juce::String::toHexString ((juce::int64) declared));
        const auto file = fileNamed ("cut.wav");
        const auto block = makeWavBytes (2, 44100, 16, declared, 1000);
        file.replaceWithData (block.getData(), block.getSize());

        const auto opened = formats().openAudioFile (file);
        ASSERT_NE (opened.reader, nullptr) << opened.problem;
        // A frame is 4 bytes (two 16-bit channels), so the 1000 bytes hold 250 frames. The upper
        // bound divides the whole file, header included, and so leaves room for a length estimated
        // from the file size.
        EXPECT_LE (opened.lengthInFrames, (std::int64_t) block.getSize() / 4);
        EXPECT_GE (opened.lengthInFrames, 1000 / 4);
        // Unlike the refused files, this one opens, and the shortfall is reported as a warning
        // instead of a problem.
        EXPECT_TRUE (opened.warning.contains ("ends early")) << opened.warning;
    }
}

TEST_F (AudioFormats, ACompressedHeaderThatClaimsMoreThanTheFileCanHoldIsRefused)
{
    // A valid FLAC file whose stream header is then made to claim 2^31 - 1 frames.
    const auto file = writeSines ("claims", SampleFormat::flac, 1, 4096);
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));

    // STREAMINFO starts at byte 8 of the file; bytes 22 to 25 hold the low 32 bits of its
    // total-samples field.
    auto* b = static_cast<juce::uint8*> (data.getData());
    // The field is big-endian, so these four bytes read 0x7fffffff, or 2147483647 frames. Its top
    // four bits sit in byte 21 and stay 0 from the 4096-frame original.
    b[22] = 0x7f;
    b[23] = b[24] = b[25] = 0xff;
    file.replaceWithData (data.getData(), data.getSize());

    const auto opened = formats().openAudioFile (file);
    // Here the wrong length is a reason to refuse, where the cut WAV above was opened for the
    // frames it holds.
    EXPECT_EQ (opened.reader, nullptr);
    EXPECT_TRUE (opened.problem.contains ("damaged")) << opened.problem;
}
