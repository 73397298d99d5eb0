// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

class TarqHistory;

/** Names an icon of the icon sheet that shows the object. Inherit it virtually: several bases of
    one model class can be icon sources. */
class IconSource
{
public:
    virtual ~IconSource() = default;
    virtual juce::String getIconName() const = 0;
};

/** Everything that can be dragged on the model side: audio items and library items. The icon
    is the one the drag shows. A running drag holds its objects weakly: one that goes during or
    after the drag drops out of it. */
class DraggableObject : public virtual IconSource
{
public:
    ~DraggableObject() override  { masterReference.clear(); }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DraggableObject)
};

/** The running drag as the model objects it is dropped on see it: the editor's drag payload.
    [message thread] */
class DraggedObjects
{
public:
    virtual ~DraggedObjects() = default;

    /** The dragged model objects and library items that still exist, in the order added. */
    virtual juce::Array<DraggableObject*> getDraggedObjects() const = 0;

    /** The undo history the drop must use, or null. */
    virtual TarqHistory* getDragHistory() const = 0;

    /** The modifier keys and mouse buttons at the start of the drag. */
    virtual juce::ModifierKeys getDragStartModifiers() const = 0;

    /** The dragged objects that are a T, the most recently added first. */
    template <class T>
    juce::Array<T*> getDraggedObjectsOfType() const
    {
        juce::Array<T*> found;
        const auto all = getDraggedObjects();

        for (int i = all.size(); --i >= 0;)
            if (auto* typed = dynamic_cast<T*> (all.getUnchecked (i)))
                found.add (typed);

        return found;
    }

    /** The object added last, or null. */
    DraggableObject* getLastDraggedObject() const                   { return getDraggedObjects().getLast(); }

    /** The running drag behind a framework drop: the source component when it is one, else null. */
    static DraggedObjects* find (juce::Component* sourceComponent)
    {
        return dynamic_cast<DraggedObjects*> (sourceComponent);
    }
};

/** Drag-and-drop hooks that model objects offer to the views showing them (audio items, lists
    and chains override them): whether the object takes what the payload carries, and the drop
    at a position of the view. */
class VirtualDragAndDropTarget
{
public:
    virtual ~VirtualDragAndDropTarget() = default;
    virtual bool isInterestedInDrag (const DraggedObjects& /*payload*/)     { return false; }
    virtual void itemDropped (int /*x*/, int /*y*/, DraggedObjects& /*payload*/) {}
    virtual void extraDropHook() {}
};

/** Makes the editor component of an object (parameters answer a slider). */
class UISource : public virtual juce::ChangeBroadcaster
{
public:
    virtual std::unique_ptr<juce::Component> createUIComponent() = 0;
};

} // namespace tarq::core
