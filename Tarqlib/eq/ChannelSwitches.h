// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/PanParameter.h"
#include "Tarqlib/core/ParameterTextConverter.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/routing/SSE2Buffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>

namespace tarq::eq
{

/** Five on/off switches for the stereo views of a signal (all, mid, side, left, right) with the
    rules that tie them together. An EQ scene keeps three sets: "proc" (the channels worked on),
    "view" (the channels shown) and "listen" (the channel monitored, which applyMonitor()
    renders).

    A set is exclusive when it is a fixed radio set, or when "radioMode" is on and Shift is not
    held (or off and Shift held): then clicking a switch selects that channel alone, and clicking
    the selected one again selects every channel (a fixed radio set keeps it alone). An
    exclusive change is passed on to the master sets, copying the five values when
    "followMaster" is on and Alt is not held (or off and Alt held). Modifier keys are read
    through LiveModifierKeys.

    Threading: switch logic and XML [message thread]; applyMonitor() [audio thread], reads the
    switches' audio values without locks.
*/
class ChannelSwitches : public core::SimpleNamableObject,
                        public core::ParamaterRecalculator,
                        public core::XmlAble
{
    TARQ_XMLABLE (ChannelSwitches)

public:
    /** Switches named name + "all" ... name + "right", all at switchDefault; a fixed radio set
        starts in radio mode. */
    ChannelSwitches (const juce::String& name, bool switchDefault, bool isFixedRadio);
    ~ChannelSwitches() override;

    /** Another set that this one passes its exclusive changes to (once). */
    void addMaster (ChannelSwitches& other);

    /** Each switch's short text becomes the text followed by the switch's display name. */
    void setHelpText (const juce::String& text);

    /** Whether every switch is on. */
    bool areAllOn() const;

    /** The switch logic; see the class comment. */
    void recalculate (core::Parameter* changedSwitch) override;

    /** Replaces the output by the monitored channel: side ((L - R) g on both channels), else
        mid ((L + R) / g), else left, else right, with g = 0.1^msRatio, in single precision;
        with only "all" (or nothing) on the buffer stays. Channel 0 is left, 1 right; a buffer
        of fewer than two channels stays. [audio thread] */
    void applyMonitor (juce::AudioBuffer<float>& buffer) const noexcept;

    /** The same on stereo frames (right lane first): frames stay in double precision unless a
        switch other than "all" is on, whose products are single precision. [audio thread] */
    void applyMonitor (routing::SSE2Frame* frames, int numFrames) const noexcept;

    /** The five switches: all, mid, side, left, right. */
    juce::Array<core::Parameter*> getSwitches() const;

    /** The switch of a channel name ("all", "mid", "side", "left", "right"), or null. */
    core::SimpleParameter* getSwitch (const juce::String& channelName) const;

    /** Makes a channel name look up another switch of the set (the analysers read "all" from
        the mid switch). */
    void pointNameAt (const juce::String& channelName, core::OnOffParameter& target);

    /** The switch of a band channel (0 all, 1 left, 2 right, 3 mid, 4 side); "all" for any
        other number. [any thread] */
    const core::OnOffParameter& getSwitchForChannel (int bandChannel) const noexcept;

    core::OnOffParameter& getAllSwitch() noexcept           { return all; }
    core::OnOffParameter& getMidSwitch() noexcept           { return mid; }
    core::OnOffParameter& getSideSwitch() noexcept          { return side; }
    core::OnOffParameter& getLeftSwitch() noexcept          { return left; }
    core::OnOffParameter& getRightSwitch() noexcept         { return right; }
    core::PanParameter& getMsRatioParameter() noexcept      { return msRatio; }
    core::OnOffParameter& getRadioModeParameter() noexcept  { return radioMode; }
    core::OnOffParameter& getFollowMasterParameter() noexcept { return followMaster; }

    bool isFixedRadio() const noexcept                      { return fixedRadio; }
    int getMonitorMode() const noexcept                     { return monitorMode; }

    /** The colour of a channel: "left", "right", "mid" and "side" have their own, "all" is the
        look's foreground colour, anything else transparent black. */
    static juce::Colour getChannelColour (const juce::String& channelName);

    /** getChannelColour() of left, right, mid, side, all for 0 to 4; transparent black outside. */
    static juce::Colour getChannelColourByIndex (int index);

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Restores the eight parameters with the switch logic detached, so a restore never runs
        it. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

private:
    /** Sets a switch without its recalculator running. */
    void setQuietly (core::Parameter& p, double value);
    void attachSwitches (bool shouldAttach);

    core::OnOffParameter all, mid, side, left, right;
    core::PanParameter msRatio { "msRatio" };
    core::OnOffParameter radioMode;
    core::OnOffParameter followMaster { "followMaster", false };

    juce::Array<core::OnOffParameter*> switches;
    std::map<juce::String, core::OnOffParameter*> byName;
    juce::StringArray channelNames;
    juce::Array<juce::WeakReference<ChannelSwitches>> masters;
    const bool fixedRadio;
    int monitorMode = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChannelSwitches)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSwitches)
};

} // namespace tarq::eq
