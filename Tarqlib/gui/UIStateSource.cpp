// SPDX-License-Identifier: GPL-3.0-or-later
#include "UIStateSource.h"

#include "Tarqlib/core/XmlTools.h"

namespace tarq::gui
{

//==============================================================================
UIState::UIState() = default;

// Holds the UI state as an XML tree, finds the entry for a component, and mirrors a component's
// visibility into it. UIStateComponentManager reacts to component callbacks, walks up the parents
// to the nearest UIStateSource and reads or writes the entry with the component's ID. Asking for
// an entry can add one, so even a read may change the tree.
void UIState::addCopyTo (juce::XmlElement& parent) const
{
    parent.addChildElement (new juce::XmlElement (element));
}

bool UIState::restoreFrom (const juce::XmlElement& parent)
{
    const auto* stored = core::findChildIgnoringCase (parent, "uistate");

    if (stored == nullptr)
        return false;

    if (stored != &element)
    {
        element = *stored;
        // The search ignores case and the assignment copies the tag as well, so the name is set
        // back to the one spelling.
        element.setTagName ("uistate");
    }

    return true;
}

//==============================================================================
juce::XmlElement* UIStateSource::getStateFor (const juce::String& componentId)
{
    auto* root = getUIState();

    if (root == nullptr)
        return nullptr;

    for (auto* child = root->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->compareAttribute ("id", componentId))
            return child;

    // The new entry holds nothing but its ID, so readers must pass a default for any other
    // attribute.
    auto* entry = root->createNewChildElement ("state");
    entry->setAttribute ("id", componentId);
    return entry;
}

juce::XmlElement* UIStateSource::getStateForComponent (const juce::Component& component)
{
    return getStateFor (component.getComponentID());
}

UIStateSource* UIStateSource::findFor (const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<UIStateSource*> (parent))
            return source;

    return nullptr;
}

//==============================================================================
UIStateComponentManager::UIStateComponentManager (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    componentToWatch.addComponentListener (this);
}

UIStateComponentManager::~UIStateComponentManager()
{
    // The component may be deleted before this manager; the SafePointer is then null and there is
    // nothing to unregister from.
    if (auto* c = component.getComponent())
        c->removeComponentListener (this);
}

void UIStateComponentManager::componentVisibilityChanged (juce::Component& c)
{
    if (c.getComponentID().isEmpty())
        return;

    auto* source = UIStateSource::findFor (&c);

    // Changes made while the component has no size, such as before its first layout, do not
    // overwrite the stored value.
    if (source == nullptr || c.getWidth() <= 0 || c.getHeight() <= 0)
        return;

    if (auto* entry = source->getStateForComponent (c))
        entry->setAttribute ("visible", c.isVisible() ? 1 : 0);
}

void UIStateComponentManager::componentParentHierarchyChanged (juce::Component& c)
{
    if (c.getComponentID().isEmpty() || restored)
        return;

    auto* source = UIStateSource::findFor (&c);

    // Leaves restored false, so a later move below a source still applies the stored visibility.
    if (source == nullptr)
        return;

    auto* entry = source->getStateForComponent (c);

    if (entry == nullptr)
        return;

    // Set before applying: showing the component calls back into componentVisibilityChanged.
    restored = true;
    // A fresh entry has no "visible", so the component keeps its current visibility.
    c.setVisible (entry->getBoolAttribute ("visible", c.isVisible()));
}

} // namespace tarq::gui
