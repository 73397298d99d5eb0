// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContextEditorManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::gui
{

/** The mix-in of model objects that can be edited in the context editor area (audio items,
    effects, modulation sources, pads, velocity maps ...). When a component that shows the object
    is clicked, or is placed in the editor window, the object finds the context-editor manager
    above that component and puts itself on top of the manager's active scene.

    Views wire it in either way: register it as mouse listener (or call mouseDown (component) from
    their own handlers), and register it as component listener so that it binds itself when its
    row is placed in the editor. attachTo() does both and undoes them when the object goes first.

    On destruction the object leaves every scene it was pushed onto, so no scene keeps a dangling
    pointer. [message thread]
*/
class ContextEditorSource : public virtual juce::MouseListener,
                            public virtual juce::ComponentListener
{
public:
    ContextEditorSource();
    ~ContextEditorSource() override;

    /** A new component that edits this object; the caller owns it. */
    virtual std::unique_ptr<juce::Component> createContextEditor() = 0;

    /** A short name of the object's kind ("map"; audio items answer their type name). */
    virtual juce::String getContextName() const = 0;

    /** Calls mouseDown (component) with the component actually pressed. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Finds the first ContextEditorManager::Source above the clicked component (the component
        itself is not examined) and shows this object in its manager; nothing without one. */
    void mouseDown (juce::Component* clickedComponent);

    /** Binds to the active scene of the manager above the component (without pushing), then
        restores the context (restoreContext()). */
    void componentParentHierarchyChanged (juce::Component& component) override;

    /** Remembers the manager and pushes this object onto its active scene. */
    void showInManager (ContextEditorManager* manager);

    /** Binds to the scene (when not null and different), then pushes onto the bound scene. */
    void pushToStack (ContextEditorManagerScene* scene);

    /** Pushes onto the bound scene. */
    void show();

    /** Store a binding without pushing (ignored when null or unchanged). */
    void setScene (ContextEditorManagerScene* scene);
    void setManager (ContextEditorManager* manager);

    /** Puts the object back on top of its bound scene when removeFromContext() found it there. */
    void restoreContext();

    /** Takes the object off the scenes before it goes to the trash; answers (and remembers for
        restoreContext) whether it was the top of its bound scene, or, when that scene is gone, of
        any scene of its manager. It is taken off every scene it is on, so that no other scene
        shows a removed object when it becomes active. */
    bool removeFromContext();

    /** Whether the object is the top of its bound scene. */
    bool isCurrentContext() const;

    ContextEditorManagerScene* getScene() const     { return scene.get(); }
    ContextEditorManager* getManager() const        { return manager.get(); }

    /** Registers this object as mouse listener (of the component's nested children too, when
        asked) and as component listener of the component; both are removed again by detachFrom()
        or when this object is destroyed first. */
    void attachTo (juce::Component& component, bool includeNestedChildren = false);
    void detachFrom (juce::Component& component);

    /** Registers this object as component listener of the component only (rows that show it),
        removed again like attachTo()'s. */
    void followPlacementOf (juce::Component& component);

private:
    friend class ContextEditorManagerScene;

    void notePushedOnto (ContextEditorManagerScene& pushedScene);
    bool removeFromAllScenesItIsOn();

    juce::WeakReference<ContextEditorManagerScene> scene;
    juce::WeakReference<ContextEditorManager> manager;
    bool wasCurrent = false;

    juce::Array<juce::WeakReference<ContextEditorManagerScene>> scenesPushedOnto;
    juce::Array<juce::Component::SafePointer<juce::Component>> attachedComponents;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorSource)
    JUCE_DECLARE_NON_COPYABLE (ContextEditorSource)
};

} // namespace tarq::gui
