// SPDX-License-Identifier: GPL-3.0-or-later
#include "fx/ChainTestElements.h"
#include "fx/FxTestHelpers.h"

#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/MultiFXSubChain.h"

#include <gtest/gtest.h>

using tarq::fx::MultiFXChain;
using tarq::fx::MultiFXSubChain;
using tarq::routing::SSE2Buffer;
using tarq::test::DelayingElement;
using tarq::test::GainElement;

namespace
{
    constexpr double rate = 48000.0;

    // Makes the sub-chain the way a stored one is made. The typename attribute selects the
    // factory; the tag differs from the "multifxchainelement" used for other types.
    std::unique_ptr<MultiFXSubChain> makeFromRegistry()
    {
        tarq::test::registerTestElementTypes();
        juce::XmlElement stored ("multifxsubchain");
        stored.setAttribute ("typename", "MultiFxChain");
        auto element = tarq::fx::MultiFXChainElemtentManager::getInstance()->createFromXml (stored);
        return std::unique_ptr<MultiFXSubChain> (dynamic_cast<MultiFXSubChain*> (element.release()));
    }
}

TEST (MultiFXSubChain, ANewSubChainIsStoredWithItsBarWidthNestedChainAndTypeName)
{
    auto subChain = makeFromRegistry();
    ASSERT_NE (subChain, nullptr);

    juce::XmlElement parent ("chain");
    subChain->addToXml (parent, 0);
    auto* element = parent.getChildByName ("multifxsubchain");
    ASSERT_NE (element, nullptr);
    // 0.25 is the width of a new sub-chain; the restore test further down relies on it as well.
    EXPECT_EQ (element->getStringAttribute ("barwidth"), "0.25");
    EXPECT_EQ (element->getStringAttribute ("typename"), "MultiFxChain");
    auto* nested = element->getChildByName ("multifxchain");
    ASSERT_NE (nested, nullptr);
    EXPECT_EQ (nested->getStringAttribute ("enabled"), "1");

    MultiFXSubChain::Factory factory;
    // The factory carries two names. Stored elements are found by the type name "MultiFxChain", so
    // that is the one that must not change if existing data is to load.
    EXPECT_EQ (factory.getName(), "SubChain");
    EXPECT_EQ (factory.getElementTypeName(), "MultiFxChain");
    EXPECT_FALSE (factory.isAvailable (1));
}

TEST (MultiFXSubChain, LatencyIsTheOwnOversamplerPlusTheNestedSumAtTheOuterRate)
{
    struct Case { const char* name; int ratio; int mode; int latency; };

    // The nested elements delay by 48 + 16 = 64 frames, counted at the nested rate. At x2 that is
    // 64 / 2 = 32 outer frames, to which the sub-chain's own oversampler adds 3 in polyphase mode
    // or 48 in linear phase.
    for (auto c : { Case { "no oversampling", 0, 0, 64 }, Case { "x2 polyphase", 1, 0, 3 + 32 },
                    Case { "x2 linear phase", 1, 1, 48 + 32 } })
    {
        SCOPED_TRACE (c.name);
        MultiFXSubChain subChain;
        subChain.getRealtimeOversampler().setMode (c.mode);
        subChain.getRealtimeOversampler().setRatio (c.ratio);
        subChain.getNestedChain().addElement (std::make_unique<DelayingElement> (48));
        subChain.getNestedChain().addElement (std::make_unique<DelayingElement> (16));
        subChain.prepareToPlay (rate, 256);

        EXPECT_EQ (subChain.getLatencySamples(), c.latency);
        // The ratio is an exponent: 1 << 1 is 2, so the nested chain runs at 96000.
        EXPECT_EQ (subChain.getNestedChain().getSampleRate(), rate * (1 << c.ratio));
    }
}

TEST (MultiFXSubChain, TheNestedChainRendersAtTheProcessedRate)
{
    MultiFXSubChain subChain;
    subChain.getRealtimeOversampler().setRatio (1);
    auto* gain = dynamic_cast<GainElement*> (subChain.getNestedChain().addElement (std::make_unique<GainElement>()));
    ASSERT_NE (gain, nullptr);
    gain->gain.setValue (0.5);
    subChain.prepareToPlay (rate, 256);

    // The second argument comes to about 21.33, the number of cycles a 1000 Hz tone makes in 1024
    // frames at 48000 Hz.
    const auto input = tarq::test::makeStereoSine (1024, 1024 * 1000.0 / rate, 1.0, 0.5);
    auto block = tarq::test::copyOf (input);
    subChain.processStereoBlock (block);

    EXPECT_EQ (gain->getSampleRate(), 2 * rate);    // the nested element runs at the doubled rate
    // The block is four times as long as the 256 frames announced to prepareToPlay(), and the
    // check leaves open in how many parts it reaches the element.
    EXPECT_GT (gain->processCalls, 0);
    // Measured from frame 512, after the oversampling filters have settled. The 480 frames are ten
    // whole periods of 48 frames, so the delay shifts the phase but not the level, and the ratio
    // shows the gain of 0.5.
    EXPECT_NEAR (tarq::test::rmsOfLeft (block, 512, 480) / tarq::test::rmsOfLeft (input, 512, 480), 0.5, 0.01);

    // Switched off, the nested chain passes the oversampled block to the dry/wet mix unchanged.
    subChain.getNestedChain().setPower (false);
    block = tarq::test::copyOf (input);
    // Only the nested chain is off. The sub-chain still oversamples, so the level is compared with
    // a tolerance and not sample by sample.
    subChain.processStereoBlock (block);
    EXPECT_NEAR (tarq::test::rmsOfLeft (block, 512, 480) / tarq::test::rmsOfLeft (input, 512, 480), 1.0, 0.01);
}

TEST (MultiFXSubChain, ChildChainsListTheOuterNestedChainFirst)
{
    MultiFXSubChain outer;
    auto* inner = dynamic_cast<MultiFXSubChain*> (outer.getNestedChain().addElement (std::make_unique<MultiFXSubChain>()));
    ASSERT_NE (inner, nullptr);

    // The list goes down through all levels: first the chain directly inside outer, then the one
    // inside the inner sub-chain.
    const auto chains = outer.getChildChains();
    ASSERT_EQ (chains.size(), 2);
    EXPECT_EQ (chains[0], &outer.getNestedChain());
    EXPECT_EQ (chains[1], &inner->getNestedChain());
    EXPECT_TRUE (inner->getNestedChain().isNestedIn (outer.getNestedChain()));
    EXPECT_TRUE (outer.getMainParameters().isEmpty());
}

TEST (MultiFXSubChain, ReadingRestoresTheNestedElementsAndTheBarWidthOnlyOnACompleteRestore)
{
    tarq::test::registerTestElementTypes();
    auto subChain = makeFromRegistry();
    // Chosen to differ from the 0.25 of a new sub-chain, so that a restored width can be told from
    // an untouched one.
    subChain->setBarWidth (0.4);
    auto gain = tarq::fx::MultiFXChainElemtentManager::getInstance()->createFromXml (
        *juce::parseXML ("<multifxchainelement typename=\"Test Gain\"/>"));
    ASSERT_NE (gain, nullptr);
    dynamic_cast<GainElement&> (*gain).gain.setValue (2.0);
    subChain->getNestedChain().addElement (std::move (gain));

    juce::XmlElement parent ("chain");
    subChain->addToXml (parent, 0);

    // Mode 0 is the complete restore and brings back the width of 0.4. Mode 1 leaves the copy at
    // its initial 0.25. The nested gain and its value of 2.0 return in both modes.
    for (int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        MultiFXSubChain copy;
        copy.restoreFromXml (parent, mode, nullptr);
        EXPECT_EQ (copy.getBarWidth(), mode == 0 ? 0.4 : 0.25);
        ASSERT_EQ (copy.getNestedChain().getNumItems(), 1);
        auto* restored = dynamic_cast<GainElement*> (copy.getNestedChain().getItem (0));
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->gain.getValue(), 2.0);
    }

    // A stored sub-chain without a nested chain keeps its empty one.
    MultiFXSubChain bare;
    juce::XmlElement withoutChain ("chain");
    // Written without a "multifxchain" child. The width is read all the same, and the missing
    // child must not be treated as an error.
    withoutChain.createNewChildElement ("multifxsubchain")->setAttribute ("barwidth", "0.5");
    bare.restoreFromXml (withoutChain, 0, nullptr);
    EXPECT_EQ (bare.getBarWidth(), 0.5);
    EXPECT_EQ (bare.getNestedChain().getNumItems(), 0);
}
