// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MidiListener.h"

#include "Tarqlib/core/SimpleParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace tarq::modulation
{

class MidiRemoteHub;
class ModulationTarget;

/** What key learning sets on a key range (a pad's or a layer's): the low, high and root key and
    the transpose, then the range rebuilds its tables. [message thread] */
class LearnableKeyRange
{
public:
    virtual ~LearnableKeyRange() = default;

    virtual int getLowKey() const = 0;
    virtual int getHighKey() const = 0;
    virtual void setLowKey (int key) = 0;
    virtual void setHighKey (int key) = 0;
    virtual void setRootKey (int key) = 0;
    virtual void setTranspose (int semitones) = 0;
    virtual void updateTables() = 0;
};

/** The MIDI learn panel: it shows what it waits for, receives the hub's MIDI from the moment it
    is made, and takes the next notes (low, high and root key of a key range, in turn) or the
    last controller.

    Threading: handleMessage() runs on the audio thread and only records the notes or the
    controller in atomics; a timer on the message thread applies them to the key range, updates
    the label, and accepts a controller at once while "auto accept" is on. Tests call
    processLearnedInput() instead of waiting for the timer.
*/
class MidiLearner : public MidiListener,
                    public juce::ChangeBroadcaster,
                    public juce::Component,
                    private juce::Button::Listener,
                    private juce::Timer
{
public:
    /** Puts a panel where the user sees it, near the component that asked (the editor shell
        installs this: it shows the panel in the overlay slot above the component, which then
        owns it, and sets the panel's close action). Answers whether it was shown. */
    using Presenter = std::function<bool (juce::Component& near, std::unique_ptr<MidiLearner> panel)>;

    /** Learns a key range when one is given, otherwise a controller. */
    explicit MidiLearner (MidiSender* sender, LearnableKeyRange* keyRange = nullptr);
    ~MidiLearner() override;

    /** Records note-ons (key learning) or controller messages. [audio thread] */
    void handleMessage (const juce::MidiMessage& message) override;

    /** Applies what the audio thread recorded since the last call. [message thread] */
    void processLearnedInput();

    /** Messages taken so far. */
    int getStep() const noexcept                    { return step.load (std::memory_order_acquire); }

    /** The last controller taken, or -1. */
    int getLearnedController() const noexcept;

    juce::String getLabelText() const               { return label.getText(); }
    core::OnOffParameter& getAutoAcceptParameter() noexcept     { return autoAccept; }

    /** Presses "Ok": the learner accepts (accept()), then closes. */
    void pressOk();

    /** Presses "Cancel": the learner closes. */
    void pressCancel();

    /** Set by whoever shows the panel; closing calls it. */
    std::function<void()> onClose;

    void resized() override;

    /** Installs how panels are shown; the editors do. [message thread] */
    static void setPresenter (Presenter presenter);

    /** Shows a panel with the installed presenter; false without one (the panel is deleted). */
    static bool present (juce::Component& near, std::unique_ptr<MidiLearner> panel);

protected:
    /** What "Ok" does before the panel closes; nothing here. [message thread] */
    virtual void accept() {}

private:
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override                   { processLearnedInput(); }
    void applyKeyStep (int stepIndex, int note);
    void close();

    LearnableKeyRange* keyRange;
    std::atomic<int> step { 0 };
    std::array<std::atomic<int>, 3> learnedNotes {};
    std::atomic<int> learnedController { -1 };
    int appliedSteps = 0;
    int acceptedStep = 0;

    core::OnOffParameter autoAccept { "auto accept", false };
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };
    juce::Label label { {}, "waiting for input..." };
    std::unique_ptr<juce::Component> autoAcceptSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiLearner)
};

/** The learn panel that the hub shows for a modulation target: "Ok" learns the last controller
    (one undo step "learn controller": the controller's source, made when there is none, and its
    connection to the target). */
class MidiModulationConnectionCreator : public MidiLearner
{
public:
    MidiModulationConnectionCreator (MidiRemoteHub& hub, ModulationTarget& target);
    ~MidiModulationConnectionCreator() override;

protected:
    void accept() override;

private:
    juce::WeakReference<MidiSender> hub;
    juce::WeakReference<ModulationTarget> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModulationConnectionCreator)
};

} // namespace tarq::modulation
