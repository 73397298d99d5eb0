// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AudioItemComp.h"
#include "IconButton.h"
#include "ViewPort.h"

#include "Tarqlib/core/ListItemFilter.h"
#include "Tarqlib/core/ListReadInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Stacks components along one axis (0: top to bottom, 1: left to right) and sizes itself to
    their sum; an item takes at least rowHeight. The last item added sits at the start.
    [message thread] */
class ContentSizedComponent : public juce::Component
{
public:
    explicit ContentSizedComponent (int orientation);
    ~ContentSizedComponent() override;

    void addItem (juce::Component* component);
    void clearItems();
    int indexOfItem (const juce::Component* component) const;
    int getNumItems() const noexcept                    { return items.size(); }
    juce::Component* getItem (int index) const          { return items[index]; }

    int getContentLength() const;
    int getItemExtent (const juce::Component& component) const;
    int getMinimumItemExtent() const;
    int getLength() const                               { return orientation == 1 ? getWidth() : getHeight(); }
    int getOrientation() const noexcept                 { return orientation; }
    void setLength (int length);
    void placeItem (juce::Component& component, int offset);
    void updateSize();

    void resized() override;
    void childBoundsChanged (juce::Component*) override  { updateSize(); }

protected:
    int orientation;
    juce::OwnedArray<juce::Component> items;

private:
    bool isLayingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentSizedComponent)
};

/** The rows of a model list, optionally filtered, rebuilt when the shown items change. A click on
    the empty area clears the selection; a double-click there adds an item ("add item").
    [message thread] */
class ListComp : public ContentSizedComponent,
                 public juce::ChangeListener,
                 public RowContainer
{
public:
    ListComp (core::ListReadInterface& list, int orientation);
    ~ListComp() override;

    void refresh();
    void addFilter (core::ListItemFilter* filter);
    void removeAllFilters();

    /** The start and end offsets of the selected rows shown, along the axis; (length, length)
        when none is selected. */
    std::pair<float, float> getSelectedRange() const;

    core::ListReadInterface* getList() const            { return list.get(); }
    int getNumRebuilds() const noexcept                 { return rebuilds; }

    core::ListReadInterface* getRowList() override      { return getList(); }
    int getOrientation() const override                 { return orientation; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override  { refresh(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<core::ListReadInterface> list;
    juce::Array<core::ListItemFilter*> filters;
    juce::Array<core::ListItem*> shownItems;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListComp)
};

/** A list in a viewport that scrolls so that the selection stays in view. [message thread] */
class ListCompViewPort : public ViewPort,
                         public juce::ChangeListener
{
public:
    ListCompViewPort (core::ListReadInterface& list, int orientation);
    ~ListCompViewPort() override;

    ListComp* getListComp() const                       { return dynamic_cast<ListComp*> (getContent()); }

    void updateVisibleArea();
    void changeListenerCallback (juce::ChangeBroadcaster*) override  { updateVisibleArea(); }
    void resized() override;

private:
    juce::WeakReference<core::ListReadInterface> list;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListCompViewPort)
};

/** A text field with a clear button that drives a text filter of a list. [message thread] */
class SearchBox : public juce::Component,
                  public juce::Button::Listener
{
public:
    SearchBox();
    ~SearchBox() override;

    void addListener (juce::TextEditor::Listener* listener);
    juce::TextEditor& getEditor() noexcept              { return editor; }
    IconButton& getClearButton() noexcept               { return clearButton; }

    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::TextEditor editor;
    IconButton clearButton { "delete" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchBox)
};

} // namespace tarq::gui
