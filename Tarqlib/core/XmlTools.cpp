// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlTools.h"

#include "NumberText.h"

#include <cmath>

namespace tarq::core
{

// Finds child elements, checks integer attributes and saves XML files, reporting failure through
// null, an empty optional or a failed Result.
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

    // The fraction goes before the range test, so with a maximum of 127 the text 127.9 is accepted
    // as 127.
    const auto value = std::trunc (readNumber (text));

    // Tested as a double, because casting an out-of-range value to int is undefined. NaN passes
    // both comparisons and needs the finite test.
    if (! std::isfinite (value) || value < (double) minimum || value > (double) maximum)
        return std::nullopt;

    return (int) value;
}

juce::Result writeXmlFile (const juce::XmlElement& element, const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory() && ! folder.createDirectory())
        return juce::Result::fail ("could not write: " + file.getFullPathName());

    // Deletes its file when it goes out of scope, so the early returns below leave no leftover
    // beside the target.
    juce::TemporaryFile temporary (file);
    juce::int64 bytesWritten = 0;

    {
        // The inner scope closes the stream before the size is compared and the file is moved over
        // the target.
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

} // namespace tarq::core
