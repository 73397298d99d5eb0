// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI listeners and learning: key ranges learned from three notes, controllers learned into
// sources connected to a target, and learning and forgetting undone and redone.

#include "MidiTestRig.h"

#include "support/TestHelpers.h"

#include "Tarqlib/modulation/MidiLearner.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;
using modulation::ClassicMidiModulationSources;
using modulation::MidiLearner;
using modulation::MidiModulationConnectionCreator;

namespace
{
    // Records what a learner writes into a range. The setters store values as given, with no
    // clamping or ordering, so a high key held at or above the low one can only come from the
    // learner. updates counts the table refreshes asked for.
    struct KeyRange : modulation::LearnableKeyRange
    {
        int getLowKey() const override      { return low; }
        int getHighKey() const override     { return high; }
        void setLowKey (int k) override     { low = k; }
        void setHighKey (int k) override    { high = k; }
        void setRootKey (int k) override    { root = k; }
        void setTranspose (int t) override  { transpose = t; }
        void updateTables() override        { ++updates; }

        int low = 0, high = 127, root = 60, transpose = 0, updates = 0;
    };

    // One block of note-ons on channel 1 at velocity 90, one sample apart in list order, so { 50,
    // 90, 91 } lands at samples 0, 1 and 2.
    juce::MidiBuffer notes (std::initializer_list<int> numbers)
    {
        juce::MidiBuffer midi;
        int position = 0;

        for (auto n : numbers)
            midi.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 90), position++);

        return midi;
    }

    // Wraps the message in a block of its own, so two calls reach the sender as two separate
    // buffers.
    void send (modulation::MidiSender& sender, const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        sender.handleMidiBuffer (midi);
    }
}

TEST (MidiLearn, ListenersGetNotesWhileTheyReceive)
{
    struct Counter : modulation::MidiListener
    {
        using MidiListener::MidiListener;
        void noteOn (const juce::MidiMessage&) override     { ++ons; }
        void noteOff (const juce::MidiMessage&) override    { ++offs; }
        int ons = 0, offs = 0;
    };

    // Held by pointer so that it can be destroyed while the listener is still alive.
    auto sender = std::make_unique<modulation::MidiSender>();
    // Construction registers the listener but does not start reception: the note sent before
    // setReceiving (true) leaves ons at 0.
    Counter counter (sender.get());
    EXPECT_TRUE (sender->isRegistered (&counter));
    send (*sender, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10));
    EXPECT_EQ (counter.ons, 0);

    counter.setReceiving (true);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10), 0);
    // A note-on with velocity 0 counts as a note-off in MIDI, so this and the real note-off make
    // offs 2, while the controller message adds to neither count.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), 1);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 2);
    midi.addEvent (cc (1, 3), 3);
    sender->handleMidiBuffer (midi);
    EXPECT_EQ (counter.ons, 1);
    EXPECT_EQ (counter.offs, 2);

    counter.setReceiving (false);
    send (*sender, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 10));
    EXPECT_EQ (counter.ons, 1);

    // A listener that outlives its sender forgets it.
    sender.reset();
    EXPECT_EQ (counter.getSender(), nullptr);
}

TEST (MidiLearn, AKeyRangeIsLearnedFromLowHighAndRootKey)
{
    modulation::MidiSender sender;
    KeyRange range;
    // Handing over a range makes the learner wait for keys rather than controllers. It receives
    // from construction on, without a setReceiving call.
    MidiLearner learner (&sender, &range);
    EXPECT_TRUE (sender.isReceiving (&learner));
    EXPECT_EQ (learner.getLabelText(), "waiting for input...");
    EXPECT_EQ (learner.getWidth(), 250);
    EXPECT_EQ (learner.getHeight(), 250);

    // Controllers and note-offs are not taken while keys are learned.
    send (sender, cc (1, 10));
    // Velocity 0 makes this a note-off, so key 20 must not become the low key and the step stays
    // 0.
    send (sender, juce::MidiMessage::noteOn (1, 20, (juce::uint8) 0));
    learner.processLearnedInput();
    EXPECT_EQ (learner.getStep(), 0);

    // Each step goes through the sender first; the range is read only after processLearnedInput
    // has taken up what arrived.
    send (sender, juce::MidiMessage::noteOn (1, 40, (juce::uint8) 90));
    learner.processLearnedInput();
    EXPECT_EQ (range.low, 40);
    EXPECT_EQ (learner.getLabelText(), "press high key...");

    send (sender, juce::MidiMessage::noteOn (1, 70, (juce::uint8) 90));
    learner.processLearnedInput();
    EXPECT_EQ (range.high, 70);
    EXPECT_EQ (learner.getLabelText(), "press root key...");

    // Only the root key is still open, so 50 is taken and 90 and 91 fall after the last step. Were
    // they used, the range would no longer be 40 to 70.
    sender.handleMidiBuffer (notes ({ 50, 90, 91 }));
    learner.processLearnedInput();
    EXPECT_EQ (range.low, 40);
    EXPECT_EQ (range.high, 70);
    EXPECT_EQ (range.root, 50);
    // The expected 10 is 60 - 50: the root key 50 lies ten semitones below note 60.
    EXPECT_EQ (range.transpose, 10);
    // One table update for each of the three accepted keys; the two surplus notes add none.
    EXPECT_EQ (range.updates, 3);
    EXPECT_EQ (learner.getStep(), 3);

    // A second key below the first still gives a range: high = max (low, note).
    KeyRange other;
    // Both notes arrive in one buffer and a single processLearnedInput call works through them, so
    // two steps can be completed at once. The second key gives max (40, 30) = 40.
    MidiLearner second (&sender, &other);
    sender.handleMidiBuffer (notes ({ 40, 30 }));
    second.processLearnedInput();
    EXPECT_EQ (other.low, 40);
    EXPECT_EQ (other.high, 40);
}

TEST (MidiLearn, ALearnedControllerShowsItsName)
{
    modulation::MidiSender sender;
    // Without a range the learner takes controllers. It does not stop at the first one: each later
    // controller replaces the last, so 7 is what remains after the loop.
    MidiLearner learner (&sender);

    // Controllers 1 and 7 have standard names; 3 has none and falls back to its number.
    struct Case { int number; const char* label; };

    for (auto c : { Case { 1, "Modulation Wheel (coarse)" }, Case { 3, "CC:3" }, Case { 7, "Volume (coarse)" } })
    {
        send (sender, cc (c.number, 5));
        learner.processLearnedInput();
        EXPECT_EQ (learner.getLabelText(), c.label);
        EXPECT_EQ (learner.getLearnedController(), c.number);
    }

    // Notes are not taken while a controller is learned.
    send (sender, juce::MidiMessage::noteOn (1, 20, (juce::uint8) 5));
    learner.processLearnedInput();
    EXPECT_EQ (learner.getLearnedController(), 7);

    int closed = 0;
    learner.onClose = [&closed] { ++closed; };
    // Cancelling reports the close once and ends reception, yet the learner stays registered to
    // nobody's deletion: it is a local here and is still queried afterwards.
    learner.pressCancel();
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (sender.isReceiving (&learner));
}

TEST (MidiLearn, LearningAControllerConnectsItAndUndoesAndRedoesAsOneStep)
{
    MidiRig rig;
    TestEditor editor;
    auto creator = std::make_unique<MidiModulationConnectionCreator> (rig.hub, rig.cutoff);
    // The creator is given only the hub and the target, so it must sit inside the editor before OK
    // is pressed for its step to land in editor.history.
    editor.addAndMakeVisible (*creator);
    int closed = 0;
    creator->onClose = [&closed] { ++closed; };

    // Nothing is learned until a controller arrives.
    creator->processLearnedInput();
    // -1 stands for no controller, as 0 is a valid controller number.
    EXPECT_EQ (creator->getLearnedController(), -1);

    send (rig.hub, cc (7, 100));
    creator->processLearnedInput();
    EXPECT_EQ (creator->getLabelText(), "Volume (coarse)");
    creator->pressOk();
    EXPECT_EQ (closed, 1);

    auto* source = rig.sources().findController (7);
    ASSERT_NE (source, nullptr);
    EXPECT_EQ (source->getOwner(), &rig.sources());
    ASSERT_EQ (rig.cutoff.getSampleConnections().size(), 1);
    EXPECT_EQ (rig.cutoff.getSampleConnections()[0]->getSource(), source);
    EXPECT_EQ (editor.history.getUndoDescription(), "learn controller");
    // Table values are single precision, so the expected quotient is rounded to float before it is
    // compared as a double.
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (7, 64)), (double) (float) (64 / 127.0));

    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (rig.sources().findController (7), nullptr);
    // The four fixed sources remain. One undo takes back both the connection and the source that
    // was made for it.
    EXPECT_EQ (rig.sources().getNumSources(), 4);
    EXPECT_TRUE (rig.cutoff.getSampleConnections().isEmpty());
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (7, 10)), 0.0);

    ASSERT_TRUE (editor.history.redo());
    // Redo brings back the very same object, not a new one with the same number, so pointers to
    // the source hold across undo and redo.
    EXPECT_EQ (rig.sources().findController (7), source);
    ASSERT_EQ (rig.cutoff.getSampleConnections().size(), 1);
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (7, 32)), (double) (float) (32 / 127.0));

    // Learning a controller that already has a source only connects it, and its undo leaves the
    // source where it was.
    auto again = std::make_unique<MidiModulationConnectionCreator> (rig.hub, rig.pan);
    editor.addAndMakeVisible (*again);
    send (rig.hub, cc (7, 1));
    again->processLearnedInput();
    again->pressOk();
    // Four fixed sources plus the one for controller 7: no second source was made.
    EXPECT_EQ (rig.sources().getNumSources(), 5);
    EXPECT_EQ (rig.pan.getSampleConnections()[0]->getSource(), source);
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (rig.sources().findController (7), source);
    EXPECT_TRUE (rig.pan.getSampleConnections().isEmpty());

    creator.reset();
    again.reset();
    // The steps refer to the rig's sources and targets, so the history is emptied while the rig
    // still exists.
    editor.history.clearUndoHistory();
}

TEST (MidiLearn, RemovingTheLastConnectionForgetsTheControllerUndoably)
{
    MidiRig rig;
    TestEditor editor;
    // Performed directly and not through a history, so learning leaves no undo step and the undos
    // below concern only the removals.
    ClassicMidiModulationSources::UndoableControllerLearn (rig.sources(), -1, 9).perform();
    auto* source = rig.sources().findController (9);
    ASSERT_NE (source, nullptr);

    auto* toCutoff = rig.connect (rig.cutoff, *source);
    auto* toPan = rig.connect (rig.pan, *source);

    // While another connection uses the source, it stays learned.
    editor.history.beginNewTransaction ("remove modulation");
    // Each removal opens its own transaction first, so each one can be undone alone.
    toPan->moveToTrash (&editor.history);
    EXPECT_EQ (rig.sources().findController (9), source);
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (9, 64)), (double) (float) (64 / 127.0));

    editor.history.beginNewTransaction ("remove modulation");
    toCutoff->moveToTrash (&editor.history);
    EXPECT_EQ (rig.sources().findController (9), nullptr);
    // The source has left its list but can still be read through the pointer, because the undo
    // step keeps it for a later undo.
    EXPECT_EQ (source->getList(), nullptr);
    EXPECT_EQ (rig.sources().getNumSources(), 4);

    ASSERT_TRUE (editor.history.undo());
    // A single undo returns source and connection together: forgetting the controller joined the
    // transaction that removed its last connection.
    EXPECT_EQ (rig.sources().findController (9), source);
    EXPECT_TRUE (toCutoff->isConnected());
    EXPECT_DOUBLE_EQ (rig.valueAfter (rig.cutoff, cc (9, 32)), (double) (float) (32 / 127.0));

    ASSERT_TRUE (editor.history.redo());
    EXPECT_EQ (rig.sources().findController (9), nullptr);
    EXPECT_FALSE (toCutoff->isConnected());

    // The forgotten source goes with the history; undoing the older step still works.
    ASSERT_TRUE (editor.history.undo());
    // The first undo returns the source and toCutoff, the second returns toPan, which needs that
    // source to be back in its list.
    ASSERT_TRUE (editor.history.undo());
    EXPECT_TRUE (toPan->isConnected());
    editor.history.clearUndoHistory();
    EXPECT_EQ (rig.sources().findController (9), source);

    // Removing the source itself forgets nothing on the side: its own move is the step.
    editor.history.beginNewTransaction ("remove modulation source");
    // Connections go first and the source last, all in one transaction, so a single undo restores
    // the source with both connections.
    source->removeAllConnectionsUndoable (&editor.history);
    source->moveToTrash (&editor.history);
    EXPECT_EQ (rig.sources().findController (9), nullptr);
    ASSERT_TRUE (editor.history.undo());
    EXPECT_EQ (rig.sources().findController (9), source);
    EXPECT_EQ (source->getNumConnections(), 2);
    editor.history.clearUndoHistory();
}

TEST (MidiLearn, TheControllerFactoryShowsALearnPanelAndAutoAcceptConnectsAtOnce)
{
    MidiRig rig;
    TestEditor editor;
    std::unique_ptr<MidiLearner> shown;

    // The presenter is set on the class, not on one learner, and takes ownership of the panel. It
    // captures locals by reference, so it has to be cleared before this test ends.
    MidiLearner::setPresenter ([&shown, &editor] (juce::Component&, std::unique_ptr<MidiLearner> panel)
    {
        editor.addAndMakeVisible (*panel);
        shown = std::move (panel);
        return true;
    });

    EXPECT_EQ (rig.hub.getControllerFactory().createSource (1, &rig.cutoff, &editor.widget), nullptr);
    EXPECT_EQ (shown, nullptr);
    // Index 0 opens the panel, index 1 does nothing. Both return null, since the source can only
    // be made once a controller has been learned.
    EXPECT_EQ (rig.hub.getControllerFactory().createSource (0, &rig.cutoff, &editor.widget), nullptr);
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (rig.hub.isReceiving (shown.get()));

    bool closed = false;
    shown->onClose = [&closed] { closed = true; };
    // With auto-accept on, processLearnedInput itself connects and closes, so pressOk is not
    // called here.
    shown->getAutoAcceptParameter().setValue (1.0);
    send (rig.hub, cc (11, 127));
    shown->processLearnedInput();
    EXPECT_TRUE (closed);
    ASSERT_NE (rig.sources().findController (11), nullptr);
    EXPECT_EQ (rig.cutoff.getSampleConnections().size(), 1);

    MidiLearner::setPresenter ({});
    shown.reset();
    editor.history.clearUndoHistory();
}
