// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"
#include "Tarqlib/routing/Bus.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tarq::core
{
class PercentageParameter;
}

namespace tarq::routing
{

class BusList;
class Sends;

/** A level-controlled tap from the bus that owns it into one mixer bus, mixed after the owning
    bus's chain, amp stage and meter. The send is a client of its target bus, so the target
    knows who sends into it.

    "gain" is linear, 0 to 2, and shown as a percentage ("50%"). A send whose gain is 0 is
    disabled and leaves its list's active sends, so it costs nothing in the block.

    Threading: everything [message thread] except the two audio reads, which read values that
    the message thread publishes atomically.
*/
class Send : public AudioItem,
             public core::ParamaterRecalculator,
             public core::ParameterTextConverter,
             public AudioItemClientTyped<Bus>
{
    TARQ_XMLABLE (Send)

public:
    /** A send choosing among the buses of the list, with no target, gain 0 and disabled. */
    Send (BusList* busListToChooseFrom, Sends* owner);
    ~Send() override;

    core::PercentageParameter& getGainParameter() const noexcept  { return *gain; }

    /** The bus the send mixes into, or null. */
    Bus* getTargetBus() const noexcept                             { return getTypedItem(); }

    /** The target and the linear gain, as the owning bus reads them once per block. [audio thread] */
    Bus* getTargetForAudio() const noexcept                        { return audioTarget.load (std::memory_order_acquire); }
    float getGainForAudio() const noexcept;

    /** Stops mixing into the bus when that is the target the audio thread reads: the bus is
        going. [message thread, under the bus list's lock] */
    void dropAudioTarget (const Bus& bus) noexcept
    {
        Bus* expected = const_cast<Bus*> (&bus);
        audioTarget.compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
    }

    /** The list that made the send, or null when it has gone. */
    Sends* getOwnerList() const;

    /** The owning list's name (the sender shown by receive views); empty without an owner. */
    juce::String getSenderName() const;

    /** What kind of owner sends ("pad", "layer"); empty without an owner. */
    juce::String getSourceKind() const;

    //==============================================================================
    /** Recalculator of "gain": while the owning list is bound to a live bus list the send is
        enabled exactly when the gain is not 0 (a NaN counts as not 0). */
    void recalculate (core::Parameter* parameter) override;

    /** The gain times 100 followed by "%": 0.5 shows "50%", 0.125 "12.5%". */
    juce::String getTextForValue (const core::Parameter& parameter) override;

    /** The target bus's name; empty without a target. */
    juce::String getLabelText (const core::Parameter& parameter) override;

    /** Tells the target's receive views, detaches the send's own clients, then clears the
        send's target through the history (undo gives it back). */
    void aboutToBeTrashed (core::TarqHistory* history) override;

    /** The send's row from the installed maker, else the audio item's row. */
    std::unique_ptr<juce::Component> createComponent() override;
    static void setRowMaker (std::function<std::unique_ptr<juce::Component> (Send&)> maker);

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    /** Keeps the pointer that the audio thread reads. */
    void itemChanged() override;

    //==============================================================================
    /** The audio-item attributes, "gain" as a parameter child, then the target reference on the
        send's own element (the target's element as a child and "refid"). */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** The same order; the target reference is always read with restore mode 0. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    std::unique_ptr<core::PercentageParameter> gain;
    juce::WeakReference<Sends> owner;
    std::atomic<Bus*> audioTarget { nullptr };  // written on the message thread, read by audio

    JUCE_DECLARE_WEAK_REFERENCEABLE (Send)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Send)
};

} // namespace tarq::routing
