// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/DrawableMap.h"

#include "Tarqlib/core/TarqHistory.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using tarq::gui::DrawableMap;

namespace
{
    // Copies the steps into a vector. Pointers do not convert to double, so the braces choose the
    // constructor taking a begin and an end, not a list of two values. A map with no steps gives
    // an empty vector.
    std::vector<double> valuesOf (const DrawableMap& map)
    {
        return { map.getValues(), map.getValues() + map.getNumSteps() };
    }

    // Every output starts at -99, so one that renderTo() fails to write stands out, even where the
    // expected value is 0.
    std::vector<double> render (const DrawableMap& map, int numOutputs)
    {
        std::vector<double> out ((size_t) numOutputs, -99.0);
        map.renderTo (out.data(), numOutputs);
        return out;
    }

    // Held by pointer so that a test can destroy the map while something that refers to it lives
    // on.
    std::unique_ptr<DrawableMap> makeMap (std::vector<double> values)
    {
        auto map = std::make_unique<DrawableMap> ((int) values.size());
        map->setValues (values.data(), (int) values.size());
        return map;
    }

    // JUCE's own base-64 form puts the byte count and a dot before the data, so two doubles begin
    // with "16.". The malformed cases below play on that prefix.
    juce::String base64Of (const std::vector<double>& values)
    {
        juce::MemoryBlock bytes (values.data(), values.size() * sizeof (double));
        return bytes.toBase64Encoding();
    }

    // An empty argument leaves its part out, so the same helper builds complete and incomplete
    // elements. The step count is text, which also lets a test write a negative one.
    std::unique_ptr<juce::XmlElement> mapElement (const juce::String& numSteps, const juce::String& text)
    {
        auto e = std::make_unique<juce::XmlElement> ("drawablemap");

        if (numSteps.isNotEmpty())
            e->setAttribute ("numsteps", numSteps);

        if (text.isNotEmpty())
            e->addTextElement (text);

        return e;
    }
}

TEST (DrawableMap, RendersCyclicallyByLinearInterpolation)
{
    struct Case { const char* name; int numOutputs; std::vector<double> expected; };
    // Output i reads the map at i * steps / outputs. With 4 steps and 8 outputs, output 7 reads
    // position 3.5, halfway between step 3 (value 3) and step 0 (value 0), which gives 1.5.
    const Case cases[] = {
        { "twice as long: the last output runs back to the first step", 8, { 0, 0.5, 1, 1.5, 2, 2.5, 3, 1.5 } },
        { "same length", 4, { 0, 1, 2, 3 } },
        { "half as long", 2, { 0, 2 } },
        { "three outputs", 3, { 0, 4.0 / 3.0, 8.0 / 3.0 } },
        { "one output", 1, { 0 } },
    };

    const auto map = makeMap ({ 0, 1, 2, 3 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = render (*map, c.numOutputs);

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR (out[i], c.expected[i], 1e-12) << "output " << i;
    }
}

TEST (DrawableMap, AnEmptyMapRendersSilenceInsteadOfDividingByZero)
{
    // A negative step count must act like 0, and the last index is then -1.
    for (auto steps : { 0, -3 })
    {
        SCOPED_TRACE (steps);
        DrawableMap map (steps);
        EXPECT_EQ (map.getNumSteps(), 0);
        EXPECT_EQ (map.getLastIndex(), -1.0f);
        EXPECT_EQ (render (map, 5), std::vector<double> (5, 0.0));
    }

    auto emptied = makeMap ({ 1, 2 });
    // A null source empties the map, whatever count comes with it.
    emptied->setValues (nullptr, 2);
    EXPECT_EQ (emptied->getNumSteps(), 0);
    EXPECT_EQ (render (*emptied, 3), std::vector<double> (3, 0.0));
}

TEST (DrawableMap, NewStepsStartAtZeroAndLastIndexFollowsTheCount)
{
    DrawableMap map (5);
    EXPECT_EQ (valuesOf (map), std::vector<double> (5, 0.0));
    EXPECT_EQ (map.getLastIndex(), 4.0f);

    const std::vector<double> more { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Growing past the constructed size of 5 and then shrinking to 2 must both replace the count
    // as well as the values, and the last index stays one below the count.
    map.setValues (more.data(), 8);
    EXPECT_EQ (valuesOf (map), more);
    EXPECT_EQ (map.getLastIndex(), 7.0f);

    map.setValues (more.data(), 2);
    EXPECT_EQ (valuesOf (map), (std::vector<double> { 1, 2 }));
    EXPECT_EQ (map.getLastIndex(), 1.0f);
}

TEST (DrawableMap, XmlHoldsLittleEndianDoublesAndReadsBackIntoALargerMap)
{
    // 1.0e300 is beyond the range of a float, so it survives only if the values are stored as full
    // doubles.
    const auto small = makeMap ({ 1.0, -0.25, 1.0e300 });
    const auto element = small->writeXml();

    EXPECT_EQ (element->getTagName(), "drawablemap");
    EXPECT_EQ (element->getStringAttribute ("numsteps"), "3");
    ASSERT_NE (element->getFirstChildElement(), nullptr);
    ASSERT_TRUE (element->getFirstChildElement()->isTextElement());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (bytes.fromBase64Encoding (element->getAllSubText()));
    // Three doubles of 8 bytes each.
    ASSERT_EQ (bytes.getSize(), 24u);
    EXPECT_EQ ((juce::uint8) bytes[6], 0xf0);      // 1.0 is 00 00 00 00 00 00 f0 3f
    EXPECT_EQ ((juce::uint8) bytes[7], 0x3f);

    // Through text, as a preset file carries it.
    const auto reparsed = juce::parseXML (element->toString());
    ASSERT_NE (reparsed, nullptr);

    // The map starts with far more steps than the element holds; reading must cut it to 3 and not
    // just overwrite the first values.
    DrawableMap large (128);
    EXPECT_TRUE (large.readXml (reparsed.get()).wasOk());
    EXPECT_EQ (valuesOf (large), (std::vector<double> { 1.0, -0.25, 1.0e300 }));
    EXPECT_EQ (large.getLastIndex(), 2.0f);
}

TEST (DrawableMap, BadXmlLeavesTheMapAsItWas)
{
    const std::vector<double> previous { 0.5, 0.25, 0.125 };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // isOk tells two outcomes apart: an element with nothing to read is fine, while data that is
    // present but unusable is an error. In both, the map must keep its values.
    struct Case { const char* name; std::unique_ptr<juce::XmlElement> element; bool isOk; };
    // Filled by push_back because an initializer list copies its entries, and the unique_ptr in a
    // Case can only be moved.
    std::vector<Case> cases;
    cases.push_back ({ "no element", nullptr, true });
    cases.push_back ({ "no child", mapElement ("2", {}), true });
    {
        auto e = mapElement ("1", {});
        e->createNewChildElement ("values");
        cases.push_back ({ "first child is not a text", std::move (e), true });
    }
    cases.push_back ({ "negative step count", mapElement ("-4", base64Of ({ 1, 2 })), false });
    cases.push_back ({ "fewer values than steps", mapElement ("5", base64Of ({ 1, 2 })), false });
    cases.push_back ({ "not base-64", mapElement ("2", "nonsense"), false });
    // The prefix claims far more bytes than the text after it could hold, so the claimed size must
    // not be taken at its word.
    cases.push_back ({ "byte count beyond the text", mapElement ("2", "99999999999.AAAAAAAAAAAAAAAAAAAAAAA"), false });
    cases.push_back ({ "negative byte count", mapElement ("1", "-8.AAAAAAAAAAA"), false });
    // The first value is good and the second is not: one bad value must reject the whole set, with
    // nothing of it applied.
    cases.push_back ({ "not a number", mapElement ("2", base64Of ({ 1, nan })), false });
    cases.push_back ({ "infinite", mapElement ("1", base64Of ({ inf })), false });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets a fresh map, so a change made by one cannot hide in the next.
        auto map = makeMap (previous);
        const auto result = map->readXml (c.element.get());

        EXPECT_EQ (result.wasOk(), c.isOk);
        // An error message is present exactly when the read failed.
        EXPECT_EQ (result.wasOk(), result.getErrorMessage().isEmpty());
        EXPECT_EQ (valuesOf (*map), previous);
    }
}

TEST (DrawableMap, AMissingStepCountEmptiesTheMap)
{
    auto map = makeMap ({ 1, 2, 3 });
    // The text holds three good values, but without the step count the read still succeeds and
    // leaves 0 steps, unlike the cases above that keep the old values.
    const auto element = mapElement ({}, base64Of ({ 1, 2, 3 }));

    EXPECT_TRUE (map->readXml (element.get()).wasOk());
    EXPECT_EQ (map->getNumSteps(), 0);
    EXPECT_EQ (map->getLastIndex(), -1.0f);
}

TEST (DrawableMap, UndoRestoresTheExactValuesAndCountAndTellsListeners)
{
    const std::vector<double> before { 0.1, 0.2, 0.3 };
    const std::vector<double> after { 1, 2, 3, 4, 5, 6 };
    auto map = makeMap (before);
    tarq::test::ChangeCounter counter (*map);
    tarq::core::TarqHistory history;

    history.beginNewTransaction ("draw map");
    // The change carries both states, each with its own count, so undo must bring back 3 steps and
    // redo 6, not only the values.
    history.perform (new DrawableMap::UndoableChange (*map, before.data(), 3, after.data(), 6));
    EXPECT_EQ (valuesOf (*map), after);
    // The counter gives a running total: perform, undo and redo add one notification each, for 1,
    // 2 and 3.
    EXPECT_EQ (counter.pumpAndCount(), 1);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (valuesOf (*map), before);
    EXPECT_EQ (map->getLastIndex(), 2.0f);
    EXPECT_EQ (counter.pumpAndCount(), 2);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (valuesOf (*map), after);
    EXPECT_EQ (counter.pumpAndCount(), 3);
}

TEST (DrawableMap, AChangeOutlivesItsMap)
{
    const std::vector<double> values { 1, 2 };
    auto map = makeMap (values);
    DrawableMap::UndoableChange change (*map, values.data(), 2, values.data(), 1);

    // The change refers to a map that is now gone; both calls must still report success without
    // touching it.
    map.reset();
    EXPECT_TRUE (change.perform());
    EXPECT_TRUE (change.undo());
}
