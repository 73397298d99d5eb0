// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/Mixins.h"
#include "Tarqlib/gui/ContextEditorSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::routing
{

using DraggableObject = core::DraggableObject;
using DraggedObjects = core::DraggedObjects;

/** A library item as items and lists see it when it is dropped on them: the kind of preset it
    is and the file that holds it. The sample library derives its items from this. */
class TaggedItemBase : public DraggableObject
{
public:
    /** The kind of item, compared ignoring case with an item's tag or a list's item type name. */
    virtual juce::String getLibraryTypeName() const = 0;

    /** The full path of the file that holds the item. */
    virtual juce::String getFilePath() const = 0;

    /** Fetches the item's data on first use (a database-backed item reads its path, name and type). */
    virtual void loadItem() {}

    /** Ends an audition of the item (the library's preview player stops). */
    virtual void stopPreview() {}

    /** A new copy of the item that the caller owns; null when the item cannot be copied (then a
        drag refers to the item itself). */
    virtual std::unique_ptr<TaggedItemBase> cloneItem() const      { return {}; }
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

    /** The view the library shows in its preview area while one of the handler's items is
        current (a player's panel, a preview pad grid), owned by the caller; none by default. */
    virtual std::unique_ptr<juce::Component> createHandlerComponent()  { return {}; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItemHandler)
};

/** A model object whose editor the context editor area shows after a click on one of its
    views: the editor's context editor source. */
using ContextEditorSource = gui::ContextEditorSource;

} // namespace tarq::routing
