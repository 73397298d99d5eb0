// SPDX-License-Identifier: GPL-3.0-or-later
#include "Send.h"

#include "Tarqlib/core/NumberText.h"
#include "Tarqlib/core/PercentageParameter.h"
#include "Tarqlib/routing/Bus.h"
#include "Tarqlib/routing/BusList.h"
#include "Tarqlib/routing/ParameterChild.h"
#include "Tarqlib/routing/Sends.h"

namespace tarq::routing
{

namespace
{
    // One maker serves all sends. It is created on the first call and handed out by reference, so
    // setRowMaker() replaces the very function that createComponent() calls.
    std::function<std::unique_ptr<juce::Component> (Send&)>& sendRowMaker()
    {
        static std::function<std::unique_ptr<juce::Component> (Send&)> maker;
        return maker;
    }
}

std::unique_ptr<juce::Component> Send::createComponent()
{
    // An empty function tests false, so installing an empty maker brings back the audio item's own
    // row.
    if (auto& maker = sendRowMaker())
        return maker (*this);

    return AudioItem::createComponent();
}

void Send::setRowMaker (std::function<std::unique_ptr<juce::Component> (Send&)> maker)
{
    sendRowMaker() = std::move (maker);
}

Send::Send (BusList* busListToChooseFrom, Sends* owningList)
    : AudioItemClientTyped<Bus> (busListToChooseFrom, this),
      gain (std::make_unique<core::PercentageParameter> ("gain", 0.0, 0.0, 2.0)),
      owner (owningList)
{
    gain->setIconName ("volume");
    // The parameter calls back into this send for its text and on recalculation, so it must not
    // outlive the send.
    gain->setTextConverter (this);
    gain->setRecalculator (this);
    // Matches the starting gain of 0; recalculate() enables the send once the gain differs from 0.
    setEnabled (false);
}

Send::~Send()
{
    // Teardown order: first the audio thread's pointer goes, then weak references turn null, and
    // last the gain goes while the send it refers back to still has its other members.
    audioTarget.store (nullptr, std::memory_order_release);
    masterReference.clear();
    gain.reset();
}

float Send::getGainForAudio() const noexcept
{
    return gain->getAudioValue();
}

Sends* Send::getOwnerList() const
{
    return owner.get();
}

juce::String Send::getSenderName() const
{
    // The owner is held weakly, so a send that outlives its list answers with an empty name.
    if (auto* list = owner.get())
        return list->getName();

    return {};
}

juce::String Send::getSourceKind() const
{
    if (auto* list = owner.get())
        return list->getSourceKind();

    return {};
}

//==============================================================================
void Send::recalculate (core::Parameter* parameter)
{
    if (parameter != gain.get())
        return;

    auto* list = owner.get();

    // Without a live bus list the enabled state stays as it was, whatever the gain.
    if (list == nullptr || ! list->isBound())
        return;

    setEnabled (! (gain->getValue() == 0.0));
}

juce::String Send::getTextForValue (const core::Parameter& parameter)
{
    // As many decimals as the value needs, up to two: "50%", "12.5%", "33.33%".
    auto text = core::toFixedText (parameter.getValue() * 100.0, 2);

    // Zeros are trimmed only after a decimal point, or "100" would shrink to "1". They go before
    // the point does: "50.00" becomes "50." and then "50", while "12.50" stops at "12.5".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    // A tiny negative value can round to "-0.00", which the trimming turns into "-0".
    if (text == "-0")
        text = "0";

    return text + "%";
}

juce::String Send::getLabelText (const core::Parameter&)
{
    if (auto* target = getTargetBus())
        return target->getName();

    return {};
}

void Send::aboutToBeTrashed (core::TarqHistory* history)
{
    // The target is told first, because clearing the item below makes getTargetBus() answer null.
    if (auto* target = getTargetBus())
        target->getReceiveBroadcaster().sendChangeMessage();

    AudioItem::aboutToBeTrashed (history);
    setItem (nullptr, history);
}

void Send::itemChanged()
{
    AudioItemClientTyped<Bus>::itemChanged();
    // Publishes the new target, or null, after the base class has handled the change. The release
    // store pairs with the acquire load in getTargetForAudio().
    audioTarget.store (getTypedItem(), std::memory_order_release);
}

//==============================================================================
void Send::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    AudioItem::writeXmlAttributes (element, restoreMode);
    gain->addParameterXml (element, restoreMode);
    // The reference is written with mode 0 whatever mode the caller passed, matching the fixed
    // mode used when reading it back.
    AudioItemClient::writeXmlAttributes (element, 0);
}

void Send::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    AudioItem::readXmlAttributes (element, restoreMode, history);
    restoreParameterChild (*gain, element, restoreMode, history);
    AudioItemClient::readXmlAttributes (element, 0, history);
}

} // namespace tarq::routing
