// SPDX-License-Identifier: GPL-3.0-or-later
#include "DocumentReader.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace tarq::core
{

namespace
{
    using Text = juce::String::CharPointerType;

    /** The characters of names as JUCE's XML parser takes them (its own table, then the
        platform's letters and digits). */
    bool isNameCharacter (juce::juce_wchar c) noexcept
    {
        // Each bit stands for one character code: c >> 5 picks the 32-bit word and c & 31 the bit
        // in it. Code 65 is looked up in word 2, bit 1. Five words cover the codes 0 to 159;
        // higher ones go to the platform's test below.
        static const juce::uint32 legal[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

        if ((int) c < (int) juce::numElementsInArray (legal) * 32)
            return (legal[c >> 5] & (juce::uint32) (1 << (c & 31))) != 0;

        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (Text t, const char* prefix) noexcept
    {
        // The end of the text reads as zero, which differs from every prefix character, so the
        // comparison stops there and does not run past the end.
        for (; *prefix != 0; ++prefix, ++t)
            if (*t != (juce::juce_wchar) (unsigned char) *prefix)
                return false;

        return true;
    }

    /** The line (from 1) of a place in the text. */
    int lineOf (Text start, Text place) noexcept
    {
        // Counts the line feeds before the place by scanning from the start. That is done while a
        // refusal is being worded, so the normal pass does not pay for it.
        int line = 1;

        for (auto t = start; t < place && ! t.isEmpty(); ++t)
            if (*t == '\n')
                ++line;

        return line;
    }

    juce::String megabytes (juce::int64 bytes)
    {
        // Shifting by 20 divides by 1048576 and rounds down, so the message shows whole megabytes.
        return juce::String (bytes >> 20) + " MB";
    }

    juce::String tooLarge (juce::int64 limit)
    {
        return "it is larger than " + megabytes (limit);
    }

    /** Distinct names seen, up to the limit; the views point into the text being checked. */
    class NameSet
    {
    public:
        /** False once a name beyond the limit came. */
        bool add (Text start, Text end)
        {
            // The name is compared by its bytes without being copied, so the text must stay alive
            // and unchanged as long as the set is used.
            const std::string_view name (start.getAddress(), (size_t) (end.getAddress() - start.getAddress()));

            // Tested before the limit, so a name already known is still accepted when the set is
            // full.
            if (names.count (name) != 0)
                return true;

            if ((int) names.size() >= DocumentLimits::maxNames)
                return false;

            names.insert (name);
            return true;
        }

    private:
        std::unordered_set<std::string_view> names;
    };

    juce::String tooManyNames()
    {
        return "it uses more than " + juce::String (DocumentLimits::maxNames) + " different names";
    }

    juce::String tooDeep()
    {
        return "it nests deeper than " + juce::String (DocumentLimits::maxDepth) + " levels";
    }

    //==============================================================================
    /** One pass over an XML text that follows it as JUCE's parser would, but without calling
        itself per level, and stops at the first thing that is refused. */
    class XmlCheck
    {
    public:
        // Only pointers into the text are kept, so the text must outlive the check. The start is
        // held apart from the moving position because line numbers are counted from it.
        XmlCheck (const juce::String& text, XmlPart partToCheck) : start (text.getCharPointer()), t (start), part (partToCheck) {}

        juce::String run()
        {
            // The order matters: outsideRoot() leaves the position on the root's "<", where
            // elements() expects it. Each step that returns false has set the problem through
            // fail(), and an empty result means that nothing was refused.
            if (! outsideRoot (false) || ! elements())
                return problem;

            return {};
        }

    private:
        /** The bytes of an open element's name in the text. */
        struct Open { const char* name = nullptr; size_t length = 0; };

        // Returns false so that a caller can record the reason and leave in one statement; the
        // false then travels up through the steps to run().
        bool fail (const juce::String& reason)
        {
            problem = reason;
            return false;
        }

        bool endsEarly()                        { return fail ("it ends early"); }

        bool malformed (const juce::String& what = {})
        {
            // The line is taken from the current position, so callers report before they move on.
            return fail ((what.isNotEmpty() ? what : juce::String ("it is not well-formed XML"))
                         + " (line " + juce::String (lineOf (start, t)) + ")");
        }

        /** At "<!" that opens neither a comment nor a CDATA section. */
        bool declaration()
        {
            // The all-upper and all-lower spellings get a message of their own. Any other spelling
            // falls through to the general refusal at the end, so no declaration is accepted.
            if (startsWith (t, "<!DOCTYPE") || startsWith (t, "<!doctype"))
                return fail ("it declares a document type");

            if (startsWith (t, "<!ENTITY") || startsWith (t, "<!entity"))
                return fail ("it declares entities");

            return fail ("it holds a declaration (line " + juce::String (lineOf (start, t)) + ")");
        }

        bool countNode()
        {
            // Elements, attributes, runs of text and CDATA sections share this count. It is raised
            // before the comparison, so exactly maxXmlNodes nodes pass and the next one is
            // refused.
            if (++nodes <= DocumentLimits::maxXmlNodes)
                return true;

            return fail ("it holds more than " + juce::String (DocumentLimits::maxXmlNodes) + " elements, attributes and texts");
        }

        void skipWhitespace() noexcept
        {
            while (! t.isEmpty() && juce::CharacterFunctions::isWhitespace (*t))
                ++t;
        }

        /** Moves past the next occurrence of the closing text; false at the end of the text. */
        bool skipPast (const char* closing)
        {
            for (; ! t.isEmpty(); ++t)
            {
                if (startsWith (t, closing))
                {
                    t += (int) std::strlen (closing);
                    return true;
                }
            }

            return false;
        }

        /** White space, comments and processing instructions; sawMore tells whether anything
            else follows. */
        bool skipMisc (bool& sawMore)
        {
            // Loops because white space, comments and processing instructions may follow one
            // another in any mix.
            for (;;)
            {
                skipWhitespace();
                const auto* closing = startsWith (t, "<!--") ? "-->" : startsWith (t, "<?") ? "?>" : nullptr;

                if (closing == nullptr)
                {
                    // Reaching the end of the text is a success here too; the caller decides from
                    // sawMore whether that is acceptable.
                    sawMore = ! t.isEmpty();
                    return true;
                }

                // Steps over the whole opening, 4 characters or 2, so that none of them can count
                // towards the closing: "<!-->" does not close itself.
                t += closing[0] == '-' ? 4 : 2;

                if (! skipPast (closing))
                    return endsEarly();
            }
        }

        /** Before the root element up to its "<", or after it up to the end. */
        bool outsideRoot (bool afterRoot)
        {
            bool more = false;

            if (! skipMisc (more))
                return false;

            // The end of the text is fine after the root element, but before it there was nothing
            // to parse.
            if (! more)
                return afterRoot || fail ("it holds no element");

            // Has to come before the test for "<" alone, which would otherwise take a declaration
            // for the start of the root element.
            if (startsWith (t, "<!"))
                return declaration();

            // The position stays on the "<", because elements() begins by stepping over it.
            if (! afterRoot && *t == '<')
                return true;

            return malformed (afterRoot ? "it goes on after its root element" : "");
        }

        /** At "&": a reference to one of the five predefined entities or any other name (which
            JUCE keeps as its name), or a character reference. */
        bool reference()
        {
            ++t;
            int length = 0;

            if (*t == '#')
            {
                // A character that a text can hold: from 1 to the last code point.
                ++t;
                const bool hex = *t == 'x' || *t == 'X';
                juce::int64 code = 0;

                if (hex)
                    ++t;

                for (;;)
                {
                    // A character that is no digit of the base gives -1, and so does the end of
                    // the text, which ends the loop.
                    const int digit = hex ? juce::CharacterFunctions::getHexDigitValue (*t)
                                          : (*t >= '0' && *t <= '9' ? (int) (*t - '0') : -1);

                    // The length is raised before the digit is taken, so a ninth digit stops the
                    // loop with a length of 9 and is refused below. Eight hex digits reach at most
                    // 0xffffffff, which the 64-bit code holds without overflow.
                    if (digit < 0 || ++length > 8)
                        break;

                    code = code * (hex ? 16 : 10) + digit;
                    ++t;
                }

                // "&#x41;" gives 4 * 16 + 1 = 65 and passes. "&#;" fails on its length and "&#0;"
                // on its code. A text that stops inside the reference is reported as ending early
                // rather than as malformed.
                if (length < 1 || length > 8 || code < 1 || code > 0x10ffff)
                    return t.isEmpty() ? endsEarly() : malformed();
            }
            else
            {
                while (isNameCharacter (*t))
                {
                    ++t;
                    ++length;
                }

                // The length counts the characters between "&" and ";", so "&amp;" has 3. An empty
                // name and one of more than 64 characters are refused.
                if (length < 1 || length > 64)
                    return t.isEmpty() ? endsEarly() : malformed();
            }

            if (*t != ';')
                return t.isEmpty() ? endsEarly() : malformed();

            ++t;
            return true;
        }

        /** After the tag's name: its attributes up to ">" or "/>". */
        bool attributes (bool& isEmpty)
        {
            // Each turn takes one attribute or the end of the tag. On success the position is just
            // past the ">", and isEmpty tells whether the element has content to follow.
            for (;;)
            {
                skipWhitespace();
                const auto c = *t;

                if (c == '/' && t[1] == '>')
                {
                    t += 2;
                    isEmpty = true;
                    return true;
                }

                if (c == '>')
                {
                    ++t;
                    isEmpty = false;
                    return true;
                }

                if (c == 0)
                    return endsEarly();

                if (! isNameCharacter (c))
                    return malformed();

                const auto nameStart = t;

                while (isNameCharacter (*t))
                    ++t;

                // Looked up before the value is read, so a name beyond the limit is refused
                // without scanning what belongs to it.
                if (! names.add (nameStart, t))
                    return fail (tooManyNames());

                skipWhitespace();

                if (*t != '=')
                    return t.isEmpty() ? endsEarly() : malformed();

                ++t;
                skipWhitespace();
                // The value ends at the same kind of quote that opened it, so the other kind may
                // stand inside.
                const auto quote = *t;

                if (quote != '"' && quote != '\'')
                    return t.isEmpty() ? endsEarly() : malformed();

                ++t;

                for (;;)
                {
                    const auto v = *t;

                    if (v == 0)
                        return endsEarly();

                    if (v == quote)
                        break;

                    if (v == '&')
                    {
                        // reference() leaves the position after the ";", so this branch must not
                        // advance again. Any character other than the quote, "&" and the end of
                        // the text, "<" included, is passed over as part of the value.
                        if (! reference())
                            return false;
                    }
                    else
                    {
                        ++t;
                    }
                }

                ++t;

                if (! countNode())
                    return false;
            }
        }

        /** At "</": the end tag of the element open at the top. */
        bool endTag()
        {
            // Needs at least one open element, as the index depth - 1 below relies on it. The
            // content loop in elements() keeps this true by leaving once depth reaches 0.
            t += 2;
            const auto nameStart = t;

            while (isNameCharacter (*t))
                ++t;

            const auto& open = stack[(size_t) depth - 1];
            const auto length = (size_t) (t.getAddress() - nameStart.getAddress());

            // The lengths are compared first, so memcmp() runs over names of equal length only:
            // "</b>" does not close "<br>", although the first letter agrees.
            if (length != open.length || std::memcmp (nameStart.getAddress(), open.name, length) != 0)
                return t.isEmpty() ? endsEarly() : malformed ("an end tag does not close the element open");

            // White space may stand between the name and the ">", as in "</a >", but not before
            // the name.
            skipWhitespace();

            if (*t != '>')
                return t.isEmpty() ? endsEarly() : malformed();

            ++t;
            --depth;
            return true;
        }

        /** From the root's "<" to the end of the root element (or of its start tag). */
        bool elements()
        {
            // Each turn of the outer loop reads one start tag, and the inner loop reads content up
            // to the next one. For "<a><b/>x</a>", a raises depth to 1, b raises it to 2 and
            // lowers it again as it is empty, x counts as a text, and the end tag brings depth to
            // 0, after which outsideRoot() checks the remainder.
            for (;;)
            {
                // At "<" followed by a name: a start tag.
                ++t;

                if (! isNameCharacter (*t))
                    return t.isEmpty() ? endsEarly() : malformed();

                const auto nameStart = t;

                while (isNameCharacter (*t))
                    ++t;

                // Must precede the store below: the stack has exactly maxDepth entries, so at that
                // depth the next index would lie past its end.
                if (depth >= DocumentLimits::maxDepth)
                    return fail (tooDeep());

                // Empty elements are pushed as well, so they count towards the depth limit; they
                // are popped again once their tag has been read.
                stack[(size_t) depth++] = { nameStart.getAddress(), (size_t) (t.getAddress() - nameStart.getAddress()) };
                bool isEmpty = false;

                if (! countNode() || ! attributes (isEmpty))
                    return false;

                // Stops after the start tag, so what follows may be cut off anywhere. Reading only
                // the start of a file depends on this.
                if (part == XmlPart::rootOnly)
                    return true;

                // The depth is lowered only for an empty element, as the second operand is not
                // evaluated otherwise. At 0 the empty element was the root; above 0 the content of
                // its parent goes on below.
                if (isEmpty && --depth == 0)
                    return outsideRoot (true);

                // The content of the element open at the top, until a child's start tag.
                bool inText = false;

                for (;;)
                {
                    const auto c = *t;

                    if (c == 0)
                        return endsEarly();

                    if (c != '<')
                    {
                        // A run of text counts once, at its first character, with references
                        // included: "a&amp;b" is one node, while "a<!-- -->b" is two because the
                        // markup ends the run.
                        if (! inText && ! countNode())
                            return false;

                        inText = true;

                        if (c == '&')
                        {
                            if (! reference())
                                return false;
                        }
                        else
                        {
                            ++t;
                        }

                        continue;
                    }

                    inText = false;

                    if (t[1] == '/')
                    {
                        if (! endTag())
                            return false;

                        if (depth == 0)
                            return outsideRoot (true);
                    }
                    else if (startsWith (t, "<!--"))
                    {
                        // Skips the opening so that its dashes cannot serve as part of the
                        // closing.
                        t += 4;

                        if (! skipPast ("-->"))
                            return endsEarly();
                    }
                    else if (startsWith (t, "<![CDATA["))
                    {
                        t += 9;

                        // A section is a node of its own, even when it is empty. Its content is
                        // skipped without looking at "&" or "<", which have no meaning there.
                        if (! countNode())
                            return false;

                        if (! skipPast ("]]>"))
                            return endsEarly();
                    }
                    else if (t[1] == '!')
                    {
                        // Comments and CDATA sections also begin with "<!", so this test has to
                        // stay after theirs.
                        return declaration();
                    }
                    else if (t[1] == '?')
                    {
                        return malformed ("it holds a processing instruction inside an element");
                    }
                    else
                    {
                        // A child's start tag: the position stays on its "<", which the outer loop
                        // steps over.
                        break;
                    }
                }
            }
        }

        const Text start;
        Text t;
        const XmlPart part;
        // The number of open elements, and so the index of the next free stack entry; it stays
        // within 0 to maxDepth.
        int depth = 0;
        juce::int64 nodes = 0;
        std::array<Open, (size_t) DocumentLimits::maxDepth> stack {};
        NameSet names;
        juce::String problem;
    };

    //==============================================================================
    constexpr int maxJsonDigits = 18, maxJsonExponentDigits = 9;

    /** One pass over a JSON text: the nesting of its arrays and objects outside strings, and the
        strings that stand before a ":" (the names of properties). */
    juce::String checkJson (const juce::String& text)
    {
        // Measured in UTF-8 bytes rather than characters, and before the scan, so an oversized
        // text costs no pass over its content.
        if ((juce::int64) text.getNumBytesAsUTF8() > DocumentLimits::maxJsonBytes)
            return tooLarge (DocumentLimits::maxJsonBytes);

        NameSet names;
        int depth = 0;
        int digits = 0, digitLimit = 0;
        // The two characters before the current one, needed to tell an exponent from a whole part
        // or a fraction.
        juce::juce_wchar before = 0, beforeThat = 0;
        auto t = text.getCharPointer();

        while (! t.isEmpty())
        {
            const auto c = *t;
            const bool isDigit = c >= '0' && c <= '9';

            // JUCE reads a number's whole part into a 64-bit integer and its exponent into a
            // 32-bit one, digit by digit, without a bound.
            if (isDigit && digits == 0)
            {
                // Decided at the first digit of a run. In "1e-5" the 5 follows "-", which follows
                // "e", so it belongs to an exponent; in "[-5" the character before the minus is
                // "[", so it does not.
                const auto isExponent = before == 'e' || before == 'E'
                                     || ((before == '+' || before == '-') && (beforeThat == 'e' || beforeThat == 'E'));
                // Eighteen nines are below 2^63, about 9.22e18, and nine nines are below
                // 2147483647, so the accumulated digits fit their integers.
                digitLimit = isExponent ? maxJsonExponentDigits : maxJsonDigits;
            }

            // Any other character ends the run, so "123.456" is two runs of three digits, each
            // held to the limit by itself. A run of exactly the limit passes.
            digits = isDigit ? digits + 1 : 0;

            if (digits > digitLimit)
                return "it holds a number with more than " + juce::String (digitLimit) + " digits in a row";

            // After a minus the parser takes the next character for a digit, whatever it is.
            if (c == '-')
            {
                // Looks ahead with a copy so that the main position stays on the minus. "- 5"
                // passes; "-x" and a minus at the end of the text are refused. A minus inside a
                // string does not come here, as strings are skipped whole below.
                auto next = t + 1;

                while (! next.isEmpty() && juce::CharacterFunctions::isWhitespace (*next))
                    ++next;

                if (! (*next >= '0' && *next <= '9'))
                    return "it holds a minus without a number";
            }

            beforeThat = before;
            before = c;

            if (c == '[' || c == '{')
            {
                if (++depth > DocumentLimits::maxDepth)
                    return tooDeep();
            }
            else if (c == ']' || c == '}')
            {
                --depth;
            }
            else if (c == '"' || c == '\'')
            {
                const auto nameStart = t + 1;
                ++t;

                // Skips the string as a unit, so that brackets, digits and minus signs in it are
                // not taken for structure or numbers.
                while (! t.isEmpty() && *t != c)
                {
                    // A backslash is stepped over together with the character after it, so an
                    // escaped quote does not end the string. The test for zero keeps the position
                    // from moving past the end of the text.
                    if (*t == '\\' && t[1] != 0)
                        ++t;

                    ++t;
                }

                if (t.isEmpty())
                    return {};      // the parser reports the open string

                // Looks past the closing quote with a copy, because a string is a property name
                // only when a ":" follows, with or without white space between.
                auto after = t + 1;

                while (! after.isEmpty() && juce::CharacterFunctions::isWhitespace (*after))
                    ++after;

                // The view lies between the quotes and holds the name as written, with escapes not
                // decoded. In {"a": "b"} only a is added.
                if (*after == ':' && ! names.add (nameStart, t))
                    return tooManyNames();
            }

            // Moves past the single character or, after a string, past its closing quote.
            ++t;
        }

        return {};
    }

    juce::Result refused (const juce::String& sourceName, const juce::String& reason)
    {
        // Without a source name the bare reason is returned, which leaves the wording around it to
        // the caller.
        return juce::Result::fail (sourceName.isEmpty() ? reason : "could not read: " + sourceName + " (" + reason + ")");
    }

    bool isReadableFile (const juce::File& file)
    {
        std::error_code error;
        // A regular file is required because a pipe or a device may block or have no end. The
        // overload with an error code answers false when the status cannot be read, instead of
        // throwing.
        return file.existsAsFile()
            && std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
    }

    /** At most limit + 1 bytes of the file (so that more than the limit shows), or nothing when
        it does not open. */
    std::optional<juce::MemoryBlock> readStart (const juce::File& file, juce::int64 limit)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return std::nullopt;

        juce::MemoryBlock data;
        // The one extra byte tells a file of exactly the limit from a longer one: with a limit of
        // 65536, getting 65537 bytes means there was more. Memory use stays bounded whatever size
        // the file reports.
        in.readIntoMemoryBlock (data, (juce::int64) (limit + 1));
        return data;
    }

    /** The file's text as JUCE's file reading decodes it (byte order marks, UTF-8 or else
        Windows-1252), or the refusal. */
    juce::Result readText (const juce::File& file, juce::int64 limit, bool refuseLonger, juce::String& text)
    {
        const auto name = file.getFullPathName();

        if (! isReadableFile (file))
            return refused (name, "no such file");

        // Refuses by the reported size before anything is read. The size is tested again on the
        // bytes read, since a file can grow in between.
        if (refuseLonger && file.getSize() > limit)
            return refused (name, tooLarge (limit));

        auto data = readStart (file, limit);

        if (! data.has_value())
            return refused (name, "the file does not open");

        if ((juce::int64) data->getSize() > limit)
        {
            if (refuseLonger)
                return refused (name, tooLarge (limit));

            // Drops the extra byte, so that the caller gets the first limit bytes of a longer
            // file.
            data->setSize ((size_t) limit);
        }

        text = juce::String::createStringFromData (data->getData(), (int) data->getSize());
        return juce::Result::ok();
    }

    /** The bytes of a file read for its root element: JUCE reads 8 kB; our roots take about
        1 kB, more with many output pairs. */
    constexpr juce::int64 rootReadBytes = 64 << 10;
}

//==============================================================================
juce::String findXmlProblem (const juce::String& text, XmlPart part)
{
    // The size limit applies to a whole document only; a check of the root stops after its start
    // tag, however long the text is.
    if (part == XmlPart::whole && (juce::int64) text.getNumBytesAsUTF8() > DocumentLimits::maxXmlBytes)
        return tooLarge (DocumentLimits::maxXmlBytes);

    return XmlCheck (text, part).run();
}

juce::String findJsonProblem (const juce::String& text)
{
    return checkJson (text);
}

juce::Result parseXmlDocument (const juce::String& text, const juce::String& sourceName,
                               std::unique_ptr<juce::XmlElement>& result, XmlPart part)
{
    // Cleared first, so the result is null after any refusal and never keeps an element from an
    // earlier call.
    result.reset();

    // Has to run before JUCE's parser, which calls itself for each level: in a whole document, the
    // nesting accepted here bounds the depth of that recursion.
    if (const auto problem = findXmlProblem (text, part); problem.isNotEmpty())
        return refused (sourceName, problem);

    juce::XmlDocument document (text);
    // The flag makes JUCE read only the outermost element, matching what the check covered for
    // rootOnly.
    auto root = document.getDocumentElement (part == XmlPart::rootOnly);

    if (root == nullptr)
    {
        // A null root may come without an error text, so a general reason stands in for it.
        const auto error = document.getLastParseError();
        return refused (sourceName, error.isNotEmpty() ? error : juce::String ("not an XML document"));
    }

    result = std::move (root);
    return juce::Result::ok();
}

juce::Result readXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result)
{
    result.reset();
    juce::String text;

    if (auto read = readText (file, DocumentLimits::maxXmlBytes, true, text); read.failed())
        return read;

    return parseXmlDocument (text, file.getFullPathName(), result);
}

juce::Result readXmlFileRoot (const juce::File& file, std::unique_ptr<juce::XmlElement>& result)
{
    result.reset();
    juce::String text;

    // A longer file is cut instead of refused. The root's start tag has to end within
    // rootReadBytes; otherwise the check reports that the text ends early.
    if (auto read = readText (file, rootReadBytes, false, text); read.failed())
        return read;

    return parseXmlDocument (text, file.getFullPathName(), result, XmlPart::rootOnly);
}

juce::Result readXmlFromBinary (const void* data, std::size_t sizeInBytes, const juce::String& sourceName,
                                std::unique_ptr<juce::XmlElement>& result)
{
    // The framing of copyXmlToBinary(): a magic number, the text's length, the text, a zero byte.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;
    result.reset();

    // The order of the tests matters: the magic number is read only once the pointer and the size
    // are known to allow it. Exactly 8 bytes would be a header without text.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return refused (sourceName, "it is not in the stored form");

    // Widened to 64 bits, so a stored length of up to 4294967295 stays positive and compares
    // correctly with the number of bytes held.
    const auto claimed = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // Counts everything after the 8 header bytes, the closing zero included: a text of 100 bytes
    // is stored in 109, which gives 101 here. The claimed length may therefore be smaller than
    // this.
    const auto held = (juce::int64) sizeInBytes - 8;

    if (claimed == 0)
        return refused (sourceName, "it is empty");

    // The claimed length comes from the data itself, so it is compared with the bytes held before
    // any of the text is touched.
    if (claimed > held)
        return refused (sourceName, "it claims " + juce::String (claimed) + " bytes but holds " + juce::String (held));

    if (claimed > DocumentLimits::maxXmlBytes)
        return refused (sourceName, tooLarge (DocumentLimits::maxXmlBytes));

    // The stored form is UTF-8 (no byte order marks).
    const auto* start = static_cast<const char*> (juce::addBytesToPointer (data, 8));

    // Tested on the raw bytes, before a string is built from them.
    if (! juce::CharPointer_UTF8::isValidString (start, (int) claimed))
        return refused (sourceName, "it is not UTF-8 text");

    const juce::String text (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + claimed));
    return parseXmlDocument (text, sourceName, result);
}

juce::Result parseJsonDocument (const juce::String& text, const juce::String& sourceName, juce::var& result)
{
    // Cleared first and set again at the very end, so a failed call leaves a void value.
    result = juce::var();

    if (const auto problem = findJsonProblem (text); problem.isNotEmpty())
        return refused (sourceName, problem);

    juce::var parsed;
    const auto parse = juce::JSON::parse (text, parsed);

    if (parse.failed())
        return refused (sourceName, parse.getErrorMessage());

    // A lone number, text or null can be valid JSON but is refused, so callers that succeed can
    // rely on an object or an array.
    if (! parsed.isObject() && ! parsed.isArray())
        return refused (sourceName, "it holds neither an object nor an array");

    result = std::move (parsed);
    return juce::Result::ok();
}

juce::Result readJsonFile (const juce::File& file, juce::var& result)
{
    result = juce::var();
    juce::String text;

    // The limit applies here to the bytes in the file. The decoded text is measured again by the
    // check, as it can be longer: an accented Windows-1252 letter takes one byte in the file and
    // two in UTF-8.
    if (auto read = readText (file, DocumentLimits::maxJsonBytes, true, text); read.failed())
        return read;

    return parseJsonDocument (text, file.getFullPathName(), result);
}

} // namespace tarq::core
