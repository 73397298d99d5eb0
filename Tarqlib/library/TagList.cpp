// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagList.h"

#include "Tag.h"
#include "Tagomat.h"

namespace tarq::library
{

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
