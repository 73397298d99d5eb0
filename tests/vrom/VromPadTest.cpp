// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/StressRun.h"
#include "support/TestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"
#include "Tarqlib/library/TaggedItem.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/VoiceGroup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tarq;
using vrom::test::Instrument;

namespace
{
    /** Two pads on 36 and 38, each with a layer of its own sample; the first with an effect. */
    struct TwoPads : Instrument
    {
        TwoPads()
        {
            a = vrom::test::writeStepWav ("a.wav", 44100.0, 8000, 0.5f);
            b = vrom::test::writeStepWav ("b.wav", 44100.0, 8000, 0.25f);
            pad (0).setKey (36);
            pad (1).setKey (38);
            addLayer (pad (0), a);
            addLayer (pad (1), b);
            pad (0).getBus().addElement (vrom::test::makeLinearPhaseAmp());
            pad (0).getPlayParameters().getPitch().setValue (0.25);
        }

        static juce::String soundOfPad (vrom::VromPad& p, int layer = 0)
        {
            auto* setup = p.getSoundSetups().getTypedItem (layer);
            auto* sound = setup != nullptr ? setup->getProvider().getSound() : nullptr;
            return sound != nullptr ? sound->getFilePath().getFileName() : juce::String();
        }

        juce::String soundOf (vrom::VromPad& p, int layer = 0)     { return soundOfPad (p, layer); }

        juce::File a, b;
    };

    int voicesSounding (Instrument& i)
    {
        int n = 0;

        for (auto* group : i.product->getVoiceGroups().getTypedItems())
            n += group->getNumActiveVoices();

        return n;
    }
}

TEST (VromPad, ACopyTakesTheOthersLayersEffectsAndParametersOntoItselfNothingHappens)
{
    TwoPads p;
    auto& history = p.frame.getHistory();

    // Onto itself: nothing is cleared.
    p.pad (0).copyFrom (p.pad (0), &history);
    EXPECT_EQ (p.pad (0).getSoundSetups().getNumItems(), 1);
    EXPECT_EQ (p.pad (0).getBus().getNumItems(), 1);
    EXPECT_EQ (p.soundOf (p.pad (0)), "a.wav");

    p.pad (1).copyFrom (p.pad (0), &history);
    EXPECT_EQ (p.soundOf (p.pad (1)), "a.wav");
    EXPECT_EQ (p.pad (1).getBus().getNumItems(), 1);
    EXPECT_DOUBLE_EQ (p.pad (1).getPlayParameters().getPitch().getValue(), 0.25);
    EXPECT_EQ (p.pad (1).getKey(), 38) << "the copy keeps its key";
    EXPECT_NE (p.pad (1).getSoundSetups().getTypedItem (0), p.pad (0).getSoundSetups().getTypedItem (0));

    // Both pads play what was copied; undone, the target has its own again.
    p.prepare (44100.0, 256);
    EXPECT_GT (vrom::test::largest (p.record (1024, 256, { { 38, 0 } })), 0.4f);

    history.undo();
    EXPECT_EQ (p.soundOf (p.pad (1)), "b.wav");
    EXPECT_EQ (p.pad (1).getBus().getNumItems(), 0);
}

TEST (VromPad, AFlipExchangesLayersEffectsAndParametersAndKeepsTheKeys)
{
    TwoPads p;
    auto& history = p.frame.getHistory();
    p.pad (0).flipWith (p.pad (1), &history);

    EXPECT_EQ (p.soundOf (p.pad (0)), "b.wav");
    EXPECT_EQ (p.soundOf (p.pad (1)), "a.wav");
    EXPECT_EQ (p.pad (0).getBus().getNumItems(), 0);
    EXPECT_EQ (p.pad (1).getBus().getNumItems(), 1);
    EXPECT_DOUBLE_EQ (p.pad (1).getPlayParameters().getPitch().getValue(), 0.25);
    EXPECT_EQ (p.pad (0).getKey(), 36);
    EXPECT_EQ (p.pad (1).getKey(), 38);

    history.undo();
    EXPECT_EQ (p.soundOf (p.pad (0)), "a.wav");
    EXPECT_EQ (p.soundOf (p.pad (1)), "b.wav");

    // With itself nothing moves.
    p.pad (0).flipWith (p.pad (0), &history);
    EXPECT_EQ (p.soundOf (p.pad (0)), "a.wav");
}

TEST (VromPad, ALibrarySampleDroppedOnAPadBecomesALayerThatPlaysAndIsKept)
{
    sampler::AudioFormatManagerEx::registerBasicFormats();
    TwoPads p;
    auto& history = p.frame.getHistory();
    const auto dropped = vrom::test::writeStepWav ("dropped kick.wav", 44100.0, 8000, 0.75f);

    library::TaggedItem sample (nullptr, 7, 0.5, "WAV file");
    sample.setRow ("dropped kick", dropped.getFullPathName());
    library::TaggedItem missing (nullptr, 8, 0.5, "WAV file");
    missing.setRow ("gone", "/no/such/gone.wav");

    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    payload.clear();
    payload.setSourceHistory (&history);

    // A library row that names no existing file carries nothing a pad takes.
    payload.addLibraryItem (missing);
    EXPECT_FALSE (p.pad (1).isInterestedInDrag (payload));

    payload.addLibraryItem (sample);
    ASSERT_TRUE (p.pad (1).isInterestedInDrag (payload));
    // With no template no menu is asked: the layer keeps its defaults.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    p.pad (1).itemDropped (3, 4, payload);
    payload.clear();
    choices.deliverPendingAnswers();
    EXPECT_TRUE (choices.getRequests().empty());

    // The new layer comes after the pad's own, is the one selected, plays the file and is in the
    // kept state.
    ASSERT_EQ (p.pad (1).getSoundSetups().getNumItems(), 2);
    EXPECT_EQ (p.soundOf (p.pad (1), 1), "dropped kick.wav");
    EXPECT_EQ (p.pad (1).getSoundSetups().getSelection().getNumSelected(), 1);
    EXPECT_TRUE (p.pad (1).getSoundSetups().getSelection().isSelected (p.pad (1).getSoundSetups().getTypedItem (1)));
    EXPECT_TRUE (p.frame.createStateXml()->toString().contains (dropped.getFullPathName()));

    p.prepare (44100.0, 256);
    EXPECT_GT (vrom::test::largest (p.record (2048, 256, { { 38, 0 } })), 0.6f) << "the pad's own sample alone reaches 0.25";

    history.undo();
    EXPECT_EQ (p.pad (1).getSoundSetups().getNumItems(), 1);
}

TEST (VromPad, ANoteOnTheSelectionChannelSelectsThePadAndPlaysNothing)
{
    TwoPads p;
    auto& grid = p.product->getPadGrid();
    p.product->getMidiChannelParameter().setValue (3);
    grid.getSelection().selectOnly (&p.pad (5));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 38, (juce::uint8) 100), 0);
    p.render (buffer, midi);
    tarq::test::pumpMessages (50);
    EXPECT_TRUE (grid.getSelection().isSelected (&p.pad (1)));
    EXPECT_EQ (voicesSounding (p), 0);

    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (4, 36, (juce::uint8) 100), 0);
    p.render (buffer, midi);
    tarq::test::pumpMessages (50);
    EXPECT_FALSE (grid.getSelection().isSelected (&p.pad (0)));
    EXPECT_GT (voicesSounding (p), 0);
}

TEST (VromPad, AllNotesOffReleasesAndAllSoundOffSilencesWhatSounds)
{
    for (int controller : { 123, 120 })
    {
        SCOPED_TRACE (controller);
        TwoPads p;
        p.record (512, 256, { { 36, 0 }, { 38, 10 } });
        ASSERT_EQ (voicesSounding (p), 2);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, 0), 0);
        p.render (buffer, midi);

        for (auto* group : p.product->getVoiceGroups().getTypedItems())
            for (auto* voice : group->getActiveVoices())
                EXPECT_TRUE (voice->released || voice->isStopping());

        EXPECT_EQ (p.product->getHub().getStats().getHeldCount(), 0);

        if (controller == 120)
        {
            // Faded out within the groups' fade-out, long before the samples end.
            const auto after = p.record (2048, 256, {});
            EXPECT_TRUE (vrom::test::silentBetween (after, 1024, 2048));
            EXPECT_EQ (voicesSounding (p), 0);
        }
    }
}

TEST (VromPad, AMutedLayerIsSilentOnEitherPathAndBackWithTheNextNoteOnceUnmuted)
{
    // A pad with a group of its own (as every new pad has) plays pad voices; without one, every
    // layer plays in its own group.
    for (const bool ownGroup : { true, false })
    {
        SCOPED_TRACE (ownGroup ? "the pad's own group" : "the layers' groups");
        Instrument i;
        auto& pad = i.pad (0);
        pad.setKey (36);
        // Samples that end long before the next note.
        i.addLayer (pad, vrom::test::writeStepWav ("half.wav", 44100.0, 1500, 0.5f));
        auto& second = i.addLayer (pad, vrom::test::writeStepWav ("quarter.wav", 44100.0, 1500, 0.25f));
        ASSERT_NE (pad.getVoiceGroup(), nullptr);

        if (! ownGroup)
            pad.getVoiceGroupClient().setItemDirect (nullptr);

        tarq::test::pumpMessages (10);

        struct Step { bool muted; float level; };

        for (const auto step : { Step { false, 0.75f }, Step { true, 0.5f }, Step { false, 0.75f } })
        {
            SCOPED_TRACE (step.muted ? "muted" : "audible");
            second.setMuted (step.muted);
            tarq::test::pumpMessages (10);

            const auto out = i.record (4096, 256, { { 36, 0 } }, { { 36, 3000 } });
            EXPECT_FLOAT_EQ (out[1000], step.level);
            EXPECT_TRUE (vrom::test::silentBetween (out, 2500, 4096));
        }
    }
}

// The voices of a layer mix themselves straight into its bus: a voice that starts a block writes
// it, one that starts later in a block adds itself from its frame on, in blocks of any size.
TEST (VromPad, VoicesOfOneLayerAddUpInItsBusFromTheirOwnFrames)
{
    for (const int blockSize : { 1, 7, 256 })
    {
        SCOPED_TRACE (testing::Message() << "blocks of " << blockSize);
        Instrument i;
        auto& pad = i.pad (0);
        pad.setKey (36);
        i.addLayer (pad, vrom::test::writeStepWav ("half.wav", 44100.0, 1500, 0.5f));
        tarq::test::pumpMessages (10);

        // The second note releases the first, which sounds on to its end.
        const auto out = i.record (4096, blockSize, { { 36, 0 }, { 36, 300 } });
        const int start = vrom::test::firstNonZero (out);
        ASSERT_GE (start, 0);
        ASSERT_LT (start + 2300, 4096);

        EXPECT_FLOAT_EQ (out[(size_t) start + 200], 0.5f);
        EXPECT_FLOAT_EQ (out[(size_t) start + 299], 0.5f);
        EXPECT_FLOAT_EQ (out[(size_t) start + 300], 1.0f);
        EXPECT_FLOAT_EQ (out[(size_t) start + 1499], 1.0f);
        EXPECT_FLOAT_EQ (out[(size_t) start + 1500], 0.5f);
        EXPECT_TRUE (vrom::test::silentBetween (out, start + 2300, 4096));   // both ended, faded out
    }
}

// A layer whose strip would change nothing has its voices written straight into the pad's
// bus, and its strip skips itself; a strip that acts (a volume, a meter that someone views)
// takes them and sounds as before.
TEST (VromPad, ALayerWhoseStripChangesNothingSoundsStraightIntoThePadsBus)
{
    struct Case { const char* name; double volumeDb; bool metered; bool straight; float level; };

    for (auto c : { Case { "neutral", 0.0, false, true, 0.75f }, Case { "-6 dB", -6.0, false, false, 0.5f + 0.25f * 0.5011872f },
                    Case { "metered", 0.0, true, false, 0.75f } })
    {
        SCOPED_TRACE (c.name);
        Instrument i;
        auto& pad = i.pad (0);
        pad.setKey (36);
        i.addLayer (pad, vrom::test::writeStepWav ("half.wav", 44100.0, 1500, 0.5f));
        auto& second = i.addLayer (pad, vrom::test::writeStepWav ("quarter.wav", 44100.0, 1500, 0.25f));
        auto& strip = second.getLayerBus();
        strip.getAmp().getVolumeParameter().setValue (c.volumeDb);

        if (c.metered)
            strip.getMeter().addViewer();

        tarq::test::pumpMessages (10);

        // The last block still sounds: what the strip received in it is there to see.
        const auto out = i.record (1024, 256, { { 36, 0 } }, {});
        const int start = vrom::test::firstNonZero (out);
        ASSERT_GE (start, 0);
        ASSERT_LT (start + 300, 1024);

        EXPECT_NEAR (out[(size_t) start + 300], c.level, 1.0e-6f);
        EXPECT_EQ (strip.getInput().getWriteCount() == 0, c.straight);

        if (c.metered)
        {
            EXPECT_FLOAT_EQ ((float) strip.getMeter().getFallingPeak().left, 0.25f);
            strip.getMeter().removeViewer();
        }
    }
}

TEST (VromPad, APadsOwnGroupPlaysEveryLayerWhateverGroupItNamesAlsoFromAStoredState)
{
    std::unique_ptr<juce::XmlElement> stored;

    {
        Instrument i;
        auto& pad = i.pad (0);
        pad.setKey (36);
        i.addLayer (pad, vrom::test::writeStepWav ("half.wav", 44100.0, 8000, 0.5f));
        auto& other = i.addLayer (pad, vrom::test::writeStepWav ("quarter.wav", 44100.0, 8000, 0.25f));
        auto& none = i.addLayer (pad, vrom::test::writeStepWav ("eighth.wav", 44100.0, 8000, 0.125f));

        auto* second = new sampler::VoiceGroup();
        second->moveToList (&i.product->getVoiceGroups(), -1, nullptr);
        other.getVoiceGroupClient().setItemDirect (second);
        none.getVoiceGroupClient().setItemDirect (nullptr);
        ASSERT_NE (pad.getVoiceGroup(), nullptr);
        tarq::test::pumpMessages (10);

        EXPECT_FLOAT_EQ (i.record (2048, 256, { { 36, 0 } })[1000], 0.875f);
        stored = i.frame.createStateXml();
    }

    ASSERT_NE (stored, nullptr);
    Instrument restored;
    restored.restore (*stored);
    auto& pad = restored.pad (0);
    ASSERT_EQ (pad.getSoundSetups().getNumItems(), 3);
    EXPECT_NE (pad.getVoiceGroup(), nullptr);
    EXPECT_EQ (pad.getSoundSetups().getTypedItem (2)->getVoiceGroup(), nullptr);
    EXPECT_FLOAT_EQ (restored.record (2048, 256, { { 36, 0 } })[1000], 0.875f);
}

TEST (VromPad, PresetsOfThePadTheLayerAndTheInstrumentComeBack)
{
    TwoPads p;
    auto& history = p.frame.getHistory();
    auto* ownGroup = p.pad (1).getVoiceGroup();

    // A pad preset onto another pad: its sound and effects, not its key or its voice group.
    auto padPreset = p.pad (0).createPreset (&p.pad (0).getPresetList(), 1);
    ASSERT_NE (padPreset, nullptr);
    EXPECT_TRUE (padPreset->getStringAttribute ("type").equalsIgnoreCase ("VromPad"));
    padPreset->removeAttribute ("key");
    p.pad (1).readXmlAttributes (*padPreset, 1, &history);
    EXPECT_EQ (p.soundOf (p.pad (1)), "a.wav");
    EXPECT_EQ (p.pad (1).getBus().getNumItems(), 1);
    EXPECT_EQ (p.pad (1).getKey(), 38);
    EXPECT_EQ (p.pad (1).getVoiceGroup(), ownGroup);

    // A layer preset becomes a new layer of another pad.
    auto* layer = p.pad (0).getSoundSetups().getTypedItem (0);
    auto layerPreset = layer->createPreset (&layer->getPresetList(), 1);
    ASSERT_NE (layerPreset, nullptr);
    p.pad (2).getSoundSetups().addItemFromXml (&history, layerPreset.get(), 1);
    EXPECT_EQ (p.soundOf (p.pad (2)), "a.wav");

    // The instrument's preset into a new instrument: the same pads, layers, keys and effects.
    auto preset = p.product->createPreset (&p.product->getPresets(), 1);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getStringAttribute ("type"), "Vrom");

    Instrument other;
    other.product->presetChanged (&other.product->getPresets(), *preset, nullptr, 1);
    EXPECT_EQ (other.pad (0).getKey(), 36);
    EXPECT_EQ (other.pad (1).getKey(), 38);
    EXPECT_EQ (TwoPads::soundOfPad (other.pad (0)), "a.wav");
    EXPECT_EQ (TwoPads::soundOfPad (other.pad (2)), "a.wav");
    EXPECT_EQ (other.pad (0).getBus().getNumItems(), 1);
    EXPECT_DOUBLE_EQ (other.pad (0).getPlayParameters().getPitch().getValue(), 0.25);
    other.prepare (44100.0, 256);
    EXPECT_GT (vrom::test::largest (other.record (1024, 256, { { 38, 0 } })), 0.4f);
}

TEST (VromPad, ANoteOnThatFindsNoFreeVoiceLeavesTheKeyToTheNoteItDidNotReplace)
{
    TwoPads p;
    auto& group = *p.product->getVoiceGroups().getTypedItem (0);
    auto& pool = static_cast<sampler::dsp::VoiceSource&> (p.pad (0));
    const int voices = pool.getNumVoices();
    ASSERT_GT (voices, 0);

    // In one block every voice of the pad's pool is taken (each note chokes the one before, the
    // limit fades the oldest out), and one more note-on finds none.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i <= voices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);

    p.render (buffer, midi);
    ASSERT_GT (pool.getMissedNoteCount(), 0);
    auto* held = group.getVoiceForKey (36);
    ASSERT_NE (held, nullptr);
    EXPECT_FALSE (held->released);

    // The note-off ends the note that holds the key.
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    p.render (buffer, midi);
    EXPECT_EQ (group.getVoiceForKey (36), nullptr);
    EXPECT_TRUE (held->released);
}

TEST (VromPad, ARaisedVoiceCountGrowsThePoolsSoThatItsNotesFindVoices)
{
    TwoPads p;
    auto& group = *p.product->getVoiceGroups().getTypedItem (0);
    auto& pool = static_cast<sampler::dsp::VoiceSource&> (p.pad (0));
    auto& layer = *p.pad (0).getSoundSetups().getTypedItem (0);
    const int before = pool.getNumVoices();

    group.requestVoiceLimit (group.getStoredVoiceCount() * 3);
    tarq::test::pumpMessages();
    EXPECT_EQ (pool.getNumVoices(), before * 3);
    EXPECT_GE (layer.getNumVoices(), pool.getNumVoices());

    // As many notes as the new limit in one block all find voices.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < group.getStoredVoiceCount(); ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);

    p.render (buffer, midi);
    EXPECT_EQ (pool.getMissedNoteCount(), 0);
    EXPECT_EQ (layer.getMissedNoteCount(), 0);
}

namespace
{
    /** The left channel of a note on key 36 played with the velocity, the wheel set first. */
    std::vector<float> playNote (Instrument& instrument, int velocity, int wheel, int numFrames)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int done = 0; done < numFrames; done += 256)
        {
            buffer.clear();
            midi.clear();

            if (done == 0)
            {
                midi.addEvent (juce::MidiMessage::pitchWheel (1, wheel), 0);
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) velocity), 0);
            }

            instrument.render (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }

        return out;
    }

    /** The frequency of a sine from its rising zero crossings in [from, to), interpolated. */
    double measureFrequencyHz (const std::vector<float>& samples, int from, int to, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (int i = from + 1; i < to; ++i)
        {
            const double a = samples[(size_t) i - 1], b = samples[(size_t) i];

            if (a < 0.0 && b >= 0.0)
            {
                const double at = i - 1 + a / (a - b);
                first = first < 0.0 ? at : first;
                last = at;
                ++crossings;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }
}

TEST (VromPad, AFullBendReachesItsDepthExactly)
{
    const auto sine = vrom::test::writeSineWav ("sine.wav", 44100.0, 88200, 441.0, 0.5f);

    // A 12-semitone depth: the whole travel is an octave, half of it a tritone.
    struct Case { int wheel; double semitones; };

    for (auto c : { Case { 8192, 0.0 }, Case { 16383, 12.0 }, Case { 12288, 6.0 } })
    {
        SCOPED_TRACE (c.wheel);
        Instrument instrument;
        instrument.pad (0).setKey (36);
        auto& layer = instrument.addLayer (instrument.pad (0), sine);

        auto& midi = instrument.product->getResources().getHub().getClassicSources();
        auto* connection = layer.getProvider().getTuneParameter().connectTo (&midi.getBendUp(), 0, nullptr);
        ASSERT_NE (connection, nullptr);
        connection->getDepthParameter().setValue (12.0);
        tarq::test::pumpMessages();

        const auto out = playNote (instrument, 100, c.wheel, 22050);
        const double hz = measureFrequencyHz (out, 2000, 20000, 44100.0);
        EXPECT_NEAR (1200.0 * std::log2 (hz / 441.0), 100.0 * c.semitones, 0.5);
    }
}

TEST (VromPad, Velocity127GivesTheFullDepth)
{
    Instrument instrument;
    const auto step = vrom::test::writeStepWav ("step.wav", 44100.0, 8000, 0.5f);
    instrument.pad (0).setKey (36);
    auto& layer = instrument.addLayer (instrument.pad (0), step);
    const float unmodulated = vrom::test::largest (playNote (instrument, 127, 8192, 2048));
    ASSERT_GT (unmodulated, 0.1f);

    auto& midi = instrument.product->getResources().getHub().getClassicSources();
    auto& volume = layer.getProvider().getVolumeParameter();
    auto* connection = volume.connectTo (&midi.getVelocity(), 0, nullptr);
    ASSERT_NE (connection, nullptr);
    connection->getDepthParameter().setValue (1.0);
    tarq::test::pumpMessages();

    // The layer's gain plus the depth times the velocity's value, which is 1 at 127: twice the
    // level.
    const float loudest = vrom::test::largest (playNote (instrument, 127, 8192, 2048));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (loudest / unmodulated), juce::Decibels::gainToDecibels (2.0f), 0.005);
}

namespace
{
    /** A host that plays at 120 bpm from the song's start, moved on by the test block by block. */
    struct PlayingHost : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (120.0);
            info.setIsPlaying (true);
            info.setPpqPosition (quarterNotes);
            return info;
        }

        double quarterNotes = 0.0;
    };

    /** A pad whose step sample plays through an amp on its strip, the amp's volume swept by a
        tempo-synced LFO (one cycle per quarter note); the left channel of blocks of 256 frames,
        the pad's note at frame 0 and note-ons on a key no pad plays at the given frames. */
    std::vector<float> renderStripSweep (const std::vector<int>& otherNotes, bool hostPlays)
    {
        Instrument instrument;
        PlayingHost host;

        if (hostPlays)
            instrument.frame.setPlayHead (&host);

        const auto step = vrom::test::writeStepWav ("long.wav", 44100.0, 30000, 0.5f);
        instrument.pad (0).setKey (36);
        instrument.addLayer (instrument.pad (0), step);
        auto* amp = dynamic_cast<fx::StereoAmp*> (instrument.pad (0).getBus().addElement (vrom::test::makeElement ("Stereo Amp")));
        auto* lfo = instrument.product->getResources().getLFOs().createSource (0, nullptr, nullptr);
        std::vector<float> out;

        if (amp == nullptr || lfo == nullptr)
            return out;

        if (auto* connection = amp->getVolumeParameter().connectTo (lfo, 0, nullptr))
            connection->getDepthParameter().setValue (0.5);

        instrument.prepare (44100.0, 256);
        tarq::test::pumpMessages();

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int done = 0; done < 16384; done += 256)
        {
            buffer.clear();
            midi.clear();

            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);

            for (int at : otherNotes)
                if (at >= done && at < done + 256)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 100, (juce::uint8) 100), at - done);

            host.quarterNotes = done * 120.0 / (60.0 * 44100.0);
            instrument.render (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }

        instrument.frame.setPlayHead (nullptr);
        return out;
    }
}

TEST (VromPad, AStripLFOSweepsOnUnbrokenWhenNotesArriveInsideBlocks)
{
    for (bool hostPlays : { false, true })
    {
        SCOPED_TRACE (hostPlays ? "the host plays" : "the instrument's own clock");
        const auto plain = renderStripSweep ({}, hostPlays);
        const auto cut = renderStripSweep ({ 37, 300, 301, 700, 1023, 5000, 9999, 12100 }, hostPlays);
        ASSERT_EQ (plain.size(), cut.size());
        ASSERT_GT (vrom::test::largest (plain), 0.1f);

        // The sweep really moves the level, so a jump would show.
        float lowest = 1.0f, highest = 0.0f;

        for (size_t i = 1000; i < plain.size(); ++i)
        {
            lowest = std::min (lowest, std::abs (plain[i]));
            highest = std::max (highest, std::abs (plain[i]));
        }

        EXPECT_GT (highest - lowest, 0.05f);

        float worst = 0.0f;

        for (size_t i = 0; i < plain.size(); ++i)
            worst = std::max (worst, std::abs (plain[i] - cut[i]));

        EXPECT_LT (worst, 1.0e-4f);
    }
}

TEST (VromPad, BlocksOfAnySizeWithNotesAllocateNothingAndWaitForNoLock)
{
    for (int ratio : { 0, 1 })
    {
        SCOPED_TRACE (ratio == 0 ? "x1" : "x2");
        TwoPads p;
        p.product->getOverSampler().setRatio (ratio);
        tarq::test::pumpMessages();

        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);

        // One warm-up pass: the sounds' first reads and the voices' first starts.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int n : { 1, 2, 17, 255, 256, 257, 1000, 4096 })
            {
                SCOPED_TRACE (n);
                buffer.setSize (2, n, false, false, true);
                buffer.clear();
                midi.clear();

                for (int position : { 0, n / 2, n - 1 })
                {
                    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 90), position);
                    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 90), position);
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, 10000), position);
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), position);
                    midi.addEvent (juce::MidiMessage::noteOff (1, 38), position);
                }

                const test::ScopedAllocationCounter allocations;
                const test::ScopedLockWaitCounter waits;
                p.render (buffer, midi);

                if (pass == 1)
                {
                    EXPECT_EQ (allocations.getCount(), 0);
                    EXPECT_EQ (waits.getCount(), 0);
                }
            }
        }

        EXPECT_EQ (p.product->getSkippedBlockCount(), 0);
        EXPECT_EQ (p.product->getSkippedOversampledBlockCount(), 0);
    }
}

TEST (VromInstrumentThreads, EditsWhileBlocksRenderNeverBreakTheBlockNorLoseANote)
{
    TwoPads p;
    p.pad (0).getSoundSetups().getTypedItem (0)->getProvider().getSound()->getModeParameter()
        .setValue ((double) sampler::TobbelSound::PlayMode::loop);
    auto& group = *p.product->getVoiceGroups().getTypedItem (0);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    long allocationsInBlocks = 0;
    int heldAfterNoteOff = 0;

    // Each block starts a note on one pad and ends the one begun a block before on the other:
    // a looped layer sounds until its note-off, which never goes missing.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int n = 0;
        int quietBefore = 0;

        while (running.load())
        {
            const int keyOn = 36 + 2 * (n % 2), keyOff = 36 + 2 * ((n + 1) % 2);
            const int quiet = p.product->getSkippedBlockCount() + p.product->getRetriedNoteCount()
                              + p.frame.getSkippedBlockCount() + p.product->getSkippedOversampledBlockCount();

            // The note-off of two blocks ago was played, unless a block since met an edit (of the
            // frame, the grid or a lock below).
            if (n >= 2 && quiet == quietBefore && group.getVoiceForKey (keyOn) != nullptr)
                ++heldAfterNoteOff;

            quietBefore = quiet;
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOff (1, keyOff), (n * 53) % 128);
            midi.addEvent (juce::MidiMessage::noteOn (1, keyOn, (juce::uint8) 100), 128 + (n * 37) % 128);
            buffer.clear();

            {
                const test::ScopedAllocationCounter allocations;
                p.render (buffer, midi);
                allocationsInBlocks += allocations.getCount();
            }

            ++n;
            blocks.fetch_add (1);
        }
    });

    // A freeze's thread asks whether anything still sounds after each of its blocks, while
    // groups come and go.
    std::thread freeze ([&]
    {
        while (running.load())
        {
            p.product->isAnyVoiceGroupActive();
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    auto& history = p.frame.getHistory();
    auto& groups = p.product->getVoiceGroups();
    sampler::VoiceGroup* extraGroup = nullptr;
    const tarq::test::StressRun run (2000, [&] { return blocks.load() > 20; });

    for (int round = 0; run.goesOn(); ++round)
    {
        switch (round % 8)
        {
            case 0: p.pad (1).copyFrom (p.pad (0), &history); break;
            case 1: p.pad (0).flipWith (p.pad (1), &history); break;
            case 2: p.pad (round % 3).getPlayParameters().getPredelay().setValue (-0.01 * (round % 4)); break;
            case 3: p.addLayer (p.pad (2 + round % 3), p.b, false); break;
            case 4: p.pad (2 + round % 3).clear (&history); break;
            case 5: group.setVoiceLimit (4 + round % 5); break;
            case 6:
                extraGroup = new sampler::VoiceGroup();
                extraGroup->moveToList (&groups, -1, nullptr);
                break;
            default:
                if (extraGroup != nullptr)
                {
                    extraGroup->moveToList (nullptr, -1, nullptr);
                    delete std::exchange (extraGroup, nullptr);
                }

                p.pad (round % 2).setKey (36 + 2 * (round % 2));
                break;
        }

        tarq::test::pumpMessages (1);
    }

    running.store (false);
    audio.join();
    freeze.join();

    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (allocationsInBlocks, 0);
    EXPECT_EQ (heldAfterNoteOff, 0);

    // Every note ends: the last note-offs release what still sounds, all sound off fades it, and
    // every voice is back in its pool.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOff (1, 36), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 38), 0);
    p.render (buffer, midi);

    for (auto* voice : group.getActiveVoices())
        EXPECT_TRUE (voice->released);

    midi.clear();
    midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);

    for (int i = 0; i < 8; ++i)
    {
        p.render (buffer, midi);
        midi.clear();
    }

    EXPECT_EQ (voicesSounding (p), 0);

    for (auto* pad : p.product->getPadGrid().getTypedItems())
    {
        auto& padPool = dynamic_cast<sampler::dsp::VoiceSource&> (*pad);
        EXPECT_EQ (padPool.getNumFreeVoices(), padPool.getNumVoices());

        for (auto* setup : dynamic_cast<vrom::VromPad&> (*pad).getSoundSetups().getTypedItems())
            EXPECT_EQ (setup->getNumFreeVoices(), setup->getNumVoices());
    }
}
