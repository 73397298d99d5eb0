// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextEditorSource.h"

namespace tarq::gui
{

// Ties one edited object to a manager and a bound scene, both held weakly, and moves it on and off
// the scenes' stacks. A click climbs to the manager above the component, binds its active scene
// and pushes the object there. A change of placement only binds, and pushes just when
// removeFromContext() had found the object on top. Each push that changes a scene reports back
// through notePushedOnto(), and this list lets removal and destruction reach scenes other than the
// bound one.
ContextEditorSource::ContextEditorSource() = default;

ContextEditorSource::~ContextEditorSource()
{
    // A component destroyed earlier reads null here and is skipped; the ones still alive must lose
    // their listener before this object goes.
    for (auto& c : attachedComponents)
        if (auto* component = c.getComponent())
        {
            component->removeMouseListener (this);
            component->removeComponentListener (this);
        }

    // Only where it really is: removing sends each scene's manager a change message.
    for (auto& s : scenesPushedOnto)
        if (auto* pushed = s.get())
            if (pushed->contains (this))
                pushed->remove (this);

    // A context editor's shownSource reads null from here on, so a new source at the same address
    // is not mistaken for the one shown.
    masterReference.clear();
}

void ContextEditorSource::mouseDown (const juce::MouseEvent& event)
{
    mouseDown (event.originalComponent);
}

void ContextEditorSource::mouseDown (juce::Component* clickedComponent)
{
    auto* owner = ContextEditorManager::Source::findAbove (clickedComponent);

    if (owner == nullptr)
        return;

    showInManager (owner->getContextEditorManager());
}

void ContextEditorSource::componentParentHierarchyChanged (juce::Component& component)
{
    auto* owner = ContextEditorManager::Source::findAbove (&component);

    if (owner == nullptr)
        return;

    setManager (owner->getContextEditorManager());

    // The window's active scene replaces an earlier binding; without an active scene the earlier
    // one stays.
    if (auto* m = manager.get())
        if (auto* active = m->getActiveScene(); active != nullptr && active != scene.get())
            scene = active;

    // This comes after the binding, so a restored object lands on the scene that is active where
    // it is now placed.
    restoreContext();
}

void ContextEditorSource::showInManager (ContextEditorManager* managerToUse)
{
    setManager (managerToUse);

    // With no active scene, setScene() ignores the null and show() pushes onto the scene bound
    // before, if it still exists.
    if (auto* m = manager.get())
        pushToStack (m->getActiveScene());
}

void ContextEditorSource::pushToStack (ContextEditorManagerScene* sceneToUse)
{
    setScene (sceneToUse);
    show();
}

void ContextEditorSource::show()
{
    if (auto* bound = scene.get())
        bound->push (this);
}

void ContextEditorSource::setScene (ContextEditorManagerScene* sceneToUse)
{
    if (sceneToUse != nullptr && sceneToUse != scene.get())
        scene = sceneToUse;
}

void ContextEditorSource::setManager (ContextEditorManager* managerToUse)
{
    if (managerToUse != nullptr && managerToUse != manager.get())
        manager = managerToUse;
}

void ContextEditorSource::restoreContext()
{
    if (wasCurrent)
        if (auto* bound = scene.get())
            bound->push (this);

    // One removal allows one restore; a flag left set would push the object over newer sources at
    // the next change of placement.
    wasCurrent = false;
}

bool ContextEditorSource::removeFromContext()
{
    if (auto* bound = scene.get())
    {
        // Read before the removal below, which would make the answer false every time.
        wasCurrent = ! bound->isEmpty() && bound->isTop (this);
        bound->remove (this);
        removeFromAllScenesItIsOn();
        return wasCurrent;
    }

    // The bound scene is gone, so the manager's remaining scenes decide; restoring then needs a
    // new binding first.
    if (auto* m = manager.get())
    {
        wasCurrent = m->removeFromAllScenes (this);
        removeFromAllScenesItIsOn();
        return wasCurrent;
    }

    wasCurrent = false;
    removeFromAllScenesItIsOn();
    return false;
}

bool ContextEditorSource::removeFromAllScenesItIsOn()
{
    bool removed = false;

    // remove() does not touch scenesPushedOnto, so the loop can run over it and clear it
    // afterwards.
    for (auto& s : scenesPushedOnto)
        if (auto* pushed = s.get())
            if (pushed->contains (this))
            {
                pushed->remove (this);
                removed = true;
            }

    scenesPushedOnto.clear();
    return removed;
}

bool ContextEditorSource::isCurrentContext() const
{
    auto* bound = scene.get();
    return bound != nullptr && ! bound->isEmpty() && bound->isTop (this);
}

void ContextEditorSource::notePushedOnto (ContextEditorManagerScene& pushedScene)
{
    // Dropping notes of destroyed scenes keeps the list short; going backwards, a removal does not
    // shift entries still to be visited.
    for (int i = scenesPushedOnto.size(); --i >= 0;)
        if (scenesPushedOnto.getReference (i).get() == nullptr)
            scenesPushedOnto.remove (i);

    for (auto& s : scenesPushedOnto)
        if (s.get() == &pushedScene)
            return;

    scenesPushedOnto.add (&pushedScene);
}

void ContextEditorSource::attachTo (juce::Component& component, bool includeNestedChildren)
{
    for (auto& c : attachedComponents)
        if (c.getComponent() == &component)
            return;

    attachedComponents.removeIf ([] (auto& c) { return c.getComponent() == nullptr; });
    attachedComponents.add (&component);
    component.addMouseListener (this, includeNestedChildren);
    component.addComponentListener (this);
}

void ContextEditorSource::followPlacementOf (juce::Component& component)
{
    for (auto& c : attachedComponents)
        if (c.getComponent() == &component)
            return;

    attachedComponents.removeIf ([] (auto& c) { return c.getComponent() == nullptr; });
    attachedComponents.add (&component);
    component.addComponentListener (this);
}

// Serves attachTo() and followPlacementOf() alike: removing a mouse listener that was not
// registered does nothing.
void ContextEditorSource::detachFrom (juce::Component& component)
{
    attachedComponents.removeIf ([&component] (auto& c) { return c.getComponent() == &component; });
    component.removeMouseListener (this);
    component.removeComponentListener (this);
}

} // namespace tarq::gui
