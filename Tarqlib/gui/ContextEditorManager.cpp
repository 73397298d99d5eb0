// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContextEditorManager.h"

#include "ContextEditorSource.h"

namespace tarq::gui
{

namespace
{
    /** Runs a change of a scene's list under its manager's lock, or unlocked once the manager is gone. */
    template <typename Change>
    void changeUnderLock (ContextEditorManager* manager, Change&& change)
    {
        // The lock covers the list change alone and ends with this block, so the callers send
        // their change message after it is released.
        if (manager != nullptr)
        {
            const juce::ScopedLock sl (manager->getLock());
            change();
        }
        else
        {
            change();
        }
    }
}

//==============================================================================
ContextEditorManagerScene::ContextEditorManagerScene (ContextEditorManager* managerToUse)
    : manager (managerToUse)
{
    // The list holds plain pointers, so this entry must be matched by the removal in the
    // destructor.
    if (managerToUse != nullptr)
        managerToUse->scenes.add (this);
}

ContextEditorManagerScene::~ContextEditorManagerScene()
{
    if (auto* m = manager.get())
        m->scenes.removeAllInstancesOf (this);

    // From here every weak reference to this scene reads null, the manager's activeScene among
    // them, before the members are destroyed.
    masterReference.clear();
}

void ContextEditorManagerScene::removeAllOf (ContextEditorSource* source)
{
    sources.removeAllInstancesOf (source);
}

// Since any older position is cleared first, a source occurs at most once: with A, B, C from the
// bottom up, pushing A gives B, C, A.
void ContextEditorManagerScene::push (ContextEditorSource* source)
{
    // The source on top is already shown: its editor stays as it is.
    if (source == nullptr || isTop (source))
        return;

    auto* m = manager.get();

    changeUnderLock (m, [this, source]
    {
        removeAllOf (source);
        sources.add (source);
    });

    // The source notes this scene so that its destructor can take it off again; without the note a
    // dead pointer could stay in the list.
    source->notePushedOnto (*this);

    if (m != nullptr)
        m->sendChangeMessage();
}

void ContextEditorManagerScene::remove (ContextEditorSource* source)
{
    // The source is only compared by address here, never called, which lets its own destructor use
    // this method.
    auto* m = manager.get();
    changeUnderLock (m, [this, source] { removeAllOf (source); });

    if (m != nullptr)
        m->sendChangeMessage();
}

bool ContextEditorManagerScene::isTop (const ContextEditorSource* source) const
{
    return getTop() == source;
}

ContextEditorSource* ContextEditorManagerScene::getTop() const
{
    return sources.isEmpty() ? nullptr : sources.getLast();
}

bool ContextEditorManagerScene::contains (const ContextEditorSource* source) const
{
    return sources.contains (const_cast<ContextEditorSource*> (source));
}

void ContextEditorManagerScene::makeActive()
{
    if (auto* m = manager.get())
        m->setActiveStack (this);
}

ContextEditorManager* ContextEditorManagerScene::getManager() const
{
    return manager.get();
}

//==============================================================================
ContextEditorManager::Source* ContextEditorManager::Source::findAbove (const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // Source is not a Component, so the dynamic_cast crosses over to it in a parent class that
    // derives from both.
    for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<Source*> (parent))
            return source;

    return nullptr;
}

ContextEditorManager::ContextEditorManager() = default;

ContextEditorManager::~ContextEditorManager()
{
    // Scenes that outlive the manager now read null for it; they go on working without lock or
    // message.
    masterReference.clear();
}

void ContextEditorManager::setActiveStack (ContextEditorManagerScene* scene)
{
    if (activeScene.get() == scene)
        return;

    activeScene = scene;
    sendChangeMessage();
}

bool ContextEditorManager::removeFromAllScenes (ContextEditorSource* source)
{
    if (source == nullptr)
        return false;

    bool wasTop = false;

    for (int i = scenes.size(); --i >= 0;)
    {
        // The size is read again because getUnchecked() does no range check.
        if (i >= scenes.size())
            continue;

        auto* scene = scenes.getUnchecked (i);

        // Ask before removing: afterwards the source is no longer on top of any scene.
        if (scene->isTop (source))
            wasTop = true;

        scene->remove (source);
    }

    return wasTop;
}

} // namespace tarq::gui
