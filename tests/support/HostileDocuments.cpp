// SPDX-License-Identifier: GPL-3.0-or-later
#include "HostileDocuments.h"

#include <cstring>

namespace tarq::test
{

namespace
{
    constexpr juce::uint32 storedFormMagic = 0x21324356;

    // Kept to one line. makeHostileFile() and getRefusal() both measure this text, so the byte
    // counts in the expected message match the bytes made.
    juce::String storedText (const juce::XmlElement& storedForm)
    {
        return storedForm.toString (juce::XmlElement::TextFormat().singleLine());
    }

    // The state layout is 4 bytes of magic, 4 of claimed length, the text and a closing zero byte.
    // The claim is a separate argument so that it can differ from the real size.
    juce::MemoryBlock wrapped (const juce::MemoryBlock& text, juce::uint32 claimedLength)
    {
        juce::MemoryBlock bytes;
        juce::MemoryOutputStream out (bytes, false);
        out.writeInt ((int) storedFormMagic);
        out.writeInt ((int) claimedLength);
        out.write (text.getData(), text.getSize());
        out.writeByte (0);
        // The stream grows its block ahead of need; flushing trims it to the bytes written before
        // it is returned.
        out.flush();
        return bytes;
    }

    juce::MemoryBlock textOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
}

const char* getName (Hostile document)
{
    switch (document)
    {
        case Hostile::entitiesOneLevel:     return "entities one level deep";
        case Hostile::entitiesThreeLevels:  return "entities three levels deep";
        case Hostile::deepNesting:          return "200,000 nested elements";
        case Hostile::hugeAttribute:        return "a 100 MB attribute";
        case Hostile::cutOff:               return "a stored form cut off in the middle";
        case Hostile::lyingLength:          return "a length claiming more bytes than follow";
    }

    return "";
}

// Each level repeats the one below ten times, so three levels turn "lol" into 1000 copies, 3000
// characters, once in the attribute and once in the content. The number of levels must be at least
// 1, as "&lol0;" is not declared.
juce::String entityExpansion (int levels)
{
    juce::String declarations ("<!DOCTYPE Vrom [<!ENTITY lol \"lol\">\n");

    for (int level = 1; level <= levels; ++level)
    {
        const auto before = level == 1 ? juce::String ("&lol;") : "&lol" + juce::String (level - 1) + ";";
        declarations << "<!ENTITY lol" << level << " \"" << juce::String::repeatedString (before, 10) << "\">\n";
    }

    const auto last = "&lol" + juce::String (levels) + ";";
    return declarations + "]><Vrom a=\"" + last + "\">" + last + "</Vrom>";
}

juce::MemoryBlock makeHostileFile (Hostile document, const juce::XmlElement& storedForm)
{
    switch (document)
    {
        case Hostile::entitiesOneLevel:     return textOf (entityExpansion (1));
        case Hostile::entitiesThreeLevels:  return textOf (entityExpansion (3));

        case Hostile::deepNesting:
        {
            constexpr int levels = 200000;
            juce::MemoryOutputStream out;
            out << "<Vrom>";

            // Starts at 1 because the Vrom element is the first level: 199,999 inner elements make
            // 200,000.
            for (int i = 1; i < levels; ++i)
                out << "<a>";

            for (int i = 1; i < levels; ++i)
                out << "</a>";

            out << "</Vrom>";
            return out.getMemoryBlock();
        }

        case Hostile::hugeAttribute:
        {
            constexpr size_t valueBytes = 100000000;
            const juce::String start ("<Vrom a=\""), end ("\"/>");
            // Sized once and filled in place. length() counts characters, which equal bytes here
            // because both pieces are ASCII; the whole is 9 + 100,000,000 + 3 bytes.
            juce::MemoryBlock bytes (start.length() + valueBytes + end.length());
            auto* p = static_cast<char*> (bytes.getData());
            std::memcpy (p, start.toRawUTF8(), (size_t) start.length());
            std::memset (p + start.length(), 'x', valueBytes);
            std::memcpy (p + start.length() + valueBytes, end.toRawUTF8(), (size_t) end.length());
            return bytes;
        }

        case Hostile::cutOff:
        {
            const auto text = storedText (storedForm);
            return textOf (text.substring (0, text.length() / 2));
        }

        case Hostile::lyingLength:
        {
            const auto text = textOf (storedText (storedForm));
            return wrapped (text, (juce::uint32) text.getSize() * 2);
        }
    }

    return {};
}

juce::MemoryBlock makeHostileState (Hostile document, const juce::XmlElement& storedForm)
{
    auto bytes = makeHostileFile (document, storedForm);

    // This one is already wrapped with its false length; a second wrapping would put a true length
    // in front.
    if (document == Hostile::lyingLength)
        return bytes;

    return wrapped (bytes, (juce::uint32) bytes.getSize());
}

juce::String getRefusal (Hostile document, bool asState, const juce::XmlElement& storedForm)
{
    switch (document)
    {
        case Hostile::entitiesOneLevel:
        case Hostile::entitiesThreeLevels:  return "it declares a document type";
        case Hostile::deepNesting:          return "it nests deeper than 256 levels";
        case Hostile::hugeAttribute:        return "it is larger than 64 MB";
        case Hostile::cutOff:               return "it ends early";

        case Hostile::lyingLength:
        {
            // Read as a file, the header bytes stand where the XML should begin, so parsing fails
            // on the first line.
            if (! asState)
                return "it is not well-formed XML (line 1)";

            // The zero byte after the text is held but not claimed: a text of 500 bytes claims
            // 1000 and holds 501.
            const auto length = (juce::int64) storedText (storedForm).getNumBytesAsUTF8();
            return "it claims " + juce::String (length * 2) + " bytes but holds " + juce::String (length + 1);
        }
    }

    return {};
}

} // namespace tarq::test
