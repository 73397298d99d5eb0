// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentReaderFuzzEntry.h"

#include "Tarqlib/core/DocumentReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>

namespace tarq::test
{

namespace
{
    // Splits an input into a choosing byte and a document, passes the document to the chosen
    // reader and walks what was accepted to see that it keeps the reader's limits. A refusal ends
    // the run quietly, while an accepted document that has no tree or breaks a bound ends in
    // mismatch. The seeds get their leading byte from the same enum through withReading, so each
    // lands in the reading it was built for. The order of the enumerators is therefore part of the
    // input format: changing it sends saved inputs to other readers. The count has to stay last,
    // as it is the divisor that maps a byte to a reading.
    enum Reading : std::uint8_t { xmlWhole, xmlRoot, binaryState, json, numReadings };

    // Prints the reason before aborting, since nothing after abort runs. Being noreturn, it lets
    // callers use a pointer right after the check that found it non-null.
    [[noreturn]] void mismatch (const char* what)
    {
        std::fprintf (stderr, "document reader: %s\n", what);
        std::abort();
    }

    /** Levels and nodes (elements and attributes) of a tree, walked without calling itself. */
    void checkTree (const juce::XmlElement& root)
    {
        // The elements still to visit, each with its depth; the root is level 1. An explicit stack
        // keeps a very deep tree from exhausting the call stack before the bound can be reported.
        std::vector<std::pair<const juce::XmlElement*, int>> open { { &root, 1 } };
        juce::int64 nodes = 0;

        while (! open.empty())
        {
            // Copies the pair, so the values stay valid after pop_back removes the entry.
            const auto [element, depth] = open.back();
            open.pop_back();

            if (depth > core::DocumentLimits::maxDepth)
                mismatch ("accepted a tree deeper than the bound");

            // An element counts as one plus its attributes: <pad key="36"/> adds 2. Text children
            // are elements to JUCE and are counted too.
            nodes += 1 + element->getNumAttributes();

            for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
                open.emplace_back (child, depth + 1);
        }

        if (nodes > core::DocumentLimits::maxXmlNodes)
            mismatch ("accepted more nodes than the bound");
    }

    // Walks JSON as checkTree walks XML, but without a node count. Only arrays and objects are
    // held to the depth: in [[1]] the arrays are levels 1 and 2, and the number is queued at 3 but
    // not judged, so a plain value may sit inside the deepest container allowed.
    void checkJson (const juce::var& root)
    {
        // Points into the arrays and objects of root, which must not change during the walk.
        std::vector<std::pair<const juce::var*, int>> open { { &root, 1 } };

        while (! open.empty())
        {
            const auto [value, depth] = open.back();
            open.pop_back();

            if ((value->isArray() || value->isObject()) && depth > core::DocumentLimits::maxDepth)
                mismatch ("accepted JSON deeper than the bound");

            if (auto* array = value->getArray())
                for (auto& item : *array)
                    open.emplace_back (&item, depth + 1);

            if (auto* object = value->getDynamicObject())
                for (auto& property : object->getProperties())
                    open.emplace_back (&property.value, depth + 1);
        }
    }

    // Builds an input in the layout runDocumentReader takes apart: one byte for the reading, then
    // the document unchanged.
    juce::MemoryBlock withReading (Reading reading, const void* bytes, size_t size)
    {
        juce::MemoryBlock block;
        const auto first = (std::uint8_t) reading;
        block.append (&first, 1);
        block.append (bytes, size);
        return block;
    }

    juce::MemoryBlock withReading (Reading reading, const juce::String& text)
    {
        // The byte count leaves out the terminating zero, so the document ends with its last
        // character.
        return withReading (reading, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::MemoryBlock stored (const juce::XmlElement& element)
    {
        juce::MemoryBlock bytes;
        // The framework's own binary wrapping of XML, the form that readXmlFromBinary has to
        // unpack.
        juce::AudioProcessor::copyXmlToBinary (element, bytes);
        return bytes;
    }

    /** A state as our writers make one: names, escapes and numbers, a few levels, a text child. */
    juce::XmlElement sampleState()
    {
        juce::XmlElement root ("Vrom");
        root.setAttribute ("instanceid", "00112233445566778899aabbccddeeff");
        root.setAttribute ("version", "1.7999999523162841797");
        root.createNewChildElement ("KEYMAPPINGS")->setAttribute ("basedOnDefaults", 1);
        auto* list = root.createNewChildElement ("presetlistbase");
        list->setAttribute ("type", "Vrom");
        auto* preset = list->createNewChildElement ("preset");
        // The markup characters have to be escaped in the XML, and the accented letter takes two
        // bytes.
        preset->setAttribute ("presetName", juce::CharPointer_UTF8 ("caf\xc3\xa9 <kit> & \"more\""));

        for (int i = 0; i < 3; ++i)
        {
            auto* pad = preset->createNewChildElement ("vrompad");
            // Gives keys 36, 37 and 38 with parameter values 0.5, 1.5 and 2.5.
            pad->setAttribute ("key", 36 + i);
            pad->createNewChildElement ("parameter")->setAttribute ("value", 0.5 + i);
        }

        preset->createNewChildElement ("wavedata")->addTextElement ("12.abcdefghijklmnop");
        list->createNewChildElement ("snapshots");
        return root;
    }
}

void runDocumentReader (const std::uint8_t* data, std::size_t size)
{
    // An empty input has no choosing byte; going on would read data[0] out of range and make size
    // - 1 wrap around.
    if (size < 1)
        return;

    // Each byte value maps to a reading: 6 % 4 is 2, so the rest is read as a binary state.
    const auto reading = (Reading) (data[0] % numReadings);

    // In a block of its own, aligned as the program's reads of files and states are.
    const juce::MemoryBlock payload (data + 1, size - 1);
    const auto* bytes = payload.getData();
    // Zero for an input of one byte; the reader still gets that empty document.
    const auto length = payload.getSize();

    if (reading == binaryState)
    {
        std::unique_ptr<juce::XmlElement> element;

        if (core::readXmlFromBinary (bytes, length, "the host's state", element).wasOk())
        {
            if (element == nullptr)
                mismatch ("accepted a state without an element");

            checkTree (*element);
        }

        return;
    }

    const auto text = juce::String::createStringFromData (bytes, (int) length);

    if (reading == json)
    {
        juce::var parsed;

        if (core::parseJsonDocument (text, "the fuzzer's text", parsed).wasOk())
            checkJson (parsed);

        return;
    }

    // Only the two XML readings get this far. The same part goes to the check and to the parser,
    // so both judge the same stretch of the text.
    const auto part = reading == xmlRoot ? core::XmlPart::rootOnly : core::XmlPart::whole;

    // An empty message means the text was accepted. A refusal is a valid outcome and not a
    // mismatch.
    if (core::findXmlProblem (text, part).isNotEmpty())
        return;

    // Accepted: JUCE's parser must make a tree of it, within the bounds.
    std::unique_ptr<juce::XmlElement> element;

    if (core::parseXmlDocument (text, "the fuzzer's text", element, part).failed() || element == nullptr)
        mismatch ("accepted a text that JUCE's parser refuses");

    checkTree (*element);
}

std::vector<juce::MemoryBlock> makeDocumentReaderSeeds()
{
    // One tree supplies the indented, the single-line and the binary seeds, so the readers start
    // from the same content.
    const auto state = sampleState();
    const auto asFile = state.toString();
    const auto asLine = state.toString (juce::XmlElement::TextFormat().singleLine());
    const auto binary = stored (state);

    // The count includes the root: nested (3) gives <Vrom><a><a></a></a></Vrom>.
    auto nested = [] (int levels) { return "<Vrom>" + juce::String::repeatedString ("<a>", levels - 1)
                                           + juce::String::repeatedString ("</a>", levels - 1) + "</Vrom>"; };

    // The halved line and the halved binary state are the cut-off documents. The DOCTYPE seed
    // nests one entity in another, so &lol1; stands for three times "lol", and the first JSON seed
    // ends in a single-quoted string with an escaped quote.
    std::vector<juce::MemoryBlock> seeds {
        withReading (xmlWhole, asFile),
        withReading (xmlWhole, asLine),
        withReading (xmlWhole, "<?xml version=\"1.0\"?>\n<!-- by hand -->\n<preset type='Vrom'><![CDATA[<x>]]>&#65;&amp;</preset>\n"),
        withReading (xmlWhole, "<!DOCTYPE Vrom [<!ENTITY lol \"lol\">\n<!ENTITY lol1 \"&lol;&lol;&lol;\">\n]><Vrom a=\"&lol1;\">&lol1;</Vrom>"),
        withReading (xmlWhole, nested (40)),
        withReading (xmlWhole, asLine.substring (0, asLine.length() / 2)),
        withReading (xmlRoot, asFile),
        withReading (xmlRoot, "<preset type=\"padmap\" name=\"map\"><keymap rows=\"4\"/></preset>"),
        withReading (binaryState, binary.getData(), binary.getSize()),
        withReading (binaryState, binary.getData(), binary.getSize() / 2),
        withReading (json, "[{\"name\": \"warm\", \"noise\": 0.25, \"odd\": 1, \"even\": -2e3}, {\"name\": 'x\\'y'}]"),
        withReading (json, "{\"shared\": {\"helpDelay\": \"help delay\", \"list\": [[1], [2, [3]]]}}"),
    };

    return seeds;
}

} // namespace tarq::test
