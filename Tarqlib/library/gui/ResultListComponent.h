// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Results;
class TaggedItem;

/** One row of the result list: the item's type icon (a press previews it), its name (a double
    click renames it, "rename tagged item") and a delete button ("delete tagged items"). A press
    elsewhere selects the row through the results' rules; dragging the row drags its item.

    The row is bound to a row number and keeps it: painting and selection read it, nothing
    searches the results for the item. Rebinding reads only what the search brought with the
    row (no statement) and never takes the keyboard focus; only the user's selecting click does.
    The row holds its item and the results weakly: once either has gone it paints its empty
    state and acts on nothing. It has no timer. [message thread]
*/
class ResultListComponent : public juce::Component,
                            private juce::Label::Listener,
                            private juce::Button::Listener
{
public:
    ResultListComponent (Results& results, int row);
    ~ResultListComponent() override;

    /** Binds the row to the item at the row number (none past the end). */
    void update (int row);

    int getRow() const noexcept                     { return row; }
    TaggedItem* getItem() const;

    juce::Label& getNameLabel() noexcept            { return nameLabel; }
    gui::IconButton& getIconButton() noexcept       { return iconButton; }
    gui::IconButton& getDeleteButton() noexcept     { return deleteButton; }

    /** Previews the row's item through the handler of its kind. */
    void previewItem();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void labelTextChanged (juce::Label* label) override;
    void buttonClicked (juce::Button* button) override;

    gui::IconButton iconButton { "star" };
    juce::Label nameLabel { "name" };
    gui::IconButton deleteButton { "delete" };
    juce::WeakReference<Results> results;
    juce::WeakReference<TaggedItem> item;
    int row = -1;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultListComponent)
};

} // namespace tarq::library
