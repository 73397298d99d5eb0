// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagList.h"

#include "Tag.h"
#include "Tagomat.h"

namespace tarq::library
{

namespace
{
    // Fills a column's list with tag pointers borrowed from the library's collection, and leaves
    // the making of row cells to one callable shared by every list. That callable is a
    // function-local static, built on first use, so it can be installed before any list exists.
    TagList::RowMaker& rowMaker()
    {
        static TagList::RowMaker maker;
        return maker;
    }
}

void TagList::setRowMaker (RowMaker maker)
{
    rowMaker() = std::move (maker);
}

juce::Component* TagList::createRowComponent (int row, juce::Component* existing)
{
    if (auto& maker = rowMaker())
        return maker (*this, row, existing);

    delete existing;
    return nullptr;
}

TagList::TagList (Tagomat& owner, TagGrit& owningGrid)
    : library (owner), grid (owningGrid)
{
}

TagList::~TagList()
{
    masterReference.clear();
}

void TagList::setColumn (int columnIndex)
{
    // Drops the pointers without deleting the tags, which the collection owns.
    tags.clearQuick();
    column = columnIndex;

    auto& collection = library.getTags();

    for (int i = 0; i < collection.size(); ++i)
    {
        if (auto* tag = collection.getTag (i); tag != nullptr && tag->getColumn() == column)
        {
            tags.add (tag);
            sendChangeMessage();
        }
    }
}

} // namespace tarq::library
