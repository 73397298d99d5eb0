// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::library
{

class TagGrit;
class Tagomat;

/** A user label that library items carry: one row of the table tags, placed in the tag grid by
    its column and its row within the column ("sort"). Renaming it changes only the tag in memory;
    save() writes the row. Selecting it as a tree item selects its id in the tag grid.
    [message thread] */
class Tag : public juce::TreeViewItem,
            public core::CopyableObject<Tag>,
            public core::SimpleNamableObject,
            public routing::DraggableObject
{
public:
    Tag (Tagomat* library, int id, int col, const juce::String& name, int sort);

    /** A copy of the whole row, its place in the column included. */
    Tag (const Tag& other);

    ~Tag() override;

    /** Takes the other's library, id, column and name; keeps its own place in the column, so a
        tag that takes over another's identity stays where it is. */
    void copyFrom (const Tag& other) override;

    /** Writes name, column and place to the tag's row; a failure is reported to the user and
        answered. */
    juce::Result save();

    int getTagId() const noexcept                   { return id; }
    int getColumn() const noexcept                  { return col; }
    int getSort() const noexcept                    { return sort; }
    Tagomat* getLibrary() const noexcept            { return library; }

    /** Over the library's selected results: 0 when none carries the tag (or none is selected),
        1 when some do, 2 when all do. */
    int getCheckState() const;

    /** "empty", "semiChecked" or "checked", the icon of the state. */
    juce::String getCheckStateName() const;

    /** Takes the tag off every selected result when all carry it, else puts it on every one of
        them, in the database (with a recount) and in the items. */
    void toggleOnSelection();

    /** Exchanges two tags' places, as one undo step "flip tags" when a history is given: each
        takes the other's identity and keeps its own place, so the two rows exchange their
        places and each keeps its column. */
    static bool flip (Tag& first, Tag& second, core::TarqHistory* history);

    /** A change of a tag's name or identity. It keeps the whole row it writes: the new identity
        with the live tag's own place. While the live tag exists it changes and saves that tag;
        once a reload has replaced it, the row is written from the copy and the tags reloaded,
        with the same result. Holds the library weakly: once it has gone the step does nothing. */
    class UndoableChange : public juce::UndoableAction
    {
    public:
        UndoableChange (Tag& tag, const Tag& newState);

        bool perform() override                 { return apply (*after); }
        bool undo() override                    { return apply (*before); }

    private:
        bool apply (const Tag& state);

        juce::WeakReference<Tag> live;
        juce::WeakReference<Tagomat> library;
        std::unique_ptr<Tag> before, after;
    };

    /** "tag": the icon a dragged tag shows. */
    juce::String getIconName() const override       { return "tag"; }

    //==============================================================================
    bool mightContainSubItems() override            { return getNumSubItems() > 0; }
    int getItemHeight() const override;
    bool canBeSelected() const override             { return true; }
    std::unique_ptr<juce::Component> createItemComponent() override  { return {}; }
    void paintItem (juce::Graphics&, int, int) override {}

    /** Adds the tag's id to the tag grid's selection, or removes it; then a change message. */
    void itemSelectionChanged (bool isNowSelected) override;

private:
    TagGrit* tagGrit = nullptr;
    Tagomat* library = nullptr;
    int id = 0;
    int col = 0;
    int sort = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tag)
    JUCE_LEAK_DETECTOR (Tag)
};

/** Every tag loaded from the database, owned; cleared last to first. The library fills it and
    then sends its change message, on which the tag grid rebuilds its columns. [message thread] */
class TagCollection : public juce::ChangeBroadcaster
{
public:
    TagCollection() = default;
    ~TagCollection() override;

    Tag* getTag (int index) const                   { return tags[index]; }
    int size() const noexcept                       { return tags.size(); }

    /** The tag of that database id, or null. */
    Tag* findById (int tagId) const;

    /** Deletes every tag, last to first. */
    void clear();

    /** Puts the tags in the order a reload gives them: from the highest place in a column to
        the lowest (equal places by id, the higher first). */
    void sortByPlace();

    /** Appends a tag; the collection owns it. */
    void add (std::unique_ptr<Tag> tag);

private:
    juce::OwnedArray<Tag> tags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagCollection)
};

} // namespace tarq::library
