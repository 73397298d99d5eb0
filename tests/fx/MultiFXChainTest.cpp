// SPDX-License-Identifier: GPL-3.0-or-later
// Effect chains: order, power, muted elements, latency and totals, the stored form with
// "enabled" and the older "muted", parameters across elements, drops, the add menu, and the
// stereo peak meter.

#include "FxTestHelpers.h"
#include "routing/AudioItemTestTypes.h"
#include "routing/RoutingTestHelpers.h"

#include "Tarqlib/fx/Meter.h"
#include "Tarqlib/fx/MonoPhonicMultiFXChain.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;
using routing::SSE2Buffer;

namespace
{
    constexpr double rate = 48000.0;

    // The chain takes ownership of the new element and hands back a plain pointer. The returned
    // reference is valid only as long as the element stays in the chain.
    template <class E>
    E& add (fx::MultiFXChain& chain)
    {
        auto* raw = chain.addElement (std::make_unique<E>());
        return *dynamic_cast<E*> (raw);
    }

    juce::String typeNamesOf (const fx::MultiFXChain& chain)
    {
        juce::StringArray names;

        for (auto* e : chain.getTypedItems())
            names.add (e->getElementTypeName());

        return names.joinIntoString (",");
    }
}

TEST (MultiFXChain, NewChainIsPoweredAndEmpty)
{
    fx::MultiFXChain chain (false);
    EXPECT_TRUE (chain.isPowered());
    EXPECT_EQ (chain.getNumItems(), 0);
    EXPECT_EQ (chain.getLatencySamples(), 0);

    juce::XmlElement parent ("state");
    chain.addToXml (parent, 0);
    auto* xml = parent.getChildElement (0);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "multifxchain");
    EXPECT_EQ (xml->getStringAttribute ("type"), "multifxchain");
    EXPECT_EQ (xml->getStringAttribute ("enabled"), "1");

    // An empty chain has to leave the block exactly as it was, hence a difference of 0.0 and no
    // tolerance.
    chain.prepareToPlay (rate, 32);
    auto block = makeRamp (32);
    const auto before = copyOf (block);
    chain.processStereoBlock (block);
    EXPECT_EQ (maxDifference (block, before), 0.0);
}

TEST (MultiFXChain, ElementsRunInListOrderWhilePowered)
{
    fx::MultiFXChain chain (false);
    chain.prepareToPlay (rate, 16);
    // The two operations do not commute, so the result reveals the order. For an input of 3,
    // offset then gain gives (3 + 1) * 2 = 8, while the reverse would give 3 * 2 + 1 = 7.
    add<OffsetElement> (chain).offset.setValue (1.0);
    add<GainElement> (chain).gain.setValue (2.0);

    auto block = makeRamp (16);
    const auto input = copyOf (block);
    chain.processStereoBlock (block);

    for (int i = 0; i < 16; ++i)
    {
        EXPECT_DOUBLE_EQ (block[i].left, (input[i].left + 1.0) * 2.0);
        EXPECT_DOUBLE_EQ (block[i].right, (input[i].right + 1.0) * 2.0);
    }

    ChangeCounter changes (chain);
    chain.setPower (false);
    EXPECT_FALSE (chain.isPowered());
    EXPECT_FALSE (chain.isActive());
    EXPECT_GT (changes.pumpAndCount(), 0);

    // Start again from the untouched input, as the first pass worked in place.
    block = copyOf (input);
    chain.processStereoBlock (block);
    EXPECT_EQ (maxDifference (block, input), 0.0);
}

TEST (MultiFXChain, MutedElementsAreSkippedOnEveryPass)
{
    fx::MultiFXChain chain (false);
    chain.prepareToPlay (rate, 16);
    auto& offset = add<OffsetElement> (chain);
    offset.offset.setValue (1.0);
    auto& gain = add<GainElement> (chain);
    gain.gain.setValue (3.0);
    const auto input = makeRamp (16);

    // scale and shift describe the expected result as input * scale + shift. With nothing muted,
    // (x + 1) * 3 is 3x + 3, so the shift is 3 and not 1. With the gain muted it is x + 1, and
    // with the offset muted 3x.
    struct Case { const char* name; bool offsetMuted, gainMuted; double scale, shift; };

    for (auto c : { Case { "gain muted", false, true, 1.0, 1.0 }, Case { "offset muted", true, false, 3.0, 0.0 },
                    Case { "both muted", true, true, 1.0, 0.0 }, Case { "none muted", false, false, 3.0, 3.0 } })
    {
        SCOPED_TRACE (c.name);
        // Both flags are set in each case because the same two elements serve the whole loop and
        // would keep the state of the case before.
        offset.setMuted (c.offsetMuted);
        gain.setMuted (c.gainMuted);

        auto block = copyOf (input);
        chain.processStereoBlock (block);
        EXPECT_DOUBLE_EQ (block[4].left, input[4].left * c.scale + c.shift);

        // The off-line pass skips them too.
        routing::MultiClientAudioSampleBuffer<float> floats;
        floats.setSize (2, 16);
        for (int i = 0; i < 16; ++i)
            floats.getWritePointer (0)[i] = floats.getWritePointer (1)[i] = 2.0f;

        // The float pass has its own entry point, so it is checked separately. For an input of 2
        // with nothing muted the result is 2 * 3 + 3 = 9.
        chain.processFloatBuffer (floats);
        EXPECT_FLOAT_EQ (floats.getReadPointer (0)[4], (float) (2.0 * c.scale + c.shift));
    }
}

TEST (MultiFXChain, LatencyAndTotalsSumTheElements)
{
    fx::MultiFXChain chain (false);
    auto& a = add<GainElement> (chain);
    auto& b = add<GainElement> (chain);
    add<SevenParameterElement> (chain);
    // The ratio is an exponent of two: 1 means x2 and 2 means x4.
    a.getRealtimeOversampler().setRatio (1);
    b.getRealtimeOversampler().setRatio (2);
    chain.prepareToPlay (rate, 64);

    // The x2 element contributes 48 frames and the x4 element 54. The seven-parameter element adds
    // nothing to the latency but does add its parameters: 2 + 2 + 7 = 11.
    EXPECT_EQ (chain.getLatencySamples(), 48 + 54);
    EXPECT_EQ (chain.getStatePairTotal(), 2);
    EXPECT_EQ (chain.getParameterTotal(), 11);
    EXPECT_EQ (chain.getNumParameters(), 11);

    // Changing the mode after prepareToPlay() must show in the chain's sum without preparing
    // again, so a total stored at that time would be out of date here.
    b.getRealtimeOversampler().setMode (0);
    EXPECT_EQ (chain.getLatencySamples(), 48 + 5);  // x4 polyphase delays by 5 frames
}

TEST (MultiFXChain, ParametersAcrossElements)
{
    // Elements of 2, 1 and 7 parameters.
    fx::MultiFXChain chain (false);
    add<GainElement> (chain);
    add<OffsetElement> (chain);
    add<SevenParameterElement> (chain);

    struct Case { int index; const char* name; };

    // An index counts through the elements in list order. Index 3 passes over the gain's two
    // parameters and the offset's one and lands on p0, while 9 is the last, p6. Both 10 and -1
    // fall outside and give null.
    for (auto c : { Case { 0, "gain" }, Case { 1, "rightgain" }, Case { 2, "offset" }, Case { 3, "p0" }, Case { 9, "p6" } })
    {
        SCOPED_TRACE (c.index);
        ASSERT_NE (chain.getParameter (c.index), nullptr);
        EXPECT_EQ (chain.getParameter (c.index)->getName(), c.name);
    }

    EXPECT_EQ (chain.getParameter (10), nullptr);
    EXPECT_EQ (chain.getParameter (-1), nullptr);
}

TEST (MultiFXChain, StoredFormWithEnabledAndTheOlderMuted)
{
    registerTestElementTypes();

    struct Case { const char* name; const char* enabled; const char* muted; bool powered; };

    // A null pointer means that the attribute is not written at all. "muted" has the opposite
    // sense of "enabled", so "1" switches the chain off. No case sets both, so this table does not
    // fix which of the two would win.
    for (auto c : { Case { "enabled 1", "1", nullptr, true }, Case { "enabled 0", "0", nullptr, false },
                    Case { "muted 1, no enabled", nullptr, "1", false }, Case { "muted 0, no enabled", nullptr, "0", true },
                    Case { "neither", nullptr, nullptr, true } })
    {
        SCOPED_TRACE (c.name);
        juce::XmlElement parent ("state");
        auto* xml = parent.createNewChildElement ("multifxchain");

        if (c.enabled != nullptr)
            xml->setAttribute ("enabled", c.enabled);

        if (c.muted != nullptr)
            xml->setAttribute ("muted", c.muted);

        fx::MultiFXChain chain (false);
        // A new chain is already powered, so the two cases that expect false are the ones that
        // prove the attributes are read.
        chain.restoreFromXml (parent, 0, nullptr);
        EXPECT_EQ (chain.isPowered(), c.powered);
    }
}

TEST (MultiFXChain, RoundTripKeepsTheElementsInOrderAndSkipsUnknownTypes)
{
    registerTestElementTypes();
    fx::MultiFXChain chain (false);
    chain.setName ("bus fx");
    {
        juce::XmlElement xml ("multifxchainelement");
        for (auto* type : { "Test Offset", "Stereo Amp", "Test Gain" })
        {
            // Overwrites the attribute of the one element that is reused for all three types.
            xml.setAttribute ("typename", type);
            chain.addElement (fx::MultiFXChainElemtentManager::getInstance()->createFromXml (xml));
        }
    }
    // The edited gain and the switched-off power differ from the values of a new chain. With
    // default values the checks on the copy would pass even if nothing had been restored.
    dynamic_cast<GainElement&> (*chain.getTypedItem (2)).gain.setValue (1.5);
    chain.setPower (false);

    juce::XmlElement parent ("state");
    chain.addToXml (parent, 0);
    auto* xml = parent.getChildElement (0);
    EXPECT_EQ (xml->getStringAttribute ("enabled"), "0");
    EXPECT_EQ (xml->getNumChildElements(), 3);

    // A type that the registry does not know is left out; the others load.
    auto* unknown = new juce::XmlElement ("multifxchainelement");
    unknown->setAttribute ("typename", "No Such Effect");
    // Placed between Test Offset and Stereo Amp, so loading has to carry on after a failure in the
    // middle. The stored gain is now child 3 but must come back as item 2, with no gap left in the
    // list. The parent element takes over the new one.
    xml->insertChildElement (unknown, 1);

    fx::MultiFXChain copy (false);
    copy.restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (typeNamesOf (copy), "Test Offset,Stereo Amp,Test Gain");
    EXPECT_FALSE (copy.isPowered());
    EXPECT_EQ (copy.getName(), "bus fx");
    EXPECT_EQ (dynamic_cast<GainElement&> (*copy.getTypedItem (2)).gain.getValue(), 1.5);
    // The restored elements must point to the chain that now holds them, not to the one they were
    // stored from.
    EXPECT_EQ (copy.getTypedItem (0)->getChain(), &copy);
}

TEST (MultiFXChain, ElementChangesAreRelayed)
{
    fx::MultiFXChain chain (false);
    auto& gain = add<GainElement> (chain);
    ChangeCounter changes (chain);
    // Adding the element may have queued messages already. They are delivered and the count is
    // cleared, so that what is counted below comes from the parameter alone.
    changes.pumpAndCount();
    changes.count = 0;

    gain.gain.setValue (2.0);
    EXPECT_GT (changes.pumpAndCount(), 0);
}

// The rule works in one direction: a per-voice chain refuses an element from a chain that is not
// per voice, while the opposite move is accepted.
TEST (MultiFXChain, DropsBetweenPerVoiceAndOtherChains)
{
    fx::MultiFXChain busChain (false), voiceChain (true), otherBusChain (false);
    auto& fromBus = add<GainElement> (busChain);
    auto& fromVoice = add<GainElement> (voiceChain);

    struct Case { const char* name; fx::MultiFXChainElement* dragged; fx::MultiFXChain* target; bool accepted; };

    for (auto c : { Case { "bus element into a per-voice chain", &fromBus, &voiceChain, false },
                    Case { "voice element into a bus chain", &fromVoice, &busChain, true },
                    Case { "bus element into another bus chain", &fromBus, &otherBusChain, true } })
    {
        SCOPED_TRACE (c.name);
        TestDrag drag;
        drag.objects.add (c.dragged);
        // Only the question is asked and nothing is dropped, so the elements stay in their first
        // chains for all three cases.
        EXPECT_EQ (c.target->isInterestedInDrag (drag), c.accepted);
    }

    // An element does not accept itself as a drop.
    TestDrag self;
    self.objects.add (&fromBus);
    EXPECT_FALSE (fromBus.isInterestedInDrag (self));
}

TEST (MultiFXChain, AddMenuOffersOnlyPerVoiceTypesInPerVoiceChains)
{
    registerTestElementTypes();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    fx::MultiFXChain voiceChain (true);
    choices.chooseItem ("Test Gain");
    // The menu answers later, so there is no item to return yet and the result is null. The
    // element arrives in the chain through deliverPendingAnswers().
    EXPECT_EQ (voiceChain.addNewItem (nullptr), nullptr);
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto texts = choices.getRequests()[0].getMenuTexts();
    EXPECT_TRUE (texts.contains ("util > Stereo Amp"));
    EXPECT_TRUE (texts.contains ("test > Test Gain"));
    // The restriction also holds inside a category: "test" is offered, but without this type.
    EXPECT_FALSE (texts.contains ("test > Test Gain Solo"));
    EXPECT_TRUE (choices.getProblems().isEmpty());

    ASSERT_EQ (voiceChain.getNumItems(), 1);
    EXPECT_EQ (voiceChain.getTypedItem (0)->getName(), "Test Gain");

    // Dismissed: nothing is added.
    choices.dismissMenu();
    voiceChain.addNewItem (nullptr);
    choices.deliverPendingAnswers();
    // Still the one element from the first menu.
    EXPECT_EQ (voiceChain.getNumItems(), 1);
}

TEST (MultiFXChain, AddedElementIsUndoable)
{
    registerTestElementTypes();
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    core::TarqHistory history;

    fx::MultiFXChain chain (false);
    choices.chooseItem ("Test Offset");
    // The history is handed over here, but the element is only added when the answer is delivered.
    // It must therefore live until then. The whole addition is one step: a single undo empties the
    // chain and a single redo brings the element back.
    chain.addNewItem (&history);
    choices.deliverPendingAnswers();
    ASSERT_EQ (chain.getNumItems(), 1);

    EXPECT_TRUE (history.undo());
    EXPECT_EQ (chain.getNumItems(), 0);
    EXPECT_TRUE (history.redo());
    EXPECT_EQ (chain.getNumItems(), 1);
}

TEST (MultiFXChainThreads, RenderingAllocatesNothingAndNeverWaits)
{
    fx::MonoPhonicMultiFXChain chain;
    chain.prepareToPlay (rate, 128);
    // Added after the chain was prepared, so the elements have to be made ready when they join,
    // before the allocation count starts.
    add<GainElement> (chain).getRealtimeOversampler().setRatio (1);
    add<OffsetElement> (chain);

    // Sized before the counter exists, because making room for the block may allocate.
    chain.getBlockBuffer().setSize (128);

    {
        // The counter lives in a block of its own so that starting the thread further down does
        // not count.
        ScopedAllocationCounter counter;

        for (int i = 0; i < 4; ++i)
            chain.renderBlockBuffer();

        EXPECT_EQ (counter.getCount(), 0);
    }

    // An edit holding the chain's lock: the block passes as it is.
    std::atomic<bool> held { false }, release { false };
    // The lock has to be held by another thread. A juce::CriticalSection can be entered again by
    // the thread that owns it, so holding it here would not keep processStereoBlock() out.
    std::thread editor ([&]
    {
        const juce::ScopedLock sl (chain.getLock());
        held = true;

        while (! release)
            std::this_thread::yield();
    });

    // Wait until the editor really has the lock; otherwise the block might be processed before it
    // is taken.
    while (! held)
        std::this_thread::yield();

    auto block = makeRamp (128);
    const auto before = copyOf (block);
    // Has to return while the lock is still held. If it waited, the test would hang here, since
    // release is only set afterwards.
    chain.processStereoBlock (block);
    // Must come before join(), because the editor keeps looping until it sees the flag.
    release = true;
    editor.join();

    EXPECT_EQ (maxDifference (block, before), 0.0);
    // One skipped block in total, so the four renders above were all carried out.
    EXPECT_EQ (chain.getSkippedBlockCount(), 1);
}

TEST (MultiFXChain, ReleaseDropsTheElementsRecords)
{
    fx::MultiFXChain chain (false);
    auto& gain = add<GainElement> (chain);
    chain.prepareToPlay (rate, 64);
    // One record for each of the gain's two parameters. They exist between prepareToPlay() and
    // releaseResources(), and preparing again must build them anew.
    EXPECT_EQ (gain.getNumParameterRecords(), 2);

    chain.releaseResources();
    EXPECT_EQ (gain.getNumParameterRecords(), 0);

    chain.prepareToPlay (rate, 64);
    EXPECT_EQ (gain.getNumParameterRecords(), 2);
}

TEST (MonoPhonicMultiFXChain, BlockBuffersAndNoSources)
{
    fx::MonoPhonicMultiFXChain chain;
    EXPECT_FALSE (chain.isPerVoice());
    EXPECT_EQ (chain.getNumSources(), 0);
    EXPECT_EQ (chain.getSource (0), nullptr);

    SSE2Buffer outside (8);
    EXPECT_NE (&chain.getBlockBuffer(), &outside);
    // The chain uses the given buffer in place and does not copy it, which is why addresses are
    // compared. The buffer is a local object here, so it still belongs to the caller. Passing null
    // returns the chain to its own buffer.
    chain.setOutsideBuffer (&outside);
    EXPECT_EQ (&chain.getBlockBuffer(), &outside);
    chain.setOutsideBuffer (nullptr);
    EXPECT_NE (&chain.getBlockBuffer(), &outside);
}

TEST (Meter, PeakFallsAndMaximumHolds)
{
    fx::Meter meter;
    SSE2Buffer block (1);
    // The right channel comes first in the braces: this frame is left 0.5 and right 0.25, as the
    // checks below show.
    block[0] = { 0.25, 0.5 };

    meter.measureBlock (block);
    EXPECT_EQ (meter.getHeldMaximum().left, 0.0);   // disabled: nothing measured

    meter.setEnabled (true);
    // The time is given in frames and covers a fall from 1.0 to 0, so the peak drops by 1 / 48000
    // per frame.
    meter.setFallTime (48000.0);
    meter.measureBlock (block);
    EXPECT_EQ (meter.getFallingPeak().left, 0.5);
    EXPECT_EQ (meter.getFallingPeak().right, 0.25);

    // The left peak of 0.5 reaches zero after 24000 frames. At 23999 about 0.00002 is left, at
    // 24000 nothing, and at 30000 the plain formula would give -0.125, which has to be held at 0.
    for (int n : { 1, 100, 23999, 24000, 30000 })
    {
        SCOPED_TRACE (n);
        // A fresh meter for each length, since the fall adds up over the blocks measured.
        fx::Meter m;
        m.setEnabled (true);
        m.setFallTime (48000.0);
        m.measureBlock (block);
        SSE2Buffer silence (n);
        m.measureBlock (silence);

        EXPECT_NEAR (m.getFallingPeak().left, std::max (0.0, 0.5 - n / 48000.0), 1.0e-9);
        // The silence lowers the falling peak but not the held maximum, which stays until
        // resetPeaks().
        EXPECT_EQ (m.getHeldMaximum().left, 0.5);
        EXPECT_EQ (m.getHeldMaximum().right, 0.25);
    }

    meter.resetPeaks();
    EXPECT_EQ (meter.getHeldMaximum().left, 0.0);
    EXPECT_EQ (meter.getFallingPeak().right, 0.0);
    EXPECT_EQ (meter.getViewValue(), 50.0);
}
