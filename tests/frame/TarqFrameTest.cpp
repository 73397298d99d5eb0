// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameTestProduct.h"

#include "support/TestHelpers.h"

#include "Tarqlib/frame/HostParameterSlot.h"
#include "Tarqlib/frame/TarqStudioFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace tarq;

namespace
{
    // Checks the frame as a host sees it, and the links from there to the product: bus layouts,
    // names, host parameters, bypass, history, menus and key mappings. A value set by the host
    // goes through a slot to the parameter bound to it; off the message thread it reaches the
    // audio side at once, and the model only when pending values are applied. Most tests start
    // from a fresh frame with one product and read the result back from the other end of the link.
    struct FrameWithProduct
    {
        // Constructing the product is what binds it to the frame, so the tests never see this
        // frame without one.
        FrameWithProduct()  { product = new test::FrameTestProduct (frame); }

        frame::TarqStudioFrame frame;
        test::FrameTestProduct* product;    // owned by the frame
    };

    /** The frame's buses with the main ones at the given channel counts and the rest off. */
    juce::AudioProcessor::BusesLayout makeLayout (int inputs, int outputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Discrete sets carry a count and no speaker names: two discrete channels are not equal to
        // stereo(), so a frame that accepts them goes by the number. A count of 0 gives the empty
        // set, which is a disabled bus.
        layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (inputs));
        layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (outputs));

        // Adds 15 disabled buses to the main one. A layout has to name all 16 output buses, or it
        // would not match the frame's.
        for (int i = 1; i < 16; ++i)
            layout.outputBuses.add (juce::AudioChannelSet::disabled());

        return layout;
    }
}

TEST (TarqFrame, BusesAreOneStereoInputAndSixteenStereoOutputsWithOnlyTheFirstEnabled)
{
    FrameWithProduct f;
    auto& frame = f.frame;

    ASSERT_EQ (frame.getBusCount (true), 1);
    ASSERT_EQ (frame.getBusCount (false), 16);

    EXPECT_EQ (frame.getBus (true, 0)->getName(), "input1");
    EXPECT_TRUE (frame.getBus (true, 0)->isEnabled());
    EXPECT_EQ (frame.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE (i);
        auto* bus = frame.getBus (false, i);
        EXPECT_EQ (bus->getName(), "output" + juce::String (i + 1));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (bus->isEnabled(), i == 0);
    }

    // Disabled buses add nothing to the totals: 2 channels, not the 32 that sixteen stereo buses
    // would have.
    EXPECT_EQ (frame.getTotalNumInputChannels(), 2);
    EXPECT_EQ (frame.getTotalNumOutputChannels(), 2);
}

TEST (TarqFrame, AcceptsMainInputTwoOrDisabledWithMainOutputTwoEightSixteenOrThirtyTwo)
{
    FrameWithProduct f;

    struct Case { int inputs, outputs; bool accepted; };

    EXPECT_TRUE (f.frame.isBusesLayoutSupported (makeLayout (2, 2)));

    // The count of the main output decides, and 4 is refused although it lies between accepted
    // values. Switching the input off does not loosen this: 0 in with 4 out is refused as well.
    for (auto c : { Case { 2, 2, true }, Case { 2, 8, true }, Case { 2, 16, true }, Case { 2, 32, true },
                    Case { 1, 2, false }, Case { 2, 4, false }, Case { 2, 0, false },
                    Case { 4, 2, false }, Case { 2, 1, false },
                    // Instrument hosts switch the main input off.
                    Case { 0, 2, true }, Case { 0, 16, true }, Case { 0, 4, false }, Case { 0, 0, false } })
    {
        SCOPED_TRACE (juce::String (c.inputs) + " in, " + juce::String (c.outputs) + " out");
        EXPECT_EQ (f.frame.isBusesLayoutSupported (makeLayout (c.inputs, c.outputs)), c.accepted);
    }
}

TEST (TarqFrame, ChannelNamesCountPairsFromOne)
{
    struct Case { bool input; int index; const char* name; };

    // Two channels make a pair: index 3 is in pair 3 / 2 + 1 = 2 and odd, hence "In 2 R"; index 31
    // gives 31 / 2 + 1 = 16, the right side of the last pair.
    for (auto c : { Case { true, 3, "In 2 R" }, Case { false, 0, "Out 1 L" }, Case { true, 0, "In 1 L" },
                    Case { false, 31, "Out 16 R" }, Case { true, 1, "In 1 R" } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (frame::AudioProcessorLight::getChannelName (c.input, c.index), c.name);
    }

    FrameWithProduct f;
    const frame::AudioProcessorLight& light = f.frame;
    EXPECT_EQ (light.getInputChannelName (3), "In 2 R");
    EXPECT_EQ (light.getOutputChannelName (0), "Out 1 L");
    EXPECT_TRUE (light.isOutputChannelStereoPair (5));
}

TEST (TarqFrame, NamesAndProgramsComeFromTheProduct)
{
    FrameWithProduct f;
    EXPECT_EQ (f.frame.getName(), "Vrom");
    EXPECT_EQ (f.frame.getNumPrograms(), 1);
    EXPECT_EQ (f.frame.getCurrentProgram(), 0);
    // The index is not held against the one program there is: 3 still answers the product's name.
    EXPECT_EQ (f.frame.getProgramName (3), "Vrom");
    EXPECT_TRUE (f.frame.hasEditor());
    EXPECT_EQ (f.frame.getTailLengthSeconds(), 0.0);

    // A processor without buses or product, to show what the base class answers when nothing
    // overrides it.
    struct Plain : public frame::AudioProcessorLight
    {
        Plain() : AudioProcessorLight (BusesProperties()) {}
    } plain;
    EXPECT_EQ (plain.getName(), "unnamed");
    EXPECT_EQ (plain.getProgramName (3), "getProgramName(3)");
}

TEST (TarqFrame, PrepareAndReleaseReachTheProduct)
{
    FrameWithProduct f;
    f.frame.prepareToPlay (48000.0, 256);
    EXPECT_EQ (f.product->preparedRate, 48000.0);
    EXPECT_EQ (f.product->preparedBlock, 256);
    // The frame keeps the rate itself besides passing it on to the product.
    EXPECT_EQ (f.frame.getPreparedSampleRate(), 48000.0);
    f.frame.releaseResources();
    EXPECT_EQ (f.product->releaseCount, 1);
}

TEST (TarqFrame, HostParametersAreAFixedSetOfSlotsShowingTheHostList)
{
    FrameWithProduct f;
    // A reference, so the size read at the end of the test is the current one, while the count
    // below is a copy from the start.
    auto& params = f.frame.getParameters();
    const auto countAtConstruction = params.size();
    EXPECT_EQ (countAtConstruction, 65);     // 64 slots and the bypass

    auto* slot0 = f.frame.getHostSlot (0);
    auto* slot1 = f.frame.getHostSlot (1);
    auto* slot2 = f.frame.getHostSlot (2);
    ASSERT_NE (slot0, nullptr);
    EXPECT_EQ (slot0->getBoundParameter(), &f.product->level);
    // A slot beyond the product's parameters exists all the same, bound to nothing.
    EXPECT_EQ (slot2->getBoundParameter(), nullptr);

    f.product->level.setValue (5.0);
    // Slots speak in 0 to 1 while the level runs from -10 to 10: (5 + 10) / 20 = 0.75, and the
    // default of 0 gives 0.5. The other way, 0.25 becomes -10 + 0.25 * 20 = -5.
    EXPECT_FLOAT_EQ (slot0->getValue(), 0.75f);
    EXPECT_FLOAT_EQ (slot0->getDefaultValue(), 0.5f);
    EXPECT_EQ (slot0->getName (100), "level");

    // An empty range answers 0, a number the host can use.
    EXPECT_EQ (slot1->getValue(), 0.0f);
    EXPECT_EQ (slot1->getDefaultValue(), 0.0f);
    EXPECT_EQ (slot2->getValue(), 0.0f);

    slot0->setValue (0.25f);
    EXPECT_DOUBLE_EQ (f.product->level.getValue(), -5.0);
    // What the host sets is not the user's edit, so it must not become an undo step.
    EXPECT_EQ (f.frame.getHistory().getNumActionsInCurrentTransaction(), 0);

    // A product that replaces its parameters keeps the host's parameter count.
    f.frame.getHostParameters().clearWithoutDeleting();
    // The slots follow the list only when they are refreshed. The binding goes, but the slot
    // stays, which keeps the host's parameter count.
    f.frame.refreshHostParameters();
    EXPECT_EQ (slot0->getBoundParameter(), nullptr);
    EXPECT_EQ (params.size(), countAtConstruction);
}

TEST (TarqFrameThreads, HostValuesReachTheAudioSideAtOnceAndTheModelOnTheMessageThread)
{
    FrameWithProduct f;
    auto* slot = f.frame.getHostSlot (0);
    auto* bypass = f.frame.getBypassParameter();

    // The host's audio thread: the audio side has the values before the next sample, however
    // busy the message thread is.
    std::thread hostThread ([slot, bypass] { slot->setValue (1.0f); bypass->setValue (1.0f); });
    // After the join both calls are over, and no message has been handled since, so the checks
    // below see the state between the audio side and the model.
    hostThread.join();

    EXPECT_FLOAT_EQ (f.product->level.getAudioValue(), 10.0f);
    EXPECT_EQ (f.frame.getPower().getAudioValue(), 0.0f);
    // The model still has its old value: changing it on the host's thread would call its listeners
    // there.
    EXPECT_DOUBLE_EQ (f.product->level.getValue(), 0.0);
    // The slot answers the pending value. Read from the model, it would be 0.5, and the host would
    // see its own change undone for a moment.
    EXPECT_FLOAT_EQ (slot->getValue(), 1.0f);

    // The model, its listeners and the views follow on the message thread.
    f.frame.applyPendingHostValues();
    // Applying must also clear the pending mark, or the old host value could be applied again over
    // a later change.
    EXPECT_DOUBLE_EQ (f.product->level.getValue(), 10.0);
    EXPECT_TRUE (f.frame.isBypassed());
    EXPECT_FALSE (slot->hasPendingValue());
    EXPECT_FLOAT_EQ (f.product->level.getAudioValue(), 10.0f);
}

TEST (TarqFrameThreads, AParameterThatGoesWhileTheHostAutomatesItIsLetGoFirst)
{
    FrameWithProduct f;
    auto parameter = std::make_unique<core::SimpleParameter> ("doomed", 0.0, 1.0, 0.0);
    // The list gets a bare pointer and the test stays the owner, so it can delete the parameter at
    // a moment of its choosing.
    f.frame.getHostParameters().replaceParameter (0, parameter.get());
    f.frame.refreshHostParameters();
    auto* slot = f.frame.getHostSlot (0);
    ASSERT_EQ (slot->getBoundParameter(), parameter.get());

    std::atomic<bool> running { true };
    std::thread automation ([&]
    {
        // Cycles through 0 to 0.99 without a pause (i = 150 gives 0.5), so that a call is likely
        // to be under way when the parameter goes. The flag is atomic because both threads use it.
        for (int i = 0; running; ++i)
            slot->setValue ((float) (i % 100) / 100.0f);
    });

    std::this_thread::sleep_for (std::chrono::milliseconds (20));

    // Out of the list, but the slots follow only at the next message: the slot still holds it
    // when it goes, and lets go of it first.
    f.frame.getHostParameters().clearWithoutDeleting();
    // No message is handled between emptying the list and this deletion, so the slot is still
    // bound. The parameter's end has to unbind it while the other thread keeps calling setValue().
    parameter.reset();
    // Lets the automation go on for a while against a slot that has lost its parameter.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    running = false;
    // The thread uses the slot and the flag, both of which end with this test, so it has to be
    // over first.
    automation.join();

    EXPECT_EQ (slot->getBoundParameter(), nullptr);
}

TEST (TarqFrame, IndicatorsAreNotWritable)
{
    FrameWithProduct f;
    EXPECT_TRUE (f.frame.isParameterWritable (0));
    f.product->level.setIndicatorFlag (true);
    // The flag takes effect without a refresh of the slots, so both answers are read from the
    // parameter when asked.
    EXPECT_FALSE (f.frame.isParameterWritable (0));
    EXPECT_FALSE (f.frame.getHostSlot (0)->isAutomatable());
}

TEST (TarqFrame, TheHostBypassIsPowerInverted)
{
    FrameWithProduct f;
    auto* bypass = f.frame.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getValue(), 0.0f);

    bypass->setValue (1.0f);
    EXPECT_EQ (f.frame.getPower().getValue(), 0.0);
    EXPECT_TRUE (f.frame.isBypassed());

    // The other direction: the bypass has no value of its own to fall out of step, but answers 0
    // as soon as the power is on.
    f.frame.getPower().setValue (1.0);
    EXPECT_EQ (bypass->getValue(), 0.0f);
}

TEST (TarqFrame, SetBypassedSwitchesPowerOnlyWhenItDisagrees)
{
    FrameWithProduct f;
    test::ChangeCounter changes (f.frame);

    f.frame.setBypassed (false);
    // The power is on from the start, so this call agrees with it and must send no message;
    // otherwise a host that repeats its bypass state would cause needless updates.
    EXPECT_EQ (changes.pumpAndCount(), 0);

    f.frame.setBypassed (true);
    EXPECT_EQ (f.frame.getPower().getValue(), 0.0);
    EXPECT_EQ (changes.pumpAndCount(), 1);

    f.frame.setBypassed (false);
    EXPECT_EQ (f.frame.getPower().getValue(), 1.0);
    // Switching twice leaves no undo step, so an undo by the user never flips the bypass.
    EXPECT_EQ (f.frame.getHistory().getNumActionsInCurrentTransaction(), 0);
}

TEST (TarqFrame, FrameFieldsStartAsDocumented)
{
    FrameWithProduct f;
    EXPECT_EQ (f.frame.getGuiWidth(), 900);
    EXPECT_EQ (f.frame.getGuiHeight(), 556);
    EXPECT_EQ (f.frame.getInputChannelCount(), 2);
    EXPECT_FALSE (f.frame.isFullScreen());
    EXPECT_TRUE (f.frame.showsHistoryButtons());
    EXPECT_EQ (f.frame.getPower().getName(), "power");
    EXPECT_EQ (f.frame.getPower().getIconName(), "power");
    EXPECT_EQ (f.frame.getPower().getValue(), 1.0);
    EXPECT_EQ (f.frame.getShowHelp().getName(), "showHelp");
    EXPECT_EQ (f.frame.getShowHelp().getValue(), 0.0);
    EXPECT_EQ (f.frame.getShowHelp().getIconName(), "help");
    // Compares addresses: the history uses the very lock of the frame, not one of its own, so
    // holding one is holding the other.
    EXPECT_EQ (&f.frame.getHistory().getLock(), &f.frame.getLock());
    EXPECT_EQ (f.frame.getContextEditorManager().getActiveScene(), &f.frame.getContextEditorStack());
    EXPECT_EQ (f.frame.getIdText().length(), 32);
}

TEST (TarqFrame, BindingAProductDeletesTheOneBefore)
{
    FrameWithProduct f;
    // The weak reference turns null when the product is deleted. The helper's own pointer is not
    // updated, so f.product must not be used once the second product is bound.
    juce::WeakReference<frame::Product> first (f.product);
    auto* second = new test::FrameTestProduct (f.frame, "Second");

    EXPECT_EQ (first.get(), nullptr);
    EXPECT_EQ (f.frame.getProduct(), second);
    EXPECT_EQ (f.frame.getName(), "Second");
    EXPECT_EQ (second->getFrame(), &f.frame);
}

TEST (TarqFrame, ResetHistoryEmptiesTheModelAndTheHistory)
{
    FrameWithProduct f;
    // Set directly, without the history, so undoing could not remove it: only emptying the model
    // itself can.
    f.product->content = "kept until new";
    f.frame.getHistory().beginNewTransaction ("change");
    f.product->level.setValue (2.0, &f.frame.getHistory());
    ASSERT_TRUE (f.frame.getHistory().canUndo());

    EXPECT_TRUE (f.frame.resetHistory());
    EXPECT_FALSE (f.frame.getHistory().canUndo());
    EXPECT_TRUE (f.product->content.isEmpty());
}

TEST (TarqFrame, TheMenuBarListsTheEditorCommandsByCategory)
{
    // The commands are known before any editor exists, so stored key mappings restore.
    FrameWithProduct f;
    EXPECT_EQ (f.frame.getMenuBarNames(), juce::StringArray ({ "file", "edit", "view" }));
    // The ids are part of stored key mappings, so renumbering a command would attach saved keys to
    // another one.
    EXPECT_EQ (f.frame.getCommandsInCategory ("edit"), juce::Array<juce::CommandID> ({ 3, 4, 9, 10 }));
    EXPECT_EQ (f.frame.getMenuForIndex (2, "view").getNumItems(), 1);

    struct Target : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& c) override  { c.add (1); }
        // The category "extras" is all that makes the new menu; no menu is registered by name.
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& i) override { i.setInfo ("extra", "extra", "extras", 0); }
        bool perform (const InvocationInfo&) override                  { return true; }
    } target;

    f.frame.registerAllCommandsForTarget (&target);
    // A new category goes to the end, so the indexes of the menus before it, which
    // getMenuForIndex() takes, stay as they were.
    EXPECT_EQ (f.frame.getMenuBarNames(), juce::StringArray ({ "file", "edit", "view", "extras" }));
    EXPECT_EQ (f.frame.getMenuForIndex (3, "extras").getNumItems(), 1);
}

TEST (TarqFrame, KeyMappingsOfTheEditorCommandsRoundTripThroughTheState)
{
    FrameWithProduct f;
    auto* mappings = f.frame.getKeyMappings();
    const juce::KeyPress ctrlU ('u', juce::ModifierKeys::commandModifier, 0);
    mappings->addKeyPress (5, ctrlU);
    const auto state = f.frame.createStateXml();
    ASSERT_NE (state, nullptr);

    // A second frame with its own mappings, so the key found below can only have come through the
    // state.
    FrameWithProduct other;
    other.frame.restoreStateXml (*state);
    EXPECT_EQ (other.frame.getKeyMappings()->findCommandForKeyPress (ctrlU), 5);
    // Neither frame touched the key of command 9. It must still be there, so restoring an added
    // key does not cost the other mappings.
    EXPECT_EQ (other.frame.getKeyMappings()->findCommandForKeyPress (
                   juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)), 9);
}
