// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/core/ParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace tarq::core
{
class Parameter;
}

namespace tarq::frame
{

class AudioProcessorLight;

/** One host-visible parameter of a fixed set made at construction. It shows whatever model
    parameter sits at its index of the processor's host parameter list at the moment (or nothing),
    so the host's parameter count never changes while the product adds, removes or replaces its
    parameters; when the binding changes the host is told that parameter infos changed.

    Threading: getValue() may be asked on any thread (off the message thread it answers a copy
    that the message thread keeps). setValue() from the message thread
    applies the value at once (no undo). From any other thread (hosts set automation on the audio
    thread, and render off line on threads of their own) it puts the value into the bound
    parameter's audio value at once, so the audio side plays it from the next sample on; it also
    keeps the value as pending, and the processor's timer lets the model, its listeners and the
    views follow on the message thread (applyPendingValue()). That path takes no lock and
    allocates nothing. Binding happens on the message thread; a parameter that goes while bound
    is let go before it is destroyed, waiting for a host call that is using it to finish.
*/
class HostParameterSlot : public juce::HostedAudioProcessorParameter,
                          private core::ParameterListener
{
public:
    /** A slot with a stable identifier. A bypass slot shows its on/off parameter inverted: the
        host's 1 (bypassed) is the parameter's off. */
    HostParameterSlot (AudioProcessorLight& owner, const juce::String& parameterId, bool isBypass = false);
    ~HostParameterSlot() override;

    /** Follows the model parameter (null: the slot shows nothing). [message thread] */
    void bind (core::Parameter* parameter);

    /** The model parameter shown, or null. */
    core::Parameter* getBoundParameter() const;

    /** Lets the model follow a value that the host set from another thread. [message thread] */
    void applyPendingValue();

    bool hasPendingValue() const noexcept       { return pendingValue.load() >= 0.0f; }

    //==============================================================================
    juce::String getParameterID() const override;
    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override      { return {}; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    bool isBoolean() const override             { return isBypass; }
    int getNumSteps() const override;

    /** The host's view of a parameter's value: (value - minimum) / (maximum - minimum), and 0 for a
        parameter whose range is empty (a division by zero would give the host a number outside
        0..1 or not a number at all). */
    static float normalisedValueOf (const core::Parameter& parameter);

    /** The same for the default value. */
    static float normalisedDefaultOf (const core::Parameter& parameter);

private:
    void parameterChanged (core::Parameter* parameter, core::TarqHistory* history) override;
    void parameterGoingAway (core::Parameter* parameter) override;
    void applyValue (float newValue);

    /** Sets the parameter's audio value for the host's normalised value. [any thread] */
    void setAudioValueFromHost (float newValue) noexcept;

    /** Points the host threads at another parameter and waits until none uses the old one. */
    void setAudioTarget (core::Parameter* parameter) noexcept;

    float toHost (float normalised) const noexcept  { return isBypass ? 1.0f - normalised : normalised; }

    AudioProcessorLight& owner;
    const juce::String parameterId;
    const bool isBypass;
    juce::WeakReference<core::Parameter> bound;

    // Written by the host's thread, read and reset (to -1) on the message thread.
    std::atomic<float> pendingValue { -1.0f };
    bool applyingHostValue = false;

    // The bound parameter as host threads reach it (the weak reference is not safe across
    // threads), and how many host calls are using it now.
    std::atomic<core::Parameter*> audioTarget { nullptr };
    std::atomic<int> hostCallsInFlight { 0 };
    core::Parameter::AudioMapping audioMapping;     // written while no host call can read it

    // The host's view of the model value, kept by the message thread for the other threads.
    std::atomic<float> shownValue { 0.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostParameterSlot)
};

} // namespace tarq::frame
