// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{

/** The panel shown on an editor's modal backdrop, kept by a long-lived model object (the frame,
    the sample library, split chains) so that a dialog open when the editor closes is shown again
    when it reopens. The editor's slot provider shows the store's component; the store owns it.

    Besides the component the store remembers who opened it (only compared: a second call from the
    same opener closes the panel), the named slot it covers (empty: the provider's whole area) and
    the insets of the component within the backdrop.

    A component deleted from outside is noticed: the store forgets it and never deletes it twice.
    [message thread]
*/
class LayoutStore
{
public:
    /** What showOrClose() did. */
    enum class SlotChange { closed, shown };

    LayoutStore();

    /** Deletes the shown component. */
    virtual ~LayoutStore();

    /** The state change behind the provider's showInSlot(): the slot name is cleared and the
        insets stored; then the call closes the panel when the component is null or when the
        opener is the one that opened the panel shown, and otherwise shows the component (the
        previous one is deleted) with the opener as owner. A component passed with a closing call
        is deleted, never shown. */
    SlotChange showOrClose (std::unique_ptr<juce::Component> component, const void* opener,
                            juce::BorderSize<int> insets);

    /** The shown component, or null. */
    juce::Component* getComponent() const noexcept          { return component.getComponent(); }

    /** Takes a component to show (the previous one is deleted unless it is the same). */
    void setComponent (std::unique_ptr<juce::Component> newComponent);

    /** Deletes the shown component; the store's pointer is cleared first, so listeners that ask
        the store during the deletion see none. */
    void deleteComponent();

    /** Forgets the shown component without deleting it (it is being deleted elsewhere). */
    void forgetComponent() noexcept                         { component = nullptr; }

    /** The object that opened the shown component; null when nothing is shown. */
    const void* getOwner() const noexcept                   { return owner; }
    void setOwner (const void* newOwner) noexcept           { owner = newOwner; }

    /** The named slot the shown component covers; empty for the provider's whole area. */
    const juce::String& getSlotName() const noexcept        { return slotName; }
    void setSlotName (const juce::String& name)             { slotName = name; }

    /** The insets (top, left, bottom, right) of the component within the backdrop; all zero means none. */
    juce::BorderSize<int> getInsets() const noexcept        { return insets; }
    void setInsets (juce::BorderSize<int> newInsets) noexcept { insets = newInsets; }

    /** Whether any inset is set (their sum is not 0). */
    bool hasInsets() const noexcept;

private:
    const void* owner = nullptr;
    juce::String slotName;
    juce::BorderSize<int> insets;
    juce::Component::SafePointer<juce::Component> component;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutStore)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutStore)
};

} // namespace tarq::gui
