// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LayoutStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** Shows dialogs and temporary panels inside an editor component on a dimmed modal backdrop,
    over the whole component or over one of its named areas (slots). The panel itself is kept by
    a LayoutStore of the model, so a new provider on the same store (the editor reopened) shows it
    again. The provider is a mix-in of editor components: findFor() finds it from any component
    below. [message thread]
*/
class LayoutSlotProvider : public juce::ComponentListener
{
public:
    /** Covers the slot area, blocks clicks to everything below and holds the shown panel. */
    class ModalBackdrop : public juce::Component,
                          public juce::ChangeListener,
                          public juce::ComponentListener
    {
    public:
        /** The alpha of a shown backdrop. */
        static constexpr float shownAlpha = 0.9f;

        explicit ModalBackdrop (LayoutSlotProvider& owner);
        ~ModalBackdrop() override;

        /** Fades in to shownAlpha at once (on the animator's next step); nothing when shown. */
        void showAnimated();

        /** Fades out to alpha 0 and hides at the end. */
        void fadeOut();

        void paint (juce::Graphics& g) override;

        /** The panel fills the area less the store's insets; without insets a sized panel keeps
            its size, centred, and an unsized one fills the area. */
        void resized() override;

        void componentBeingDeleted (juce::Component& component) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        LayoutSlotProvider& provider;          // owns the backdrop
        bool isFadingOut = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalBackdrop)
    };

    /** Binds to the store and the component whose area it manages; adds the hidden backdrop. */
    LayoutSlotProvider (LayoutStore& store, juce::Component& ownerComponent);

    /** The shown panel stays with the store. */
    ~LayoutSlotProvider() override;

    /** The nearest provider among the component itself and its parents, or null. */
    static LayoutSlotProvider* findFor (juce::Component* component);

    /** Marks the area of a named slot by a component of the owner component (the editor names
        its product component "product"). */
    void registerSlot (juce::Component& slotComponent, const juce::String& name);

    bool hasSlot (const juce::String& name) const;

    /** Shows the panel on the backdrop, or closes the panel: a second call from the same opener,
        or a null component, closes (a component passed then is deleted). Non-empty backdrop
        bounds become the backdrop's; otherwise it keeps its area. */
    void showInSlot (std::unique_ptr<juce::Component> component, const void* opener,
                     juce::Rectangle<int> backdropBounds = {}, juce::BorderSize<int> insets = {});

    /** showInSlot() over the named slot; an unknown name does nothing (a component passed is
        deleted). */
    void showInNamedSlot (std::unique_ptr<juce::Component> component, const void* opener,
                          const juce::String& slotName, juce::BorderSize<int> insets = {});

    /** Shows the store's panel again (a new editor on a store that kept one). */
    void restoreSlotContent();

    ModalBackdrop& getBackdrop() noexcept               { return backdrop; }
    LayoutStore* getStore() const noexcept              { return store.get(); }
    juce::Component& getOwnerComponent() noexcept       { return ownerComponent; }

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override {}

private:
    void layoutSlots();
    void showStoredComponent();

    juce::Component& ownerComponent;
    juce::StringArray slotNames;
    juce::HashMap<juce::String, juce::Component::SafePointer<juce::Component>> slots;
    juce::WeakReference<LayoutStore> store;
    ModalBackdrop backdrop;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LayoutSlotProvider)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutSlotProvider)
};

} // namespace tarq::gui
