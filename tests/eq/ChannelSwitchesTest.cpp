// SPDX-License-Identifier: GPL-3.0-or-later
// Channel switches: the radio and follow rules with modifier keys injected, restoring without
// the rules, the monitor on a known frame, the channel colours and the XML names.

#include "support/TestHelpers.h"

#include "Tarqlib/eq/ChannelSwitches.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using eq::ChannelSwitches;

namespace
{
    /** The five values as text "all mid side left right", e.g. "01000". */
    juce::String valuesOf (ChannelSwitches& s)
    {
        juce::String text;

        // The digits come in the order in which getSwitches lists the switches, and any value
        // other than zero counts as on.
        for (auto* p : s.getSwitches())
            text << (p->getValue() != 0.0 ? "1" : "0");

        return text;
    }

    void setValues (ChannelSwitches& s, const char* values)
    {
        auto switches = s.getSwitches();

        // Set quietly: the test starts from a chosen state, not from a click.
        for (int i = 0; i < switches.size(); ++i)
        {
            // The recalculator carries the radio and follow rules. It is taken off for each write
            // and put back afterwards, so that writing one digit cannot change the others and a
            // later click still runs the rules. The text needs one digit for each switch.
            auto* recalculator = switches[i]->getRecalculator();
            switches[i]->setRecalculator (nullptr);
            switches[i]->setValue (values[i] == '1' ? 1.0 : 0.0);
            switches[i]->setRecalculator (recalculator);
        }
    }

    /** A scene's three sets, with "view" and "listen" each other's master. */
    struct Sets
    {
        Sets()
        {
            // The link goes both ways because a click in either set may be copied to the other.
            // Without the second call the row where listen follows into view would have no master
            // to ask.
            view.addMaster (listen);
            listen.addMaster (view);
            listen.getAllSwitch().setValue (1.0);
        }

        ChannelSwitches proc { "proc", true, false };
        ChannelSwitches view { "view", true, false };
        ChannelSwitches listen { "listen", false, true };
    };
}

TEST (ChannelSwitches, RadioAndFollowRules)
{
    struct Case
    {
        const char* name;
        const char* set;            // which set is clicked
        const char* viewStart;
        const char* listenStart;
        // These two modes are applied to view only. Listen keeps its defaults, which include radio
        // mode switched on.
        bool viewRadio, viewFollows;
        const char* channel;        // the switch clicked
        double newValue;
        int modifiers;
        const char* viewAfter;
        const char* listenAfter;
    };

    // Each key inverts one mode for a single click. Shift turns radio into independent switching
    // and the reverse, and Alt does the same for following. With radio off and Shift held,
    // clicking right in 11111 gives 00001.
    const int shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier;

    //                                                          set       view     listen   radio  follow channel new mods   view     listen
    const Case cases[] = {
        { "listen: left on turns the others off",              "listen", "11111", "10000", false, false, "left", 1.0, 0,     "11111", "00010" },
        { "listen: left off turns it back on",                 "listen", "11111", "00010", false, false, "left", 0.0, 0,     "11111", "00010" },
        { "view radio: the selected mid again selects all",    "view",   "01000", "10000", true,  false, "mid",  0.0, 0,     "11111", "10000" },
        { "view radio: a new channel alone",                   "view",   "11111", "10000", true,  false, "side", 0.0, 0,     "00100", "10000" },
        { "view radio, Shift: independent",                    "view",   "01000", "10000", true,  false, "mid",  0.0, shift, "00000", "10000" },
        { "view without radio: independent",                   "view",   "11111", "10000", false, false, "mid",  0.0, 0,     "10111", "10000" },
        { "view without radio, Shift: exclusive",              "view",   "11111", "10000", false, false, "right", 0.0, shift, "00001", "10000" },
        { "follow: side alone is copied to listen",            "view",   "11111", "10000", true,  true,  "side", 0.0, 0,     "00100", "00100" },
        { "follow, Alt: nothing is copied",                    "view",   "11111", "10000", true,  true,  "side", 0.0, alt,   "00100", "10000" },
        { "no follow, Alt: copied",                            "view",   "11111", "10000", true,  false, "left", 0.0, alt,   "00010", "00010" },
        { "follow: all on in view gives listen all",           "view",   "00100", "00100", true,  true,  "side", 0.0, 0,     "11111", "10100" },
        { "listen follows into view",                          "listen", "11111", "10000", false, false, "mid",  1.0, 0,     "11111", "01000" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Every row gets new sets, so no state or mode carries over from the row before.
        Sets sets;
        setValues (sets.view, c.viewStart);
        setValues (sets.listen, c.listenStart);
        sets.view.getRadioModeParameter().setValue (c.viewRadio ? 1.0 : 0.0);
        sets.view.getFollowMasterParameter().setValue (c.viewFollows ? 1.0 : 0.0);

        // The injected keys hold until the end of the iteration, so they are in force when the
        // click below runs the rules.
        gui::ScopedModifierKeys keys { juce::ModifierKeys (c.modifiers) };
        auto& clicked = juce::String (c.set) == "view" ? sets.view : sets.listen;
        // Switches are looked up by the bare channel name, without the set's prefix. A misspelt
        // name in a row stops the test here.
        auto* target = clicked.getSwitch (c.channel);
        ASSERT_NE (target, nullptr);

        // A click toggles: make sure the value really changes.
        if (target->getValue() == c.newValue)
        {
            // If a row asks for 1.0 and the switch is already at 1.0, it is first moved to 0.0
            // without running the rules. The click below is then a real change.
            auto* recalculator = target->getRecalculator();
            target->setRecalculator (nullptr);
            target->setValue (1.0 - c.newValue);
            target->setRecalculator (recalculator);
        }

        // This is the click: the recalculator is attached, and the rules have finished when
        // setValue returns. In radio mode the new value matters less than which switch was
        // touched: side going to 0.0 in 11111 ends as 00100, with side the only one on.
        target->setValue (c.newValue);
        EXPECT_EQ (valuesOf (sets.view), juce::String (c.viewAfter));
        // When view returns to 11111, listen goes from 00100 to 10100: all is switched on and side
        // stays on beside it.
        EXPECT_EQ (valuesOf (sets.listen), juce::String (c.listenAfter));
    }
}

TEST (ChannelSwitches, RestoringNeverRunsTheRules)
{
    ChannelSwitches listen { "listen", false, true };
    juce::XmlElement parent ("parent");
    listen.getAllSwitch().setValue (1.0);
    listen.addToXml (parent, 0);

    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    // The tag is the set's name followed by a fixed ending, so several sets can be stored under
    // one parent.
    EXPECT_EQ (element->getTagName(), "listenchannelswitches");
    EXPECT_EQ (element->getStringAttribute ("type"), "channelswitches");

    juce::StringArray names;

    for (auto* child : element->getChildIterator())
        names.add (child->getStringAttribute ("name"));

    // Only the five switches carry the set's prefix, while the ratio and the two modes do not. The
    // loop below relies on this to pick out the switches alone.
    EXPECT_EQ (names.joinIntoString (" "), "listenall listenmid listenside listenleft listenright msRatio radioMode followMaster");

    // Stored: several switches on at once; the radio rule would turn all but one off.
    for (auto* child : element->getChildIterator())
        if (child->getStringAttribute ("name").startsWith ("listen"))
            child->setAttribute ("value", "1");

    // A new set is used, so 11111 can only have come from the stored values.
    ChannelSwitches restored { "listen", false, true };
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (valuesOf (restored), "11111");

    // The rules are attached again afterwards.
    restored.getLeftSwitch().setValue (0.0);
    // Without the radio rule, turning left off and on again would lead back to 11111. Ending at
    // left alone proves that the rules are running again.
    restored.getLeftSwitch().setValue (1.0);
    EXPECT_EQ (valuesOf (restored), "00010");
}

TEST (ChannelSwitches, MonitorOnAKnownFrame)
{
    struct Case { const char* channel; double msRatio; float left, right; };
    // The frame is 0.5 left and 0.25 right. Mid is the plain sum 0.75 and side the plain
    // difference 0.25, neither of them halved, and a single channel is sent to both outputs. The
    // ratio scales side by 0.1^ratio and divides mid by it, so 0 changes nothing. The expected
    // values use float arithmetic because they are compared exactly.
    const Case cases[] = {
        { "side", 0.0, 0.25f, 0.25f },
        { "mid", 0.0, 0.75f, 0.75f },
        { "left", 0.0, 0.5f, 0.5f },
        { "right", 0.0, 0.25f, 0.25f },
        { "all", 0.0, 0.5f, 0.25f },
        { "side", -1.0, (0.5f - 0.25f) * std::pow (0.1f, -1.0f), (0.5f - 0.25f) * std::pow (0.1f, -1.0f) },
        { "mid", -1.0, (0.5f + 0.25f) / std::pow (0.1f, -1.0f), (0.5f + 0.25f) / std::pow (0.1f, -1.0f) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        SCOPED_TRACE (c.msRatio);
        ChannelSwitches listen { "listen", false, true };
        // This runs the radio rule, so the named channel ends up as the only one on.
        listen.getSwitch (c.channel)->setValue (1.0);
        listen.getMsRatioParameter().setValue (c.msRatio);

        juce::AudioBuffer<float> buffer (2, 3);
        for (int i = 0; i < 3; ++i)
        {
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, 0.25f);
        }

        // The monitor works in place, so the buffer read below holds its output.
        listen.applyMonitor (buffer);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (buffer.getSample (0, i), c.left);
            EXPECT_EQ (buffer.getSample (1, i), c.right);
        }
    }

    // msRatio -1: side times 10 and mid times 0.1.
    EXPECT_FLOAT_EQ ((0.5f - 0.25f) * std::pow (0.1f, -1.0f), 2.5f);
    EXPECT_FLOAT_EQ ((0.5f + 0.25f) / std::pow (0.1f, -1.0f), 0.075f);
}

TEST (ChannelSwitches, ChannelColours)
{
    EXPECT_EQ (ChannelSwitches::getChannelColour ("left"), juce::Colour (0xff5fdb76));
    EXPECT_EQ (ChannelSwitches::getChannelColour ("right"), juce::Colour (0xfffc9a9a));
    EXPECT_EQ (ChannelSwitches::getChannelColour ("mid"), juce::Colour (0xff589fff));
    EXPECT_EQ (ChannelSwitches::getChannelColour ("side"), juce::Colour (0xfffef365));
    // Colour indices have their own order: 0 is left, 3 is side and 4 is all, whereas the switches
    // begin with all and mid.
    EXPECT_EQ (ChannelSwitches::getChannelColourByIndex (0), juce::Colour (0xff5fdb76));
    EXPECT_EQ (ChannelSwitches::getChannelColourByIndex (3), juce::Colour (0xfffef365));
    EXPECT_EQ (ChannelSwitches::getChannelColourByIndex (4), ChannelSwitches::getChannelColour ("all"));
    EXPECT_NE (ChannelSwitches::getChannelColour ("all"), juce::Colour());
    // An index outside 0 to 4 or an unknown name gives the default colour, transparent black. The
    // check above makes sure that "all" cannot be confused with that result.
    EXPECT_EQ (ChannelSwitches::getChannelColourByIndex (-1), juce::Colour());
    EXPECT_EQ (ChannelSwitches::getChannelColourByIndex (5), juce::Colour());
    EXPECT_EQ (ChannelSwitches::getChannelColour ("nonsense"), juce::Colour());
}

TEST (ChannelSwitches, TextsAndStyles)
{
    ChannelSwitches proc { "proc", true, false };
    // The help text is put directly before the display text, so it has to bring its own trailing
    // space.
    proc.setHelpText ("processed ");
    // The name carries the set's prefix, whereas the display text and the style depend on the
    // channel alone.
    EXPECT_EQ (proc.getMidSwitch().getName(), "procmid");
    EXPECT_EQ (proc.getMidSwitch().getDisplayText(), "Mid");
    EXPECT_EQ (proc.getMidSwitch().getStyleName(), "c_mid");
    EXPECT_EQ (proc.getMidSwitch().getShortText(), "processed Mid");
    EXPECT_EQ (proc.getMsRatioParameter().getStyleName(), "listen");
    EXPECT_EQ (proc.getRadioModeParameter().getValue(), 0.0);
    // The constructor's flags decide the starting state: this set begins with every channel on and
    // radio mode off, and the listen set below with radio mode on and not every channel on.
    EXPECT_TRUE (proc.areAllOn());
    EXPECT_EQ (proc.getMonitorMode(), -1);

    ChannelSwitches listen { "listen", false, true };
    EXPECT_EQ (listen.getRadioModeParameter().getValue(), 1.0);
    EXPECT_FALSE (listen.areAllOn());
}
