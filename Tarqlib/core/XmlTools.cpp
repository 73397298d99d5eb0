// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlTools.h"

#include "NumberText.h"

#include <cmath>

namespace tarq::core
{

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

std::optional<int> readIntAttribute (const juce::XmlElement& element, juce::StringRef name, int minimum, int maximum)
{
    if (! element.hasAttribute (name))
        return std::nullopt;

    const auto text = element.getStringAttribute (name);

    if (! isNumberText (text))
        return std::nullopt;

    const auto value = std::trunc (readNumber (text));

    if (! std::isfinite (value) || value < (double) minimum || value > (double) maximum)
        return std::nullopt;

    return (int) value;
}

juce::Result writeXmlFile (const juce::XmlElement& element, const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("could not write: " + file.getFullPathName());

    juce::TemporaryFile temporary (file);
    juce::int64 bytesWritten = 0;

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return juce::Result::fail ("could not write: " + file.getFullPathName());

        element.writeTo (out, juce::XmlElement::TextFormat());
        out.flush();

        if (out.getStatus().failed())
            return juce::Result::fail ("could not write: " + file.getFullPathName());

        bytesWritten = out.getPosition();
    }

    // A short write (a disk that fills up) leaves the stream's status ok: compare what arrived.
    if (temporary.getFile().getSize() != bytesWritten)
        return juce::Result::fail ("could not write: " + file.getFullPathName());

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("could not write: " + file.getFullPathName());

    return juce::Result::ok();
}

namespace
{
    /** The text with trailing white space, comments and processing instructions removed. */
    juce::String withoutTrailingMisc (juce::String text)
    {
        for (;;)
        {
            text = text.trimEnd();

            if (text.endsWith ("-->"))
            {
                const auto start = text.lastIndexOf ("<!--");

                if (start < 0)
                    return text;

                text = text.substring (0, start);
            }
            else if (text.endsWith ("?>"))
            {
                const auto start = text.lastIndexOf ("<?");

                if (start < 0)
                    return text;

                text = text.substring (0, start);
            }
            else
            {
                return text;
            }
        }
    }

    /** JUCE's parser accepts a document that was cut off (a missing end tag, or one cut inside a
        start tag) as complete: a file whose root element is not closed at its end was truncated. */
    bool rootIsClosed (const juce::String& text, const juce::XmlElement& root)
    {
        const auto end = withoutTrailingMisc (text);

        if (end.endsWith ("/>") && root.getNumChildElements() == 0)
            return true;

        if (! end.endsWith (">"))
            return false;

        const auto close = end.lastIndexOf ("</");

        if (close < 0)
            return false;

        return end.substring (close + 2, end.length() - 1).trim() == root.getTagName();
    }
}

juce::Result readXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result)
{
    result.reset();
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        return juce::Result::fail ("could not read: " + name + " (no such file)");

    const auto text = file.loadFileAsString();
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr)
    {
        const auto error = document.getLastParseError();
        return juce::Result::fail ("could not read: " + name
                                   + (error.isNotEmpty() ? " (" + error + ")" : juce::String (" (not an XML file)")));
    }

    if (! rootIsClosed (text, *root))
        return juce::Result::fail ("could not read: " + name + " (the file ends early)");

    result = std::move (root);
    return juce::Result::ok();
}

} // namespace tarq::core
