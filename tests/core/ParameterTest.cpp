// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterTestHelpers.h"

#include "Tarqlib/core/SimpleParameter.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarq;
using namespace tarq::test;
using core::Parameter;

namespace
{
    // Checks how a parameter treats the values it is given: range limits, rounding, listeners,
    // display texts, popup menus and modulation flags. Each test builds its own RangedParameter,
    // whose fixed limits come from the constructor, and drives it through the public setters. A
    // value passes setValue, which clamps or rejects it, then reaches the audio value, the
    // recalculator and the listeners, and the tests read the results back at each of those places.
    // Two kinds of notification are kept apart: direct listener calls, written to a string log,
    // and change messages, counted by ChangeCounter. The lookup for documentation titles is static
    // and therefore shared by all tests in the process.
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double notANumber = std::nan ("");

    class CountingRecalculator : public core::ParamaterRecalculator
    {
    public:
        // Reads the audio value inside the call, so a test can tell whether it was already updated
        // when the recalculator ran. The start value of -1 lies outside the 0 to 100 range used
        // below and cannot be mistaken for a real result.
        void recalculate (Parameter* p) override  { ++count; lastAudioValue = p->getAudioValue(); }
        int count = 0;
        float lastAudioValue = -1.0f;
    };

    class SuffixConverter : public core::ParameterTextConverter
    {
    public:
        juce::String getTextForValue (const Parameter& p) override  { return juce::String (p.getValue()) + " Hz"; }
    };
}

// Having options at all switches on rounding to whole numbers; the result need not be the value of
// an option. With options 0 and 1 and a maximum of 4, an input of 3.5 still gives 4.
TEST (Parameter, OptionsSnapAfterClamping)
{
    struct Case { double maximum; double input; double expected; };

    // Halves go to the even neighbour: 0.5 gives 0, 1.5 and 2.5 both give 2, and 3.5 gives 4.
    // Plain rounding away from zero would fail the 0.5 and 2.5 cases.
    for (auto c : { Case { 1, 0.7, 1 }, Case { 1, 0.5, 0 }, Case { 1, 2.5, 1 }, Case { 1, -3, 0 },
                    Case { 4, 2.5, 2 }, Case { 4, 3.5, 4 }, Case { 4, 1.5, 2 }, Case { 4, 9, 4 },
                    Case { 4, 1, 1 }, Case { 4, 0.49, 0 } })
    {
        SCOPED_TRACE (juce::String (c.maximum) + " / " + juce::String (c.input));
        RangedParameter p ("choice", 0, c.maximum);
        p.addOption ("a", 0);
        p.addOption ("b", 1);
        p.setValue (c.input);
        EXPECT_EQ (p.getValue(), c.expected);
    }
}

TEST (Parameter, WithoutOptionsValuesAreClampedButNotRounded)
{
    struct Case { double input; double expected; };

    // While clamping is on, infinities count as very large values and land on the range ends. The
    // next test shows that they are dropped once clamping is off.
    for (auto c : { Case { 0.37, 0.37 }, Case { -0.5, -0.25 }, Case { 7.5, 2 }, Case { -inf, -0.25 }, Case { inf, 2 } })
    {
        SCOPED_TRACE (c.input);
        RangedParameter p ("gain", -0.25, 2);
        p.setValue (c.input);
        EXPECT_EQ (p.getValue(), c.expected);
        // The audio side holds a float, so the expected double needs the same narrowing: 0.37
        // differs between the two types.
        EXPECT_EQ (p.getAudioValue(), (float) c.expected);
    }
}

TEST (Parameter, ValuesThatAreNotNumbersNeverReachTheAudioSide)
{
    RangedParameter p ("gain", 0, 10);
    p.setValue (2);
    p.setValue (notANumber);
    EXPECT_EQ (p.getValue(), 2);

    // Without clamping, 50 passes although the range ends at 10. There is then no limit to pull an
    // infinity back to, so non-finite input has to be ignored and the last good value kept.
    p.disableClamping();
    p.setValue (50);
    EXPECT_EQ (p.getValue(), 50);

    for (double bad : { notANumber, inf, -inf })
    {
        p.setValue (bad);
        EXPECT_EQ (p.getValue(), 50);
        EXPECT_EQ (p.getAudioValue(), 50.0f);
    }
}

TEST (Parameter, TheFirstValueAlwaysNotifiesOnceAndAnUnchangedOneNever)
{
    std::vector<std::string> log;
    ParameterChangeRecorder listener (log, "l");
    RangedParameter p ("gain");
    EXPECT_EQ (p.getValue(), Parameter::initialValue);
    p.addListener (&listener);

    ChangeCounter changes (p);
    // Nothing has been set yet, so this call notifies whatever value it brings. The same call
    // further down finds 0 already set and stays silent.
    p.setValue (0);
    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (changes.pumpAndCount(), 1);

    p.setValue (0);
    EXPECT_EQ (log.size(), 1u);
    // The counter reports a running total, so a second 1 means that no further message arrived.
    EXPECT_EQ (changes.pumpAndCount(), 1);
}

TEST (Parameter, ListenersAreCalledInTheOrderTheyWereAdded)
{
    std::vector<std::string> log;
    ParameterChangeRecorder a (log, "a"), b (log, "b"), c (log, "c");
    RangedParameter p ("gain");

    p.addListener (&b);
    p.addListener (&a);
    p.addListener (&c);
    // Adding a listener twice has no effect: the count stays at 3 and b keeps its first place
    // instead of moving to the end or being called twice.
    p.addListener (&b);
    EXPECT_EQ (p.getNumListeners(), 3);

    p.setValue (0.5);
    EXPECT_EQ (log, (std::vector<std::string> { "b", "a", "c" }));

    p.removeListener (&a);
    p.setValue (0.25);
    EXPECT_EQ (log, (std::vector<std::string> { "b", "a", "c", "b", "c" }));
}

// The remover is added first and so runs first, taking the other listener out while the calls are
// still under way. The loop over listeners must cope with a list that shrinks beneath it and must
// not call from a stale copy.
TEST (Parameter, AListenerRemovedDuringTheCallsIsNotCalledAnyMore)
{
    struct Remover : public core::ParameterListener
    {
        void parameterChanged (Parameter* p, core::TarqHistory*) override  { p->removeListener (other); }
        core::ParameterListener* other = nullptr;
    };

    std::vector<std::string> log;
    ParameterChangeRecorder later (log, "later");
    Remover remover;
    remover.other = &later;

    RangedParameter p ("gain");
    p.addListener (&remover);
    p.addListener (&later);
    p.setValue (0.5);

    EXPECT_TRUE (log.empty());
}

TEST (Parameter, AFollowingParameterTakesTheValueAtOnceAndFollows)
{
    RangedParameter leader ("leader", 0, 10);
    leader.setValue (3);

    auto follower = std::make_unique<RangedParameter> ("follower", 0, 10);
    // A parameter is itself a listener, and adding it copies the leader's value across
    // immediately. Without that, the follower would stay out of step until the leader's next
    // change.
    leader.addListener (follower.get());
    EXPECT_EQ (follower->getValue(), 3);

    leader.setValue (7);
    EXPECT_EQ (follower->getValue(), 7);

    // A deleted follower stops following by itself.
    follower.reset();
    EXPECT_EQ (leader.getNumListeners(), 0);
    // Sets a value once more to show that the leader no longer reaches for the deleted follower.
    leader.setValue (1);
}

TEST (Parameter, RecalculatorSeesTheNewAudioValueAndADeadOneIsSkipped)
{
    RangedParameter p ("cutoff", 0, 100);

    {
        CountingRecalculator recalculator;
        p.setRecalculator (&recalculator);
        p.setValue (40);
        EXPECT_EQ (recalculator.count, 1);
        EXPECT_EQ (recalculator.lastAudioValue, 40.0f);

        // Pushing runs the recalculator again even though the value is unchanged, which setValue
        // would not do for a repeated value.
        p.pushValueToAudio();
        EXPECT_EQ (recalculator.count, 2);
        EXPECT_EQ (p.getValue(), 40);
    }

    // The recalculator was destroyed at the end of the block without being unregistered. The
    // parameter has to notice this itself, or the next setValue would call into a dead object.
    EXPECT_EQ (p.getRecalculator(), nullptr);
    p.setValue (60);
    EXPECT_EQ (p.getAudioValue(), 60.0f);
}

TEST (Parameter, NormalisedValues)
{
    RangedParameter p ("pan", -1, 1);
    // The range is 2 wide, so 0.75 becomes -1 + 0.75 * 2 = 0.5. The normalised default of 0.5
    // stands for the value 0 in the same way.
    p.setNormalisedValue (0.75);
    EXPECT_EQ (p.getValue(), 0.5);
    EXPECT_EQ (p.getNormalisedValue(), 0.75);
    EXPECT_EQ (p.getNormalisedDefault(), 0.5);

    // Not limited to 0..1: clamping is left to setValue.
    p.setNormalisedValue (3);
    EXPECT_EQ (p.getValue(), 1);

    // An empty range has no width to divide by, so the plain value 4 is returned in place of a
    // proportion.
    RangedParameter empty ("fixed", 4, 4);
    empty.setValue (4);
    EXPECT_EQ (empty.getNormalisedValue(), 4);
    EXPECT_EQ (empty.getNormalisedDefault(), 4);
    EXPECT_EQ (empty.getRange(), 0);
}

TEST (Parameter, ValueTextsFollowOptionsThenTheConverter)
{
    struct Case { double value; const char* expected; };

    // A plain parameter reads two decimals, rounded half away from zero.
    for (auto c : { Case { 0.125, "0.13" }, Case { -0.001, "-0.00" }, Case { 2, "2.00" } })
    {
        SCOPED_TRACE (c.value);
        RangedParameter p ("x", -10, 10);
        p.setValue (c.value);
        EXPECT_EQ (p.getValueText(), c.expected);
    }

    // Two options read as a toggle: the first only when its value matches.
    for (auto c : { Case { 0, "off" }, Case { 1, "on" }, Case { 3, "on" } })
    {
        SCOPED_TRACE (c.value);
        RangedParameter p ("switch", 0, 4);
        p.addOption ("off", 0);
        p.addOption ("on", 1);
        p.setValue (c.value);
        EXPECT_EQ (p.getValueText(), c.expected);
    }

    // Three options: the matching one, else the converter.
    for (auto c : { Case { 0, "all" }, Case { 2, "right" }, Case { 4, "4.00" } })
    {
        SCOPED_TRACE (c.value);
        RangedParameter p ("chan", 0, 4);
        p.addOption ("all", 0);
        p.addOption ("left", 1);
        p.addOption ("right", 2);
        p.setValue (c.value);
        EXPECT_EQ (p.getValueText(), c.expected);
    }
}

TEST (Parameter, SelectedTagsAndNumericDisplayDecideOptionTexts)
{
    // Only the addresses of these integers matter. They serve as distinct tags for two options
    // that share the value 1.
    int instanceA = 0, instanceB = 0;
    RangedParameter p ("reference", 0, 4);
    p.addOption (std::make_unique<core::ParameterOption> ("none", 0, nullptr, nullptr));
    p.addOption (std::make_unique<core::ParameterOption> ("eq 1", 1, nullptr, &instanceA));
    p.addOption (std::make_unique<core::ParameterOption> ("eq 2", 1, nullptr, &instanceB));
    p.setValue (1);

    // Both tagged options have the value 1; walking from the last, the selected tag decides.
    p.setSelectedOptionObject (&instanceA);
    EXPECT_EQ (p.getValueText(), "eq 2");

    p.setValue (3);
    EXPECT_EQ (p.getValueText(), "eq 1");
    EXPECT_EQ (p.findCurrentOption(), p.getOption (1));

    p.setNumericDisplay (true);
    EXPECT_EQ (p.getValueText(), "3.00");
}

TEST (Parameter, ADeletedConverterFallsBackToThreeDecimals)
{
    RangedParameter p ("x", 0, 10);
    p.setValue (1.5);

    {
        SuffixConverter converter;
        ChangeCounter changes (p);
        p.setTextConverter (&converter);
        // Setting the same converter again must not send a second change message.
        p.setTextConverter (&converter);
        EXPECT_EQ (changes.pumpAndCount(), 1);
        EXPECT_EQ (p.getValueText(), "1.5 Hz");
    }

    // The fallback after a converter has died shows three decimals, unlike the two decimals of a
    // parameter that never had one set.
    EXPECT_EQ (p.getValueText(), "1.500");
}

TEST (Parameter, DisplayNameAndTranslationKey)
{
    RangedParameter p ("gain");
    EXPECT_EQ (p.getTranslationKey(), "Gain");
    EXPECT_EQ (p.getDisplayName(), "gain");
    EXPECT_EQ (p.getChangeName(), "change \"gain\"");

    p.setDisplayText ("Volume");
    EXPECT_EQ (p.getDisplayName(), "Volume");

    // A title found under the translation key wins over the display text, which in turn wins over
    // the name. An empty string from the lookup means no title, so the key "MasterGain" falls back
    // to "Volume".
    Parameter::setDocumentationTitles ([] (const juce::String& key) { return key == "Gain" ? juce::String ("Output gain") : juce::String(); });
    EXPECT_EQ (p.getDisplayName(), "Output gain");

    p.setTranslationKey ("MasterGain");
    EXPECT_EQ (p.getTranslationKey(), "MasterGain");
    EXPECT_EQ (p.getDisplayName(), "Volume");

    // The lookup is static and would otherwise leak into tests that run later.
    Parameter::setDocumentationTitles ({});
    RangedParameter unnamed ("");
    EXPECT_EQ (unnamed.getTranslationKey(), "");
}

TEST (Parameter, IconsComeFromTheCurrentOptionFirst)
{
    RangedParameter p ("chan", 0, 4);
    p.setIconName ("midi");
    p.addOption ("all", 0, "c_all");
    p.addOption ("left", 1);
    p.setValue (0);
    EXPECT_EQ (p.getIconName(), "c_all");

    p.setValue (1);
    EXPECT_EQ (p.getIconName(), "midi");
}

TEST (Parameter, FlagsSendChangeMessagesOnlyWhereTheyChange)
{
    RangedParameter p ("meter");
    ChangeCounter changes (p);

    p.setBarOrigin (0);
    EXPECT_EQ (changes.pumpAndCount(), 0);
    p.setBarOrigin (0.5);
    EXPECT_EQ (changes.pumpAndCount(), 1);

    p.setIndicatorOnce();
    EXPECT_EQ (changes.pumpAndCount(), 2);
    p.setIndicatorOnce();
    EXPECT_EQ (changes.pumpAndCount(), 2);
    EXPECT_TRUE (p.getIndicatorOnce());

    p.setEnabled (true);
    EXPECT_EQ (changes.pumpAndCount(), 2);
    p.setEnabled (false);
    EXPECT_EQ (changes.pumpAndCount(), 3);
    EXPECT_FALSE (p.isEnabled());
}

TEST (Parameter, OptionMenuIdsStartAfterTheFirstIdAndTickTheCurrentOption)
{
    RangedParameter p ("mode", 0, 2);
    p.addOption ("a", 0);
    p.addOption ("b", 1);
    p.addOption ("c", 2);
    p.setValue (1);

    juce::PopupMenu menu;
    // Option ids begin one above the number passed in, giving 11, 12 and 13, and the return value
    // 14 is the next free id.
    EXPECT_EQ (p.fillOptionsMenu (menu, 10), 14);

    std::vector<std::pair<int, bool>> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.push_back ({ it.getItem().itemID, it.getItem().isTicked });

    EXPECT_EQ (items, (std::vector<std::pair<int, bool>> { { 11, false }, { 12, true }, { 13, false } }));
    EXPECT_TRUE (p.hasOptionMenu());
    p.setOptionMenuEnabled (false);
    EXPECT_FALSE (p.hasOptionMenu());
}

TEST (Parameter, SelectingAnOptionSetsItsValueAndTagUnlessItsListenerTakesIt)
{
    struct Taker : public core::ParameterOption::Listener
    {
        // Returning true claims the choice, so the parameter leaves its value alone.
        bool optionSelected (Parameter*, core::ParameterOption* o) override  { chosen = o; return true; }
        core::ParameterOption* chosen = nullptr;
    };

    int instance = 0;
    Taker taker;
    RangedParameter p ("type", 0, 3);
    p.addOption ("plain", 0);
    p.addOption (std::make_unique<core::ParameterOption> ("tagged", 2, nullptr, &instance));
    p.addOption (std::make_unique<core::ParameterOption> ("custom", 3, &taker, nullptr));
    p.setValue (0);

    // The result counts from one above the first id, so 2 with a first id of 0 means index 1, the
    // tagged option.
    p.selectOption (2, 0, nullptr);
    EXPECT_EQ (p.getValue(), 2);
    EXPECT_EQ (p.getSelectedOptionObject(), &instance);

    p.selectOption (3, 0, nullptr);
    EXPECT_EQ (p.getValue(), 2);
    EXPECT_EQ (taker.chosen, p.getOption (2));

    // Zero is what JUCE reports for a dismissed menu; 4 lies past the three options and -5 lies
    // below them.
    for (int ignored : { 0, 4, -5 })
        p.selectOption (ignored, 0, nullptr);

    EXPECT_EQ (p.getValue(), 2);
}

TEST (Parameter, APopupMenuWithoutContextHoldsOnlyTheOptions)
{
    RangedParameter p ("mode", 0, 1);
    p.addOption ("a", 0);
    p.addOption ("b", 1);

    int firstFree = 0;
    const auto menu = p.createPopupMenu (2, 0, firstFree);
    EXPECT_EQ (firstFree, 3);

    std::vector<juce::String> texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.push_back (it.getItem().text);

    EXPECT_EQ (texts, (std::vector<juce::String> { "a", "b", "mode:" }));
}

TEST (Parameter, ManyOptionsDoNotCollideWithModulationIds)
{
    RangedParameter p ("step", 0, 127);

    for (int i = 0; i < 128; ++i)
        p.addOption (juce::String (i + 1), i);

    int firstFree = 0;
    const auto menu = p.createPopupMenu (1, 0, firstFree);
    // A list this long gets ids from its own high block instead of starting at 1: 128 options take
    // the first id plus 1 to plus 128, leaving plus 129 free.
    EXPECT_EQ (firstFree, Parameter::largeOptionListFirstId + 129);

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        if (! it.getItem().isSeparator && ! it.getItem().isSectionHeader)
        {
            EXPECT_GT (it.getItem().itemID, 999) << it.getItem().text;
        }
    }

    juce::Component widget;
    p.setValue (0);
    p.handlePopupMenuResult (100, firstFree, &widget, 0);  // a modulation id: not option 100
    EXPECT_EQ (p.getValue(), 0);
    // Offset 121 is the option at index 120, whose value is also 120, though its label reads
    // "121".
    p.handlePopupMenuResult (Parameter::largeOptionListFirstId + 121, firstFree, &widget, 0);
    EXPECT_EQ (p.getValue(), 120);
}

TEST (Parameter, ModulationFlagsDefaultToAdding)
{
    RangedParameter p ("gain");
    EXPECT_TRUE (p.isAdditiveModulation());
    EXPECT_TRUE (p.isAdditiveBase());
    EXPECT_EQ (p.getDepthMinimum(), -1.0f);
    EXPECT_EQ (p.getDepthMaximum(), 1.0f);
    EXPECT_EQ (p.getDepthDefault(), 1.0f);

    // A decibel parameter scales rather than offsets.
    p.setAdditiveModulation (false);
    p.setAdditiveBase (false);
    EXPECT_FALSE (p.isAdditiveModulation());
    EXPECT_FALSE (p.isAdditiveBase());
}
