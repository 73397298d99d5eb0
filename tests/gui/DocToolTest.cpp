// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/gui/DocTool.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using tarq::gui::DocTool;

namespace
{
    /** Help files written into the test's data folders, removed again afterwards. */
    struct HelpFiles : public ::testing::Test
    {
        // The paths are shared between tests, so a file left behind would be read by a later one.
        // The folders stay.
        ~HelpFiles() override
        {
            for (auto& f : written)
                f.deleteFile();
        }

        juce::File write (const juce::File& file, const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            // This replaces the whole content, so a test can write the same path several times.
            // The path is then listed more than once, and deleting a file that is already gone
            // does no harm.
            file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
            written.add (file);
            return file;
        }

        // Puts the file where setProduct looks for that product's help.
        juce::File writeProduct (const juce::String& product, const juce::String& text)
        {
            return write (tarq::test::getTestFactoryFolder().getChildFile (product).getChildFile ("help.txt"), text);
        }

        // Uses one fixed path outside any product's folder, so each call overwrites the last.
        // Tests pass the returned file to loadHelpFile themselves.
        juce::File writeLoose (const juce::String& text)
        {
            return write (tarq::test::getTestUserFolder().getChildFile ("loose").getChildFile ("help.txt"), text);
        }

        // A missing entry gives "(no entry)", so it cannot be mistaken for an entry whose property
        // is empty.
        static juce::String property (const DocTool& store, const juce::String& key, const char* name)
        {
            auto entry = store.getEntryForKey (key);
            return entry != nullptr ? entry->getProperty (name).toString() : juce::String ("(no entry)");
        }

        juce::Array<juce::File> written;
        DocTool store;
    };
}

TEST_F (HelpFiles, ReadsHeadersTextsAndOptions)
{
    // A header is "#key/title/options", and the lines below it are its text. The sample mixes all
    // three kinds of line ending, which are all read as "\n". An "@" line names an include only
    // before the first header; after it, the line is plain text.
    const auto file = writeLoose ("ignored before the first header\n"
                                  "#InlineHelpBar/Help bar/{\"multi\": true}\n"
                                  "Shows help.\n"
                                  "@not an include\n"
                                  "#empty/Empty\n"
                                  "#volume\n"
                                  "line one\r\n"
                                  "line two\rline three\n"
                                  "#badOptions/Bad/{not json}/ignored part\n"
                                  "#spaced /Spaced\n");
    ASSERT_TRUE (store.loadHelpFile (file));

    EXPECT_EQ (property (store, "InlineHelpBar", "title"), "Help bar");
    EXPECT_EQ (property (store, "InlineHelpBar", "text"), "Shows help.\n@not an include\n");
    EXPECT_EQ (property (store, "InlineHelpBar", "key"), "InlineHelpBar");
    EXPECT_EQ (property (store, "InlineHelpBar", "source"), file.getFullPathName());
    // Members of the options object are also copied onto the entry itself, next to "options".
    EXPECT_TRUE ((bool) store.getEntryForKey ("InlineHelpBar")->getProperty ("multi"));
    EXPECT_TRUE (store.getEntryForKey ("InlineHelpBar")->getProperty ("options").isObject());

    EXPECT_EQ (property (store, "empty", "text"), "");          // directly followed by a header
    EXPECT_EQ (property (store, "volume", "title"), "volume");  // no title: the key
    EXPECT_EQ (property (store, "volume", "text"), "line one\nline two\nline three\n");
    EXPECT_EQ (property (store, "badOptions", "title"), "Bad");
    // Options that do not parse are dropped, but the entry and its title stay.
    EXPECT_TRUE (store.getEntryForKey ("badOptions")->getProperty ("options").isVoid());

    // The space before the slash belongs to the key, so a lookup without it finds nothing. The
    // title has no such space.
    EXPECT_EQ (property (store, "spaced ", "title"), "Spaced");
    EXPECT_EQ (store.getEntryForKey ("spaced"), nullptr);
    EXPECT_TRUE (store.getIncludedProducts().isEmpty());
    EXPECT_EQ (store.getKeys(), juce::StringArray ({ "InlineHelpBar", "empty", "volume", "badOptions", "spaced " }));
}

TEST_F (HelpFiles, OnlyObjectsAndArraysCountAsOptions)
{
    // 42 is valid JSON but neither an object nor an array, so it is ignored like the empty options
    // of "c". The last header has no key and creates no entry.
    const auto file = writeLoose ("#a/A/[1, 2]\n#b/B/42\n#c/C/\n#/no key\n");
    ASSERT_TRUE (store.loadHelpFile (file));

    EXPECT_TRUE (store.getEntryForKey ("a")->getProperty ("options").isArray());
    EXPECT_TRUE (store.getEntryForKey ("a")->getProperty ("multi").isVoid());
    EXPECT_TRUE (store.getEntryForKey ("b")->getProperty ("options").isVoid());
    EXPECT_TRUE (store.getEntryForKey ("c")->getProperty ("options").isVoid());
    EXPECT_EQ (store.getKeys(), juce::StringArray ({ "a", "b", "c" }));
    EXPECT_EQ (store.getEntryForKey (""), nullptr);
}

TEST_F (HelpFiles, MissingFilesGiveAnEmptyStore)
{
    EXPECT_FALSE (store.loadHelpFile (tarq::test::getTestUserFolder().getChildFile ("nothing.txt")));
    // A folder exists but is not a file, so it is refused as well.
    EXPECT_FALSE (store.loadHelpFile (tarq::test::getTestUserFolder()));
    store.setProduct ("NoSuchProduct");

    juce::Component view;
    view.setComponentID ("InlineHelpBar");
    // Every lookup has an empty answer for a missing entry, so callers need no check before
    // asking.
    EXPECT_EQ (store.getHelpText (&view), "");
    EXPECT_EQ (store.getTitle ("InlineHelpBar"), "");
    EXPECT_EQ (store.findDocumentedComponent (&view), nullptr);
    EXPECT_TRUE (store.createRichText (&view).getText().isEmpty());
}

TEST_F (HelpFiles, TheProductsFileOverridesTheSharedOneAndKeepsItsPlace)
{
    // The shared file is read first and gives the order power, help. The product's file then
    // replaces the entry of "help" in its old position and adds "pads" at the end. The order
    // matters because references are expanded in it.
    write (tarq::test::getTestFactoryFolder().getChildFile ("help.txt"),
           "#power/Power/\nshared power\n#help/Help\nshared help\n");
    writeProduct ("Vrom", "#help/Vrom help\nvrom help\n#pads/Pads\n");

    store.setProduct ("Vrom");

    EXPECT_EQ (store.getTitle ("help"), "Vrom help");
    EXPECT_EQ (store.getText ("help"), "vrom help\n");
    EXPECT_EQ (store.getTitle ("power"), "Power");
    EXPECT_EQ (store.getKeys(), juce::StringArray ({ "power", "help", "pads" }));
}

TEST_F (HelpFiles, MutualIncludesEndAndEveryBindingReadsItsIncludesAgain)
{
    writeProduct ("First", "@Second\n#first/First title\n");
    // The "@" signs and spaces around the name are stripped, leaving "First".
    writeProduct ("Second", "@@ First @\n#second/Second title\n");

    store.setProduct ("First");
    // Each included name is listed once. First includes Second and Second includes First; Second
    // is then already listed, which ends the cycle.
    EXPECT_EQ (store.getIncludedProducts(), juce::StringArray ({ "Second", "First" }));
    EXPECT_EQ (store.getTitle ("second"), "Second title");
    EXPECT_EQ (store.getTitle ("first"), "First title");

    // A second product of the same kind (the preview instance) binds the store again.
    store.setProduct ("First");
    // If the names from the first binding still counted as read, Second would be skipped this time
    // and its entries would be missing.
    EXPECT_EQ (store.getTitle ("second"), "Second title");
    EXPECT_EQ (store.getIncludedProducts(), juce::StringArray ({ "Second", "First" }));
}

TEST_F (HelpFiles, IncludeNamesStayInsideTheDataFolder)
{
    writeProduct ("Outer", "@../../Elsewhere\n@\n#outer/Outer\n");
    store.setProduct ("Outer");

    EXPECT_EQ (store.getTitle ("outer"), "Outer");
    // Names are listed as written in the file, and a lone "@" gives an empty one. Neither keeps
    // the rest of the file from being read.
    EXPECT_EQ (store.getIncludedProducts(), juce::StringArray ({ "../../Elsewhere", "" }));

    // The path parts in the name do not carry over: the resulting file still lies below one of the
    // two data folders.
    const auto target = DocTool::getHelpFileOf ("../../Elsewhere");
    EXPECT_TRUE (target.isAChildOf (tarq::test::getTestFactoryFolder())
                 || target.isAChildOf (tarq::test::getTestUserFolder()));
}

TEST_F (HelpFiles, ReferencesExpandToTitlesInKeyListOrder)
{
    struct Case { const char* name; const char* file; const char* expected; };
    // Keys are replaced one after another in list order, without regard to word ends. With "vol"
    // first, "#volume" becomes "Volume" plus the remaining "ume". With "volume" first, it becomes
    // "Loudness" before "vol" is tried. A run of several "#" is replaced together with the key.
    const Case cases[] = {
        { "short key first", "#vol/Volume\n#volume/Loudness\n#ref\nsee #volume, ##vol and ###vol\n",
          "see Volumeume, Volume and Volume\n" },
        { "long key first", "#volume/Loudness\n#vol/Volume\n#ref\nsee #volume, ##vol and ###vol\n",
          "see Loudness, Volume and Volume\n" },
        { "unknown", "#ref\nsee #nothing\n", "see #nothing\n" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new store for each case keeps earlier keys, and their order, out of the result.
        DocTool fresh;
        ASSERT_TRUE (fresh.loadHelpFile (writeLoose (c.file)));

        EXPECT_EQ (fresh.getText ("ref"), c.expected);
        EXPECT_EQ (fresh.getTitle ("ref"), "ref");
    }

    DocTool titled;     // every "#" of a header goes, so a title never holds a reference
    ASSERT_TRUE (titled.loadHelpFile (writeLoose ("#a/Alpha\n#b/about ##a\nsee #b\n")));
    EXPECT_EQ (titled.getTitle ("b"), "about a");
    // The reference to "b" expands to its stored title, where "a" is now a plain letter and not a
    // reference to Alpha.
    EXPECT_EQ (titled.getText ("b"), "see about a\n");
}

TEST_F (HelpFiles, FindsTheNearestDocumentedComponent)
{
    ASSERT_TRUE (store.loadHelpFile (writeLoose ("#PadGrid/Pads\nThe pads.\n")));

    juce::Component grid, pad, knob;
    grid.setComponentID ("PadGrid");
    knob.setComponentID ("undocumented");
    grid.addChildComponent (pad);
    pad.addChildComponent (knob);

    // The search goes upwards: the knob has an ID without an entry, the pad has no ID, and the
    // grid is the first one with an entry.
    EXPECT_EQ (store.findDocumentedComponent (&knob), &grid);
    EXPECT_EQ (store.findDocumentedComponent (&grid), &grid);
    EXPECT_EQ (store.findDocumentedComponent (nullptr), nullptr);
    EXPECT_EQ (store.getHelpText (&knob), "");                  // only its own ID counts
    EXPECT_EQ (store.getHelpText (&grid), "The pads.\n");
    EXPECT_EQ (store.getEntry (&pad), nullptr);
}

TEST_F (HelpFiles, RichTextRunsLinesIntoParagraphsUnderBoldHeadings)
{
    ASSERT_TRUE (store.loadHelpFile (writeLoose ("#knob\nline one\nline two\n+ Usage +\nturn it\n")));
    juce::Component knob;
    knob.setComponentID ("knob");

    const auto rich = store.createRichText (&knob);
    // Single line breaks in the text become spaces, and a line between "+" signs becomes a heading
    // after a blank line. The header gives no title, so the key "knob" serves as one. Only the
    // start is compared, which leaves the ending open.
    EXPECT_TRUE (rich.getText().startsWith ("knob\nline one line two\n\nUsage\nturn it"));
    EXPECT_EQ (rich.getWordWrap(), juce::AttributedString::byWord);

    // Title, body and heading each need an attribute of their own, and reading attribute 0 needs
    // at least one.
    ASSERT_GT (rich.getNumAttributes(), 2);
    const auto& title = rich.getAttribute (0);
    // Four letters of "knob" and the line break after them.
    EXPECT_EQ (title.range, juce::Range<int> (0, 5));
    EXPECT_EQ (title.font.getHeight(), 16.0f);
    EXPECT_TRUE (title.font.isBold());

    const auto usage = rich.getText().indexOf ("Usage");
    bool foundHeading = false, allWhite = true;

    // Attributes are found by the text they cover and not by index, so the test does not depend on
    // how many pieces the body is split into.
    for (int i = 0; i < rich.getNumAttributes(); ++i)
    {
        const auto& a = rich.getAttribute (i);
        allWhite = allWhite && a.colour == juce::Colour (0xffffffff);

        if (a.range.contains (usage))
            foundHeading = a.font.isBold() && a.font.getHeight() == 14.0f;

        if (a.range.contains (rich.getText().indexOf ("line two")))
        {
            EXPECT_FALSE (a.font.isBold());
        }
    }

    EXPECT_TRUE (foundHeading);
    EXPECT_TRUE (allWhite);
}

TEST (DocToolInstance, IsOneForTheProcess)
{
    auto* instance = DocTool::getInstance();
    EXPECT_NE (instance, nullptr);
    // Asking again must return the same object and not build a second store.
    EXPECT_EQ (DocTool::getInstance(), instance);
}
