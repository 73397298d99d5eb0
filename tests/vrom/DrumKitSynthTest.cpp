// SPDX-License-Identifier: GPL-3.0-or-later
#include "Vrom/kit/DrumKitSynth.h"

#include "support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using vrom::kit::DrumKitSynth;
using vrom::kit::KitSound;

namespace
{
    // Seconds, hertz and sample counts are all converted with the synth's own rate. The read-back
    // test alone compares the files' headers with a literal 44100.0, so a change of the constant
    // shows there.
    constexpr double rate = DrumKitSynth::sampleRate;

    // Google Test's ASSERT macros need a function that returns void, so an unknown note is
    // recorded as a failure and the first sound stands in. The test then goes on with a valid
    // reference instead of a null pointer.
    const KitSound& soundFor (int midiNote)
    {
        const auto* s = DrumKitSynth::findSound (midiNote);
        EXPECT_NE (s, nullptr) << midiNote;
        return s != nullptr ? *s : DrumKitSynth::getSounds().front();
    }

    // The floor of 1.0e-12 turns digital silence into -240 dB instead of minus infinity, so
    // differences of two levels stay finite. A gain of 0.5 gives about -6.02 dB.
    double toDb (double gain)  { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

    /** The RMS of all channels over a range of samples. */
    double rms (const juce::AudioBuffer<float>& b, int start, int length)
    {
        auto sum = 0.0;

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
                sum += (double) b.getSample (c, i) * b.getSample (c, i);

        // The mean is taken over all channels together, so a stereo sound with one silent channel
        // reads about 3 dB lower than its other channel alone. The range must lie inside the
        // buffer, with a length above zero.
        return std::sqrt (sum / (length * b.getNumChannels()));
    }

    // Takes the largest absolute sample of any channel, so a negative swing counts like a positive
    // one. The range must lie inside the buffer.
    double peakOf (const juce::AudioBuffer<float>& b, int start, int length)
    {
        auto peak = 0.0;

        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = start; i < start + length; ++i)
                peak = std::max (peak, (double) std::abs (b.getSample (c, i)));

        return peak;
    }

    /** The magnitude spectrum of the channels' sum over the whole sound, zero-padded. */
    struct Spectrum
    {
        // First the transform's input and working space, then its result: after the constructor,
        // element k is the magnitude at k * binHz, from DC up to half the sample rate.
        std::vector<float> magnitudes;
        double binHz;

        explicit Spectrum (const juce::AudioBuffer<float>& b)
        {
            // 2^17 is 131072 samples, just under 3 s at 44100 Hz, with bins about 0.336 Hz apart.
            // A longer sound fails the check below, and the copy loop stops at the limit so that
            // it cannot run into the working space.
            constexpr int order = 17;
            constexpr int size = 1 << order;
            EXPECT_LE (b.getNumSamples(), size);
            // JUCE's frequency-only transform works in place and needs twice as many floats as it
            // has points. The zeros also pad sounds shorter than the transform.
            magnitudes.assign (2 * size, 0.0f);

            // The samples are summed before the transform, not the magnitudes after it, so
            // whatever is in opposite phase in the two channels cancels, as it would in mono.
            for (int c = 0; c < b.getNumChannels(); ++c)
                for (int i = 0; i < std::min (size, b.getNumSamples()); ++i)
                    magnitudes[(size_t) i] += b.getSample (c, i);

            juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (magnitudes.data());
            // For real input the upper bins only mirror the lower ones. Cutting them off lets the
            // loops below use the vector's size as their upper limit.
            magnitudes.resize (size / 2 + 1);
            binHz = rate / size;
        }

        /** The mean frequency weighted by power. */
        double centroidHz() const
        {
            auto weighted = 0.0, total = 0.0;

            // Starts at bin 1, so a constant offset has no say. Power 1 in bin 100 and power 3 in
            // bin 200, for example, give a centroid at bin 175. Silence gives 0 / 0, a NaN, which
            // fails the comparisons in the tests.
            for (size_t k = 1; k < magnitudes.size(); ++k)
            {
                const auto power = (double) magnitudes[k] * magnitudes[k];
                weighted += power * k * binHz;
                total += power;
            }

            return weighted / total;
        }

        /** The strongest frequency between two limits. */
        double peakHz (double lowHz, double highHz) const
        {
            // Limits are rounded down to a bin: at 44100 Hz, 40 Hz starts at bin 118 and 400 Hz
            // ends at bin 1188. The upper limit must not exceed half the sample rate. Among equal
            // bins the lowest wins, because only a strictly greater one replaces it.
            auto best = (size_t) (lowHz / binHz);

            for (auto k = best; k <= (size_t) (highHz / binHz); ++k)
                if (magnitudes[k] > magnitudes[best])
                    best = k;

            return best * binHz;
        }
    };

    juce::File committedKitFolder()
    {
        // The path is compiled in and leads into the repository itself, so tests should only read
        // from this folder.
        return juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile (DrumKitSynth::factorySubfolder);
    }
}

/** Renders each sound once for all the tests of a run, and frees them before JUCE counts leaks. */
class FactoryKit : public ::testing::Test
{
protected:
    static void TearDownTestSuite()  { cache().clear(); }

    // The key is the MIDI note alone, so two sounds on one note would share a rendering. A map
    // never moves its elements, so the returned reference stays valid while further sounds are
    // rendered, until the suite is torn down.
    static const juce::AudioBuffer<float>& rendered (const KitSound& sound)
    {
        auto found = cache().find (sound.midiNote);

        if (found == cache().end())
            found = cache().emplace (sound.midiNote, DrumKitSynth::render (sound)).first;

        return found->second;
    }

private:
    static std::map<int, juce::AudioBuffer<float>>& cache()
    {
        // Made at the first call, so it does not matter which test of the suite runs first or
        // alone.
        static std::map<int, juce::AudioBuffer<float>> sounds;
        return sounds;
    }
};

TEST_F (FactoryKit, CoversNotes36To51InTheGeneralMidiPercussionMap)
{
    // The names users expect on those notes, in note order.
    const juce::StringArray expected { "Kick", "Side Stick", "Snare", "Clap", "Electric Snare", "Low Floor Tom",
                                       "Closed Hi-Hat", "High Floor Tom", "Pedal Hi-Hat", "Low Tom", "Open Hi-Hat",
                                       "Low-Mid Tom", "High-Mid Tom", "Crash Cymbal", "High Tom", "Ride Cymbal" };
    const auto& sounds = DrumKitSynth::getSounds();
    ASSERT_EQ ((int) sounds.size(), expected.size());
    juce::StringArray fileNames;

    for (size_t k = 0; k < sounds.size(); ++k)
    {
        const auto& s = sounds[k];
        SCOPED_TRACE (s.fileName);
        // Ties the table's order to the notes: index 0 is note 36 and index 15 is note 51.
        EXPECT_EQ (s.midiNote, 36 + (int) k);
        EXPECT_EQ (juce::String (s.name), expected[(int) k]);
        EXPECT_EQ (juce::String (s.fileName), juce::String (s.midiNote) + " " + s.name + ".wav");
        // A name that comes back unchanged has no character that JUCE would strip from a file
        // name.
        EXPECT_EQ (juce::File::createLegalFileName (s.fileName), juce::String (s.fileName));
        // Compares addresses: the lookup must return the table's own element, not a copy of it.
        EXPECT_EQ (DrumKitSynth::findSound (s.midiNote), &s);
        // A duplicate name is not added, so the count after the loop would fall short of the
        // number of sounds.
        fileNames.addIfNotAlreadyThere (s.fileName);
    }

    EXPECT_EQ (fileNames.size(), (int) sounds.size());
    // 35 and 52 are the notes just outside the kit on either side.
    EXPECT_EQ (DrumKitSynth::findSound (35), nullptr);
    EXPECT_EQ (DrumKitSynth::findSound (52), nullptr);
}

TEST_F (FactoryKit, EverySoundIsACleanHitFromItsFirstSample)
{
    for (const auto& s : DrumKitSynth::getSounds())
    {
        SCOPED_TRACE (s.fileName);
        const auto& b = rendered (s);
        const auto length = b.getNumSamples();
        ASSERT_EQ (b.getNumChannels(), s.numChannels);
        ASSERT_EQ (length, juce::roundToInt (s.lengthSeconds * rate));

        // This has to come before the level checks: std::max (peak, NaN) keeps the old peak, so a
        // NaN would slip through peakOf unseen. The assertion stops at the first bad sample
        // instead of reporting thousands.
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (std::isfinite (b.getSample (c, i))) << c << " " << i;

        // Level: the peak is where the kit balances it, never louder than -1 dBFS.
        const auto peak = peakOf (b, 0, length);
        EXPECT_NEAR (toDb (peak), s.peakDecibels, 0.05);
        EXPECT_LE (s.peakDecibels, -1.0);

        // Start: sound from the first samples on, and loud within 5 ms.
        EXPECT_GT (peakOf (b, 0, 2), 0.0);
        // 5 ms are about 220 samples, and 0.3 of the peak is about 10.5 dB below it.
        EXPECT_GT (peakOf (b, 0, juce::roundToInt (0.005 * rate)), 0.3 * peak);

        // End: it decays, and the last sample of every channel is exactly zero.
        const auto tenth = length / 10;
        // The last tenth must lie more than 30 dB under the first, which is less than about 1/32
        // of its RMS.
        EXPECT_LT (toDb (rms (b, length - tenth, tenth)) - toDb (rms (b, 0, tenth)), -30.0);

        for (int c = 0; c < b.getNumChannels(); ++c)
        {
            EXPECT_EQ (b.getSample (c, length - 1), 0.0f);
            // The sample before the last must be under -80 dBFS, so that the final zero ends a
            // fade rather than a step that clicks.
            EXPECT_LT (std::abs (b.getSample (c, length - 2)), 1.0e-4f);

            // No DC: the mean stays below -74 dBFS.
            auto sum = 0.0;

            for (int i = 0; i < length; ++i)
                sum += b.getSample (c, i);

            // Checked for each channel by itself, since opposite offsets on the left and right
            // would cancel in a common mean.
            EXPECT_LT (std::abs (sum / length), 2.0e-4) << "channel " << c;
        }
    }
}

TEST_F (FactoryKit, EachSoundHasTheSpectrumOfItsKind)
{
    struct Case
    {
        int note;
        double lowestHz, highestHz;
    };

    // Where the power's mean frequency must lie: kick low, hats and cymbals high, snares,
    // clap and side stick in between.
    for (const auto c : { Case { 36, 30.0, 150.0 }, Case { 37, 500.0, 4000.0 }, Case { 38, 300.0, 5000.0 },
                          Case { 39, 600.0, 3000.0 }, Case { 40, 300.0, 8000.0 }, Case { 42, 5000.0, 16000.0 },
                          Case { 44, 5000.0, 16000.0 }, Case { 46, 5000.0, 16000.0 }, Case { 49, 3000.0, 14000.0 },
                          Case { 51, 2000.0, 14000.0 } })
    {
        SCOPED_TRACE (c.note);
        // The toms are not in this list; the next test checks them by their strongest frequency.
        const auto centroid = Spectrum (rendered (soundFor (c.note))).centroidHz();
        EXPECT_GT (centroid, c.lowestHz);
        EXPECT_LT (centroid, c.highestHz);
    }

    // The second snare is the brighter one.
    EXPECT_GT (Spectrum (rendered (soundFor (40))).centroidHz(), Spectrum (rendered (soundFor (38))).centroidHz());
}

TEST_F (FactoryKit, TomsRiseInPitchWithTheirNotes)
{
    // Zero lets the first tom pass the comparison with its predecessor; only the absolute limits
    // bind it.
    auto previousHz = 0.0;

    // The gaps in the row are the hi-hats on 42, 44 and 46 and the crash on 49.
    for (const auto note : { 41, 43, 45, 47, 48, 50 })
    {
        SCOPED_TRACE (note);
        // The search is wider than the accepted 70 to 260 Hz, so a tom tuned outside that range is
        // found where it is and fails, instead of being hidden by the search limits.
        const auto hz = Spectrum (rendered (soundFor (note))).peakHz (40.0, 400.0);

        // Each tom at least a semitone above the one before, all in the range of real toms.
        EXPECT_GT (hz, previousHz * 1.055);
        EXPECT_GT (hz, 70.0);
        EXPECT_LT (hz, 260.0);
        previousHz = hz;
    }
}

TEST_F (FactoryKit, StereoSoundsAreWideAndStaySolidInMono)
{
    for (const auto& s : DrumKitSynth::getSounds())
    {
        if (s.numChannels != 2)
            continue;

        SCOPED_TRACE (s.fileName);
        const auto& b = rendered (s);
        auto lr = 0.0, ll = 0.0, rr = 0.0;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double l = b.getSample (0, i), r = b.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }

        // 1 means identical channels and 0 unrelated ones; below 0 they would largely cancel when
        // summed to mono. The lower limit therefore guards the mono sum, the upper one the width.
        const auto correlation = lr / std::sqrt (ll * rr);
        EXPECT_GT (correlation, 0.2);
        EXPECT_LT (correlation, 0.95);
        EXPECT_NEAR (toDb (ll), toDb (rr), 1.5);
    }
}

TEST_F (FactoryKit, TheKitIsBalanced)
{
    // The body of each hit (its first 100 ms) sits within a range a mix can start from: no sound
    // drowns the others or vanishes under them, and the kick and snares lead.
    const auto body = juce::roundToInt (0.1 * rate);
    std::map<int, double> levelDb;

    // The minimum keeps the range inside the buffer for a sound shorter than 100 ms.
    for (const auto& s : DrumKitSynth::getSounds())
        levelDb[s.midiNote] = toDb (rms (rendered (s), 0, std::min (body, rendered (s).getNumSamples())));

    for (const auto& [note, db] : levelDb)
    {
        SCOPED_TRACE (note);
        EXPECT_GT (db, -30.0);
        EXPECT_LT (db, -3.0);
        // Indexing a std::map adds a missing key with 0.0, so the notes named here and below must
        // be in the kit for the comparisons to mean anything.
        EXPECT_LE (db, levelDb[36] + 1.0);
    }

    EXPECT_GT (levelDb[38], levelDb[42]);
    EXPECT_GT (levelDb[46], levelDb[44]);
}

TEST_F (FactoryKit, CommittedFilesAreExactlyWhatTheSynthWrites)
{
    const auto fresh = tarq::test::getTestUserFolder().getChildFile ("fresh kit");
    const auto result = DrumKitSynth::writeKit (fresh);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    const auto committed = committedKitFolder();
    juce::StringArray expectedNames;
    juce::int64 totalBytes = 0;

    for (const auto& s : DrumKitSynth::getSounds())
    {
        SCOPED_TRACE (s.fileName);
        expectedNames.add (s.fileName);
        juce::MemoryBlock written, stored;
        ASSERT_TRUE (fresh.getChildFile (s.fileName).loadFileAsData (written));
        ASSERT_TRUE (committed.getChildFile (s.fileName).loadFileAsData (stored))
            << "missing; run vrom-drumkit to write the kit into " << committed.getFullPathName();
        // The whole files are compared byte by byte, header included, so even a change in the last
        // bit of one sample calls for the kit to be written again.
        EXPECT_TRUE (written == stored) << "differs from a fresh rendering; run vrom-drumkit to rewrite the kit";
        totalBytes += (juce::int64) stored.getSize();
    }

    // Nothing else lies there (a renamed sound would leave its old file behind), and the kit
    // stays small in the repository. The waveform caches that the program writes beside samples
    // it has shown (ignored by the repository) are not part of the kit.
    juce::StringArray storedNames;

    for (const auto& f : committed.findChildFiles (juce::File::findFiles, false))
        if (! f.hasFileExtension ("wpk"))
            storedNames.add (f.getFileName());

    // The folder lists its files in no promised order, so both lists are sorted alike before they
    // are compared.
    storedNames.sort (false);
    expectedNames.sort (false);
    EXPECT_EQ (storedNames, expectedNames);
    EXPECT_LT (totalBytes, 3 * 1024 * 1024);
}

TEST_F (FactoryKit, CommittedFilesReadBackAs24BitWavesAt44100)
{
    juce::WavAudioFormat wav;

    for (const auto& s : DrumKitSynth::getSounds())
    {
        SCOPED_TRACE (s.fileName);
        // createReaderFor takes over the released stream: the reader owns it on success, and the
        // final true has it deleted when opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (committedKitFolder().getChildFile (s.fileName).createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_FALSE (reader->usesFloatingPointData);
        EXPECT_EQ ((int) reader->numChannels, s.numChannels);

        const auto& expected = rendered (s);
        ASSERT_EQ (reader->lengthInSamples, (juce::int64) expected.getNumSamples());

        juce::AudioBuffer<float> read (s.numChannels, expected.getNumSamples());
        ASSERT_TRUE (reader->read (&read, 0, read.getNumSamples(), 0, true, true));

        // One step of a 24-bit sample is 2^-23, about 1.2e-7, so the tolerance allows roughly two
        // steps of rounding between the float rendering and the file.
        for (int c = 0; c < s.numChannels; ++c)
            for (int i = 0; i < read.getNumSamples(); ++i)
                ASSERT_NEAR (read.getSample (c, i), expected.getSample (c, i), 2.5e-7f) << c << " " << i;
    }
}

TEST_F (FactoryKit, WritingIntoAFolderThatCannotBeMadeSaysWhere)
{
    // A plain file takes the place of the parent folder, so creating "kit" under it has to fail on
    // any platform and with any user rights.
    const auto blocker = tarq::test::getTestUserFolder().getChildFile ("not a folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));

    const auto result = DrumKitSynth::writeKit (blocker.getChildFile ("kit"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains (blocker.getFullPathName())) << result.getErrorMessage();
    // The failed attempt must not have replaced or emptied the file in its way.
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}
