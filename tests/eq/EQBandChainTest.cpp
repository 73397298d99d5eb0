// SPDX-License-Identifier: GPL-3.0-or-later
// Plain EQ bands that follow each other in a chain run as one cascade: the same frames, bit for
// bit, as each band on its own, at every block size and with bands that cannot join (a wet level
// below 1, a unity band) between them; no allocation; edits while a thread renders.

#include "EqTestHelpers.h"

#include "Tarqlib/eq/EQBand.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"

#include "fx/FxTestHelpers.h"
#include "support/RealTimeCounters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 44100.0;
    constexpr int preparedBlock = 256;

    struct Setting { int type; double hz, gainDb; double wet; };

    // Eleven bands: a run of three, one at wet 0.7 (alone), a unity band inside a run of seven
    // (more than one run holds).
    const std::vector<Setting> settings {
        { eq::peak, 60.0, 4.0, 1.0 }, { eq::peak, 250.0, -3.0, 1.0 }, { eq::highShelf, 6000.0, 2.0, 1.0 },
        { eq::peak, 900.0, 5.0, 0.7 },
        { eq::peak, 1000.0, 3.0, 1.0 }, { eq::peak, 2500.0, -5.0, 1.0 }, { eq::peak, 4000.0, 0.0, 1.0 },
        { eq::lowShelf, 120.0, -2.0, 1.0 }, { eq::peak, 8000.0, 6.0, 1.0 }, { eq::peak, 12000.0, -6.0, 1.0 },
        { eq::peak, 300.0, 1.5, 1.0 } };

    void configure (eq::EQBand& band, const Setting& s)
    {
        setBand (band, s.type, s.hz, s.gainDb);
        band.getWetParameter().setValue (s.wet);
    }

    /** The bands in a chain, and the same bands on their own. */
    struct Pair
    {
        Pair()
        {
            for (size_t i = 0; i < settings.size(); ++i)
            {
                chained.push_back (dynamic_cast<eq::EQBand*> (chain.addElement (std::make_unique<eq::EQBand>())));
                alone.push_back (std::make_unique<eq::EQBand>());
            }

            chain.prepareToPlay (rate, preparedBlock);

            for (size_t i = 0; i < settings.size(); ++i)
            {
                alone[i]->prepareToPlay (rate, preparedBlock);
                configure (*chained[i], settings[i]);
                configure (*alone[i], settings[i]);
            }
        }

        fx::MonoPhonicMultiFXChain chain;
        std::vector<eq::EQBand*> chained;
        std::vector<std::unique_ptr<eq::EQBand>> alone;
    };
}

TEST (EQBandChain, PlainBandsRunAsOneCascadeWithEachBandsNumbers)
{
    for (int blockSize : { 1, 37, 256, 300 })
    {
        SCOPED_TRACE (blockSize);
        Pair pair;
        auto input = makeNoise (4000, 0.5, 41);
        SSE2Buffer a (blockSize), b (blockSize);

        for (int start = 0; start < input.getSize(); start += blockSize)
        {
            const int n = std::min (blockSize, input.getSize() - start);
            a.setSizeWithinCapacity (n);
            b.setSizeWithinCapacity (n);
            std::copy (input.getFrames() + start, input.getFrames() + start + n, a.getFrames());
            std::copy (input.getFrames() + start, input.getFrames() + start + n, b.getFrames());

            pair.chain.processStereoBlock (a);

            for (auto& band : pair.alone)
                band->processStereoBlock (b);

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (a[i].left, b[i].left) << start + i;
                ASSERT_EQ (a[i].right, b[i].right) << start + i;
            }
        }

        EXPECT_GT (peakOf (input, 0, input.getSize()), 0.1);
        EXPECT_EQ (pair.chain.getSkippedBlockCount(), 0);
    }
}

TEST (EQBandChain, ACascadeAllocatesNothing)
{
    Pair pair;
    auto block = makeNoise (preparedBlock, 0.5, 42);

    ScopedAllocationCounter counter;
    for (int i = 0; i < 16; ++i)
        pair.chain.processStereoBlock (block);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (EQBandChainThreads, EditsWhileTheChainRenders)
{
    // Gains and wet levels changed while blocks run: every block is
    // finite and the lock order holds (the test fails on any violation).
    Pair pair;
    std::atomic<bool> running { true };

    std::thread editor ([&]
    {
        for (int k = 0; running.load(); ++k)
        {
            auto& band = *pair.chained[(size_t) (k % (int) pair.chained.size())];
            band.getGainParameter().setValue ((k % 7 - 3) / 15.0);
            pair.chained[5]->getWetParameter().setValue (k % 2 == 0 ? 1.0 : 0.5);
        }
    });

    auto input = makeNoise (preparedBlock, 0.5, 43);
    int notFinite = 0;

    for (int block = 0; block < 3000; ++block)
    {
        auto frames = copyOf (input);
        pair.chain.processStereoBlock (frames);

        for (int i = 0; i < frames.getSize(); ++i)
            notFinite += std::isfinite (frames[i].left) && std::isfinite (frames[i].right) ? 0 : 1;
    }

    running = false;
    editor.join();
    EXPECT_EQ (notFinite, 0);
}

TEST (EQBandChainThreads, ABandWhoseLockAnEditHoldsEndsTheRunAndPassesTheBlock)
{
    // The second band's render lock held: the first band runs alone, the second passes the
    // block (counted), and the others still run as cascades: the frames of the bands on their
    // own without the second.
    Pair pair;
    std::atomic<bool> held { false }, release { false };
    std::thread editor ([&]
    {
        const juce::ScopedLock sl (pair.chained[1]->getRealtimeOversampler().getLock());
        held = true;

        while (! release)
            std::this_thread::yield();
    });

    while (! held)
        std::this_thread::yield();

    auto a = makeNoise (preparedBlock, 0.5, 44);
    auto b = copyOf (a);
    pair.chain.processStereoBlock (a);
    release = true;
    editor.join();

    for (size_t i = 0; i < pair.alone.size(); ++i)
        if (i != 1)
            pair.alone[i]->processStereoBlock (b);

    EXPECT_EQ (maxDifference (a, b), 0.0);
    EXPECT_EQ (pair.chained[1]->getSkippedBlockCount(), 1);
}
