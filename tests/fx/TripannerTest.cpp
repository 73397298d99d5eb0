// SPDX-License-Identifier: GPL-3.0-or-later
// The tripanner's corner gains, the circle it keeps its point in, and its XML form.

#include "Tarqlib/fx/Tripanner.h"

#include <gtest/gtest.h>

using namespace tarq;

TEST (Tripanner, CornerGains)
{
    fx::Tripanner t;
    EXPECT_NEAR (t.getGainA(), 0.6501f, 1e-4f);
    EXPECT_NEAR (t.getGainB(), 0.4901f, 1e-4f);
    EXPECT_NEAR (t.getGainC(), 0.4901f, 1e-4f);

    t.setPosition (0.5f, 0.0f);     // corner B
    EXPECT_NEAR (t.getGainB(), 1.0f, 1e-6f);
    EXPECT_LT (t.getGainA(), 0.001f);
    EXPECT_LT (t.getGainC(), 0.001f);

    t.setPosition (0.0669873f, 0.75f);     // corner A lies on the circle and is reached
    EXPECT_NEAR (t.getX(), 0.0669873f, 1e-5f);
    EXPECT_NEAR (t.getGainA(), 1.0f, 1e-3f);

    t.setPosition (0.9330127f, 0.75f);     // so does corner C
    EXPECT_NEAR (t.getX(), 0.9330127f, 1e-5f);
}

TEST (Tripanner, PointsOutsideMoveOntoTheCircle)
{
    fx::Tripanner t;
    t.setPosition (1.0f, 1.0f);
    EXPECT_NEAR (t.getX(), 0.8536f, 1e-4f);
    EXPECT_NEAR (t.getY(), 0.8536f, 1e-4f);

    t.setPosition (0.6f, 0.4f);     // inside: kept
    EXPECT_EQ (t.getX(), 0.6f);
    EXPECT_EQ (t.getY(), 0.4f);
}

TEST (Tripanner, Xml)
{
    fx::Tripanner t;
    t.setPosition (0.3f, 0.6f);
    juce::XmlElement parent ("svf");
    t.addToXml (parent, 0);
    auto* e = parent.getChildElement (0);
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getTagName(), "tripannertripanner");
    EXPECT_EQ (e->getStringAttribute ("type"), "Tripanner");
    EXPECT_TRUE (e->hasAttribute ("id"));
    EXPECT_EQ (e->getStringAttribute ("x"), "0.30000001192092895508");

    fx::Tripanner restored;
    restored.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (restored.getX(), 0.3f);
    EXPECT_EQ (restored.getY(), 0.6f);

    // Without "x" and "y" the position stays and the gains are computed again.
    juce::XmlElement bare ("svf");
    bare.createNewChildElement ("tripannertripanner")->setAttribute ("type", "Tripanner");
    restored.restoreFromXml (bare, 0, nullptr);
    EXPECT_EQ (restored.getX(), 0.3f);
    EXPECT_GT (restored.getGainA(), 0.0f);
}
