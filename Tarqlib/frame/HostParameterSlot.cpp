// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostParameterSlot.h"

#include "AudioProcessorLight.h"

#include "Tarqlib/core/Parameter.h"

#include <thread>

namespace tarq::frame
{

// Connects one host-visible value with whichever model parameter is bound, across the message
// thread and the host's own threads. bind() sets up both routes: a weak reference and a listener
// for the message thread, an atomic pointer and a copied mapping for the others. A value set off
// the message thread goes straight to the audio value and waits in pendingValue until
// applyPendingValue() writes it to the model. Model changes return through parameterChanged(),
// which refreshes the copy read by other threads and notifies the host unless the host caused
// them.
HostParameterSlot::HostParameterSlot (AudioProcessorLight& ownerToUse, const juce::String& id, bool bypass)
    : owner (ownerToUse), parameterId (id), isBypass (bypass)
{
}

HostParameterSlot::~HostParameterSlot()
{
    setAudioTarget (nullptr);

    if (auto* parameter = bound.get())
    {
        parameter->removeListener (this);
        parameter->removeDeletionWatcher (this);
    }
}

void HostParameterSlot::setAudioTarget (core::Parameter* parameter) noexcept
{
    // Null is published before the counter is read, while a host call raises the counter before it
    // loads the pointer. With sequential consistency, either the call sees null or the loop below
    // sees the call; a weaker order would let each miss the other.
    audioTarget.store (nullptr, std::memory_order_seq_cst);

    // A host call that loaded the old parameter finishes within a few instructions.
    while (hostCallsInFlight.load (std::memory_order_seq_cst) != 0)
        std::this_thread::yield();

    // What host threads need of the new one is copied before they can reach it.
    if (parameter != nullptr)
    {
        audioMapping = parameter->getAudioMapping();
        audioTarget.store (parameter, std::memory_order_seq_cst);
    }
}

void HostParameterSlot::parameterGoingAway (core::Parameter* parameter)
{
    if (parameter == audioTarget.load())
        setAudioTarget (nullptr);
}

void HostParameterSlot::bind (core::Parameter* parameter)
{
    if (parameter == bound.get())
        return;

    if (auto* previous = bound.get())
    {
        previous->removeListener (this);
        previous->removeDeletionWatcher (this);
    }

    bound = parameter;
    setAudioTarget (parameter);
    // Filled here because parameterChanged() refreshes the copy only at the next change; until
    // then host threads would read the previous parameter's value.
    shownValue.store (parameter != nullptr ? toHost (normalisedValueOf (*parameter)) : 0.0f, std::memory_order_relaxed);

    // A parameter added as listener would follow the value; this slot is not a parameter, so
    // adding it only subscribes to the changes.
    if (parameter != nullptr)
    {
        parameter->addListener (this);
        parameter->addDeletionWatcher (this);
    }
}

core::Parameter* HostParameterSlot::getBoundParameter() const
{
    return bound.get();
}

float HostParameterSlot::normalisedValueOf (const core::Parameter& parameter)
{
    const auto range = parameter.getMaximum() - parameter.getMinimum();

    if (range == 0.0 || ! std::isfinite (range))
        return 0.0f;

    // With a range of -60 to 12, a value of -24 gives 36 / 72 = 0.5.
    return (float) ((parameter.getValue() - parameter.getMinimum()) / range);
}

float HostParameterSlot::normalisedDefaultOf (const core::Parameter& parameter)
{
    const auto range = parameter.getMaximum() - parameter.getMinimum();

    if (range == 0.0 || ! std::isfinite (range))
        return 0.0f;

    return (float) ((parameter.getDefaultValue() - parameter.getMinimum()) / range);
}

juce::String HostParameterSlot::getParameterID() const
{
    return parameterId;
}

float HostParameterSlot::getValue() const
{
    // A host that sets a value and reads it back gets its own number even before the model has
    // followed. It is already in the host's view, so a bypass slot must not invert it again.
    const auto pending = pendingValue.load();

    if (pending >= 0.0f)
        return pending;

    // Other threads read the copy that the message thread keeps: the model is not theirs.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return shownValue.load (std::memory_order_relaxed);

    if (auto* parameter = bound.get())
        return toHost (normalisedValueOf (*parameter));

    return 0.0f;
}

void HostParameterSlot::setValue (float newValue)
{
    // NaN and both infinities become 0 before the clamp. The result is never negative, which
    // leaves -1 free to mean that nothing is pending.
    newValue = juce::jlimit (0.0f, 1.0f, std::isfinite (newValue) ? newValue : 0.0f);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // Cleared first, so that an older value from another thread cannot overwrite this newer
        // one at the next applyPendingValue().
        pendingValue = -1.0f;
        applyValue (newValue);
        return;
    }

    setAudioValueFromHost (newValue);
    pendingValue = newValue;
    core::PendingWork::request();
}

void HostParameterSlot::setAudioValueFromHost (float newValue) noexcept
{
    hostCallsInFlight.fetch_add (1, std::memory_order_seq_cst);

    // Only the copied mapping is used and only the atomic audio value is touched: the parameter
    // may be on its way out (its own destruction lets go of it, but only once its derived parts
    // are gone).
    if (auto* parameter = audioTarget.load (std::memory_order_seq_cst))
    {
        const auto& mapping = audioMapping;
        // Bypass switches at 0.5 instead of interpolating: 0.7 gives the minimum, 0.2 the maximum.
        // applyValue() uses the same threshold, so the audio value and the model land on the same
        // side.
        const double value = isBypass ? (newValue >= 0.5f ? mapping.minimum : mapping.maximum)
                                      : mapping.valueAt ((double) newValue);
        parameter->setAudioValue (mapping.toAudioValue (value));
    }

    hostCallsInFlight.fetch_sub (1, std::memory_order_seq_cst);
}

void HostParameterSlot::applyPendingValue()
{
    // Taking and clearing is one atomic step; with a separate load and store, a value arriving in
    // between would be lost.
    const auto pending = pendingValue.exchange (-1.0f);

    if (pending >= 0.0f)
        applyValue (pending);
}

void HostParameterSlot::applyValue (float newValue)
{
    auto* parameter = bound.get();

    if (parameter == nullptr)
        return;

    const juce::ScopedValueSetter<bool> applying (applyingHostValue, true);

    // With a minimum of -60 and a range of 72, a host value of 0.25 sets -60 + 18 = -42.
    if (isBypass)
        parameter->setValue (newValue >= 0.5f ? parameter->getMinimum() : parameter->getMaximum());
    else
        parameter->setValue (parameter->getMinimum() + newValue * parameter->getRange());
}

float HostParameterSlot::getDefaultValue() const
{
    if (auto* parameter = bound.get())
        return toHost (normalisedDefaultOf (*parameter));

    return 0.0f;
}

juce::String HostParameterSlot::getName (int maximumStringLength) const
{
    juce::String name;

    if (isBypass)
        name = "bypass";
    else if (auto* parameter = bound.get())
        name = parameter->getDisplayName();
    else
        name = "-";

    return maximumStringLength > 0 ? name.substring (0, maximumStringLength) : name;
}

juce::String HostParameterSlot::getText (float normalisedValue, int maximumStringLength) const
{
    auto* parameter = bound.get();

    if (parameter == nullptr)
        return {};

    juce::String text;

    // The parameter's own text describes its current value only, so it serves just when the asked
    // value lies within 1e-6 of that; other values are printed as plain numbers.
    if (isBypass)
        text = normalisedValue >= 0.5f ? "bypassed" : "on";
    else if (std::abs (normalisedValue - normalisedValueOf (*parameter)) < 1.0e-6f)
        text = parameter->getValueText();
    else
        text = juce::String (parameter->getMinimum() + normalisedValue * parameter->getRange());

    return maximumStringLength > 0 ? text.substring (0, maximumStringLength) : text;
}

float HostParameterSlot::getValueForText (const juce::String& text) const
{
    auto* parameter = bound.get();

    if (parameter == nullptr)
        return 0.0f;

    if (isBypass)
        return text.trim().equalsIgnoreCase ("bypassed") ? 1.0f : 0.0f;

    const auto range = parameter->getRange();

    if (range == 0.0)
        return 0.0f;

    // Reads the leading number, so "-24 dB" on a range of -60 to 12 gives 36 / 72 = 0.5. Text
    // without a number reads as 0, and results outside 0..1 are clamped.
    const auto value = text.getDoubleValue();
    return juce::jlimit (0.0f, 1.0f, (float) ((value - parameter->getMinimum()) / range));
}

bool HostParameterSlot::isAutomatable() const
{
    return isBypass || owner.isSlotWritable (*this);
}

int HostParameterSlot::getNumSteps() const
{
    return isBypass ? 2 : juce::AudioProcessor::getDefaultNumParameterSteps();
}

void HostParameterSlot::parameterChanged (core::Parameter* parameter, core::TarqHistory*)
{
    if (parameter == nullptr)
        return;

    // Refreshed before the check below, because other threads need the new value even when the
    // host set it.
    shownValue.store (toHost (normalisedValueOf (*parameter)), std::memory_order_relaxed);

    // A value the host set itself is not echoed back to it.
    if (applyingHostValue)
        return;

    sendValueChangedMessageToListeners (toHost (normalisedValueOf (*parameter)));
}

} // namespace tarq::frame
