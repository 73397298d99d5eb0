// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

class ListItem;

/** Decides which items a view shows; announces a change of its criterion with a change message
    so that views refresh. */
class ListItemFilter : public virtual juce::ChangeBroadcaster
{
public:
    ~ListItemFilter() override = default;
    virtual bool acceptsItem (ListItem* item) = 0;
};

/** An item that offers the text a text filter matches (EQ instance references offer their shown
    text); items without one are matched by their name. */
class FilterTextSource
{
public:
    virtual ~FilterTextSource() = default;
    virtual juce::String getFilterText() const = 0;
};

/** A filter whose text follows a text editor: an item is shown when the text is empty or the
    item's text contains it, ignoring case. Register it as the editor's listener. */
class TextEditorListItemFilter : public juce::TextEditor::Listener,
                                 public ListItemFilter
{
public:
    TextEditorListItemFilter() = default;

    /** Takes the editor's text and announces the change. */
    void textEditorTextChanged (juce::TextEditor& editor) override;

    bool acceptsItem (ListItem* item) override;

    juce::String getFilterText() const                             { return filterText; }

    /** The text the filter matches an item by. */
    static juce::String getTextOf (const ListItem& item);

private:
    juce::String filterText;

    JUCE_DECLARE_NON_COPYABLE (TextEditorListItemFilter)
};

} // namespace tarq::core
