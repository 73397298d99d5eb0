// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SQLLiteDB.h"
#include "Tag.h"
#include "TagGrit.h"
#include "TaggedItemTypeDescriptor.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/frame/PropertySource.h"
#include "Tarqlib/gui/LayoutStore.h"
#include "Tarqlib/routing/AudioItemHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::library
{

/** The sample library: the tag database, the tags and their grid, the registry of the kinds of
    items it lists, and the settings the browser shows ("listen", "random", the rating slider
    "quality" and the search text). One library per instrument.

    The database file in use is the default "Tagomat/default.db" below the user folder, or one
    the user chose (stored in the XML as "database"). A file is used only after it passed the
    database's checks; a refused, missing or damaged file is named to the user (through the
    user-choice service) together with the file that stays in use.

    Threading: [message thread].
*/
class Tagomat : public juce::ChangeListener,
                public SQLLiteDBClient,
                public core::XmlAble,
                public frame::PropertySource,
                public core::ParameterListener,
                public gui::LayoutStore,
                public juce::FilenameComponentListener,
                public virtual juce::ChangeBroadcaster
{
    TARQ_XMLABLE (Tagomat)

public:
    /** Where a database file comes from, which decides how it is checked and what happens when
        it is missing. */
    enum class FileOrigin
    {
        defaultFile,    // the library's own default file: made (empty) when it is missing
        restored,       // a path from stored state: a missing one keeps the current file
        chosen          // the user's choice: checked thoroughly, never created
    };

    /** An item kind with its filter switch and the handler that previews its items. */
    struct ItemTypeEntry
    {
        explicit ItemTypeEntry (std::unique_ptr<TaggedItemTypeDescriptor> descriptorToOwn,
                                routing::TaggedItemHandler* handlerToUse);

        core::OnOffParameter enabled { "enabled", false };
        std::unique_ptr<TaggedItemTypeDescriptor> descriptor;
        juce::WeakReference<routing::TaggedItemHandler> handler;
    };

    Tagomat();
    ~Tagomat() override;

    //==============================================================================
    SQLLiteDB& getDatabase() noexcept                       { return *db; }
    TagCollection& getTags() noexcept                       { return tags; }
    TagGrit& getTagGrit() noexcept                          { return tagGrit; }
    core::SimpleParameter& getQuality() noexcept            { return quality; }
    core::OnOffParameter& getListen() noexcept              { return listen; }
    core::OnOffParameter& getRandom() noexcept              { return random; }
    core::SimpleNamableObject& getSearchText() noexcept     { return searchText; }

    /** "Tagomat/default.db" below the user folder. */
    static juce::File getDefaultDatabaseFile();

    /** The seed list "Tagomat/defaultTags.txt" of the factory folder (the user folder's copy first). */
    static juce::File getSeedFile();

    //==============================================================================
    /** Switches the library to a database file; true when it is in use afterwards. See
        FileOrigin for what each origin does with a missing file; a folder, an empty path or a
        file that fails the checks is refused and named to the user. */
    bool setDatabaseFile (const juce::File& file, FileOrigin origin = FileOrigin::chosen);

    /** The explicit "create DB": makes an empty file (when it does not exist) and switches to
        it. The only call besides the default file that creates a database file. */
    bool createDatabaseFile (const juce::File& file);

    /** Creates the missing tables, columns and index of the file in use; seeds the default tags
        and loads them when the tags table was made just now. Never drops a table. */
    void ensureSchema();

    /** Stores the tags of one grid cell: the name is split at every ";", each piece (an empty
        one as "unnamed") inserted from the last to the first. An empty name adds nothing. The
        tags are not reloaded. */
    juce::Result addTag (const juce::String& name, int col, int sort);

    /** The user's "add tag" gesture: asks for the name (several divided by ";") through the
        user-choice service, then adds and reloads the tags in the answer's callback. */
    void askForNewTag (int col, int sort);

    /** Reloads every tag that is not deleted, from the highest place in a column to the lowest,
        and rebuilds the tag grid. */
    void loadTags();

    //==============================================================================
    /** Registers an item kind with the handler that previews its items; its filter switch
        "enabled" starts off. A later kind of the same type name replaces the map entry. */
    ItemTypeEntry& addItemType (std::unique_ptr<TaggedItemTypeDescriptor> descriptor,
                                routing::TaggedItemHandler* handler);

    /** FLAC, WAV, AIFF and Ogg Vorbis, in that order, with the handler given. */
    void registerAudioFileTypes (routing::TaggedItemHandler* handler);

    /** The kind of a stored type name: its own type name, or the name of the audio format it
        stands for; null when none matches. */
    ItemTypeEntry* findItemType (const juce::String& typeName) const;

    int getNumItemTypes() const noexcept                    { return itemTypeEntries.size(); }
    ItemTypeEntry* getItemType (int index) const            { return itemTypeEntries[index]; }

    //==============================================================================
    void databaseChanged (SQLLiteDB*) override;
    void databaseProblem (SQLLiteDB*, const juce::String& message) override;
    juce::Result checkDatabase (SQLLiteDB&, SQLLiteConnection&) override;

    /** The rows, cols, listen and random parameters, then "database". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Restores the parameters, then the database file when one is stored (a missing file
        keeps the current one). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    juce::String getPropertySectionName() override          { return "Tagomat"; }

    /** The rows of the tag grid's "cols" and "rows". */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    void filenameComponentChanged (juce::FilenameComponent*) override {}

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (core::Parameter* changed, core::TarqHistory* history) override;
    void filterChanged();
    void seedDefaultTags();
    void reportMissingFile (const juce::String& path);
    void tellUser (const juce::String& message);

    TagCollection tags;
    TagGrit tagGrit;
    core::SimpleParameter quality { "quality", 0.0, 1.0, 0.0 };
    core::OnOffParameter listen { "listen", true };
    core::OnOffParameter random { "random", false };
    core::SimpleNamableObject searchText;
    juce::HashMap<juce::String, ItemTypeEntry*> itemTypes { 101 };
    juce::OwnedArray<ItemTypeEntry> itemTypeEntries;
    std::unique_ptr<SQLLiteDB> db;
    juce::StringArray toldProblems;                 // each problem is told once per file in use

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tagomat)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tagomat)
};

} // namespace tarq::library
