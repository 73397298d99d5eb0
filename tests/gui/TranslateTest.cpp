// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/ProductDataFiles.h"
#include "Tarqlib/gui/Translate.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using tarq::gui::ProductDataFiles;
using tarq::gui::Translate;

namespace
{
    // The JSON that load() puts into the dictionary the whole process shares. Outer keys are
    // contexts, inner keys name texts. Several entries are edge cases on purpose: an empty text
    // under "save", digit keys for the numbered look-ups, a table under "nested" where a text is
    // expected, and dollar signs in "dollars" that do not all form a placeholder. A changed entry
    // changes the strings expected further down.
    const char* const dictionary = R"({
        "PresetList": { "load": "load a preset", "save": "", "choose": "choose a $type$ preset" },
        "shared": { "helpDelay": "help delay", "2": "two of $what$", "7": "seven",
                    "twice": "$n$ and $n$ again", "nested": { "x": "y" } },
        "OverSampler": { "2": "factor $f$x", "dollars": "costs $5 and $unknown$ and $$" }
    })";

    /** A placeholder map written inline. */
    struct Placeholders
    {
        Placeholders (std::initializer_list<std::pair<const char*, const char*>> pairs)
        {
            for (auto& p : pairs)
                map.set (p.first, p.second);
        }

        // Hands out a reference into this object. A temporary Placeholders can still be passed
        // straight to a call, because it lives until the end of the full expression.
        operator const Translate::Values&() const  { return map; }

        Translate::Values map;
    };

    /** Every test starts and ends with the process-wide dictionary empty, as before any product. */
    struct Translation : public ::testing::Test
    {
        // Clearing on both sides keeps a test independent of the run order: neither texts left by
        // an earlier test nor texts loaded here can answer a later look-up.
        Translation()            { translate().setDictionary ({}); }
        ~Translation() override  { translate().setDictionary ({}); }

        static Translate& translate()  { return *Translate::getInstance(); }

        // ASSERT_TRUE returns from load() alone, so after a failed load the calling test is marked
        // as failed but its body still runs on.
        void load()  { ASSERT_TRUE (translate().loadFromJson (dictionary, "test").wasOk()); }

        // Writes the text to maker/product/fileName, creating the product folder first because the
        // file cannot be written without it. The file is returned so that the caller can compare,
        // overwrite or delete it.
        static juce::File writeDictionary (const juce::File& maker, const juce::String& product, const juce::String& text)
        {
            auto file = maker.getChildFile (product).getChildFile (Translate::fileName);
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
            return file;
        }
    };

    /** The same fixture for the cases that run threads (their own label in the test runs). */
    using TranslationThreads = Translation;
}

TEST_F (Translation, EveryLookUpMissesBeforeADictionaryIsLoaded)
{
    // A miss by context and key yields a visible marker naming both, while a miss by number yields
    // an empty string. The two kinds of look-up must not be mixed up when testing for a miss.
    EXPECT_EQ (translate().translate ("PresetList", "load"), "!! PresetList.load !!");
    EXPECT_EQ (translate().translateId ("shared", 7), "");
    EXPECT_EQ (translate().translateDefault (7), "");
    EXPECT_EQ (Translate::getInstance(), &translate());
}

TEST_F (Translation, LooksUpTextsByContextAndKey)
{
    load();

    struct Case { const char* context; const char* key; const char* expected; };
    const Case cases[] = {
        { "PresetList", "load", "load a preset" },
        { "", "helpDelay", "help delay" },                  // an empty context reads "shared" ...
        { "", "load", "!! .load !!" },                      // ... but reports a miss without a name
        { "PresetList", "save", "!! PresetList.save !!" },  // an empty text counts as missing
        { "PresetList", "missing", "!! PresetList.missing !!" },
        { "Nowhere", "load", "!! Nowhere.load !!" },
        { "shared", "nested", "!! shared.nested !!" },      // a table where a text belongs
        { "PresetList", "", "!! PresetList. !!" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.context) + "." + c.key);
        EXPECT_EQ (translate().translate (c.context, c.key), c.expected);
    }
}

TEST_F (Translation, FillsPlaceholdersAndLeavesUnknownOnesAlone)
{
    load();

    EXPECT_EQ (translate().translate ("PresetList", "choose", Placeholders ({ { "type", "pad" } })), "choose a pad preset");
    EXPECT_EQ (translate().translate ("shared", "twice", Placeholders ({ { "n", "3" } })), "3 and 3 again");
    // Without any values the marker stays in the text as it is, so a forgotten value shows up as
    // $type$.
    EXPECT_EQ (translate().translate ("PresetList", "choose"), "choose a $type$ preset");
    EXPECT_EQ (translate().translate ("OverSampler", "dollars", Placeholders ({ { "x", "1" } })),
               "costs $5 and $unknown$ and $$");
    // "$5 and $" is no known placeholder, so its first dollar is plain text and its second may
    // still open $unknown$, which becomes U. The final "$$" is a placeholder with an empty name
    // and takes the value D.
    EXPECT_EQ (translate().translate ("OverSampler", "dollars", Placeholders ({ { "unknown", "U" }, { "", "D" } })),
               "costs $5 and U and D");
}

TEST_F (Translation, AFilledInValueIsNotSearchedAgain)
{
    const Placeholders v ({ { "a", "$b$" }, { "b", "B" } });
    // $a$ becomes the literal text "$b$". Searching the result again would turn that into B and
    // give "B B"; a single pass from left to right gives "$b$ B".
    EXPECT_EQ (Translate::fillPlaceholders ("$a$ $b$", v), "$b$ B");
    // Here "a" is unknown, so "$a" is kept and the dollar after it opens "$b$", which becomes X.
    EXPECT_EQ (Translate::fillPlaceholders ("$a$b$", Placeholders ({ { "b", "X" } })), "$aX");
}

TEST_F (Translation, NumberedTextsUseTheDigitsAsKey)
{
    load();

    // The number 2 is looked up as the key "2". Both contexts hold such a key, so this line and
    // the next also show that the context still decides which text is read.
    EXPECT_EQ (translate().translateId ("shared", 2, Placeholders ({ { "what", "pads" } })), "two of pads");
    EXPECT_EQ (translate().translateId ("OverSampler", 2, Placeholders ({ { "f", "4" } })), "factor 4x");
    EXPECT_EQ (translate().translateId ("OverSampler", 3), "");
    // No context is passed here; the text comes from "shared", the same place an empty context
    // leads to below.
    EXPECT_EQ (translate().translateDefault (7), "seven");
    EXPECT_EQ (translate().translateDefault (8), "");
    EXPECT_EQ (translate().translateId ("", 7), "seven");
}

TEST_F (Translation, ABadDictionaryEmptiesTheTableAndSaysWhy)
{
    struct Case { const char* name; const char* text; };
    // "[ 1, 2 ]" is well-formed JSON and is still refused: the top level has to be a table of
    // contexts.
    const Case cases[] = {
        { "not JSON", "{ \"shared\": " },
        { "a list, not a table", "[ 1, 2 ]" },
        { "a number", "42" },
        { "empty", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Loaded afresh for each case, so that the miss checked at the end proves the failed load
        // emptied the table. Without this the table would already be empty from the case before.
        load();
        const auto result = translate().loadFromJson (c.text, "broken.json");

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains ("broken.json"));
        EXPECT_EQ (translate().translate ("PresetList", "load"), "!! PresetList.load !!");
    }
}

TEST_F (Translation, LoadsAProductsDictionaryFromItsDataFolderUserCopyFirst)
{
    // The steps build on each other: a factory file alone, a user copy that takes precedence, a
    // broken factory file, and no file at all. They share the same two folders, so their order
    // matters.
    const auto factory = tarq::test::getTestFactoryFolder();
    const auto user = tarq::test::getTestUserFolder();
    const auto factoryFile = writeDictionary (factory, "Vrom", R"({ "shared": { "helpDelay": "factory" } })");

    EXPECT_EQ (Translate::getDictionaryFile ("Vrom"), factoryFile);
    EXPECT_TRUE (translate().loadForProduct ("Vrom").wasOk());
    EXPECT_EQ (translate().translate ("shared", "helpDelay"), "factory");

    const auto userFile = writeDictionary (user, "Vrom", R"({ "shared": { "helpDelay": "user" } })");
    EXPECT_TRUE (translate().loadForProduct ("Vrom").wasOk());
    EXPECT_EQ (translate().translate ("shared", "helpDelay"), "user");

    // The user copy has to go first, otherwise it would still be chosen and the broken factory
    // file would never be read.
    userFile.deleteFile();
    factoryFile.replaceWithText ("{ not json");
    const auto broken = translate().loadForProduct ("Vrom");
    EXPECT_TRUE (broken.failed());
    EXPECT_TRUE (broken.getErrorMessage().contains (factoryFile.getFullPathName()));
    // The text "user" from the last good load must be gone: a failed load does not leave the
    // previous dictionary in place.
    EXPECT_EQ (translate().translate ("shared", "helpDelay"), "!! shared.helpDelay !!");

    factoryFile.deleteFile();
    EXPECT_TRUE (translate().loadForProduct ("Vrom").failed());
    EXPECT_TRUE (translate().loadForProduct ("").failed());
}

TEST (ProductDataFiles, NamesFromFilesStayInsideTheirFolder)
{
    const auto factory = tarq::test::getTestFactoryFolder();
    const auto user = tarq::test::getTestUserFolder();

    for (auto name : { "../../etc", "..", "a/b", "Vrom", " spaced ", "C:\\x" })
    {
        SCOPED_TRACE (name);
        const auto file = ProductDataFiles::getProductFile (name, "help.txt");

        // Two outcomes are accepted for each name: an empty File, meaning the name was refused, or
        // a path below one of the two folders. The loop does not fix which names are refused; the
        // checks after it do so for ".." and the empty name.
        if (file != juce::File())
        {
            EXPECT_TRUE (file.isAChildOf (factory) || file.isAChildOf (user)) << file.getFullPathName();
        }
    }

    EXPECT_EQ (ProductDataFiles::getProductFile ("..", "help.txt"), juce::File());
    EXPECT_EQ (ProductDataFiles::getProductFile ("", "help.txt"), juce::File());
    EXPECT_EQ (ProductDataFiles::getSharedFile ("help.txt"), factory.getChildFile ("help.txt"));
}

TEST_F (TranslationThreads, ReadersOnOtherThreadsSurviveAReload)
{
    load();
    std::atomic<bool> stop { false };
    std::atomic<int> misses { 0 };

    // The lambda uses stop and misses by reference, so the thread must be joined before they go
    // out of scope. An early return before join() would also end the program, since destroying a
    // joinable std::thread calls std::terminate.
    std::thread reader ([&]
    {
        while (! stop)
        {
            const auto text = translate().translate ("PresetList", "load");

            // The full text and the miss marker are the two legal answers, one for each dictionary
            // loaded below. Anything else, such as a half-read string, counts as an error.
            if (text != "load a preset" && text != "!! PresetList.load !!")
                ++misses;
        }
    });

    // Even passes load the full dictionary and odd ones an empty table, so the text keeps
    // appearing and vanishing under the reader.
    for (int i = 0; i < 200; ++i)
        translate().loadFromJson (i % 2 == 0 ? juce::String (dictionary) : juce::String ("{}"), "test");

    // Has to come before join(), which would otherwise wait forever for the reader's loop.
    stop = true;
    reader.join();
    EXPECT_EQ (misses.load(), 0);
}

TEST_F (Translation, TheShippedDictionaryReads)
{
    // The repository root, from the folder of the test program's expectation files.
    const auto shipped = juce::File (TARQ_GUI_EXPECTED_DIR).getParentDirectory().getParentDirectory().getParentDirectory()
                             .getChildFile ("data/factory/Tarq/Vrom").getChildFile (Translate::fileName);

    // An ASSERT, because after a failed load every look-up below would miss too and hide the real
    // cause, the path printed here.
    ASSERT_TRUE (translate().loadFromFile (shipped).wasOk()) << shipped.getFullPathName();
    EXPECT_EQ (translate().translate ("shared", "helpDelay"), "help delay");

    for (auto key : { "snapshot", "load", "save", "next", "prev", "choose" })
    {
        SCOPED_TRACE (key);
        // Tests for the miss marker and not for a wording, so these shipped texts can be reworded
        // without touching the test.
        EXPECT_FALSE (translate().translate ("PresetList", key).startsWith ("!!"));
    }
}
