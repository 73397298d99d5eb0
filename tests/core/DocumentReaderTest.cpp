// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/DocumentReader.h"

#include "fuzz/DocumentReaderFuzzEntry.h"
#include "support/HostileDocuments.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace tarq::core;

namespace
{
    // Writes into one growing stream, because the callers ask for up to 200,000 pieces and
    // millions of characters. A count of zero gives an empty string, which nested (1) relies on.
    juce::String repeated (const juce::String& piece, int times)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < times; ++i)
            out << piece;

        return out.toString();
    }

    // The root counts as a level, so only levels - 1 inner elements are added: nested (256) is
    // Vrom around 255 elements and the deepest text that the reader takes, nested (257) the first
    // that it refuses.
    juce::String nested (int levels)
    {
        return "<Vrom>" + repeated ("<a>", levels - 1) + repeated ("</a>", levels - 1) + "</Vrom>";
    }

    /** An element as our writers make them: escapes, texts beyond ASCII, a text child. */
    juce::XmlElement writtenElement()
    {
        juce::XmlElement root ("Vrom");
        // The name is given as UTF-8 because it holds bytes beyond ASCII. The space after \xa9
        // also ends that escape, which would otherwise take in any hex digit that followed. The
        // newline must survive as part of the attribute's value.
        root.setAttribute ("name", juce::CharPointer_UTF8 ("caf\xc3\xa9 <&> \"quoted\" 'single'\nnext line"));
        root.setAttribute ("version", "1.7999999523162841797");
        auto* pad = root.createNewChildElement ("vrompad");
        pad->setAttribute ("key", 36);
        pad->createNewChildElement ("empty");
        pad->addTextElement ("text with < and & and >");
        // Left without children so that it is written as "<snapshots/>". The comment and CDATA
        // case below replaces exactly that text; if the element got a child or attribute, the
        // replacement would find nothing and the case would pass without testing anything.
        root.createNewChildElement ("snapshots");
        return root;
    }
}

TEST (DocumentReader, RefusesWhatWouldHangOrCrashTheParserAndSaysWhy)
{
    struct Case { juce::String name, text, reason; };
    // The loop runs up to and including maxNames, so it makes one attribute more than the limit
    // (n0 to n4096), whatever the root's own name adds. The attributes differ in name because the
    // limit is on different names, not on their number.
    const juce::StringArray distinctNames = [] { juce::StringArray a; for (int i = 0; i <= DocumentLimits::maxNames; ++i) a.add ("n" + juce::String (i) + "=\"\""); return a; }();

    const Case cases[] = {
        { "entities one level deep", tarq::test::entityExpansion (1), "it declares a document type" },
        { "entities three levels deep", tarq::test::entityExpansion (3), "it declares a document type" },
        { "a declaration without a document type", "<!ENTITY lol \"lol\"><Vrom/>", "it declares entities" },
        { "a document type inside the root", "<Vrom><!DOCTYPE Vrom [<!ENTITY x 'y'>]></Vrom>", "it declares a document type" },
        { "an element declaration", "<Vrom><!ELEMENT a ANY></Vrom>", "it holds a declaration (line 1)" },
        { "200,000 nested elements", nested (200000), "it nests deeper than 256 levels" },
        { "one level too many", nested (257), "it nests deeper than 256 levels" },
        { "too many names", "<Vrom " + distinctNames.joinIntoString (" ") + "/>", "it uses more than 4096 different names" },
        { "cut inside a start tag", "<Vrom a=\"1\"><pad b=\"2", "it ends early" },
        { "cut inside an end tag", "<Vrom><pad/></Vr", "it ends early" },
        { "cut before the root's end", "<Vrom><pad/>", "it ends early" },
        { "cut inside a comment", "<Vrom><!-- a note", "it ends early" },
        { "cut inside a CDATA section", "<Vrom><![CDATA[text", "it ends early" },
        { "cut inside a reference", "<Vrom>&am", "it ends early" },
        { "nothing", "", "it holds no element" },
        { "only a comment", "<!-- nothing else -->", "it holds no element" },
        // Markup that JUCE's parser skips or takes apart differently: an element that it ends
        // early while its children become the parent's, a reference that runs past a quote.
        { "a quote where a tag holds none", "<Vrom><a \"x><b><b></b></b></a></Vrom>", "it is not well-formed XML (line 1)" },
        { "an unquoted value", "<Vrom><a x=1><b/></a></Vrom>", "it is not well-formed XML (line 1)" },
        { "a reference that runs past its quote", "<Vrom>\n<a x=\"&q\" y=\";\" <b/>/></Vrom>", "it is not well-formed XML (line 2)" },
        { "an & that starts no reference", "<Vrom>fish & chips</Vrom>", "it is not well-formed XML (line 1)" },
        { "a character that no text holds", "<Vrom>&#0;</Vrom>", "it is not well-formed XML (line 1)" },
        { "a mismatched end tag", "<Vrom><a></b></Vrom>", "an end tag does not close the element open (line 1)" },
        { "a processing instruction inside", "<Vrom><?pi x?></Vrom>", "it holds a processing instruction inside an element (line 1)" },
        { "a comment inside a tag", "<Vrom <!-- x --> a=\"1\"/>", "it is not well-formed XML (line 1)" },
        { "text after the root", "<Vrom/>\n<Vrom/>", "it goes on after its root element (line 2)" },
        { "text before the root", "hello <Vrom/>", "it is not well-formed XML (line 1)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts with an element in place, so that the null check at the end proves that a refusal
        // clears the result. Starting from null, a reader that left the old element untouched
        // would pass as well.
        std::unique_ptr<juce::XmlElement> result (new juce::XmlElement ("leftover"));
        const auto read = parseXmlDocument (c.text, "the test's text", result);
        EXPECT_TRUE (read.failed());
        // Compares the whole message, so the wording is fixed here: for the empty text it is
        // "could not read: the test's text (it holds no element)". Changing a message in the
        // reader means changing these cases with it.
        EXPECT_EQ (read.getErrorMessage(), "could not read: the test's text (" + c.reason + ")");
        EXPECT_EQ (result, nullptr);
    }
}

// The counterpart of the refusals: documents within the bounds must pass the check and give the
// same tree as JUCE's own parser, so that the stricter reading never alters what is loaded.
TEST (DocumentReader, ReadsWhatOurWritersWriteAsTheParserDoes)
{
    const auto written = writtenElement();
    // The same element in two layouts: the default one over several lines, and one on a single
    // line, which is easier to embed in the longer cases below.
    const auto asFile = written.toString();
    const auto asState = written.toString (juce::XmlElement::TextFormat().singleLine());

    struct Case { juce::String name, text; };
    const Case cases[] = {
        { "a file", asFile },
        { "a state", asState },
        { "with comments and instructions around", "<?xml version=\"1.0\"?>\n<!-- saved by hand -->\n" + asState + "\n<!-- end --><?done?>\n" },
        { "with a comment and CDATA inside", asState.replace ("<snapshots/>", "<!-- none yet --><snapshots><![CDATA[<raw & text>]]></snapshots>") },
        { "with every kind of reference", "<Vrom name=\"&amp;&lt;&gt;&quot;&apos;&#10;&#x263A;&AMP;\">&#65;&unknown;</Vrom>" },
        { "as deep as allowed", nested (256) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // An empty string means that no problem was found. The check is called by itself first, so
        // a failure shows whether the check or the parsing after it went wrong.
        EXPECT_EQ (findXmlProblem (c.text), juce::String());
        std::unique_ptr<juce::XmlElement> result;
        const auto read = parseXmlDocument (c.text, "the test's text", result);
        // ASSERT rather than EXPECT, here and for the null check, because the comparison below
        // dereferences the result.
        ASSERT_TRUE (read.wasOk()) << read.getErrorMessage();
        ASSERT_NE (result, nullptr);
        // False means that the order of attributes counts as well. If JUCE's parser returned null,
        // the comparison would be false and the case would fail rather than crash.
        EXPECT_TRUE (result->isEquivalentTo (juce::parseXML (c.text).get(), false));
    }

    // The loop compares two parsers with each other, so something lost by both would go unnoticed.
    // This compares with the element that was written, and so covers the whole way out to text and
    // back, including escapes and the layout's line breaks.
    std::unique_ptr<juce::XmlElement> result;
    ASSERT_TRUE (parseXmlDocument (asFile, "x", result).wasOk());
    EXPECT_TRUE (result->isEquivalentTo (&written, false));
}

TEST (DocumentReader, FilesAreRefusedByTheirSizeBeforeTheyAreRead)
{
    const auto folder = tarq::test::getTestUserFolder().getChildFile ("documents");
    ASSERT_TRUE (folder.createDirectory());

    // Sparse: a size on the disk without the blocks.
    const auto huge = folder.getChildFile ("huge.xml");
    ASSERT_TRUE (huge.replaceWithText ("<Vrom a=\""));
    // One byte above the limit, the smallest size that must be refused. The cast applies before
    // the addition, so the sum is made in the wide type. This overload throws on failure, so a
    // file that could not be grown fails the test instead of being read as a short one.
    std::filesystem::resize_file (huge.getFullPathName().toStdString(), (std::uintmax_t) DocumentLimits::maxXmlBytes + 1);

    const auto dtd = folder.getChildFile ("dtd.xml");
    ASSERT_TRUE (dtd.replaceWithText (tarq::test::entityExpansion (3)));

    struct Case { juce::File file; juce::String reason; };

    // A missing file, a folder and a device all give "no such file", since none is a regular file.
    // The device matters most: /dev/zero never reaches an end, so a reader that only checked for
    // existence and then read it would not return.
    for (const auto& c : { Case { huge, "it is larger than 64 MB" }, Case { dtd, "it declares a document type" },
                           Case { folder.getChildFile ("missing.xml"), "no such file" }, Case { folder, "no such file" },
                           Case { juce::File ("/dev/zero"), "no such file" } })
    {
        SCOPED_TRACE (c.file.getFullPathName());
        std::unique_ptr<juce::XmlElement> result;
        const auto read = readXmlFile (c.file, result);
        EXPECT_EQ (read.getErrorMessage(), "could not read: " + c.file.getFullPathName() + " (" + c.reason + ")");
        EXPECT_EQ (result, nullptr);
    }

    // A menu reads only the root: a deep file lists; a file with a declaration does not.
    const auto deep = folder.getChildFile ("deep.xml");
    // The nesting starts below the root, so a reader that stops after the root's start tag never
    // meets it. The same file serves both ways of reading: the root alone succeeds, the whole
    // document is refused for its depth.
    ASSERT_TRUE (deep.replaceWithText ("<preset type=\"Vrom\" name=\"deep\">" + nested (200000) + "</preset>"));
    std::unique_ptr<juce::XmlElement> root;
    ASSERT_TRUE (readXmlFileRoot (deep, root).wasOk());
    EXPECT_EQ (root->getStringAttribute ("name"), "deep");
    // The root comes with its attributes but without children, so no caller may take an empty root
    // from readXmlFileRoot as a sign that the file holds nothing more.
    EXPECT_EQ (root->getNumChildElements(), 0);
    // The limits on declarations hold for the root reader too, because a document type stands
    // before the root element and is met on the way to it.
    EXPECT_EQ (readXmlFileRoot (dtd, root).getErrorMessage(), "could not read: " + dtd.getFullPathName() + " (it declares a document type)");
    EXPECT_EQ (readXmlFile (deep, root).getErrorMessage(), "could not read: " + deep.getFullPathName() + " (it nests deeper than 256 levels)");
}

// The stored form is two 32-bit integers, a mark and the text's length in bytes, followed by the
// text. The cases break one of these at a time and expect the reader to name that part before any
// parsing starts.
TEST (DocumentReader, TheBinaryFormIsCheckedBeforeItsText)
{
    juce::MemoryBlock good;
    juce::AudioProcessor::copyXmlToBinary (writtenElement(), good);

    // The length is a parameter of its own, not taken from the text, so that a case can claim a
    // false one. The text is written as UTF-8 without a closing zero, which is why "<Vrom/>"
    // counts as 7 bytes held.
    const auto header = [] (juce::uint32 magic, juce::uint32 length, const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt ((int) magic);
        out.writeInt ((int) length);
        out << text;
        return out.getMemoryBlock();
    };

    const auto dtd = tarq::test::entityExpansion (3);

    struct Case { const char* name; juce::MemoryBlock bytes; juce::String reason; };
    // The false lengths must be compared as unsigned: 0xffffffff is reported as 4294967295, not as
    // -1. In the UTF-8 case the length is right (9 bytes and the appended 0xff make 10), so that
    // the encoding is what fails. The cut case follows from JUCE's layout, 8 bytes of header and a
    // closing zero around the text: of 409 bytes, 400 are claimed, and the 204 that remain hold
    // 196.
    const Case cases[] = {
        { "a length beyond the bytes", header (0x21324356, 5000, "<Vrom/>"), "it claims 5000 bytes but holds 7" },
        { "the largest length", header (0x21324356, 0xffffffff, "<Vrom/>"), "it claims 4294967295 bytes but holds 7" },
        { "no length", header (0x21324356, 0, "<Vrom/>"), "it is empty" },
        { "another form", header (0x12345678, 7, "<Vrom/>"), "it is not in the stored form" },
        { "not UTF-8", [&header] { auto b = header (0x21324356, 10, "<Vrom a=\""); b.append ("\xff", 1); return b; }(), "it is not UTF-8 text" },
        { "too short", juce::MemoryBlock (good.getData(), 8), "it is not in the stored form" },
        { "entities", header (0x21324356, (juce::uint32) dtd.getNumBytesAsUTF8(), dtd), "it declares a document type" },
        { "cut off", juce::MemoryBlock (good.getData(), good.getSize() / 2), "it claims " + juce::String ((int) good.getSize() - 9) + " bytes but holds " + juce::String ((int) good.getSize() / 2 - 8) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<juce::XmlElement> result;
        const auto read = readXmlFromBinary (c.bytes.getData(), c.bytes.getSize(), "the host's state", result);
        EXPECT_EQ (read.getErrorMessage(), "could not read: the host's state (" + c.reason + ")");
        EXPECT_EQ (result, nullptr);
    }

    std::unique_ptr<juce::XmlElement> result;
    ASSERT_TRUE (readXmlFromBinary (good.getData(), good.getSize(), "the host's state", result).wasOk());
    // Bytes that JUCE itself wrote must give the same element as JUCE's own reader, closing zero
    // included. Otherwise states saved through copyXmlToBinary would load differently.
    EXPECT_TRUE (result->isEquivalentTo (juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize()).get(), false));
}

TEST (DocumentReader, JsonIsBoundedAsJucesParserNeeds)
{
    // One property more than the limit, p0 to p4096, each with a name of its own.
    const juce::StringArray distinctNames = [] { juce::StringArray a; for (int i = 0; i <= DocumentLimits::maxNames; ++i) a.add ("\"p" + juce::String (i) + "\": 0"); return a; }();

    struct Case { juce::String name, text, reason; };
    // The cases sit just past the limits: 256 objects around an array make 257 levels, the whole
    // part has 19 digits where 18 are allowed, and the exponent 10 where 9 are. Reasons that start
    // with two numbers give line and column: the cut text is 11 characters long, so its error is
    // at 1:12, just past the end.
    const Case cases[] = {
        { "200,000 nested arrays", repeated ("[", 200000) + repeated ("]", 200000), "it nests deeper than 256 levels" },
        { "one level too many", repeated ("{\"a\":", 256) + "[]" + repeated ("}", 256), "it nests deeper than 256 levels" },
        { "too many names", "{" + distinctNames.joinIntoString (",") + "}", "it uses more than 4096 different names" },
        { "too large", "[\"" + repeated ("x", (int) DocumentLimits::maxJsonBytes) + "\"]", "it is larger than 4 MB" },
        { "a whole part too long", "[1234567890123456789]", "it holds a number with more than 18 digits in a row" },
        { "an exponent too long", "[1.5e-1234567890]", "it holds a number with more than 9 digits in a row" },
        { "a minus without a number", "[- ]", "it holds a minus without a number" },
        { "a number alone", "12", "1:1: error: Expected '{' or '['" },
        { "nothing", "", "it holds neither an object nor an array" },
        { "cut off", "{\"a\": [1, 2", "1:12: error: Expected ',' or ']'" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts with a value, so that the check for void proves that a refusal clears it.
        juce::var result (42);
        const auto read = parseJsonDocument (c.text, "styles.json", result);
        EXPECT_EQ (read.getErrorMessage(), "could not read: styles.json (" + c.reason + ")");
        EXPECT_TRUE (result.isVoid());
    }

    // The accepted side of the same limits: 18 digits, an exponent of 9 digits and exactly 256
    // levels. The brackets and the minus inside strings must not count, nor may the escaped quote
    // end the single-quoted string; if it did, the brackets after it would be taken as structure.
    for (const auto& text : { juce::String ("[{\"name\": \"warm [[[{{{ -\", \"noise\": -0.5, \"odd\": 123456789012345678, \"even\": -1.25e-123456789}, {\"name\": 'it\\'s ]]'}]"),
                              repeated ("[", 256) + repeated ("]", 256), juce::String ("{}") })
    {
        SCOPED_TRACE (text.substring (0, 40));
        juce::var result;
        const auto read = parseJsonDocument (text, "styles.json", result);
        EXPECT_TRUE (read.wasOk()) << read.getErrorMessage();
        // Compared as text because vars that hold objects compare them by pointer, so two separate
        // parses would never be equal.
        EXPECT_EQ (juce::JSON::toString (result), juce::JSON::toString (juce::JSON::parse (text)));
    }
}

// Searches the program's sources for direct calls to JUCE's parsers, so that new code cannot pass
// by the reader's limits without this test failing. It works on the text of the files and needs
// the source tree at run time.
TEST (DocumentReader, TheProgramHandsNoTextToAParserButThroughTheReader)
{
    // Parsing calls that are allowed outside the reader, each for text made inside the process.
    const std::map<juce::String, juce::String> allowed {
        { "Tarqlib/core/DocumentReader.cpp", "the reader itself" },
        { "Tarqlib/gui/SVGIcon.cpp", "the icon sheet compiled into the program" },
    };

    const juce::StringArray parsingCalls { "parseXML", "XmlDocument", "getXmlFromBinary", "getXmlValue",
                                           "JSON::parse", "JSON::fromString", "ValueTree::fromXml" };

    // Comments may name the calls; code may not.
    const auto withoutComments = [] (const juce::String& text)
    {
        const std::string in (text.toStdString());
        std::string code;
        code.reserve (in.size());

        // The loop has no step of its own, because each branch moves i on. A line comment is
        // skipped up to its newline, which stays, so the code on either side is not joined. A
        // comment that never ends takes i to the end of the text, since find then returns npos.
        for (size_t i = 0; i < in.size();)
        {
            if (in.compare (i, 2, "//") == 0)
                i = std::min (in.size(), in.find ('\n', i));
            else if (in.compare (i, 2, "/*") == 0)
                i = in.find ("*/", i + 2) == std::string::npos ? in.size() : in.find ("*/", i + 2) + 2;
            else
                code += in[i++];
        }

        return juce::String (code);
    };

    const juce::File root (TARQ_SOURCE_DIR);
    juce::StringArray found;
    int filesRead = 0;

    // The tests are left out on purpose of the comparison: this file itself calls juce::parseXML
    // and JSON::parse to have something to compare the reader with.
    for (auto* folder : { "Tarqlib", "Vrom", "plugin" })
    {
        for (const auto& file : root.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            const auto path = file.getRelativePathFrom (root);
            ++filesRead;

            if (allowed.count (path) != 0)
                continue;

            const auto code = withoutComments (file.loadFileAsString());

            for (const auto& call : parsingCalls)
            {
                // As a name of its own: "parseXmlDocument" is not "XmlDocument".
                for (int at = code.indexOf (call); at >= 0; at = code.indexOf (at + 1, call))
                {
                    const auto isNamePart = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; };

                    // In "parseXmlDocument" the hit "XmlDocument" follows an "e" and is dropped;
                    // in "juce::parseXML (" the neighbours are a colon and a space, so it counts.
                    // The test for 0 comes first to keep the index from going below the start.
                    if ((at == 0 || ! isNamePart (code[at - 1])) && ! isNamePart (code[at + call.length()]))
                    {
                        found.add (path + ": " + call);
                        // One report for each call name and file is enough, so the search moves on
                        // to the next name.
                        break;
                    }
                }
            }
        }
    }

    // Without this, a wrong source folder would yield no files, hence no findings, and the test
    // would pass having looked at nothing.
    EXPECT_GT (filesRead, 100);
    EXPECT_TRUE (found.isEmpty()) << "parse through tarq::core::parseXmlDocument, readXmlFile, readXmlFileRoot, "
                                     "readXmlFromBinary, parseJsonDocument or readJsonFile instead:\n"
                                  << found.joinIntoString ("\n");

    // The allowed ones still exist (a stale entry would allow a new file of the name unseen).
    for (const auto& [path, reason] : allowed)
        EXPECT_TRUE (root.getChildFile (path).existsAsFile()) << path << " (" << reason << ")";
}

// The inputs that fuzzing the reader found (tests/core/fuzz/regressions) and the fuzzer's seeds:
// each is read or refused, and what is read is what JUCE's parser makes of it within the bounds
// (the entry aborts otherwise); none crashes or hangs (the sanitizers watch).
TEST (DocumentReaderRegressions, EveryInputFoundByFuzzingAndEverySeedIsReadOrRefusedCleanly)
{
    tarq::test::replayFuzzInputs (juce::File (TARQ_READER_REGRESSIONS_DIR), tarq::test::runDocumentReader);

    // Seeds go through the same entry as the stored inputs, straight from memory, so an ordinary
    // test run covers them without a fuzzer.
    for (auto& seed : tarq::test::makeDocumentReaderSeeds())
        tarq::test::runDocumentReader (static_cast<const std::uint8_t*> (seed.getData()), seed.getSize());
}
