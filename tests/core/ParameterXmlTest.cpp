// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterTestHelpers.h"

#include "Tarqlib/core/DBParameter.h"
#include "Tarqlib/core/SimpleParameter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // Checks how parameters are written to XML and read back, in two forms. The parameter element
    // form finds an entry by name and optional suffix and restores its value, while the object
    // form also carries type, id, name and lock. Stored values go through the same limits as set
    // ones, so out-of-range numbers are clamped and non-finite ones ignored. A lock protects the
    // value, with one exception for the object form. Most tests build their input with this helper
    // and dereference the result directly, so the literals have to be well-formed, since
    // juce::parseXML returns null otherwise.
    std::unique_ptr<juce::XmlElement> parse (const char* text)
    {
        return juce::parseXML (juce::String (text));
    }
}

TEST (ParameterXml, TheParameterElementHoldsNameValueAndModulations)
{
    core::SimpleParameter p ("gain", -60, 12, -6);
    juce::XmlElement parent ("effect");
    // The suffix is appended to the name, giving "gain2", so several similar parameters can share
    // one parent. The modulations child is written even when it is empty.
    auto* element = p.addParameterXml (parent, 0, "2");

    ASSERT_EQ (parent.getNumChildElements(), 1);
    EXPECT_EQ (element, parent.getFirstChildElement());
    EXPECT_EQ (element->getTagName(), "parameter");
    EXPECT_EQ (element->getStringAttribute ("name"), "gain2");
    EXPECT_EQ (element->getStringAttribute ("value"), "-6");
    EXPECT_EQ (element->getNumAttributes(), 2);
    ASSERT_NE (element->getChildByName ("modulations"), nullptr);
    EXPECT_EQ (element->getChildByName ("modulations")->getNumChildElements(), 0);

    p.setValue (0.5);
    EXPECT_EQ (p.createParameterXml ({}, 0)->getStringAttribute ("value"), "0.5");
}

TEST (ParameterXml, LookUpRules)
{
    auto xml = parse (R"(<parameters>
                           <other name="gain"/>
                           <parameter name="Gain"/>
                           <parameter name="gain" value="1"/>
                         </parameters>)");
    auto loose = parse (R"(<effect><knob name="gain" value="2"/><parameter name="gain" value="3"/></effect>)");
    auto single = parse (R"(<parameter name="gain" value="4"/>)");
    auto suffixed = parse (R"(<parameters><parameter name="gain" value="5"/><parameter name="gainL" value="6"/></parameters>)");

    RangedParameter p ("gain", 0, 10);

    struct Case { const char* name; const juce::XmlElement* xml; juce::String suffix; const juce::XmlElement* expected; };

    // Expected results are compared as pointers, so the lookup must return the element inside the
    // given tree and not a copy. In the first case "other" fails on its tag and "Gain" on its
    // case, leaving the child at index 2.
    for (auto& c : { Case { "a parameters element: its parameter children, case-sensitive", xml.get(), {}, xml->getChildElement (2) },
                     Case { "any other element: the first child of any tag", loose.get(), {}, loose->getChildElement (0) },
                     Case { "the element itself", single.get(), {}, single.get() },
                     Case { "name and suffix", suffixed.get(), "L", suffixed->getChildElement (1) },
                     Case { "no such entry", suffixed.get(), "R", nullptr } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (p.findParameterXml (*c.xml, c.suffix), c.expected);
    }
}

TEST (ParameterXml, RestoredValuesAreClampedFiniteNumbers)
{
    struct Case { const char* xml; double expected; };

    // Three results stand out. An attribute named after the parameter wins over "value", giving 3
    // and not 1. An entry without a value gives 0, whereas unreadable text or a missing entry
    // keeps 7. And 1e300 is finite and so clamps to 10, while -1e999 overflows to an infinity and
    // is ignored.
    for (auto c : { Case { R"(<parameters><parameter name="gain" value="0.25"/></parameters>)", 0.25 },
                    Case { R"(<parameters><parameter name="gain" value="40"/></parameters>)", 10 },
                    Case { R"(<parameters><parameter name="gain" value="-3"/></parameters>)", 0 },
                    Case { R"(<parameters><parameter name="gain" value="1e300"/></parameters>)", 10 },
                    Case { R"(<parameters><parameter name="gain" gain="3" value="1"/></parameters>)", 3 },
                    Case { R"(<parameters><parameter name="gain"/></parameters>)", 0 },
                    Case { R"(<parameters><parameter name="gain" value="nan"/></parameters>)", 7 },
                    Case { R"(<parameters><parameter name="gain" value="inf"/></parameters>)", 7 },
                    Case { R"(<parameters><parameter name="gain" value="-1e999"/></parameters>)", 7 },
                    Case { R"(<parameters><parameter name="gain" value="loud"/></parameters>)", 7 },
                    Case { R"(<parameters><parameter name="volume" value="1"/></parameters>)", 7 } })
    {
        SCOPED_TRACE (c.xml);
        core::SimpleParameter p ("gain", 0, 10, 7);
        p.restoreParameterXml (*parse (c.xml), 0, nullptr);
        EXPECT_EQ (p.getValue(), c.expected);
        EXPECT_EQ (p.getAudioValue(), (float) c.expected);
        EXPECT_TRUE (p.isClampingToRange());
    }
}

TEST (ParameterXml, AHostileLevelInDecibelsGivesTheAudioSideAFiniteGainInRange)
{
    // A level beyond the range (or a parameter that does not clamp) never becomes an infinite
    // gain on the audio side.
    auto stored = parse (R"(<parameters><parameter name="volume" value="1000"/></parameters>)");
    core::DBParameter level ("volume", -128, 24, 0);
    level.restoreParameterXml (*stored, 0, nullptr);
    EXPECT_EQ (level.getValue(), 24);
    // The gain is 10 to the power of 24 / 20, about 15.85. Unlimited, 1000 dB would be 10 to the
    // power of 50, too large for a float.
    EXPECT_FLOAT_EQ (level.getAudioValue(), (float) std::pow (10.0, 24.0 / 20.0));

    core::DBParameter free ("volume", -128, 24, 0);
    // Turning off clamping frees the stored level only; the conversion to gain still stops at the
    // maximum of 24 dB.
    free.disableClamping();
    free.restoreParameterXml (*stored, 0, nullptr);
    EXPECT_TRUE (std::isfinite (free.getAudioValue()));
    EXPECT_FLOAT_EQ (free.getAudioValue(), (float) std::pow (10.0, 24.0 / 20.0));
}

TEST (ParameterXml, ALockedParameterKeepsItsValueThroughEveryRestore)
{
    auto stored = parse (R"(<parameters><parameter name="gain" value="2"/></parameters>)");
    auto object = parse (R"(<state><parameter type="parameter" name="gain" value="3"/></state>)");

    for (int mode : { 0, 1, 7 })
    {
        SCOPED_TRACE (mode);
        core::SimpleParameter p ("gain", 0, 10, 5);
        p.setLocked (true);
        // In this form the lock holds in every mode tried, including 0.
        p.restoreParameterXml (*stored, mode, nullptr);
        EXPECT_EQ (p.getValue(), 5);

        // As an object of its own, only a complete restore (mode 0) reads a locked parameter.
        p.restoreFromXml (*object, mode, nullptr);
        EXPECT_EQ (p.getValue(), mode == 0 ? 3 : 5);
    }
}

TEST (ParameterXml, TheObjectFormRoundTripsNameValueLockAndId)
{
    core::SimpleParameter p ("gain", 0, 10, 2.5);
    juce::XmlElement parent ("state");
    p.addToXml (parent, 0);

    auto* element = parent.getFirstChildElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "parameter");
    EXPECT_EQ (element->getStringAttribute ("type"), "parameter");
    EXPECT_EQ (element->getStringAttribute ("id"), p.getIdText());
    EXPECT_EQ (element->getStringAttribute ("name"), "gain");
    EXPECT_EQ (element->getStringAttribute ("value"), "2.5");
    // The lock is written only when it is set, so a missing attribute means unlocked.
    EXPECT_FALSE (element->hasAttribute ("locked"));
    EXPECT_NE (element->getChildByName ("modulations"), nullptr);

    element->setAttribute ("name", "drive");
    element->setAttribute ("value", "40");
    element->setAttribute ("locked", "1");

    core::SimpleParameter copy ("gain", 0, 10, 0);
    // Takes the parent and finds its own element inside it. The copy is unlocked when the restore
    // begins, so the value is still read although the same element brings a lock: 40 arrives and
    // is clamped to 10. The id is taken over too, leaving both objects with the same one.
    copy.restoreFromXml (parent, 1, nullptr);
    EXPECT_EQ (copy.getName(), "drive");
    EXPECT_EQ (copy.getValue(), 10);
    EXPECT_TRUE (copy.isLocked());
    EXPECT_EQ (copy.getIdText(), p.getIdText());
}

TEST (ParameterXml, TheObjectFormKeepsWhatItsElementLacks)
{
    struct Case { const char* xml; const char* name; double value; };

    // A missing value keeps 4 here, unlike the parameter element form, where it gives 0. For the
    // name, absent and empty differ: without the attribute "gain" stays, but an empty one replaces
    // it.
    for (auto c : { Case { R"(<s><parameter type="parameter"/></s>)", "gain", 4 },
                    Case { R"(<s><parameter type="parameter" value="nan" name=""/></s>)", "", 4 },
                    Case { R"(<s><parameter type="parameter" value="6"/></s>)", "gain", 6 } })
    {
        SCOPED_TRACE (c.xml);
        core::SimpleParameter p ("gain", 0, 10, 4);
        p.restoreFromXml (*parse (c.xml), 0, nullptr);
        EXPECT_EQ (p.getName(), c.name);
        EXPECT_EQ (p.getValue(), c.value);
    }
}
