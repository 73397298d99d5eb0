// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::gui
{

/** Where the GUI's data files of a product lie (translation dictionary, help texts): in the folder
    named after the product inside the maker's common data folder, the user folder's copy first
    (ProductInfo). Names that come from code or from files are made legal file names first, so a
    path never leaves its folder.
*/
struct ProductDataFiles
{
    /** The name as a legal folder name, or empty when nothing usable is left ("", ".", ".."). */
    static juce::String toFolderName (const juce::String& name);

    /** The file to read for one of a product's data files; an empty File when the product name or
        the file name is not usable (never a file outside the product's folder). */
    static juce::File getProductFile (const juce::String& productName, const juce::String& fileName);

    /** The file to read for a data file that all products share (in the maker folder itself). */
    static juce::File getSharedFile (const juce::String& fileName);
};

} // namespace tarq::gui
