// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaggedItemBase.h"

namespace tarq::library
{

// Compares library items by path and type name, and gives the plain item its copy and its file
// check.
TaggedItemBase::~TaggedItemBase()
{
    masterReference.clear();
}

bool TaggedItemBase::equals (const TaggedItemBase& other) const
{
    // The getters are virtual and may read a row first, so an item not loaded yet compares by its
    // stored path.
    const auto path = getFilePath(), otherPath = other.getFilePath();
    const bool samePath = juce::File::areFileNamesCaseSensitive() ? path == otherPath
                                                                  : path.equalsIgnoreCase (otherPath);
    return samePath && getLibraryTypeName() == other.getLibraryTypeName();
}

SimpleTaggedItem::SimpleTaggedItem (const juce::String& itemPath, const juce::String& itemType, const juce::String& itemName)
    : type (itemType), path (itemPath)
{
    setName (itemName);
}

std::unique_ptr<TaggedItemBase> SimpleTaggedItem::clone() const
{
    return std::make_unique<SimpleTaggedItem> (getFilePath(), getLibraryTypeName(), getName());
}

bool SimpleTaggedItem::existsAsFile() const
{
    const auto p = getFilePath();
    // juce::File expects an absolute path, so an empty or relative one gives false before a File
    // is made.
    return p.isNotEmpty() && juce::File::isAbsolutePath (p) && juce::File (p).existsAsFile();
}

} // namespace tarq::library
