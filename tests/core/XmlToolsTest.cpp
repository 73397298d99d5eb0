// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/XmlTools.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::core;

// Checks the XML helpers on small documents and on real files in the test user folder. Lookup by
// tag is tested on a parsed string; the other tests write a file, then go through writeXmlFile or
// readXmlFile. Those two report with a juce::Result, and reading also fills a unique_ptr passed in
// by the caller, so the reading tests check that result and element agree. The failure cases cover
// a blocked target and input that is cut off, malformed, empty or missing.
TEST (XmlTools, FindsChildrenIgnoringCase)
{
    auto e = juce::parseXML ("<a><One/><two/><ONE x='2'/></a>");
    // Both <One/> and <ONE x='2'/> match "one"; the first in document order wins, so index 0 and
    // not 2.
    EXPECT_EQ (findChildIgnoringCase (*e, "one"), e->getChildElement (0));
    EXPECT_EQ (findChildIgnoringCase (*e, "TWO"), e->getChildElement (1));
    EXPECT_EQ (findChildIgnoringCase (*e, "three"), nullptr);
}

TEST (XmlTools, WritesThroughATemporaryFileAndReadsBack)
{
    // The test does not create "sub" itself, so the write has to cope with a parent folder it was
    // not handed ready-made.
    const auto file = tarq::test::getTestUserFolder().getChildFile ("sub/state.xml");
    juce::XmlElement e ("state");
    // The bytes c3 a9 are one accented letter in UTF-8, so the round trip also covers text outside
    // ASCII.
    e.setAttribute ("name", juce::CharPointer_UTF8 ("caf\xc3\xa9"));

    ASSERT_TRUE (writeXmlFile (e, file).wasOk());
    std::unique_ptr<juce::XmlElement> back;
    ASSERT_TRUE (readXmlFile (file, back).wasOk());
    // With false the order of the attributes has to match as well.
    EXPECT_TRUE (back->isEquivalentTo (&e, false));
    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST (XmlTools, AFailedWriteKeepsTheOldFile)
{
    const auto folder = tarq::test::getTestUserFolder().getChildFile ("blocked");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("state.xml");
    ASSERT_TRUE (file.replaceWithText ("<old/>"));

    // A folder with content in the file's place cannot be replaced by a file.
    const auto notAFile = folder.getChildFile ("dir.xml");
    ASSERT_TRUE (notAFile.createDirectory());
    ASSERT_TRUE (notAFile.getChildFile ("inside").replaceWithText ("x"));
    const auto result = writeXmlFile (juce::XmlElement ("new"), notAFile);
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().startsWith ("could not write: "));
    EXPECT_TRUE (notAFile.isDirectory());
    EXPECT_EQ (file.loadFileAsString(), "<old/>");
    // The search takes files only and does not descend, so dir.xml and its content are not counted
    // and state.xml is the one hit.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);  // no temporary left
}

TEST (XmlTools, TruncatedFilesAreRefusedAndCompleteOnesRead)
{
    struct Case { const char* text; bool reads; };

    // The refused texts end inside a tag, before the root is closed, inside a closing tag and
    // inside text. The accepted ones show that a self-closed root, a space in the closing tag and
    // a trailing comment still count as complete.
    for (auto c : { Case { "<preset name='x'", false }, Case { "<preset><pad/>", false },
                    Case { "<preset><pad x='1'/></pre", false }, Case { "<preset><pad>text", false },
                    Case { "<preset><pad x='1'/></preset>", true }, Case { "<preset x='1'/>", true },
                    Case { "<?xml version='1.0'?>\n<preset/>\n", true },
                    Case { "<preset><a/></preset >  <!-- saved by hand -->\n", true },
                    Case { "<preset><a></a><b/></preset>", true } })
    {
        SCOPED_TRACE (c.text);
        const auto f = tarq::test::getTestUserFolder().getChildFile ("t.xml");
        ASSERT_TRUE (f.replaceWithText (c.text));
        std::unique_ptr<juce::XmlElement> e;
        const auto r = readXmlFile (f, e);
        EXPECT_EQ (r.wasOk(), c.reads) << r.getErrorMessage();
        // The element is set exactly when the read succeeds, so a caller never gets half a tree
        // along with an error.
        EXPECT_EQ (e != nullptr, c.reads);
    }
}

TEST (XmlTools, ReadingBadFilesExplainsWhy)
{
    const auto folder = tarq::test::getTestUserFolder();
    const auto broken = folder.getChildFile ("broken.xml");
    // Complete to its last character but badly nested: <unclosed> is still open when </preset>
    // arrives.
    ASSERT_TRUE (broken.replaceWithText ("<preset name='x'><unclosed></preset>"));
    const auto empty = folder.getChildFile ("empty.xml");
    ASSERT_TRUE (empty.replaceWithText (""));

    // The last entry is the folder itself, a path that exists but cannot be read as a file.
    for (auto& f : { folder.getChildFile ("missing.xml"), broken, empty, folder })
    {
        SCOPED_TRACE (f.getFullPathName());
        std::unique_ptr<juce::XmlElement> result;
        const auto r = readXmlFile (f, result);
        EXPECT_TRUE (r.failed());
        EXPECT_EQ (result, nullptr);
        EXPECT_TRUE (r.getErrorMessage().contains (f.getFullPathName()));
    }
}
