// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstrumentTestRig.h"

#include "Vrom/SlaveInstance.h"

#include "support/TestHelpers.h"

#include "Tarqlib/library/SQLLiteConnection.h"
#include "Tarqlib/library/TaggedItem.h"
#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/routing/Bus.h"

#include <gtest/gtest.h>

using namespace tarq;
using vrom::test::Instrument;

namespace
{
    /** Enables output buses until the frame has the number of output channels, and prepares. */
    void useOutputChannels (Instrument& instrument, int numOutputs)
    {
        auto layout = instrument.frame.getBusesLayout();

        // Each bus is a stereo pair, so the bus stays on while its first channel is below the
        // count. With 4 outputs, buses 0 and 1 are stereo (0 and 2 are below 4) and bus 2 and
        // later ones are disabled. The count has to be even for the check below to hold.
        for (int bus = 0; bus < layout.outputBuses.size(); ++bus)
            layout.outputBuses.getReference (bus) = bus * 2 < numOutputs ? juce::AudioChannelSet::stereo()
                                                                        : juce::AudioChannelSet::disabled();
        ASSERT_TRUE (instrument.frame.setBusesLayout (layout));
        ASSERT_EQ (instrument.frame.getTotalNumOutputChannels(), numOutputs);
        // A new bus layout changes the channel count the frame was prepared for, so it is prepared
        // again at the rate and block size it had.
        instrument.prepare (instrument.rate, instrument.block);
    }

    /** The library's item for a file stored in its database under the id. */
    std::unique_ptr<library::TaggedItem> storedItem (library::Tagomat& library, int id, const juce::File& file,
                                                     const juce::String& type)
    {
        juce::Result opened = juce::Result::ok();
        auto connection = library.getDatabase().openConnection (opened);
        EXPECT_TRUE (opened.wasOk());
        // The item below is given the id and the type but no path, so the row must be stored first
        // for the item to lead to the file. An id can be used once per database.
        connection->run ("INSERT INTO data (id,name,type,path) VALUES (?,?,?,?)",
                         { id, file.getFileNameWithoutExtension(), type, file.getFullPathName() });
        return std::make_unique<library::TaggedItem> (&library, id, 0.0, type);
    }

    /** The largest magnitude of each output pair over blocks rendered for about a second. */
    std::vector<float> loudestPerPair (Instrument& instrument, int numChannels)
    {
        // One entry per pair: channels 0 and 1 go to entry 0, channels 2 and 3 to entry 1.
        std::vector<float> loudest ((size_t) numChannels / 2, 0.0f);
        juce::AudioBuffer<float> buffer (numChannels, instrument.block);
        juce::MidiBuffer midi;

        // 170 blocks of 256 frames are 43520 frames, 0.99 s at 44100 Hz.
        for (int block = 0; block < 170; ++block)
        {
            // The output is left in the buffer, so without clearing it would go into the next
            // block as input.
            buffer.clear();
            instrument.render (buffer, midi);

            for (int c = 0; c < numChannels; ++c)
                loudest[(size_t) c / 2] = juce::jmax (loudest[(size_t) c / 2], buffer.getMagnitude (c, 0, instrument.block));

            // Blocks are rendered faster than they would be played, while the reader runs in its
            // own time. The pause comes after every 2048 frames, 46 ms of sound, with a block size
            // of 256.
            if (block % 8 == 0)
                juce::Thread::sleep (2);    // lets the player's reader keep ahead
        }

        return loudest;
    }

    /** Waits out the newest preview's start delay and until its reader has filled ahead, however
        long a busy machine takes to run the reader. */
    void waitUntilPreviewBuffered (Instrument& instrument)
    {
        juce::Thread::sleep (sampler::AudioFilePlayerThread::startDelayMs + 20);
        // A second preview in the same test starts another playback, and the fill level that
        // matters is that of the latest one.
        auto* newest = instrument.product->getFilePlayer()->getNewestPlayback();
        ASSERT_NE (newest, nullptr);
        const auto giveUpAt = juce::Time::getMillisecondCounter() + 20000;

        // The time limit keeps a reader that never fills from hanging the test; the expectation
        // after the loop then reports it. 4096 frames are 16 blocks of 256.
        while (newest->getNumBuffered() < 4096 && juce::Time::getMillisecondCounter() < giveUpAt)
            juce::Thread::sleep (2);

        EXPECT_GE (newest->getNumBuffered(), 4096);
    }
}

TEST (VromLibrary, TheProductPreviewsFileKindsThroughItsPlayerAndPresetKindsThroughItsPreviewInstance)
{
    Instrument instrument;
    auto* library = instrument.product->getLibrary();
    ASSERT_NE (library, nullptr);
    ASSERT_NE (instrument.product->getPreviewNode(), nullptr);
    EXPECT_EQ (library->getPlayer(), instrument.product->getFilePlayer());

    // The node plays at the instrument's rate in pieces of 512.
    EXPECT_EQ (instrument.product->getFilePlayer()->getSampleRate(), 44100.0);
    EXPECT_EQ (instrument.product->getFilePlayer()->getBlockSize(), 512);

    struct Kind { const char* type; const char* icon; bool player; };
    // The order counts: the entries are compared by index with the library's item types. The last
    // value says whether the file player or the preview instance handles the type.
    const Kind kinds[] = { { "FLAC file", "flac", true }, { "WAV file", "wav", true }, { "AIFF file", "aiff", true },
                           { "OGG supported file", "ogg", true }, { "VromPad", "pad", false },
                           { "Vrom", "pads", false }, { "SoundSetup", "layer", false } };

    // Equal counts keep kinds[i] inside the array in the loop below.
    ASSERT_EQ (library->getNumItemTypes(), (int) std::size (kinds));

    for (int i = 0; i < library->getNumItemTypes(); ++i)
    {
        SCOPED_TRACE (kinds[i].type);
        auto* entry = library->getItemType (i);
        EXPECT_EQ (entry->descriptor->getTypeName(), kinds[i].type);
        EXPECT_EQ (entry->descriptor->getIconName(), kinds[i].icon);

        // The two branches are pointers to different classes, so both are cast to the common base,
        // which also makes the address comparable with the entry's handler.
        routing::TaggedItemHandler* handler = kinds[i].player
            ? static_cast<routing::TaggedItemHandler*> (instrument.product->getFilePlayer())
            : static_cast<routing::TaggedItemHandler*> (instrument.product->getPreviewInstance());
        EXPECT_EQ (entry->handler.get(), handler);
    }

    // A whole state carries the library's settings; a preset does not.
    instrument.product->getFilePlayer()->getVolume().setValue (-12.0);
    juce::XmlElement state ("state"), preset ("preset");
    // Both elements are written from the same product; 0 puts the library's element in and 2
    // leaves it out.
    instrument.product->writeXmlAttributes (state, 0);
    instrument.product->writeXmlAttributes (preset, 2);
    EXPECT_NE (library->getXmlChild (state), nullptr);
    EXPECT_EQ (library->getXmlChild (preset), nullptr);

    // Moved away from -12, so that finding -12 again can come from nothing but reading the state.
    instrument.product->getFilePlayer()->getVolume().setValue (0.0);
    instrument.product->readXmlAttributes (state, 0, nullptr);
    EXPECT_EQ (instrument.product->getFilePlayer()->getVolume().getValue(), -12.0);
}

TEST (VromLibrary, AWavPreviewIsHeardOnTheFirstPairOrOnThePairOfTheChosenBus)
{
    Instrument instrument;
    useOutputChannels (instrument, 4);
    auto& library = *instrument.product->getLibrary();
    // 60000 frames are 1.36 s, longer than the 0.99 s rendered per measurement, so the preview
    // does not run out while it is measured.
    const auto file = vrom::test::writeStepWav ("preview.wav", 44100.0, 60000, 0.5f, 2);
    auto item = storedItem (library, 1, file, "WAV file");

    item->preview();
    ASSERT_TRUE (instrument.product->getFilePlayer()->isPlaying());
    waitUntilPreviewBuffered (instrument);

    auto loudest = loudestPerPair (instrument, 4);
    // -6 dB is a gain of about 0.501, so the step of 0.5 arrives at about 0.251. The second pair
    // has to be exactly zero, with nothing spilling over.
    EXPECT_NEAR (loudest[0], 0.5f * juce::Decibels::decibelsToGain (-6.0f), 0.01f);
    EXPECT_EQ (loudest[1], 0.0f);

    // A bus on the second pair takes the previews from now on.
    auto* bus = new routing::Bus (instrument.product->getBusList());
    bus->moveToList (&instrument.product->getBusList(), -1, nullptr);
    // The value 2 puts the bus on the second output pair, as the measurement below shows. The bus
    // joins the list before it is chosen for the previews.
    bus->getOutParameter().setValue (2.0);
    instrument.product->getPreviewOutput().setItemDirect (bus);
    instrument.prepare (instrument.rate, instrument.block);

    item->preview();
    waitUntilPreviewBuffered (instrument);
    loudest = loudestPerPair (instrument, 4);
    // A loose limit, as this part is about where the preview goes and not how loud it is. The
    // exact zero on the first pair also shows that nothing of the earlier preview is left there.
    EXPECT_GT (loudest[1], 0.05f);
    EXPECT_EQ (loudest[0], 0.0f);

    // The list is shared by the whole program, so it is emptied for the tests that follow.
    tarq::library::VansedFileList::getInstance()->clear();
}
