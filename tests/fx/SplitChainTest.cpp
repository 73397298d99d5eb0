// SPDX-License-Identifier: GPL-3.0-or-later
#include "fx/ChainTestElements.h"
#include "fx/FxTestHelpers.h"

#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SplitChain.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using tarq::fx::SplitChain;
using tarq::routing::SSE2Buffer;
using tarq::test::DelayingElement;
using tarq::test::GainElement;

namespace
{
    constexpr double rate = 48000.0;

    /** A block whose channels differ everywhere: left = sin, right = a slower cos at half size. */
    SSE2Buffer makeTestSignal (int numFrames)
    {
        return tarq::test::makeStereoSine (numFrames, 7.0, 0.8, 0.3);
    }

    /** A gain element made by the registry, so that it is stored with its type name. */
    std::unique_ptr<tarq::fx::MultiFXChainElement> makeStoredGain()
    {
        // The registry has to know the type before it can create it by name. This runs for each
        // element made, so registering must stand being repeated.
        tarq::test::registerTestElementTypes();
        juce::XmlElement stored ("multifxchainelement");
        stored.setAttribute ("typename", "Test Gain");
        return tarq::fx::MultiFXChainElemtentManager::getInstance()->createFromXml (stored);
    }

    // Processes a copy, so the caller still has the input to compare with.
    SSE2Buffer render (SplitChain& split, const SSE2Buffer& input)
    {
        auto block = tarq::test::copyOf (input);
        split.processStereoBlock (block);
        return block;
    }
}

TEST (SplitChain, EveryDivisionWithEmptyBranchesGivesTheSignalBackOrDoublesIt)
{
    // In x2 both branches get the whole signal and their sum is twice the input. L/R and M/S hand
    // out parts that add up to the input again. A branch with its power off passes its signal on,
    // unlike a muted one, so x2 still doubles.
    struct Case { const char* name; double mode; bool branchesOn; double expectedGain; };

    for (auto c : { Case { "x2", 0, true, 2.0 }, Case { "x2, branches off", 0, false, 2.0 },
                    Case { "L/R", 1, true, 1.0 }, Case { "M/S", 2, true, 1.0 } })
    {
        SCOPED_TRACE (c.name);
        SplitChain split;
        split.getTypeParameter().setValue (c.mode);
        split.getBranchA().setPower (c.branchesOn);
        split.getBranchB().setPower (c.branchesOn);
        split.prepareToPlay (rate, 256);

        const auto input = makeTestSignal (256);
        const auto output = render (split, input);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_NEAR (output[i].left, c.expectedGain * input[i].left, 1e-12) << i;
            ASSERT_NEAR (output[i].right, c.expectedGain * input[i].right, 1e-12) << i;
        }
    }
}

TEST (SplitChain, EachBranchGetsItsPartOfTheSignal)
{
    // For M/S the middle is (1 + 0.5) / 2 = 0.75 and the side (1 - 0.5) / 2 = 0.25. Branch A makes
    // 0.375 of the middle, branch B 0.0625 of the side; left is their sum, right their difference.
    // In x2 the left is 1 * (0.5 + 0.25) = 0.75.
    struct Case { const char* name; double mode; double leftOut; double rightOut; };

    // Branch A x 0.5, branch B x 0.25, input (L, R) = (1, 0.5).
    for (auto c : { Case { "x2", 0, 0.75, 0.375 },
                    Case { "L/R", 1, 0.25, 0.25 },              // left from B (L x 0.25), right from A (R x 0.5)
                    Case { "M/S", 2, 0.375 + 0.0625, 0.375 - 0.0625 } })
    {
        SCOPED_TRACE (c.name);
        SplitChain split;
        split.getTypeParameter().setValue (c.mode);
        // The branch takes ownership and returns the element, so the pointer is good for as long
        // as the element stays in the branch.
        auto* a = dynamic_cast<GainElement*> (split.getBranchA().addElement (std::make_unique<GainElement>()));
        auto* b = dynamic_cast<GainElement*> (split.getBranchB().addElement (std::make_unique<GainElement>()));
        a->gain.setValue (0.5);
        b->gain.setValue (0.25);
        split.prepareToPlay (rate, 64);

        SSE2Buffer block (64);

        // A frame lists right before left, so this is left 1 and right 0.5.
        for (int i = 0; i < 64; ++i)
            block[i] = { 0.5, 1.0 };

        split.processStereoBlock (block);
        EXPECT_NEAR (block[63].left, c.leftOut, 1e-9);
        EXPECT_NEAR (block[63].right, c.rightOut, 1e-9);
    }
}

TEST (SplitChain, AMutedOrUnsoloedBranchContributesSilence)
{
    SplitChain split;
    split.prepareToPlay (rate, 128);
    const auto input = makeTestSignal (128);

    split.getBranchB().setMuted (true);
    auto output = render (split, input);
    // The two branches would double the signal, so one alone gives back exactly the input.
    EXPECT_NEAR (tarq::test::maxDifference (output, input), 0.0, 1e-12);  // branch A alone

    split.getBranchB().setMuted (false);
    // B is soloed first so that soloing A has something to cancel. B is no longer muted here, so
    // its silence comes from the solo alone.
    split.getBranchB().setSoloed (true);
    split.getBranchA().setSoloed (true);            // un-solos B: the set is exclusive
    EXPECT_FALSE (split.getBranchB().isSoloed());
    EXPECT_TRUE (split.getBranchA().isAudible());
    EXPECT_FALSE (split.getBranchB().isAudible());
    output = render (split, input);
    EXPECT_NEAR (tarq::test::maxDifference (output, input), 0.0, 1e-12);
}

TEST (SplitChain, ReportsTheSlowerBranchAtTheOuterRate)
{
    // The element's 100 samples count at the inner rate: at x4 they are 25 outer samples, at x2
    // they are 50. The other part, 5 or 48, is what the oversampler adds in that mode.
    struct Case { const char* name; int ratio; int mode; int latency; };

    for (auto c : { Case { "no oversampling", 0, 0, 100 }, Case { "x4 polyphase", 2, 0, 5 + 25 },
                    Case { "x2 linear phase", 1, 1, 50 + 48 } })
    {
        SCOPED_TRACE (c.name);
        SplitChain split;
        split.getRealtimeOversampler().setMode (c.mode);
        split.getRealtimeOversampler().setRatio (c.ratio);
        split.getBranchA().addElement (std::make_unique<DelayingElement> (100));
        split.prepareToPlay (rate, 128);

        EXPECT_EQ (split.getLatencySamples(), c.latency);
        // Alignment is counted in inner samples, so it is 100 at each ratio. The empty branch B
        // waits for A, and the slower branch itself is not delayed.
        EXPECT_EQ (split.getAlignmentDelayA(), 0);
        EXPECT_EQ (split.getAlignmentDelayB(), 100);
        // The ratio is a power of two: 2 makes the branches run at 4 * 48000 = 192000 Hz.
        EXPECT_EQ (split.getBranchB().getSampleRate(), rate * (1 << c.ratio));
    }
}

TEST (SplitChain, BranchesOfDifferentLatencyAreLinedUpSoTheSplitStillRebuildsTheSignal)
{
    struct Case { const char* name; double mode; double gain; };

    for (auto c : { Case { "x2", 0, 2.0 }, Case { "L/R", 1, 1.0 }, Case { "M/S", 2, 1.0 } })
    {
        SCOPED_TRACE (c.name);
        SplitChain split;
        split.getTypeParameter().setValue (c.mode);
        // Only branch A is late. Without the matching delay in B, L/R would have its right channel
        // 37 frames behind its left, and M/S would join a late middle to an early side.
        split.getBranchA().addElement (std::make_unique<DelayingElement> (37));
        split.prepareToPlay (rate, 64);

        // Odd block lengths, so the delays carry across block boundaries.
        const auto input = makeTestSignal (1000);
        // The 13-frame block is shorter than the 37-frame delay, so a delayed frame can have to
        // wait through more than one block.
        const auto output = tarq::test::renderInBlocks (input, { 64, 13, 50 },
            [&split] (SSE2Buffer& in, SSE2Buffer& out)
            {
                // The split works in place, while the helper wants a separate output, hence the
                // copy.
                split.processStereoBlock (in);
                out.setSize (in.getSize());
                std::copy (in.getFrames(), in.getFrames() + in.getSize(), out.getFrames());
            });

        for (int i = 0; i < 1000; ++i)
        {
            // The first 37 frames are silent; from then on output frame 37 matches input frame 0,
            // and so on.
            const double left = i < 37 ? 0.0 : c.gain * input[i - 37].left;
            const double right = i < 37 ? 0.0 : c.gain * input[i - 37].right;
            ASSERT_NEAR (output[i].left, left, 1e-12) << i;
            ASSERT_NEAR (output[i].right, right, 1e-12) << i;
        }
    }
}

TEST (SplitChain, AlignmentFollowsTheBranchesWhenTheirContentsChange)
{
    SplitChain split;
    split.prepareToPlay (rate, 64);
    split.getBranchB().addElement (std::make_unique<DelayingElement> (20));
    // The alignment is brought up to date through the message queue, so the queue has to run
    // before the delays are checked. The same holds after the mute below.
    tarq::test::pumpMessages();
    EXPECT_EQ (split.getAlignmentDelayA(), 20);
    EXPECT_EQ (split.getAlignmentDelayB(), 0);

    // A muted element does not delay the signal, so it is not lined up with.
    split.getBranchB().getTypedItem (0)->setMuted (true);
    tarq::test::pumpMessages();
    EXPECT_EQ (split.getAlignmentDelayA(), 0);
    // The branch now adds no delay, so the reported latency drops with the alignment.
    EXPECT_EQ (split.getLatencySamples(), 0);

    auto block = makeTestSignal (64);
    // Counting starts after the test signal has been made, so only allocations during the audio
    // pass itself would show.
    tarq::test::ScopedAllocationCounter allocations;
    split.processStereoBlock (block);
    EXPECT_EQ (allocations.getCount(), 0);
}

TEST (SplitChain, WritingAndReadingKeepsPinnedTheModeAndBothBranches)
{
    tarq::test::registerTestElementTypes();
    SplitChain split;
    split.setPinned (true);
    split.getTypeParameter().setValue (2.0);
    // One element in A and two in B, so branches swapped on reading would be noticed. They come
    // from the registry because reading back makes them again from their type name.
    split.getBranchA().addElement (makeStoredGain());
    split.getBranchB().addElement (makeStoredGain());
    split.getBranchB().addElement (makeStoredGain());
    split.getBranchB().setMuted (true);

    juce::XmlElement parent ("chain");
    split.addToXml (parent, 0);
    auto* element = parent.getChildByName ("splitchain");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("pinned"), "1");
    // The two branches are stored under different names, which is how each finds its own content
    // again.
    EXPECT_NE (element->getChildByName ("amultifxchain"), nullptr);
    EXPECT_NE (element->getChildByName ("bmultifxchain"), nullptr);

    SplitChain copy;
    copy.restoreFromXml (parent, 0, nullptr);
    EXPECT_TRUE (copy.isPinned());
    EXPECT_EQ (copy.getTypeParameter().getValue(), 2.0);
    EXPECT_EQ (copy.getTypeParameter().getValueText(), "M/S");
    EXPECT_EQ (copy.getBranchA().getNumItems(), 1);
    EXPECT_EQ (copy.getBranchB().getNumItems(), 2);
    EXPECT_TRUE (copy.getBranchB().isMuted());
    EXPECT_EQ (copy.getBranchA().getName(), "A");

    // The order is part of the contract: A first, then B.
    const auto chains = copy.getChildChains();
    ASSERT_EQ (chains.size(), 2);
    EXPECT_EQ (chains[0], &copy.getBranchA());
    EXPECT_EQ (chains[1], &copy.getBranchB());
    EXPECT_EQ (copy.getMainParameters(), (juce::Array<tarq::core::Parameter*> { &copy.getTypeParameter() }));
}

TEST (SplitChain, TrashingTakesTheBranchContentsAlongAndOneUndoBringsThemBack)
{
    tarq::test::registerTestElementTypes();
    tarq::core::TarqHistory history;
    tarq::fx::MultiFXChain chain (false);
    auto* split = dynamic_cast<SplitChain*> (chain.addElement (std::make_unique<SplitChain>()));
    ASSERT_NE (split, nullptr);
    split->getBranchA().addElement (std::make_unique<GainElement>());
    split->getBranchB().addElement (std::make_unique<GainElement>());

    // Opened before the removal, so that taking the split out and emptying both branches become
    // one undo step.
    history.beginNewTransaction ("remove");
    split->moveToTrash (&history);
    EXPECT_EQ (chain.getNumItems(), 0);
    // The split is out of the chain but still alive, and the test goes on using its pointer. Its
    // branches were emptied along with it.
    EXPECT_EQ (split->getBranchA().getNumItems(), 0);
    EXPECT_EQ (split->getBranchB().getNumItems(), 0);

    // One undo must restore both levels: the split in its chain and the elements in its branches.
    EXPECT_TRUE (history.undo());
    EXPECT_EQ (chain.getNumItems(), 1);
    EXPECT_EQ (split->getBranchA().getNumItems(), 1);
    EXPECT_EQ (split->getBranchB().getNumItems(), 1);
}

TEST (SplitChain, ShownBranchAndPinnedSendAChangeOnlyWhenTheyChange)
{
    SplitChain split;
    tarq::test::ChangeCounter changes (split);
    split.setShownBranch (&split.getBranchB());
    split.setShownBranch (&split.getBranchB());
    // The counter gives a running total. The second call named the branch already shown and adds
    // nothing.
    EXPECT_EQ (changes.pumpAndCount(), 1);
    EXPECT_EQ (split.getShownBranch(), &split.getBranchB());

    // The split starts unpinned, so this is no change and the total stays at 1.
    split.setPinned (false);
    EXPECT_EQ (changes.pumpAndCount(), 1);
    split.setPinned (true);
    // This is a real change, so the total goes up to 2.
    EXPECT_EQ (changes.pumpAndCount(), 2);
}

TEST (SplitChain, OneMadeDirectlyIsStoredWithItsTypeAndComesBackInAChain)
{
    // Made with its constructor, not by its factory, as code that builds a chain does.
    tarq::test::registerTestElementTypes();
    tarq::fx::MultiFXChain chain (false);
    auto* split = dynamic_cast<SplitChain*> (chain.addElement (std::make_unique<SplitChain>()));
    ASSERT_NE (split, nullptr);
    // Builds a nest to store: chain, split, branch A, sub-chain, its nested chain and a gain
    // element inside that.
    auto* sub = dynamic_cast<tarq::fx::MultiFXSubChain*> (split->getBranchA().addElement (std::make_unique<tarq::fx::MultiFXSubChain>()));
    ASSERT_NE (sub, nullptr);
    sub->getNestedChain().addElement (makeStoredGain());
    EXPECT_EQ (split->getIconName(), "splitChain");
    ASSERT_NE (split->getPresetList(), nullptr);

    juce::XmlElement parent ("state");
    chain.addToXml (parent, 0);
    // The first child is the stored chain, and its first child the stored split.
    const auto* stored = parent.getFirstChildElement()->getFirstChildElement();
    ASSERT_NE (stored, nullptr);
    // Reading depends on this name: without it the registry could not tell which type to make.
    EXPECT_EQ (stored->getStringAttribute ("typename"), "SplitChain");

    tarq::fx::MultiFXChain copy (false);
    // The copy is built from the XML alone, so each level checked below must have been written out
    // and made again by type.
    copy.restoreFromXml (parent, 0, nullptr);
    ASSERT_EQ (copy.getNumItems(), 1);
    auto* readSplit = dynamic_cast<SplitChain*> (copy.getTypedItem (0));
    ASSERT_NE (readSplit, nullptr);
    // An ASSERT, because the item is fetched and used right after; going on with an empty branch
    // would read an item that is not there.
    ASSERT_EQ (readSplit->getBranchA().getNumItems(), 1);
    auto* readSub = dynamic_cast<tarq::fx::MultiFXSubChain*> (readSplit->getBranchA().getTypedItem (0));
    ASSERT_NE (readSub, nullptr);
    EXPECT_EQ (readSub->getNestedChain().getNumItems(), 1);
}
