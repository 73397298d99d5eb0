// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlTools.h"

namespace tarq::core
{

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, juce::StringRef tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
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

juce::Result readXmlFile (const juce::File& file, std::unique_ptr<juce::XmlElement>& result)
{
    result.reset();
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        return juce::Result::fail ("could not read: " + name + " (no such file)");

    juce::XmlDocument document (file);
    result = document.getDocumentElement();

    if (result == nullptr)
    {
        const auto error = document.getLastParseError();
        return juce::Result::fail ("could not read: " + name
                                   + (error.isNotEmpty() ? " (" + error + ")" : juce::String (" (not an XML file)")));
    }

    return juce::Result::ok();
}

} // namespace tarq::core
