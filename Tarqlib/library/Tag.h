// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** Appends a tag; the collection owns it. */
    void add (std::unique_ptr<Tag> tag);

private:
    juce::OwnedArray<Tag> tags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagCollection)
};

} // namespace tarq::library
