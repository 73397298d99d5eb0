// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChannelSwitches.h"

#include "Tarqlib/gui/LiveModifierKeys.h"
#include "Tarqlib/gui/TobbelLook.h"

#include <cmath>

namespace tarq::eq
{

ChannelSwitches::ChannelSwitches (const juce::String& name, bool switchDefault, bool isFixedRadio)
    : core::XmlAble (name),
      all (name + "all", switchDefault),
      mid (name + "mid", switchDefault),
      side (name + "side", switchDefault),
      left (name + "left", switchDefault),
      right (name + "right", switchDefault),
      radioMode ("radioMode", isFixedRadio),
      fixedRadio (isFixedRadio)
{
    setName (name);

    struct Look { core::OnOffParameter* p; const char* channel; const char* text; const char* style; };
    const Look looks[] = {
        { &all, "all", "All", "c_all" },    { &mid, "mid", "Mid", "c_mid" },     { &side, "side", "Side", "c_side" },
        { &left, "left", "Left", "c_left" }, { &right, "right", "Right", "c_right" },
    };

    for (auto& l : looks)
    {
        l.p->setDisplayText (l.text);
        l.p->setStyleName (l.style);
        switches.add (l.p);
    }

    for (auto* channel : { "left", "right", "mid", "side", "all" })
        channelNames.add (channel);

    byName = { { "left", &left }, { "right", &right }, { "mid", &mid }, { "side", &side }, { "all", &all } };
    msRatio.setStyleName ("listen");
    attachSwitches (true);
}

ChannelSwitches::~ChannelSwitches()
{
    attachSwitches (false);
    masters.clear();
    masterReference.clear();
}

void ChannelSwitches::attachSwitches (bool shouldAttach)
{
    for (auto* s : switches)
        s->setRecalculator (shouldAttach ? this : nullptr);
}

void ChannelSwitches::addMaster (ChannelSwitches& other)
{
    for (auto& m : masters)
        if (m.get() == &other)
            return;

    masters.add (&other);
}

void ChannelSwitches::setHelpText (const juce::String& text)
{
    for (auto* s : switches)
        s->setShortText (text + s->getDisplayText());
}

bool ChannelSwitches::areAllOn() const
{
    for (auto* s : switches)
        if (s->getValue() == 0.0)
            return false;

    return true;
}

juce::Array<core::Parameter*> ChannelSwitches::getSwitches() const
{
    juce::Array<core::Parameter*> result;

    for (auto* s : switches)
        result.add (s);

    return result;
}

core::SimpleParameter* ChannelSwitches::getSwitch (const juce::String& channelName) const
{
    const auto found = byName.find (channelName);
    return found != byName.end() ? found->second : nullptr;
}

void ChannelSwitches::pointNameAt (const juce::String& channelName, core::OnOffParameter& target)
{
    if (switches.contains (&target))
        byName[channelName] = &target;
}

const core::OnOffParameter& ChannelSwitches::getSwitchForChannel (int bandChannel) const noexcept
{
    switch (bandChannel)
    {
        case 1:     return left;
        case 2:     return right;
        case 3:     return mid;
        case 4:     return side;
        default:    return all;
    }
}

void ChannelSwitches::setQuietly (core::Parameter& p, double value)
{
    auto* recalculator = p.getRecalculator();
    p.setRecalculator (nullptr);
    p.setValue (value);
    p.setRecalculator (recalculator);
}

void ChannelSwitches::recalculate (core::Parameter* changed)
{
    const auto modifiers = gui::LiveModifierKeys::get();
    const bool shift = modifiers.isShiftDown();
    const bool alt = modifiers.isAltDown();
    const bool radio = radioMode.getValue() != 0.0;
    const bool exclusive = fixedRadio || (radio != shift);

    if (exclusive && changed != nullptr && switches.contains (dynamic_cast<core::OnOffParameter*> (changed)))
    {
        double v = 0.0;

        if (changed->getValue() == 0.0)
        {
            setQuietly (*changed, 1.0);
            v = fixedRadio || areAllOn() ? 0.0 : 1.0;
        }

        for (auto* s : switches)
            if (s != changed)
                setQuietly (*s, v);

        const bool copyToMasters = (followMaster.getValue() != 0.0) != alt;
        juce::Array<ChannelSwitches*> visited;

        for (auto& reference : masters)
        {
            auto* master = reference.get();

            if (master == nullptr)
                continue;

            visited.add (master);

            if (master->fixedRadio && v == 1.0)
            {
                master->setQuietly (master->all, 1.0);
            }
            else if (copyToMasters)
            {
                for (auto& name : channelNames)
                    if (auto* target = master->getSwitch (name))
                        master->setQuietly (*target, getSwitch (name)->getValue());
            }
        }

        for (auto* master : visited)
            master->sendChangeMessage();
    }

    sendChangeMessage();
}

void ChannelSwitches::applyMonitor (juce::AudioBuffer<float>& buffer) const noexcept
{
    buffer.setNotClear();

    if (buffer.getNumChannels() < 2)
        return;

    const int n = buffer.getNumSamples();
    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);
    const float g = std::pow (0.1f, msRatio.getAudioValue());

    if (side.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
            l[i] = r[i] = (l[i] - r[i]) * g;
    }
    else if (mid.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
            l[i] = r[i] = (l[i] + r[i]) / g;
    }
    else if (left.getAudioValue() != 0.0f)
    {
        std::copy (l, l + n, r);
    }
    else if (right.getAudioValue() != 0.0f)
    {
        std::copy (r, r + n, l);
    }
}

void ChannelSwitches::applyMonitor (routing::SSE2Frame* frames, int n) const noexcept
{
    const float g = std::pow (0.1f, msRatio.getAudioValue());

    if (side.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const double v = ((float) frames[i].left - (float) frames[i].right) * g;
            frames[i] = { v, v };
        }
    }
    else if (mid.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const double v = ((float) frames[i].left + (float) frames[i].right) / g;
            frames[i] = { v, v };
        }
    }
    else if (left.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
            frames[i].right = frames[i].left;
    }
    else if (right.getAudioValue() != 0.0f)
    {
        for (int i = 0; i < n; ++i)
            frames[i].left = frames[i].right;
    }
}

juce::Colour ChannelSwitches::getChannelColour (const juce::String& channelName)
{
    if (channelName == "left")      return juce::Colour::fromString ("0xff5fdb76");
    if (channelName == "right")     return juce::Colour::fromString ("0xfffc9a9a");
    if (channelName == "mid")       return juce::Colour::fromString ("0xff589fff");
    if (channelName == "side")      return juce::Colour::fromString ("0xfffef365");

    if (channelName == "all")
        if (auto* look = gui::TobbelLook::getInstance())
            return look->textColour;

    return {};
}

juce::Colour ChannelSwitches::getChannelColourByIndex (int index)
{
    static const char* const names[] = { "left", "right", "mid", "side", "all" };
    return getChannelColour (index >= 0 && index < 5 ? names[index] : "");
}

void ChannelSwitches::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    for (auto* p : std::initializer_list<core::Parameter*> { &all, &mid, &side, &left, &right, &msRatio, &radioMode, &followMaster })
        p->addParameterXml (element, restoreMode);
}

void ChannelSwitches::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    attachSwitches (false);

    for (auto* p : std::initializer_list<core::Parameter*> { &all, &left, &right, &mid, &side, &msRatio, &radioMode, &followMaster })
        p->restoreParameterXml (element, restoreMode, history);

    attachSwitches (true);
}

} // namespace tarq::eq
