// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Mixins.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::routing
{

/** Everything that can be dragged on the model side: audio items and library items. The icon
    is the one the drag shows. */
class DraggableObject : public virtual core::IconSource
{
public:
    ~DraggableObject() override = default;
};

/** A library item as items and lists see it when it is dropped on them: the kind of preset it
    is and the file that holds it. The sample library derives its items from this. */
class TaggedItemBase : public DraggableObject
{
public:
    /** The kind of item, compared ignoring case with an item's tag or a list's item type name. */
    virtual juce::String getLibraryTypeName() const = 0;

    /** The full path of the file that holds the item. */
    virtual juce::String getFilePath() const = 0;
};

/** An object that can be listed in or dragged from the library. */
class TaggedItemSource
{
public:
    virtual ~TaggedItemSource() = default;

    /** A new library entry for the object, owned by the caller; null when it offers none. */
    virtual std::unique_ptr<TaggedItemBase> createTaggedItem()     { return {}; }
};

/** An object to which the library can hand items. [message thread] */
class TaggedItemHandler
{
public:
    /** The library keeps handlers by weak reference: a handler may go before the library. */
    virtual ~TaggedItemHandler()                                   { masterReference.clear(); }

    /** Whether the object takes the item; no side effects. */
    virtual bool canHandle (const TaggedItemBase& item) const = 0;

    /** Takes the item. */
    virtual void handle (TaggedItemBase& item) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemHandler)
};

/** A model object whose editor the context editor area shows after a click on one of its
    views. The editor shell binds sources to its context editor manager; until it does, a source
    is shown nowhere, so removing it finds nothing and restoring shows nothing. [message thread] */
class ContextEditorSource : public virtual juce::MouseListener,
                            public virtual juce::ComponentListener
{
public:
    ~ContextEditorSource() override = default;

    /** A new editor of the object; the caller owns it. */
    virtual std::unique_ptr<juce::Component> createContextEditor() = 0;

    /** A short name of the source's kind. */
    virtual juce::String getContextName() const = 0;

    /** Takes the source out of the context editor area; answers (and remembers) whether it was
        the one shown. */
    virtual bool removeFromContext()                               { return false; }

    /** Shows the source again when it was the one shown before removeFromContext(), then
        forgets that. */
    virtual void restoreContext() {}
};

/** The running drag as the model objects it is dropped on see it. The editor's drag component
    implements it: drops find it as the source component of the drop. [message thread] */
class DraggedObjects
{
public:
    virtual ~DraggedObjects() = default;

    /** The dragged model objects and library items, in the order they were added. */
    virtual juce::Array<DraggableObject*> getDraggedObjects() const = 0;

    /** The undo history of the view the drag started from, or null. */
    virtual core::TarqHistory* getDragHistory() const = 0;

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

    /** The running drag behind a drop: the source component when it is one, else null. */
    static DraggedObjects* find (juce::Component* sourceComponent)
    {
        return dynamic_cast<DraggedObjects*> (sourceComponent);
    }
};

} // namespace tarq::routing
