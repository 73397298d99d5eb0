// SPDX-License-Identifier: GPL-3.0-or-later
#include "MenuItemComponent.h"

namespace tarq::eqgui
{

// Wraps a component of fixed size as a popup menu entry. add() hands the view to a new wrapper,
// the menu asks getIdealSize() for the space, and resized() fills the entry with the view.
MenuItemComponent::MenuItemComponent (std::unique_ptr<juce::Component> contentToShow, int w, int h)
    : juce::PopupMenu::CustomComponent (false),
      content (std::move (contentToShow)),
      width (w), height (h)
{
    if (content != nullptr)
        addAndMakeVisible (*content);

    // Comes after the child is added, so that the resized() it triggers already lays the content
    // out.
    setSize (width, height);
}

MenuItemComponent::~MenuItemComponent() = default;

void MenuItemComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = width;
    idealHeight = height;
}

void MenuItemComponent::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void MenuItemComponent::add (juce::PopupMenu& menu, int itemId, std::unique_ptr<juce::Component> content, int width, int height)
{
    juce::PopupMenu::Item item;
    item.itemID = itemId;
    // The item's reference-counted pointer takes ownership.
    item.customComponent = new MenuItemComponent (std::move (content), width, height);
    menu.addItem (std::move (item));
}

} // namespace tarq::eqgui
