// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency list of a frequency axis: written on first use, read from either form of the
// file, odd entries, and a folder that cannot be written.

#include "support/TestHelpers.h"

#include "Tarqlib/eq/FreqPane.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tarq;

namespace
{
    // Fixed answers for the axis, so that a FreqPane can be built without any editor; the tests
    // look only at the frequencies it holds once constructed.
    struct Axis : public eq::FreqPane
    {
        double getTopFrequency() const override     { return 22000.0; }
        double getGainRange() const override        { return 15.0; }
        double getFrequencyRatio() const override   { return 2205.0; }
    };

    /** Points the user folder at a fresh folder of its own while it lives. */
    class ScopedUserFolder
    {
    public:
        // The old value is read in the initialiser list, before setenv() replaces it. The unused
        // folder name keeps one case from finding the list another has written.
        ScopedUserFolder()
            : previous (juce::SystemStats::getEnvironmentVariable ("TARQ_USER_DIR", {})),
              folder (test::getTestUserFolder().getNonexistentChildFile ("freq", ""))
        {
            folder.createDirectory();
            setenv ("TARQ_USER_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        ~ScopedUserFolder()
        {
            setenv ("TARQ_USER_DIR", previous.toRawUTF8(), 1);
            folder.deleteRecursively();
        }

        juce::File listFile() const     { return eq::FreqPane::getFrequencyListFile(); }

    private:
        juce::String previous;
        juce::File folder;
    };

    // Turns the list into one string, so a failed comparison shows all of it; whole numbers carry
    // no decimal point and an empty list gives an empty string.
    juce::String listText (const juce::Array<float>& values)
    {
        juce::StringArray texts;

        for (auto v : values)
            texts.add (juce::String (v));

        return texts.joinIntoString (" ");
    }
}

TEST (FreqPane, FirstUseWritesTheDefaults)
{
    ScopedUserFolder user;
    // Without this the Axis below might read an existing list instead of writing one.
    ASSERT_FALSE (user.listFile().exists());

    Axis axis;
    EXPECT_EQ (listText (axis.frequencies), "40 60 80 120 320 520 720 1200 3200 6000 12000 15000 18000");
    ASSERT_TRUE (user.listFile().existsAsFile());
    EXPECT_EQ (user.listFile().getParentDirectory().getFileName(), "frequency lists");

    auto written = juce::XmlDocument::parse (user.listFile());
    ASSERT_NE (written, nullptr);
    // The spelling is part of the file format: a file without an element of this name counts as
    // unreadable and is replaced by the defaults.
    EXPECT_EQ (written->getTagName(), "frequencys");
    ASSERT_EQ (written->getNumChildElements(), 13);
    EXPECT_EQ (written->getFirstChildElement()->getTagName(), "frequency");
    // The file runs from the highest frequency down, the reverse of the list in memory.
    EXPECT_EQ (written->getFirstChildElement()->getStringAttribute ("freq"), "18000");
    EXPECT_EQ (written->getChildElement (12)->getStringAttribute ("freq"), "40");

    const auto text = user.listFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.contains ("DOCTYPE"));

    // The written list reads back as it was, ascending as the defaults are.
    Axis again;
    // This Axis finds the file and takes its entries in document order without sorting, so they
    // come out from 18000 down to 40, unlike those of the first Axis.
    EXPECT_EQ (listText (again.frequencies), "18000 15000 12000 6000 3200 1200 720 520 320 120 80 60 40");
}

TEST (FreqPane, ReadsEitherFormAndOddEntries)
{
    struct Case { const char* name; const char* xml; const char* expected; };
    // The list may be the root or a child of it, and its entries may have another tag, such as f.
    // A missing or non-finite freq becomes 0 and keeps its place. An empty list is valid and stays
    // empty instead of falling back to the defaults.
    const Case cases[] = {
        { "root", "<frequencys><f freq=\"100\"/><f freq=\"1000\"/><f freq=\"10000\"/></frequencys>", "100 1000 10000" },
        { "child", "<lists><other/><frequencys><frequency freq=\"100\"/><frequency freq=\"1000\"/><frequency freq=\"10000\"/></frequencys></lists>", "100 1000 10000" },
        { "missing freq", "<frequencys><frequency freq=\"100\"/><frequency/></frequencys>", "100 0" },
        { "not a number", "<frequencys><frequency freq=\"nan\"/><frequency freq=\"inf\"/><frequency freq=\"x\"/></frequencys>", "0 0 0" },
        { "empty", "<frequencys/>", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScopedUserFolder user;
        // ScopedUserFolder creates only the user folder, not the one for the lists inside it.
        user.listFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (user.listFile().replaceWithText (c.xml));
        // Taken before the Axis exists, to show with the text comparison that reading a valid list
        // never writes it back.
        const auto before = user.listFile().getLastModificationTime();

        Axis axis;
        EXPECT_EQ (listText (axis.frequencies), juce::String (c.expected));
        EXPECT_EQ (user.listFile().loadFileAsString(), juce::String (c.xml));
        EXPECT_EQ (user.listFile().getLastModificationTime(), before);
    }
}

TEST (FreqPane, AnUnreadableListIsReplacedByTheDefaults)
{
    // An empty file, well-formed XML without a frequencys element, and XML cut off in the middle.
    for (const char* text : { "", "<notalist><frequency freq=\"5\"/></notalist>", "<frequencys><frequency freq=\"5\"" })
    {
        SCOPED_TRACE (text);
        ScopedUserFolder user;
        user.listFile().getParentDirectory().createDirectory();
        ASSERT_TRUE (user.listFile().replaceWithText (text));

        Axis axis;
        EXPECT_EQ (axis.frequencies, eq::FreqPane::getDefaultFrequencies());
        auto written = juce::XmlDocument::parse (user.listFile());
        ASSERT_NE (written, nullptr);
        // The file itself is repaired too, not just the list in memory.
        EXPECT_EQ (written->getNumChildElements(), 13);
    }
}

TEST (FreqPane, AFolderThatCannotBeWrittenIsToldOnce)
{
    ScopedUserFolder user;
    const auto folder = user.listFile().getParentDirectory();
    // A plain file now has the folder's name, so neither the folder nor a list inside it can be
    // created, whatever the permissions.
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));

    gui::ScriptedUserChoices choices;
    // Must be in place before the Axis is built, since the failed write is reported from there.
    gui::ScopedUserChoices scope (choices);

    Axis axis;
    // The failed write costs only the file; the axis still has its frequencies.
    EXPECT_EQ (axis.frequencies, eq::FreqPane::getDefaultFrequencies());
    // Delivered before counting, so that a second message set off by an answer would show up as
    // well.
    choices.deliverPendingAnswers();

    ASSERT_EQ (choices.getRequests().size(), 1u);
    const auto& request = choices.getRequests().front();
    EXPECT_EQ (request.kind, gui::ScriptedUserChoices::RequestKind::message);
    EXPECT_EQ (request.title, "error");
    EXPECT_EQ (request.text, "could not write:" + user.listFile().getFullPathName());
}
