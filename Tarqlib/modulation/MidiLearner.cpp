// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiLearner.h"

#include "ClassicMidiModulationSources.h"
#include "ControllerModulationSource.h"
#include "MidiRemoteHub.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/ParameterWidgets.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::modulation
{

namespace
{
    // Runs a MIDI learn panel in which the audio thread records and the message thread acts.
    // Incoming messages fill atomic slots and raise a step counter; a timer compares that counter
    // with what was already applied, then edits the key range or shows the controller. The Ok
    // button and auto accept share one path that accepts and then closes. A derived panel replaces
    // the accept step to learn the controller and connect its source to a modulation target.
    constexpr int rowHeight = 24;
    // Must match the size of learnedNotes and the cases in applyKeyStep(): low, high and root key.
    constexpr int numKeySteps = 3;

    MidiLearner::Presenter& presenter()
    {
        static MidiLearner::Presenter installed;
        return installed;
    }
}

MidiLearner::MidiLearner (MidiSender* senderToUse, LearnableKeyRange* keyRangeToLearn)
    : MidiListener (senderToUse),
      keyRange (keyRangeToLearn)
{
    for (auto& note : learnedNotes)
        note.store (0);

    addAndMakeVisible (label);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    okButton.addListener (this);
    cancelButton.addListener (this);

    autoAcceptSlider = core::ParameterWidgets::create (&autoAccept, "auto accept", core::ParameterWidgets::Kind::toolbar);

    if (autoAcceptSlider != nullptr)
        addAndMakeVisible (*autoAcceptSlider);

    setSize (250, 250);
    // Comes after the note slots are cleared, since the audio thread may call handleMessage() from
    // here on.
    setReceiving (true);
    startTimerHz (30);
}

MidiLearner::~MidiLearner()
{
    stopTimer();
    // Leaving the receiving array takes the dispatch lock, so no audio block can still be inside
    // handleMessage() when the members are destroyed.
    setReceiving (false);
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

void MidiLearner::handleMessage (const juce::MidiMessage& message)
{
    const int taken = step.load (std::memory_order_relaxed);

    if (keyRange != nullptr)
    {
        if (message.isNoteOn (false) && taken < numKeySteps)
        {
            learnedNotes[(size_t) taken].store (message.getNoteNumber() & 0x7f, std::memory_order_relaxed);
            // Published after the note: the release pairs with the acquire in getStep(), so a
            // reader that sees step 2 also sees the first two notes.
            step.store (taken + 1, std::memory_order_release);
        }

        return;
    }

    if (message.isController())
    {
        learnedController.store (message.getControllerNumber() & 0x7f, std::memory_order_relaxed);
        // This count has no upper limit, but only the last number is kept: controllers 7 and 74
        // before the first timer tick give step 2 and controller 74.
        step.store (taken + 1, std::memory_order_release);
    }
}

int MidiLearner::getLearnedController() const noexcept
{
    return learnedController.load (std::memory_order_relaxed);
}

void MidiLearner::applyKeyStep (int stepIndex, int note)
{
    switch (stepIndex)
    {
        // Keeps the low key at or below the high key: with a high key of 60, note 72 gives a low
        // key of 60.
        case 0: keyRange->setLowKey (juce::jmin (keyRange->getHighKey(), note)); break;
        case 1: keyRange->setHighKey (juce::jmin (127, juce::jmax (keyRange->getLowKey(), note))); break;
        case 2: keyRange->setRootKey (note); keyRange->setTranspose (60 - note); break;
        default: return;
    }

    keyRange->updateTables();
}

void MidiLearner::processLearnedInput()
{
    const int taken = getStep();

    if (taken == appliedSteps)
        return;

    if (keyRange != nullptr)
    {
        // Catches up on several notes recorded between two ticks, in the order they were pressed,
        // so the high key is limited by the new low key.
        for (; appliedSteps < taken && appliedSteps < numKeySteps; ++appliedSteps)
            applyKeyStep (appliedSteps, learnedNotes[(size_t) appliedSteps].load (std::memory_order_relaxed));

        if (taken == 1)
            label.setText ("press high key...", juce::dontSendNotification);
        else if (taken == 2)
            label.setText ("press root key...", juce::dontSendNotification);

        sendChangeMessage();
        return;
    }

    appliedSteps = taken;

    if (const int controller = getLearnedController(); controller >= 0)
        label.setText (ControllerModulationSource::nameForController (controller), juce::dontSendNotification);

    sendChangeMessage();

    if (autoAccept.getValue() > 0.5 && acceptedStep != taken)
    {
        acceptedStep = taken;
        pressOk();
    }
}

void MidiLearner::pressOk()
{
    // accept() is overridable and may lead to the panel's deletion, so the pointer is checked
    // before closing.
    juce::Component::SafePointer<MidiLearner> self (this);
    accept();

    if (self != nullptr)
        close();
}

void MidiLearner::pressCancel()
{
    close();
}

void MidiLearner::close()
{
    // Input and timer stop before onClose runs, because that callback may destroy the panel.
    setReceiving (false);
    stopTimer();

    if (onClose)
        onClose();
}

void MidiLearner::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        pressOk();
    else if (button == &cancelButton)
        pressCancel();
}

void MidiLearner::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (rowHeight));

    if (autoAcceptSlider != nullptr)
        autoAcceptSlider->setBounds (area.removeFromTop (rowHeight));

    auto buttons = area.removeFromBottom (rowHeight);
    okButton.setBounds (buttons.removeFromLeft (buttons.getWidth() / 2));
    cancelButton.setBounds (buttons);
}

void MidiLearner::setPresenter (Presenter newPresenter)
{
    presenter() = std::move (newPresenter);
}

bool MidiLearner::present (juce::Component& near, std::unique_ptr<MidiLearner> panel)
{
    if (auto& installed = presenter())
        return installed (near, std::move (panel));

    return false;
}

//==============================================================================
MidiModulationConnectionCreator::MidiModulationConnectionCreator (MidiRemoteHub& hubToUse, ModulationTarget& targetToModulate)
    : MidiLearner (&hubToUse),
      hub (&hubToUse),
      target (&targetToModulate)
{
}

MidiModulationConnectionCreator::~MidiModulationConnectionCreator() = default;

void MidiModulationConnectionCreator::accept()
{
    auto* h = dynamic_cast<MidiRemoteHub*> (hub.get());
    auto* t = target.get();
    const int controller = getLearnedController();

    // Ok with nothing learned yet, or after the hub or target has gone, changes nothing; pressOk()
    // still closes the panel.
    if (h == nullptr || t == nullptr || controller < 0)
        return;

    auto& sources = h->getClassicSources();
    auto* history = core::HistorySource::findHistory (this);
    auto learn = std::make_unique<ClassicMidiModulationSources::UndoableControllerLearn> (sources, -1, controller);

    if (history != nullptr)
    {
        // Opens the undo step for both the learn action and the connection below, which is given
        // the same history.
        history->beginNewTransaction ("learn controller");
        history->perform (learn.release());
    }
    else
    {
        learn->perform();
    }

    // Looked up only after the learn action has run, because that action may be what creates the
    // source.
    if (auto* source = sources.findController (controller))
    {
        const juce::ScopedLock sl (core::LockSource::findLock (*this));
        t->connectTo (source, 0, history);
    }
}

} // namespace tarq::modulation
