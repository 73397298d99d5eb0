// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayoutSlotProvider.h"

#include "TobbelLook.h"

namespace tarq::gui
{

namespace
{
    // Shows one component at a time on a backdrop laid over the owner component, either at given
    // bounds or over a named slot. The store holds the component and the slot name, while this
    // object holds the slots and the backdrop. Showing passes through the store first, then
    // showStoredComponent() puts the content on the backdrop and fades it in. Moves of the owner
    // or of a slot come back through componentMovedOrResized() and place the backdrop again.
    juce::ComponentAnimator& animator()
    {
        return juce::Desktop::getInstance().getAnimator();
    }
}

LayoutSlotProvider::ModalBackdrop::ModalBackdrop (LayoutSlotProvider& owner)
    : provider (owner)
{
    setInterceptsMouseClicks (true, true);
}

LayoutSlotProvider::ModalBackdrop::~ModalBackdrop()
{
    animator().removeChangeListener (this);
    animator().cancelAnimation (this, false);
}

void LayoutSlotProvider::ModalBackdrop::showAnimated()
{
    // Already shown or fading in: starting over would make it flicker from alpha 0.
    if (isVisible() && ! isFadingOut)
        return;

    if (isFadingOut)
    {
        isFadingOut = false;
        // The listener goes before the alpha drops to 0, since the callback takes alpha 0 without
        // a running animation as the end of a fade out.
        animator().removeChangeListener (this);
        animator().cancelAnimation (this, false);
    }

    setAlpha (0.0f);
    toFront (false);
    // Animating without a proxy also makes the backdrop visible, so no setVisible (true) is
    // needed.
    animator().animateComponent (this, getBounds(), shownAlpha, 0, false, 0.0, 0.0);
}

void LayoutSlotProvider::ModalBackdrop::fadeOut()
{
    isFadingOut = true;
    animator().addChangeListener (this);
    animator().animateComponent (this, getBounds(), 0.0f, 0, false, 0.0, 0.0);
}

void LayoutSlotProvider::ModalBackdrop::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The desktop's animator is shared, so messages about other components arrive here too; only
    // this backdrop's own finished fade may hide it.
    if (getAlpha() == 0.0f && ! animator().isAnimating (this))
    {
        isFadingOut = false;
        setVisible (false);
        animator().removeChangeListener (this);
    }
}

void LayoutSlotProvider::ModalBackdrop::paint (juce::Graphics& g)
{
    g.fillAll (TobbelLook::getInstance()->darkColour);
}

void LayoutSlotProvider::ModalBackdrop::resized()
{
    auto* child = getChildComponent (0);

    if (child == nullptr)
        return;

    // Insets win, then the child's own size, then the full area. On a 400 by 300 backdrop, insets
    // of 10 give a child of 380 by 280, while a 200 by 100 child without insets is centred at 100,
    // 100.
    auto* s = provider.getStore();

    if (s != nullptr && s->hasInsets())
        child->setBounds (s->getInsets().subtractedFrom (getLocalBounds()));
    else if (child->getWidth() > 0 && child->getHeight() > 0)
        child->setCentrePosition (getLocalBounds().getCentre());
    else
        child->setBounds (getLocalBounds());
}

void LayoutSlotProvider::ModalBackdrop::componentBeingDeleted (juce::Component& component)
{
    component.removeComponentListener (this);
    auto* s = provider.getStore();

    // Content that has already been replaced may be deleted later; that must not hide its
    // successor.
    if (s != nullptr && &component == s->getComponent())
    {
        setVisible (false);
        s->forgetComponent();
        s->setOwner (nullptr);
    }
}

//==============================================================================
LayoutSlotProvider::LayoutSlotProvider (LayoutStore& storeToUse, juce::Component& owner)
    : ownerComponent (owner), store (&storeToUse), backdrop (*this)
{
    ownerComponent.addComponentListener (this);
    // Added without being made visible, so it stays hidden until something is shown.
    ownerComponent.addChildComponent (backdrop);
    backdrop.setBounds (ownerComponent.getLocalBounds());
}

LayoutSlotProvider::~LayoutSlotProvider()
{
    masterReference.clear();
    ownerComponent.removeComponentListener (this);

    for (auto& name : slotNames)
        if (auto* slot = slots[name].getComponent())
            slot->removeComponentListener (this);

    if (auto* s = store.get())
    {
        // The content stays in the store and is only detached here, as its listener and parent
        // pointers would otherwise refer to a deleted backdrop. The parent is checked because the
        // content may sit elsewhere by now.
        if (auto* shown = s->getComponent())
        {
            shown->removeComponentListener (&backdrop);

            if (shown->getParentComponent() == &backdrop)
                backdrop.removeChildComponent (shown);
        }
    }

    slots.clear();
    slotNames.clear();
}

LayoutSlotProvider* LayoutSlotProvider::findFor (juce::Component* component)
{
    // The search starts at the component itself, so a provider finds itself.
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* provider = dynamic_cast<LayoutSlotProvider*> (c))
            return provider;

    return nullptr;
}

void LayoutSlotProvider::registerSlot (juce::Component& slotComponent, const juce::String& name)
{
    slotComponent.addComponentListener (this);
    slotNames.addIfNotAlreadyThere (name);
    slots.set (name, &slotComponent);
    // Treated as a move, so stored content that belongs to this slot name is placed at once.
    componentMovedOrResized (slotComponent, true, true);
}

bool LayoutSlotProvider::hasSlot (const juce::String& name) const
{
    return slots.contains (name);
}

void LayoutSlotProvider::showInSlot (std::unique_ptr<juce::Component> component, const void* opener,
                                     juce::Rectangle<int> backdropBounds, juce::BorderSize<int> insets)
{
    auto* s = store.get();

    if (s == nullptr)
        return;

    if (s->showOrClose (std::move (component), opener, insets) == LayoutStore::SlotChange::closed)
    {
        backdrop.fadeOut();
        return;
    }

    // Empty bounds leave the backdrop where it is.
    if (backdropBounds.getWidth() > 0 && backdropBounds.getHeight() > 0)
        backdrop.setBounds (backdropBounds);

    showStoredComponent();
}

void LayoutSlotProvider::showInNamedSlot (std::unique_ptr<juce::Component> component, const void* opener,
                                          const juce::String& slotName, juce::BorderSize<int> insets)
{
    auto* slot = slots[slotName].getComponent();

    if (slot == nullptr || store == nullptr)
        return;

    // Slot bounds are relative to the slot's parent, but the backdrop is a child of the owner. A
    // slot at 10, 20 in a parent at 100, 50 of the owner becomes 110, 70.
    showInSlot (std::move (component), opener,
                ownerComponent.getLocalArea (slot->getParentComponent(), slot->getBounds()), insets);

    // From here on layoutSlots() keeps the backdrop over this slot.
    if (auto* s = store.get())
        s->setSlotName (slotName);
}

void LayoutSlotProvider::restoreSlotContent()
{
    if (auto* s = store.get(); s != nullptr && s->getComponent() != nullptr)
    {
        showStoredComponent();
        layoutSlots();
    }
}

void LayoutSlotProvider::showStoredComponent()
{
    auto* shown = store != nullptr ? store->getComponent() : nullptr;

    if (shown == nullptr)
        return;

    // JUCE keeps a listener once however often it is added, so showing the same component again is
    // harmless.
    shown->addComponentListener (&backdrop);
    backdrop.addAndMakeVisible (shown);
    shown->toFront (false);
    // Called directly because unchanged backdrop bounds would trigger no layout of the new child.
    backdrop.resized();
    backdrop.showAnimated();
}

void LayoutSlotProvider::componentMovedOrResized (juce::Component& component, bool, bool)
{
    // The full area comes first; layoutSlots() then narrows it when the content belongs to a named
    // slot.
    if (&component == &ownerComponent)
        backdrop.setBounds (ownerComponent.getLocalBounds());

    layoutSlots();
}

void LayoutSlotProvider::layoutSlots()
{
    auto* s = store.get();

    if (s == nullptr)
        return;

    if (s->getOwner() != nullptr)
        if (auto* shown = s->getComponent())
            shown->addComponentListener (&backdrop);

    // A slot that has been deleted reads as null here and leaves the bounds unchanged.
    for (auto& name : slotNames)
        if (name == s->getSlotName())
            if (auto* slot = slots[name].getComponent())
                backdrop.setBounds (ownerComponent.getLocalArea (slot->getParentComponent(), slot->getBounds()));
}

} // namespace tarq::gui
