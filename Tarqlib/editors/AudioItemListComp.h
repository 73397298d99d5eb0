// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/List.h"
#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/TarqCommandTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

/** The "..." button that pages an item list forward or back. */
class ScrollButton : public juce::TextButton
{
public:
    explicit ScrollButton (const juce::String& name) : juce::TextButton (name)   { setButtonText ("..."); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScrollButton)
};

/** The rows of one list side by side or one below the other, each made by its item, with a
    "+ add" button, "..." paging buttons where rows do not fit, the arrow keys (Shift adds, Ctrl
    toggles), the commands "select all" and "remove" (the selected removable items, never below
    the list's keep count, one undo step) and drops handed to the list. Rows are rebuilt only when
    the items or their order change; the row the keys select is scrolled into view. Vertical lists
    fit their height to their content. [message thread] */
class AudioItemListComp : public juce::Component,
                          public juce::Button::Listener,
                          public juce::ChangeListener,
                          public gui::GrandvoDragAndDropTarget,
                          public gui::TarqCommandTarget
{
public:
    AudioItemListComp (core::List* list, bool horizontal);
    ~AudioItemListComp() override;

    /** Shows another list (null: none); the same list does nothing. */
    void setList (core::List* list);
    core::List* getList() const                                 { return list.get(); }

    /** Rebuilds the rows when the items or their order changed, then fits the content. */
    void refresh();

    /** Lays out, or (vertical, fit-to-content on) takes the content's height. */
    void fitContent();

    /** The rows' extent along the arrangement (each at least 24), plus the "+ add" button's. */
    int getContentExtent() const;

    void setFitToContent (bool shouldFit)                       { fitToContent = shouldFit; fitContent(); }
    int getScrollOffset() const noexcept                        { return offset; }
    void setScrollOffset (int newOffset)                        { offset = juce::jmax (0, newOffset); resized(); }

    int getNumRows() const noexcept                             { return rows.size(); }
    juce::Component* getRow (int index) const                   { return rows[index]; }
    ScrollButton& getBackButton() noexcept                      { return backButton; }
    ScrollButton& getForwardButton() noexcept                   { return forwardButton; }
    juce::TextButton& getAddButton() noexcept                   { return addButton; }

    /** The keep count: the minimum items of an audio item list, else 0. */
    int getKeepCount() const;

    /** Removes the selected removable items down to the keep count in one "remove items" step;
        answers whether anything went. */
    bool removeSelectedItems();

    /** What "remove" would take: the selected removable items, down to the keep count. */
    juce::Array<juce::WeakReference<core::ListItem>> getItemsToRemove() const;

    void selectAllItems();

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { refresh(); }
    /** A row changed size: the content is fitted again. */
    void rowResized();
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;

    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    /** Follows the rows' sizes (the drop target is the component's own listener already). */
    struct RowWatcher : juce::ComponentListener
    {
        explicit RowWatcher (AudioItemListComp& o) : owner (o) {}
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                owner.rowResized();
        }
        AudioItemListComp& owner;
    };

    int extentOf (const juce::Component& row) const;
    void scrollIntoView (core::ListItem* item);

    juce::WeakReference<core::List> list;
    juce::OwnedArray<juce::Component> rows;
    juce::Array<core::ListItem*> shownItems;
    juce::Array<core::ListItem*> rowItems;      // the item of each row
    const bool horizontal;
    bool fitToContent = true;
    int offset = 0;
    int minRowExtent = 24;
    ScrollButton backButton { "back" };
    ScrollButton forwardButton { "forward" };
    juce::TextButton addButton { "+ add" };
    RowWatcher rowWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioItemListComp)
};

} // namespace tarq::editors
