// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutStore.h"

namespace tarq::gui
{

// Keeps at most one panel and stays its sole deleter, though it holds the panel only through a
// SafePointer; showOrClose() decides between closing and showing and leaves the swap to
// setComponent() and deleteComponent().
LayoutStore::LayoutStore() = default;

LayoutStore::~LayoutStore()
{
    masterReference.clear();
    deleteComponent();
}

bool LayoutStore::hasInsets() const noexcept
{
    return insets.getTop() + insets.getLeft() + insets.getBottom() + insets.getRight() != 0;
}

void LayoutStore::setComponent (std::unique_ptr<juce::Component> newComponent)
{
    if (newComponent.get() == getComponent())
    {
        // Already owned here: drop the second owner without deleting.
        newComponent.release();
        return;
    }

    deleteComponent();
    component = newComponent.release();
}

void LayoutStore::deleteComponent()
{
    // A panel already deleted elsewhere reads as null here, so nothing is deleted twice.
    std::unique_ptr<juce::Component> old (getComponent());
    component = nullptr;
    old.reset();
}

LayoutStore::SlotChange LayoutStore::showOrClose (std::unique_ptr<juce::Component> newComponent, const void* opener,
                                                  juce::BorderSize<int> newInsets)
{
    auto* passed = newComponent.get();

    // Without the release, newComponent and the store would both delete the same panel.
    if (passed != nullptr && passed == getComponent())
        newComponent.release();         // already owned here

    slotName = {};

    // Must be worked out before owner is reset below: opener A showing, then A again with a new
    // panel, closes; opener B instead replaces A's panel.
    const auto isClosing = passed == nullptr || (opener == owner && getComponent() != nullptr);

    owner = nullptr;
    insets = newInsets;

    if (isClosing)
    {
        deleteComponent();
        return SlotChange::closed;      // a different component passed with the closing call goes with newComponent
    }

    if (passed != getComponent())
        setComponent (std::move (newComponent));

    owner = opener;
    return SlotChange::shown;
}

} // namespace tarq::gui
