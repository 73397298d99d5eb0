// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::core
{

/** The bounds of documents that come from outside the process (files, the host's state).

    JUCE's XML parser expands entities that an internal document type declares without any limit
    and calls itself once per level of nested elements, and its JSON parser calls itself once per
    level of nested arrays and objects: a few hundred bytes of declarations keep it busy for
    minutes while memory grows, and a few hundred thousand levels overflow the stack. Names of
    attributes and JSON properties go into JUCE's process-wide string pool, which grows by one
    insertion into a sorted array per new name. Before a document reaches a parser, these bounds
    are checked in one pass over its text.

    Our own documents stay far inside them: the factory kit's state takes 127 kB in 10 levels;
    256 pads with a layer each and 16 buses with every effect take 6.8 MB in 14 levels, and with
    ten snapshots 44 MB, 527,000 elements, 15 levels and a few hundred attribute names. Our JSON
    files (translations, compressor styles) take a few kilobytes.
*/
struct DocumentLimits
{
    /** Levels of nested elements (XML) or of nested arrays and objects (JSON). */
    static constexpr int maxDepth = 256;

    /** Bytes of an XML document (as stored, before it is decoded). */
    static constexpr juce::int64 maxXmlBytes = juce::int64 (64) << 20;

    /** Elements, attributes, texts and CDATA sections of an XML document. */
    static constexpr juce::int64 maxXmlNodes = juce::int64 (4) << 20;

    /** Different attribute names (XML) or property names (JSON) in one document. */
    static constexpr int maxNames = 4096;

    /** Bytes of a JSON document. */
    static constexpr juce::int64 maxJsonBytes = juce::int64 (4) << 20;
};

/** What to read of an XML document. */
enum class XmlPart { whole, rootOnly };

/** Why the text may not be handed to JUCE's XML parser, or empty when it may.

    Refused: a document type or entity declaration (any "<!" markup but comments and CDATA
    sections), elements nested deeper than DocumentLimits::maxDepth, more nodes or attribute
    names than the limits allow, a document that ends before its root element is closed, and
    text that the parser would read otherwise than a well-formed document reads: markup it would
    skip or take apart (a "<" or a quote where a tag holds neither, an unquoted value, an "&" that
    starts no reference, an end tag that does not close the element open, a processing
    instruction inside an element, anything but comments and processing instructions after the
    root element). With XmlPart::rootOnly only the text up to the end of the root's start tag is
    checked. The reason reads as the rest of a sentence ("it declares entities"). */
juce::String findXmlProblem (const juce::String& text, XmlPart part = XmlPart::whole);

/** Why the text may not be handed to JUCE's JSON parser, or empty: larger than
    DocumentLimits::maxJsonBytes, arrays and objects nested deeper than DocumentLimits::maxDepth,
    more property names than DocumentLimits::maxNames, or what JUCE's parser reads past its
    bounds: a run of more than 18 digits (9 in an exponent), which it reads into an integer that
    overflows, or a minus without a digit after it, after which it reads on past the text's end. */
juce::String findJsonProblem (const juce::String& text);

//==============================================================================
/** Parses an XML document that came from outside the process. On failure the result is null and
    the message reads "could not read: " + the source's name + " (" + the reason + ")"; the
    source is a file's full path or a phrase such as "the host's state". Without a name the
    message is the reason alone. */
juce::Result parseXmlDocument (const juce::String& text, const juce::String& sourceName,
                               std::unique_ptr<juce::XmlElement>& result, XmlPart part = XmlPart::whole);

/** Reads an XML file: refused before it is read when it is missing, a folder or larger than
    DocumentLimits::maxXmlBytes, then parsed as parseXmlDocument() does, the file's full path
    naming it. A UTF-8 or UTF-16 byte order mark is taken as JUCE's file reading takes it. */
juce::Result readXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result);

/** The root element of an XML file with its attributes but no children, read from the file's
    first 64 kB (a root whose start tag does not end there is refused); fails like readXmlFile(). */
juce::Result readXmlFileRoot (const juce::File& file, std::unique_ptr<juce::XmlElement>& result);

/** The element in JUCE's binary wrapping (AudioProcessor::copyXmlToBinary: a magic number, the
    text's length, the text in UTF-8, a zero byte): refused when the bytes are not such a
    wrapping, when the length claims more bytes than there are, when the text is not UTF-8, and
    as parseXmlDocument() refuses. */
juce::Result readXmlFromBinary (const void* data, std::size_t sizeInBytes, const juce::String& sourceName,
                                std::unique_ptr<juce::XmlElement>& result);

/** Parses a JSON document (an object or an array at the top) that came from outside the
    process; on failure the result is void and the message reads as parseXmlDocument()'s. */
juce::Result parseJsonDocument (const juce::String& text, const juce::String& sourceName, juce::var& result);

/** Reads a JSON file: refused before it is read when it is missing, a folder or larger than
    DocumentLimits::maxJsonBytes, then parsed as parseJsonDocument() does. */
juce::Result readJsonFile (const juce::File& file, juce::var& result);

} // namespace tarq::core
