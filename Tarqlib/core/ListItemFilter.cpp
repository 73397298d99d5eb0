// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListItemFilter.h"

#include "ListItem.h"

namespace tarq::core
{

// Matches items against the text last taken from an editor; the text is stored before the change
// message goes out, so refreshing views filter by the new one.
void TextEditorListItemFilter::textEditorTextChanged (juce::TextEditor& editor)
{
    filterText = editor.getText();
    sendChangeMessage();
}

bool TextEditorListItemFilter::acceptsItem (ListItem* item)
{
    // Empty text accepts even a null item.
    if (filterText.isEmpty())
        return true;

    return item != nullptr && getTextOf (*item).containsIgnoreCase (filterText);
}

juce::String TextEditorListItemFilter::getTextOf (const ListItem& item)
{
    if (auto* source = dynamic_cast<const FilterTextSource*> (&item))
        return source->getFilterText();

    return item.getName();
}

} // namespace tarq::core
