// SPDX-License-Identifier: GPL-3.0-or-later
// Several instruments in one process, as a host runs a project: what the message thread does to
// one of them (strips and EQs that come and go, presets) costs the others nothing: no silent
// block, no wait, no allocation on their audio threads, and their message-thread work never
// waits for their audio.

#include "InstrumentTestRig.h"

#include "support/RealTimeCounters.h"
#include "support/TestHelpers.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/dsp/FFTWrapper.h"
#include "Tarqlib/fx/CompStrip.h"
#include "Tarqlib/routing/Bus.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

using namespace tarq;

namespace
{
    /** Plans made at once (the filters' sizes are the point here, not their speed); the rate. */
    double quickPlans()
    {
        eq::FFTWrapper::getInstance()->setPlanningFlags (eq::FFTWrapper::estimatePlanningFlags);
        return 44100.0;
    }

    /** An instrument with the factory kit whose pads all deliver into one bus, which carries a
        "GR-U-M-E" strip and a linear-phase EQ. */
    struct KitWithEffectBus
    {
        KitWithEffectBus() : instrument (quickPlans(), 128), bus (vrom::test::addPadsBus (instrument))
        {
            bus.addElement (vrom::test::makeElement ("GR-U-M-E"));
            bus.addElement (vrom::test::makeLinearPhaseEQ());
            instrument.prepare (44100.0, 128);
        }

        /** Every count of a block that did not render whole. */
        long skippedBlocks() const
        {
            auto& product = *instrument.product;
            long total = instrument.frame.getSkippedBlockCount() + product.getSkippedBlockCount()
                       + product.getSkippedOversampledBlockCount() + product.getBusList().getSkippedBlockCount()
                       + bus.getSkippedBlockCount();

            for (auto* element : bus.getTypedItems())
            {
                total += element->getSkippedBlockCount();

                if (auto* e = dynamic_cast<eq::EQScenes*> (element))
                    total += e->getScene().getSkippedBlockCount();
            }

            return total;
        }

        vrom::test::Instrument instrument;
        routing::Bus& bus;
    };

    /** What one audio thread saw. */
    struct AudioThreadRecord
    {
        std::atomic<long> blocks { 0 }, allocations { 0 }, waits { 0 };
    };

    /** Renders 128-frame blocks at the pace of 44.1 kHz with a note in every block until told
        to stop, counting what each block allocated and waited for. */
    void renderPaced (vrom::test::Instrument& instrument, AudioThreadRecord& record, const std::atomic<bool>& running)
    {
        constexpr int block = 128;
        const auto period = std::chrono::microseconds (block * 1000000 / 44100);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        auto next = std::chrono::steady_clock::now();

        for (int n = 0; running.load(); ++n)
        {
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + n % 16, (juce::uint8) 100), (n * 37) % block);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (n + 8) % 16), (n * 53) % block);
            buffer.clear();

            {
                const test::ScopedAllocationCounter allocations;
                const test::ScopedLockWaitCounter waits;
                instrument.render (buffer, midi);
                record.allocations += allocations.getCount();
                record.waits += waits.getCount();
            }

            ++record.blocks;
            next += period;
            std::this_thread::sleep_until (next);
        }
    }
}

TEST (VromMultiInstanceThreads, EditsAndPresetsInOneInstanceNeverDisturbTheOthers)
{
    const vrom::test::InstalledFactoryDefaults installed;
    ASSERT_TRUE (test::ScopedLockWaitCounter::isAvailable());

    std::array<std::unique_ptr<KitWithEffectBus>, 4> kits;

    for (auto& kit : kits)
    {
        kit = std::make_unique<KitWithEffectBus>();
        ASSERT_EQ (kit->instrument.product->getVromPadGrid().getNumItems(), 16);
    }

    auto& edited = *kits[0];
    auto& history = edited.instrument.frame.getHistory();
    const auto preset = edited.instrument.product->createPreset (&edited.instrument.product->getPresets(), 1);
    ASSERT_NE (preset, nullptr);

    std::array<long, 4> skippedBefore {};

    for (size_t i = 0; i < kits.size(); ++i)
        skippedBefore[i] = kits[i]->skippedBlocks();

    std::atomic<bool> running { true };
    std::array<AudioThreadRecord, 4> records;
    std::vector<std::thread> audio;

    for (size_t i = 0; i < kits.size(); ++i)
        audio.emplace_back ([&, i] { renderPaced (kits[i]->instrument, records[i], running); });

    // The message thread edits the first instrument: strips and EQs come and go on its bus
    // (every strip in the process lists them), and presets with strips and EQs are loaded.
    auto& product = *edited.instrument.product;

    for (int round = 0; round < 15; ++round)
    {
        auto& bus = *product.getBusList().getTypedItem (0);
        const int added = bus.getNumItems() - 2;

        switch (round % 5)
        {
            case 0:  bus.addElement (vrom::test::makeElement ("GR-U-M-E")); break;
            case 1:  bus.addElement (vrom::test::makeLinearPhaseEQ()); break;
            case 2:  if (added > 0) bus.getTypedItem (2)->moveToTrash (&history); break;
            case 3:  product.presetChanged (&product.getPresets(), *preset, nullptr, 1); break;
            default: if (added > 0) bus.getTypedItem (bus.getNumItems() - 1)->moveToTrash (&history); break;
        }

        // What was deleted goes with the undo steps, as a long session's history lets it go.
        history.clearUndoHistory();
        test::pumpMessages (10);
    }

    running.store (false);

    for (auto& t : audio)
        t.join();

    for (size_t i = 1; i < kits.size(); ++i)
    {
        SCOPED_TRACE ("instrument " + juce::String ((int) i));
        EXPECT_GT (records[i].blocks.load(), 100);
        EXPECT_EQ (kits[i]->skippedBlocks() - skippedBefore[i], 0);
        EXPECT_EQ (records[i].waits.load(), 0);
        EXPECT_EQ (records[i].allocations.load(), 0);
    }

    history.clearUndoHistory();
}

TEST (VromMultiInstanceThreads, AStripAddedElsewhereNeverMakesTheMessageThreadWaitForABlock)
{
    // The second instrument's block holds its oversampler's lock while it renders; strips come
    // and go in the first, and every live strip of the process lists them.
    KitWithEffectBus first, second;
    ASSERT_TRUE (test::ScopedLockWaitCounter::isAvailable());
    auto& history = first.instrument.frame.getHistory();

    auto& blockLock = second.instrument.product->getOverSampler().getLock();
    const test::LockHeldElsewhere block (blockLock);
    const test::ScopedLockWaitCounter waits (blockLock);

    for (int round = 0; round < 4; ++round)
    {
        first.bus.addElement (vrom::test::makeElement ("GR-U-M-E"));
        test::pumpMessages (20);
        first.bus.getTypedItem (first.bus.getNumItems() - 1)->moveToTrash (&history);
        test::pumpMessages (20);
    }

    EXPECT_EQ (waits.getCount(), 0);
    EXPECT_TRUE (block.isHeld());
    history.clearUndoHistory();
}
