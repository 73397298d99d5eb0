// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductDataFiles.h"

#include "Tarqlib/core/ProductInfo.h"

namespace tarq::gui
{

// Builds data file paths from names that are made legal first; unusable names give an empty
// result.
juce::String ProductDataFiles::toFolderName (const juce::String& name)
{
    // Removing illegal characters can expose spaces at the ends, hence the second trim: "/ x"
    // becomes " x", then "x".
    const auto legal = juce::File::createLegalFileName (name.trim()).trim();

    if (legal.isEmpty() || legal.containsOnly ("."))
        return {};

    return legal;
}

juce::File ProductDataFiles::getProductFile (const juce::String& productName, const juce::String& fileName)
{
    const auto folder = toFolderName (productName);
    const auto file = toFolderName (fileName);

    if (folder.isEmpty() || file.isEmpty())
        return {};

    // Both parts have lost their slashes, so this separator is the only one.
    return core::ProductInfo::getCommonFileForReading (folder + "/" + file);
}

juce::File ProductDataFiles::getSharedFile (const juce::String& fileName)
{
    const auto file = toFolderName (fileName);

    if (file.isEmpty())
        return {};

    return core::ProductInfo::getCommonFileForReading (file);
}

} // namespace tarq::gui
