// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LibraryWorker.h"
#include "Results.h"
#include "SQLLiteDB.h"
#include "Tag.h"
#include "TagGrit.h"
#include "TagQuery.h"
#include "TaggedItemTypeDescriptor.h"

#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/XmlAble.h"
#include "Tarqlib/frame/PropertySource.h"
#include "Tarqlib/gui/LayoutStore.h"
#include "Tarqlib/routing/AudioItemHooks.h"
#include "Tarqlib/sampler/AudioFilePlayer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tarq::library
{

/** The sample library: the tag database, the search results, the tags and their grid, the
    registry of the kinds of items it lists, the preview player and the settings the browser
    shows ("listen", "random", the rating slider "quality" and the search text). One library per
    instrument.

    Every change of a filter (the tag selection, the search text, the rating filter and its
    "unrated" switch, a type switch, "random") starts a new search and a recount. A change of the
    selected results previews the current one (with "listen" on) and shows its rating on
    "quality" without rating anything; only the user's own change of "quality" rates the
    selected results.

    The database file in use is the default "Tagomat/default.db" below the user folder, or one
    the user chose (stored in the XML as "database"). A file is used only after it passed the
    database's checks; a refused, missing or damaged file is named to the user (through the
    user-choice service) together with the file that stays in use.

    Threading: [message thread].
*/
class Tagomat : public juce::ChangeListener,
                public SQLLiteDBClient,
                public virtual core::XmlAble,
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

    /** A library that previews through the player given (which must outlive it), or through a
        player of its own. */
    explicit Tagomat (sampler::AudioFilePlayer* player = nullptr);

    /** A library that owns the player given (a player of its own when null). */
    explicit Tagomat (std::unique_ptr<sampler::AudioFilePlayer> playerToOwn);

    /** Stops the search worker (asked to and waited for) before anything else goes. */
    ~Tagomat() override;

    //==============================================================================
    SQLLiteDB& getDatabase() noexcept                       { return *db; }
    Results& getResults() noexcept                          { return results; }
    sampler::AudioFilePlayer* getPlayer() const noexcept    { return player; }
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

    /** FLAC, WAV, AIFF and Ogg Vorbis, in that order, with the preview player as handler. */
    void registerAudioFileTypes();

    /** The kind of a stored type name: its own type name, or the name of the audio format it
        stands for; null when none matches. */
    ItemTypeEntry* findItemType (const juce::String& typeName) const;

    int getNumItemTypes() const noexcept                    { return itemTypeEntries.size(); }
    ItemTypeEntry* getItemType (int index) const            { return itemTypeEntries[index]; }

    //==============================================================================
    /** The stored type names of every kind whose switch is on (each kind's own name and the
        name of its audio format); empty when no switch is on. */
    juce::StringArray enabledTypeNames() const;

    /** The search conditions: the type switches always; with the options also the search
        text, the rating filter and the order of "random". */
    SearchFilter buildFilter (bool withOptions) const;

    /** The database ids of the selected results, last selected row first. */
    const juce::Array<int>& getSelectedIds() const noexcept { return selectedIds; }

    /** Rates the items: at once in memory, then their rows in one transaction on the worker.
        When the write fails the items get their ratings back and the user is told. */
    void setQuality (const juce::Array<TaggedItem*>& items, double newQuality);

    /** Whether the user holds a slider of "quality" pressed: its changes then rate the selected
        results in memory only, and the release writes the last rating once, on the worker. */
    bool isRatingGestureActive() const noexcept             { return ratingGesture.active; }

    /** The worker that runs the library's long writes. */
    LibraryWorker& getWorker() noexcept                     { return *worker; }

    /** Waits for the search worker and the writer, delivering their outcomes. [tests] */
    bool waitForWorkers (int timeoutMs);

    /** What the list shows of a running import. */
    struct ImportState
    {
        bool running = false;
        int filesFound = 0;
        int jobId = 0;
    };

    /** The import that runs now, if one does. */
    ImportState getImportState() const;

    /** Cancels the running import (and those queued): nothing of them is committed. */
    void cancelImports();

    /** Sends a change message when an import starts and when it ends. */
    juce::ChangeBroadcaster& getImportBroadcaster() noexcept    { return importBroadcaster; }

    //==============================================================================
    /** One file that an import found: its name, the type name it is stored under, its path. */
    struct ImportEntry
    {
        juce::String name, type, path;
    };

    /** A row that an import wrote or brought back, as the results list it. */
    struct ImportedRow
    {
        int id = 0;
        double quality = 0.0;
        juce::String type, name, path;
        juce::Array<int> tagIds;
    };

    /** Imports files and folders (every audio file below a folder, links to folders not
        followed) and links them to the tags (the grid's selected tags when none are given).
        The walk, the header reads and the writes run on the worker. Only files whose header a
        reader takes are imported; the others are named to the user. The rows, their revival
        and the links are written in one transaction: when any write fails, or the import is
        cancelled, nothing is added (the user is told which file failed). Once it committed the
        results show exactly the imported files, all selected, and a full recount follows.
        Answers the worker's job id. */
    int addFiles (const juce::StringArray& paths, juce::Array<int> tagIds);

    /** The type name a file is stored under: the name of the kind that stands for its audio
        format (its format's own name when no kind is registered); empty for no audio format. */
    juce::String audioFileTypeName (const juce::File& file) const;

    /** The files of an import below a start (a folder or a file), in a walk without recursion
        that enters no folder twice and none through a link; files that look like audio but
        whose header no reader takes are added to skipped. */
    void collectFiles (const juce::File& start, juce::Array<ImportEntry>& entries, juce::StringArray& skipped);

    /** Answers the type name of a file (as audioFileTypeName does); safe on any thread. */
    using TypeNamer = std::function<juce::String (const juce::File&)>;

    /** A namer that answers what audioFileTypeName answers now, for the worker. [message thread] */
    TypeNamer makeTypeNamer() const;

    /** collectFiles with a namer; stops early (with what it has) once the job is cancelled. [any thread] */
    static void collectFiles (const juce::File& start, juce::Array<ImportEntry>& entries, juce::StringArray& skipped,
                              const TypeNamer& namer, const LibraryWorker::Job* job);

    /** Writes or revives the rows of the entries (last first) and links them to the tags, in one
        transaction that commits only when everything succeeded; the rows as they are then,
        with their names, paths, ratings and all their tags. */
    juce::Result importFiles (const juce::Array<ImportEntry>& entries, juce::Array<ImportedRow>& rows,
                              const juce::Array<int>& tagIds);

    /** importFiles on a given connection; rolls back once the job is cancelled. [any thread] */
    static juce::Result importFiles (SQLLiteConnection& connection, const juce::Array<ImportEntry>& entries,
                                     juce::Array<ImportedRow>& rows, const juce::Array<int>& tagIds,
                                     const LibraryWorker::Job* job);

    /** Links one tag to the files, or removes those links, in one transaction on the worker; a
        recount follows. When the write fails, onFailure runs (it puts the items in memory back)
        and the user is told. */
    void addTagToFiles (const juce::Array<int>& fileIds, int tagId, std::function<void()> onFailure = {});
    void removeTagFromFiles (const juce::Array<int>& fileIds, int tagId, std::function<void()> onFailure = {});

    /** Stores an item dragged onto a tag and links it to the first tag: a new path gets a row, a
        known path keeps its row, a deleted row comes back under its id without its old links and
        with the new name and type. No tag given: the item is stored, no link made. Runs on the
        worker; then the search restarts. */
    void addItemToTag (const juce::String& name, const juce::String& type, const juce::String& path,
                       const juce::Array<int>& tagIds);

    /** Stores every item of a drop and links it to the first tag, as one job in one transaction. */
    void addItemsToTag (const juce::Array<ImportEntry>& items, const juce::Array<int>& tagIds);

    /** Marks rows deleted (or not) on the worker; then the search restarts and a full recount
        follows. A failed write sets writeFailed (when given) and is told to the user. */
    void writeDeleted (const juce::Array<int>& ids, bool deleted, std::shared_ptr<bool> writeFailed);

    /** Deletes links whose tag or file row does not exist (the library does it when it goes). */
    void removeOrphanLinks();

    //==============================================================================
    void databaseChanged (SQLLiteDB*) override;
    void databaseProblem (SQLLiteDB*, const juce::String& message) override;
    juce::Result checkDatabase (SQLLiteDB&, SQLLiteConnection&) override;

    /** The grid's rows and cols, the player's vol and tun, listen and random, then "database". */
    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;

    /** Restores the parameters, then the database file when one is stored (a missing file
        keeps the current one). */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    juce::String getPropertySectionName() override          { return "Tagomat"; }

    /** The rows of the tag grid's "cols" and "rows", then those of the panel row maker. */
    juce::Array<juce::PropertyComponent*> getPropertyComponents() override;

    /** Adds rows that the library's views make ("create DB", "db") after the parameter rows;
        the views install it. */
    using PanelRowMaker = std::function<void (Tagomat&, juce::Array<juce::PropertyComponent*>&)>;
    static void setPanelRowMaker (PanelRowMaker maker);

    void filenameComponentChanged (juce::FilenameComponent*) override {}

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void parameterChanged (core::Parameter* changed, core::TarqHistory* history) override;
    void filterChanged();
    void selectionChanged();
    void changeLinks (const juce::Array<int>& fileIds, int tagId, bool add, std::function<void()> onFailure);
    void writeRows (const juce::String& whatFor, const juce::String& sql, juce::Array<SQLValues> rows,
                    std::function<void (const juce::Result&)> finish);
    static juce::Result linkFilesToTags (SQLLiteConnection& connection, const juce::Array<int>& fileIds,
                                  const juce::Array<int>& tagIds);
    void seedDefaultTags();
    void reportMissingFile (const juce::String& path);
    void tellUser (const juce::String& message);

    /** The press on a slider of "quality" that the release ends. */
    struct RatingGesture : public core::ParameterInteractionListener
    {
        explicit RatingGesture (Tagomat& owner) : library (owner) {}
        void mouseDownOnParameter (core::Parameter*, const juce::MouseEvent&) override;
        void mouseUpOnParameter (core::Parameter*, const juce::MouseEvent&) override;

        Tagomat& library;
        bool active = false;
        bool rated = false;                         // "quality" changed since the press
        std::vector<std::pair<juce::WeakReference<TaggedItem>, double>> ratingsBefore;  // at the first change
    };

    Results results;
    TagCollection tags;
    TagGrit tagGrit;
    core::SimpleParameter quality { "quality", 0.0, 1.0, 0.0 };
    core::OnOffParameter listen { "listen", true };
    core::OnOffParameter random { "random", false };
    core::SimpleNamableObject searchText;
    juce::HashMap<juce::String, ItemTypeEntry*> itemTypes { 101 };
    juce::OwnedArray<ItemTypeEntry> itemTypeEntries;
    std::unique_ptr<SQLLiteDB> db;
    std::unique_ptr<sampler::AudioFilePlayer> ownedPlayer;
    sampler::AudioFilePlayer* player = nullptr;
    juce::WeakReference<TaggedItem> lastPreviewed;
    juce::Array<int> selectedIds;
    juce::Array<int> lastSelection;                 // the selection auto-listen last acted on
    int lastCurrentIndex = -1;
    bool followingSelection = false;                // "quality" shows the current result's rating
    juce::StringArray toldProblems;                 // each problem is told once per file in use
    juce::ChangeBroadcaster importBroadcaster;
    std::map<int, std::shared_ptr<std::atomic<int>>> importProgress;   // job id: files found so far
    RatingGesture ratingGesture { *this };
    std::unique_ptr<LibraryWorker> worker;          // made after the database, gone first

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tagomat)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tagomat)
};

} // namespace tarq::library
