// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListComp.h"

#include "TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::gui
{

// Shows a model list as a stack of row components and scrolls it to keep the selection in view. A
// change message from the list or a filter runs ListComp::refresh(), which rebuilds the rows when
// the filtered items differ from those last shown. Rows are added from the last item to the first
// and laid out from the end of the array, which puts the first shown item at offset 0;
// getSelectedRange() depends on that order. ListCompViewPort turns this range into a scroll
// position when the selection or its own size changes.
ContentSizedComponent::ContentSizedComponent (int itemOrientation)
    : orientation (itemOrientation)
{
}

ContentSizedComponent::~ContentSizedComponent()
{
    clearItems();
}

void ContentSizedComponent::addItem (juce::Component* component)
{
    if (component == nullptr)
        return;

    // The array takes ownership, so the caller must have released the component.
    items.add (component);
    addAndMakeVisible (component);
}

void ContentSizedComponent::clearItems()
{
    // Deleting a component also detaches it from this parent; going backwards keeps the remaining
    // indices valid.
    for (int i = items.size(); --i >= 0;)
        items.remove (i);
}

int ContentSizedComponent::indexOfItem (const juce::Component* component) const
{
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i) == component)
            return i;

    return -1;
}

int ContentSizedComponent::getMinimumItemExtent() const
{
    return TobbelLook::getInstance()->rowHeight;
}

int ContentSizedComponent::getItemExtent (const juce::Component& component) const
{
    // With a rowHeight of 20, a component 15 long counts as 20 and one 30 long as 30.
    return juce::jmax (getMinimumItemExtent(), orientation == 1 ? component.getWidth() : component.getHeight());
}

int ContentSizedComponent::getContentLength() const
{
    int length = 0;

    for (auto* item : items)
        length += getItemExtent (*item);

    return length;
}

void ContentSizedComponent::setLength (int length)
{
    if (orientation == 1)
        setSize (length, getHeight());
    else
        setSize (getWidth(), length);
}

void ContentSizedComponent::placeItem (juce::Component& component, int offset)
{
    const auto row = getMinimumItemExtent();

    if (orientation == 1)
        component.setBounds (offset, 0, juce::jmax (component.getWidth(), row), getHeight());
    else
        component.setBounds (0, offset, getWidth(), juce::jmax (component.getHeight(), row));
}

void ContentSizedComponent::resized()
{
    if (isLayingOut)
        return;

    // placeItem() changes child bounds, which calls childBoundsChanged() and updateSize(); the
    // flag stops that from starting another layout.
    const juce::ScopedValueSetter<bool> guard (isLayingOut, true);
    int offset = 0;

    // If A (20 long) and then B (30 long) were added, B goes to offset 0 and A to 30.
    for (int i = items.size(); --i >= 0;)
    {
        auto& item = *items.getUnchecked (i);
        placeItem (item, offset);
        offset += getItemExtent (item);
    }
}

void ContentSizedComponent::updateSize()
{
    if (isLayingOut)
        return;

    const auto length = getContentLength();

    // Setting an unchanged size would not trigger resized(), so the rows are laid out directly;
    // otherwise setLength() leads there.
    if (length == getLength())
        resized();
    else if (orientation == 0 || orientation == 1)
        setLength (length);
}

//==============================================================================
ListComp::ListComp (core::ListReadInterface& shownList, int itemOrientation)
    : ContentSizedComponent (itemOrientation), list (&shownList)
{
    shownList.addChangeListener (this);
    refresh();
}

ListComp::~ListComp()
{
    // Filters are kept as plain pointers and are called here, so they must still exist when the
    // list component is destroyed.
    removeAllFilters();

    if (auto* l = list.get())
        l->removeChangeListener (this);
}

void ListComp::addFilter (core::ListItemFilter* filter)
{
    if (filter == nullptr)
        return;

    filters.add (filter);
    filter->addChangeListener (this);
    refresh();
}

void ListComp::removeAllFilters()
{
    for (int i = filters.size(); --i >= 0;)
        filters.getUnchecked (i)->removeChangeListener (this);

    filters.clear();
}

void ListComp::refresh()
{
    auto* l = list.get();

    if (l == nullptr)
        return;

    juce::Array<core::ListItem*> result;

    for (int i = 0; i < l->getNumItems(); ++i)
        result.add (l->getItem (i));

    // Rejected items become null instead of being removed, so that an index still matches the
    // model: A, B, C without B is A, null, C, and C is still created from index 2.
    for (int i = result.size(); --i >= 0;)
        for (int f = filters.size(); --f >= 0;)
            if (! filters.getUnchecked (f)->acceptsItem (result.getUnchecked (i)))
            {
                result.set (i, nullptr);
                break;
            }

    // Compares item pointers, so a change message that leaves the same items in the same order
    // keeps the existing rows.
    if (result == shownItems)
        return;

    shownItems = result;
    ++rebuilds;
    clearItems();

    for (int i = result.size(); --i >= 0;)
        if (result.getUnchecked (i) != nullptr)
            addItem (l->createComponentForItem (i).release());

    // Neither clearItems() nor addItem() adjusts the length, so it is done once at the end.
    updateSize();
}

std::pair<float, float> ListComp::getSelectedRange() const
{
    const auto length = (float) getLength();
    auto* l = list.get();

    if (l == nullptr)
        return { length, length };

    // Over the rows shown: with a filter, hidden items take no room.
    const juce::ScopedLock sl (l->getLock());
    auto& selection = l->getSelection();
    // These start values make an empty selection come out as (length, length). With three rows of
    // 20 and the second selected, the result is (20, 40).
    float start = length, end = 0.0f, offset = 0.0f;
    int row = items.size();

    for (auto* shown : shownItems)
    {
        if (shown == nullptr)
            continue;

        // The first shown item has the highest row index, so the rows are walked backwards while
        // the items run forwards.
        auto* component = items[--row];

        if (component == nullptr)
            break;

        const auto extent = (float) getItemExtent (*component);

        if (selection.isSelected (shown))
        {
            start = juce::jmin (start, offset);
            end = juce::jmax (end, offset + extent);
        }

        offset += extent;
    }

    return { start, juce::jmax (end, start) };
}

void ListComp::mouseUp (const juce::MouseEvent& e)
{
    auto* l = list.get();

    if (l == nullptr || e.eventComponent != this)
        return;

    auto& selection = l->getSelection();

    if (selection.getNumSelected() > 0)
        selection.deselectAll();
    else
        selection.sendChangeMessage();
}

void ListComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent != this)
        return;

    if (auto* l = dynamic_cast<core::List*> (list.get()))
    {
        auto* history = core::HistorySource::findHistory (this);

        // Without a history the item is still added, just with no transaction begun.
        if (history != nullptr)
            history->beginNewTransaction ("add item");

        l->addNewItem (history);
    }
}

//==============================================================================
ListCompViewPort::ListCompViewPort (core::ListReadInterface& shownList, int viewOrientation)
    : ViewPort (std::make_unique<ListComp> (shownList, viewOrientation), viewOrientation), list (&shownList)
{
    shownList.getSelection().addChangeListener (this);
}

ListCompViewPort::~ListCompViewPort()
{
    if (auto* l = list.get())
        l->getSelection().removeChangeListener (this);
}

void ListCompViewPort::resized()
{
    // The base class lays out first, so that the scroll position is worked out for the new size.
    ViewPort::resized();
    updateVisibleArea();
}

void ListCompViewPort::updateVisibleArea()
{
    if (busy)
        return;

    // Scrolling may lead back here through resized(); such a nested call returns at once.
    const juce::ScopedValueSetter<bool> guard (busy, true);
    auto* listComp = getListComp();
    auto* l = list.get();

    if (listComp == nullptr || l == nullptr)
        return;

    const auto length = (double) listComp->getLength();
    const auto view = (double) (getOrientation() == 1 ? getWidth() : getHeight());
    // The part of the list that does not fit: with length 300, view 100 and proportion 0.25, d is
    // 200, offset 50 lies before the view and room 150 after it.
    const auto d = length - view;
    const auto p = getScrollProportion();
    const auto offset = p * d;
    const auto room = d - offset;

    // Also keeps the divisions by d below from dividing by zero.
    if (d == 0.0 || l->getSelection().getNumSelected() == 0)
        return;

    const auto [start, end] = listComp->getSelectedRange();
    auto q = p;
    // How far the selection ends beyond the view: for 180 to 200 in the example above, m is 150 -
    // 100 = 50 and q becomes 0.5, so the view covers 100 to 200.
    const auto m = (int) (room - (length - end));

    if (m > 0)
        q = p + m / d;

    // The same for a selection that starts before the view: for 20 to 40, k is 30 and q becomes
    // 0.1, which is offset 20. The cast drops parts of a pixel.
    const auto k = (int) (offset - start);

    if (k > 0)
        q = q - k / d;

    setScrollProportion (q);
}

//==============================================================================
SearchBox::SearchBox()
{
    const auto& look = *TobbelLook::getInstance();
    editor.setTextToShowWhenEmpty ("search", look.textColour.withAlpha (0.2f));
    editor.setColour (juce::TextEditor::textColourId, look.textColour);
    addAndMakeVisible (editor);
    clearButton.setComponentID ("FilterClearButton");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);
}

SearchBox::~SearchBox()
{
    clearButton.removeListener (this);
}

void SearchBox::addListener (juce::TextEditor::Listener* listener)
{
    if (listener != nullptr)
        editor.addListener (listener);
}

void SearchBox::resized()
{
    const auto h = getHeight();
    // The button is a square at the right end: at 200 by 24 the editor gets 176. A box narrower
    // than it is high leaves the editor no width.
    editor.setBounds (0, 0, juce::jmax (0, getWidth() - h), h);
    clearButton.setBounds (editor.getRight(), 0, h, h);
}

void SearchBox::buttonClicked (juce::Button*)
{
    // Passing true notifies the text listeners, so they learn of the clearing as they do of
    // typing.
    editor.setText ({}, true);
}

} // namespace tarq::gui
