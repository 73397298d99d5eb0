// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ChangeTransporter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class ContextEditorManager;
class ContextEditorSource;

/** One remembered history of edited objects: the sources clicked in it, the most recent on top
    (last). The frame owns a default scene and each pad owns one, so that every pad remembers
    which editor was shown for it last.

    A scene holds its sources as plain pointers; a source takes itself off every scene it was
    pushed onto when it is destroyed. [message thread]
*/
class ContextEditorManagerScene
{
public:
    /** Registers with the manager (may be null: the scene then stays on its own). */
    explicit ContextEditorManagerScene (ContextEditorManager* manager);

    /** Leaves the manager's scene list; a destroyed active scene leaves the manager without one. */
    ~ContextEditorManagerScene();

    /** Puts the source on top (removing it from below first) under the manager's lock, then the
        manager sends its change message. A null source, or the one already on top, changes
        nothing and sends nothing. */
    void push (ContextEditorSource* source);

    /** Removes the source under the manager's lock; the manager sends its change message even when
        the source was not there. */
    void remove (ContextEditorSource* source);

    /** Whether the source is the top; an empty scene answers true for null only. */
    bool isTop (const ContextEditorSource* source) const;

    /** The top source, or null when the scene is empty. */
    ContextEditorSource* getTop() const;

    bool contains (const ContextEditorSource* source) const;
    bool isEmpty() const                                   { return sources.isEmpty(); }

    /** The sources, bottom first (a copy). */
    juce::Array<ContextEditorSource*> getSources() const   { return sources; }

    /** Makes this the manager's active scene (when the manager is still there). */
    void makeActive();

    /** The manager it is registered with, or null once that is gone. */
    ContextEditorManager* getManager() const;

private:
    void removeAllOf (ContextEditorSource* source);

    juce::Array<ContextEditorSource*> sources;
    juce::WeakReference<ContextEditorManager> manager;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorManagerScene)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextEditorManagerScene)
};

/** The one context-editor hub of a frame: it knows every scene, which one is active, and tells
    the context editors (its change listeners) when the top of a scene or the active scene changed.
    Its change messages are the framework's asynchronous, coalesced ones.

    Threading: [message thread]. The lock is held only while a scene's source list changes; the
    context editors take and release it once before they read the active scene.
*/
class ContextEditorManager : public core::ChangeTransporter
{
public:
    /** The component that owns the manager for the components below it (the editor window). */
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual ContextEditorManager* getContextEditorManager() = 0;

        /** The nearest ancestor of the component (not the component itself) that is a Source, or null. */
        static Source* findAbove (const juce::Component* component);
    };

    ContextEditorManager();
    ~ContextEditorManager() override;

    /** Makes the scene the active one and sends the change message; the active scene again does
        nothing. */
    void setActiveStack (ContextEditorManagerScene* scene);

    /** The active scene, or null when unset or gone. */
    ContextEditorManagerScene* getActiveScene() const      { return activeScene.get(); }

    /** Removes the source from every scene, the last registered first; answers whether it was the
        top of at least one of them. */
    bool removeFromAllScenes (ContextEditorSource* source);

    /** The registered scenes in registration order (a copy). */
    juce::Array<ContextEditorManagerScene*> getScenes() const  { return scenes; }

    juce::CriticalSection& getLock() noexcept              { return lock; }

private:
    friend class ContextEditorManagerScene;

    juce::Array<ContextEditorManagerScene*> scenes;
    juce::CriticalSection lock;
    juce::WeakReference<ContextEditorManagerScene> activeScene;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContextEditorManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextEditorManager)
};

} // namespace tarq::gui
