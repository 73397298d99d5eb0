// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReciever.h"
#include "TaggedItemBase.h"

#include "Tarqlib/core/Mixins.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tarq::library
{

class Tagomat;

/** A library item backed by its row of table data. The search makes it with its id, rating, type
    and tags; its path and name are read from the row on first need (load). Its rating reads 0
    for every unrated form (-1, 0, NULL).

    Threading: made on the search's worker, then used on the message thread only (the results
    hand it over under their lock).
*/
class TaggedItem : public FileReciever,
                   public SimpleTaggedItem,
                   public core::UISource
{
public:
    TaggedItem (Tagomat* library, int id, double quality, const juce::String& type,
                juce::Array<int> tagIds = {});

    /** A copy of the other's whole state. */
    TaggedItem (const TaggedItem& other);

    ~TaggedItem() override;

    /** Takes the other's library, id, tags, path, name, rating and type, and whether it is loaded. */
    void copyFrom (const TaggedItem& other);

    /** Reads path, name and type from the row (empty when there is no row). */
    void load();

    /** Takes the name and path of the row as the search or the import read them; the item is
        loaded afterwards, so showing or dragging it needs no statement. [the thread that made it] */
    void setRow (const juce::String& name, const juce::String& path);

    void ensureLoaded() override;

    /** The type, read first when it is not known yet. */
    juce::String getLibraryTypeName() const override;

    /** The path, read first when the item is not loaded. */
    juce::String getFilePath() const override;

    /** The name, read first when the item is not loaded. */
    juce::String getName() const override;

    std::unique_ptr<TaggedItemBase> clone() const override;

    /** The icon of the item's kind ("star" when its type is not registered). */
    juce::String getIconName() const override;

    /** Stops the library's preview player. */
    void stopPreview() override;

    /** Whether the item's file exists. A stored item (id 1 or more) whose path names no
        existing file (missing, or a folder) is entered once in the shared list of missing files,
        with the item as the target that takes the file the user finds. Reads the row first when
        the item is not loaded. */
    bool checkExists();

    /** Checks the file (checkExists), then hands a copy to the handler of the item's kind when
        that handler still exists and takes it; else nothing. */
    void preview();

    /** Checks the file, then the view of the handler of the item's kind for the library's
        preview area (createHandlerComponent of a handler that takes a copy); else none. */
    std::unique_ptr<juce::Component> createUIComponent() override;

    //==============================================================================
    int getId() const noexcept                          { return id; }
    double getQuality() const noexcept                  { return quality; }

    /** Stores the rating in memory and sends a change message. */
    void setQuality (double newQuality);

    const juce::Array<int>& getTagIds() const noexcept  { return tagIds; }
    void addTagId (int tagId)                           { tagIds.add (tagId); }
    void removeTagId (int tagId)                        { tagIds.removeAllInstancesOf (tagId); }
    bool hasTag (int tagId) const                       { return tagIds.contains (tagId); }

    bool isLoaded() const noexcept                      { return loaded; }
    Tagomat* getLibrary() const                         { return library.get(); }

    //==============================================================================
    /** Writes the item to its row in one transaction: its name, and its path when it moved. A
        move onto a path that another row holds merges the two: this row's tags join that row,
        this row is marked deleted and the item becomes that row (the user is told). An item not
        stored yet is matched by its path or gets a new row. Then the search runs again. A
        failure is reported and answered. */
    juce::Result save();

    /** Any file may be the moved one. */
    bool acceptsFile (const juce::File&) override       { return true; }

    /** The item's file has moved: the row keeps its id and takes the new path. */
    void setFile (const juce::File& file) override;

    /** The item does not report its file through this interface. */
    juce::File getFile() const override                 { return {}; }

    //==============================================================================
    /** A rename ("rename tagged item"): saves a copy of the new state (or, on undo, of the old),
        then updates the live item or, once it has gone, searches again. A failed save keeps no
        step. Holds the library weakly: once it has gone the step does nothing. */
    class UndoableChangeAction : public juce::UndoableAction
    {
    public:
        UndoableChangeAction (TaggedItem& item, const TaggedItem& newState);

        bool perform() override                         { return apply (*after); }
        bool undo() override                            { return apply (*before); }

    private:
        bool apply (const TaggedItem& state);

        juce::WeakReference<TaggedItem> live;
        juce::WeakReference<Tagomat> library;
        std::unique_ptr<TaggedItem> before, after;
    };

    //==============================================================================
    /** Marks rows deleted (undo: not deleted): the rows leave the results at once and the
        write runs on the library's worker in one transaction, then the search runs again and a
        full recount follows. Success is reported at once; when the write fails the user is told,
        the rows come back with the next search and the undo of this step does nothing. Holds
        the library weakly: once it has gone the action does nothing. */
    class UndoableDeleteAction : public juce::UndoableAction
    {
    public:
        UndoableDeleteAction (juce::Array<int> ids, Tagomat& library);

        bool perform() override                         { return setDeleted (true); }
        bool undo() override                            { return setDeleted (false); }

    private:
        bool setDeleted (bool deleted);

        juce::Array<int> ids;
        juce::WeakReference<Tagomat> library;
        std::shared_ptr<bool> writeFailed;          // set by the write's finish [message thread]
    };

private:
    void loadIfNeeded() const;

    /** The live handler of the copy's kind when it takes the copy, else null. */
    routing::TaggedItemHandler* findHandlerFor (const TaggedItem& copy) const;

    mutable bool loaded = false;
    bool pathChanged = false;
    int id = 0;
    double quality = 0.0;
    juce::Array<int> tagIds;
    juce::WeakReference<Tagomat> library;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TaggedItem)
    JUCE_LEAK_DETECTOR (TaggedItem)
};

} // namespace tarq::library
