// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/ParameterList.h"
#include "Tarqlib/core/SimpleParameter.h"

#include <gtest/gtest.h>

using namespace tarq;
using core::SimpleParameter;

// The constructor clamps the value it starts with but keeps the default as it was given. With a
// default of 20 in 0..10 the value is 10, while getDefaultValue() still answers 20.
TEST (SimpleParameter, StartsAtTheClampedDefault)
{
    struct Case { double minimum, maximum, defaultValue, expected; };

    for (auto c : { Case { 0, 10, 20, 10 }, Case { 0, 10, -1, 0 }, Case { -1, 1, 0.5, 0.5 } })
    {
        SCOPED_TRACE (c.defaultValue);
        SimpleParameter p ("x", c.minimum, c.maximum, c.defaultValue);
        EXPECT_EQ (p.getValue(), c.expected);
        EXPECT_EQ (p.getAudioValue(), (float) c.expected);
        EXPECT_EQ (p.getDefaultValue(), c.defaultValue);
    }
}

TEST (SimpleParameter, IntegerParametersRoundHalvesToEven)
{
    SimpleParameter p ("steps", -10, 10, 0);
    p.setInteger (true);

    struct Case { double input, expected; };

    // The halves tell this rounding from others: 2.5 goes down to 2, where rounding away from zero
    // would give 3, and 3.5 goes up to 4. The case -0.7 to -1 shows that the fraction is not
    // simply cut off.
    for (auto c : { Case { 2.5, 2 }, Case { 3.5, 4 }, Case { -2.5, -2 }, Case { 1.2, 1 }, Case { -0.7, -1 } })
    {
        SCOPED_TRACE (c.input);
        p.setValue (c.input);
        EXPECT_EQ (p.getValue(), c.expected);
        EXPECT_EQ (p.getAudioValue(), (float) c.expected);
    }
}

TEST (SimpleParameter, RangeSettersDoNotReclamp)
{
    SimpleParameter p ("x", 0, 10, 8);
    // Lowering the maximum leaves the stored 8 above the new limit of 5. The limit takes effect at
    // the next setValue(), which turns 9 into 5.
    p.setMaximum (5);
    EXPECT_EQ (p.getValue(), 8);
    p.setValue (9);
    EXPECT_EQ (p.getValue(), 5);
}

TEST (SimpleParameter, StepSizes)
{
    // The same bits as in JUCE's modifier flags, so they can be joined with |. A drag with shift
    // is 16 | 1 = 17.
    constexpr int shift = 1, ctrl = 2, alt = 4, leftButton = 16;

    SimpleParameter unit ("unit", 0, 1, 0);
    SimpleParameter wide ("wide", 0, 24, 0);
    SimpleParameter counted ("counted", 0, 1, 0);
    // A step count is stored under the flags it applies to, and the step is 1 / count. Key 0 is
    // the fallback: a wheel turn with ctrl finds no count of its own, takes 1 / 10 from key 0 and
    // refines it by ten to 0.01. Shift has its own 40, so it gets 1 / 40 with no further refining.
    counted.setStepCount (0, 10);
    counted.setStepCount (shift, 40);

    struct Case { const char* name; const SimpleParameter* p; int flags; bool wheel; double expected; };

    // Steps are fractions of the whole range. A drag starts from 0.002 whatever the range, the
    // wheel from 0.01 on 0..1 but from 1 / 24, one unit, on 0..24. A modifier without its own
    // count divides the step by ten.
    for (auto& c : { Case { "drag", &unit, leftButton, false, 0.002 },
                     Case { "drag with shift", &unit, leftButton | shift, false, 0.0002 },
                     Case { "drag on a wide range", &wide, leftButton, false, 0.002 },
                     Case { "wheel on 0..1", &unit, 0, true, 0.01 },
                     Case { "wheel with ctrl", &unit, ctrl, true, 0.001 },
                     Case { "wheel with alt", &unit, alt, true, 0.001 },
                     Case { "wheel on 0..24", &wide, 0, true, 1.0 / 24.0 },
                     Case { "wheel count for key 0", &counted, 0, true, 0.1 },
                     Case { "wheel count for its own key", &counted, shift, true, 1.0 / 40.0 },
                     Case { "wheel count for key 0, refined by ctrl", &counted, ctrl, true, 0.01 } })
    {
        SCOPED_TRACE (c.name);
        EXPECT_DOUBLE_EQ (c.p->getStepSize (c.flags, c.wheel), c.expected);
    }
}

TEST (SimpleParameter, TypedText)
{
    SimpleParameter plain ("x", 0, 10, 3);
    core::OnOffParameter toggle ("power", false);

    struct Case { const char* name; core::Parameter* p; const char* text; double expected; };

    // The reader only converts and does not clamp: "-.5" gives -0.5 although the range begins at
    // 0. Text it cannot use gives the value the parameter already holds, here 3 or 0. Option names
    // must match in case, and a parameter with options takes no bare number.
    for (auto& c : { Case { "a number", &plain, "7.5", 7.5 },
                     Case { "a leading number", &plain, " 4 dB", 4 },
                     Case { "a signed fraction", &plain, "-.5", -0.5 },
                     Case { "no number", &plain, "loud", 3 },
                     Case { "empty", &plain, "", 3 },
                     Case { "not finite", &plain, "inf", 3 },
                     Case { "an option name", &toggle, "on", 1 },
                     Case { "an option name in another case", &toggle, "ON", 0 },
                     Case { "a number where options are expected", &toggle, "1", 0 } })
    {
        SCOPED_TRACE (c.name);
        auto* reader = c.p->getTextReader();
        // Must stop the test on null, because the next line calls through the pointer.
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getValueForText (*c.p, c.text), c.expected);
    }
}

TEST (SimpleParameter, OnOffParameter)
{
    core::OnOffParameter p ("p", true);
    EXPECT_EQ (p.getValue(), 1);
    EXPECT_EQ (p.getValueText(), "on");

    // The value is rounded to 0 or 1, so 0.4 turns the parameter off.
    p.setValue (0.4);
    EXPECT_EQ (p.getValue(), 0);
    EXPECT_EQ (p.getValueText(), "off");
}

TEST (SimpleParameter, StepSizesAreSiblingsOfTheParameterElement)
{
    // A missing "flags" attribute means key 0. The value "nan" is read as 0, which stands for no
    // count at that key.
    auto stored = juce::parseXML (R"(<parameters name="fx">
                                       <parameter name="a" value="1"/>
                                       <stepsize flags="17" value="200"/>
                                       <stepsize value="50"/>
                                       <stepsize flags="-3" value="nan"/>
                                     </parameters>)");

    core::ParameterList list;
    list.setName ("fx");
    auto* a = new SimpleParameter ("a", 0, 1, 0);
    auto* b = new SimpleParameter ("b", 0, 1, 0);
    list.addParameter (a);
    list.addParameter (b);
    b->setLocked (true);

    list.restoreFromXml (*juce::parseXML ("<fx>" + stored->toString() + "</fx>"), 0, nullptr);

    // Every parameter of the list reads all "stepsize" children, also a locked one.
    for (auto* p : { a, b })
    {
        SCOPED_TRACE (p->getName());
        EXPECT_EQ (p->getValueForId (17), 200);
        EXPECT_EQ (p->getValueForId (0), 50);
        EXPECT_EQ (p->getValueForId (-3), 0);
        // The count restored for 17, left button with shift, replaces the built-in drag step of
        // 0.0002 by 1 / 200 = 0.005.
        EXPECT_DOUBLE_EQ (p->getStepSize (17, false), 1.0 / 200.0);
    }

    EXPECT_EQ (a->getValue(), 1);
    EXPECT_EQ (b->getValue(), 0);

    juce::XmlElement parent ("parameters");
    a->addParameterXml (parent, 0);
    // One parameter element and two step sizes. The entry for -3 has the count 0 and is not
    // written.
    ASSERT_EQ (parent.getNumChildElements(), 3);
    EXPECT_EQ (parent.getChildElement (0)->getTagName(), "parameter");

    for (int i : { 1, 2 })
        EXPECT_EQ (parent.getChildElement (i)->getTagName(), "stepsize");

    // Step sizes are written in ascending order of their flags, 0 before 17, although the XML that
    // was read had 17 first.
    EXPECT_EQ (parent.getChildElement (1)->getStringAttribute ("flags"), "0");
    EXPECT_EQ (parent.getChildElement (2)->getStringAttribute ("flags"), "17");
    EXPECT_EQ (parent.getChildElement (2)->getStringAttribute ("value"), "200");
}
