// SPDX-License-Identifier: GPL-3.0-or-later
// The library's writes of content: importing files and folders, storing a dragged item under a
// tag, adding and removing the links of a tag, and removing links that point nowhere.
#include "Tagomat.h"

#include "SQLLiteTransaction.h"

#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"

#include <sqlite3.h>

#include <atomic>
#include <dirent.h>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace tarq::library
{

namespace
{
    /** Adds the folder's children to the walk in name order; folders reached through a link
        are not entered (a link to a parent would never end), and no folder is entered twice.
        The kinds of the entries come from the folder listing itself, so a child costs no look-up
        of its own (only a link or an entry of unknown kind does). */
    void listFolder (const juce::File& folder, juce::Array<juce::File>& folders, juce::Array<juce::File>& files,
                     std::set<juce::String>& visited)
    {
        // The folder is marked by the path its link points to, and before it is opened, so the
        // same folder reached under another path, or one that cannot be opened, is not tried a
        // second time in this walk.
        if (! visited.insert (folder.getLinkedTarget().getFullPathName()).second)
            return;

        auto* listing = opendir (folder.getFullPathName().toRawUTF8());

        // A folder that cannot be opened adds nothing and is not reported; the walk goes on with
        // the others.
        if (listing == nullptr)
            return;

        juce::Array<juce::File> childFiles, childFolders;

        while (auto* entry = readdir (listing))
        {
            // The name is copied here because the next readdir may overwrite the entry.
            const auto name = juce::String::fromUTF8 (entry->d_name);

            if (name == "." || name == "..")
                continue;

            const auto child = folder.getChildFile (name);

            if (entry->d_type == DT_REG)
                childFiles.add (child);
            else if (entry->d_type == DT_DIR)
                childFolders.add (child);
            else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                // isDirectory looks through a link, so the link test has to follow it: a link to a
                // folder is dropped, while a link to a file counts as a file. A dangling link also
                // lands among the files and is left for the later checks to sort out.
                if (! child.isDirectory())
                    childFiles.add (child);
                else if (! child.isSymbolicLink())
                    childFolders.add (child);
            }
        }

        // readdir promises no order, so the sorts below are what makes two walks of the same tree
        // give the same sequence.
        closedir (listing);
        childFiles.sort();
        childFolders.sort();
        files.addArray (childFiles);

        // The walk takes its next folder from the end of the array, so the children go in
        // backwards: for a, b, c the array ends c, b, a, and a is visited next.
        for (int i = childFolders.size(); --i >= 0;)
            folders.add (childFolders.getReference (i));
    }

    /** Whether a reader takes each file's header, read on several threads: each check opens
        its file, so a tree of many small files is bound by the file system's latency. */
    std::vector<char> checkHeaders (const juce::Array<juce::File>& files)
    {
        // One char per file and not vector<bool>, whose elements share bytes: the threads write
        // different elements at the same time, which is only defined when each is a memory
        // location of its own.
        std::vector<char> readable ((size_t) files.size(), 0);
        // The next file that no thread has claimed yet. Handing out indices one by one lets a
        // thread that met quick files take more of them, where fixed shares would leave it idle.
        std::atomic<int> next { 0 };
        auto* formats = sampler::AudioFormatManagerEx::getInstance();

        auto work = [&]
        {
            // The atomic post-increment gives each index to exactly one thread. Each thread
            // overshoots the end once, which is harmless as the bound is tested before the index
            // is used.
            for (int i = next++; i < files.size(); i = next++)
                readable[(size_t) i] = formats->openAudioFile (files.getReference (i), sampler::AudioFormatManagerEx::headerBufferBytes).reader != nullptr ? 1 : 0;
        };

        // One thread per 64 files begun, limited by the CPU count and by 16. With 8 CPUs, 10 files
        // give 10 / 64 + 1 = 1 thread, 200 files give 4, and 640 files would give 11 but get 8.
        const int numThreads = juce::jlimit (1, 16, juce::jmin (juce::SystemStats::getNumCpus(), files.size() / 64 + 1));
        std::vector<std::thread> threads;

        // Counts from 1 because the calling thread does a share of the work itself; with
        // numThreads at 1 no thread is started.
        for (int t = 1; t < numThreads; ++t)
            threads.emplace_back (work);

        work();

        // The threads hold references to the locals of this function, so all of them must have
        // ended before it returns.
        for (auto& thread : threads)
            thread.join();

        return readable;
    }

    // Expects at least one name, which the caller checks. At most three are quoted: five names
    // give "5 files were skipped" with the first three as examples.
    juce::String describeSkipped (const juce::StringArray& names)
    {
        if (names.size() == 1)
            return "1 file was skipped: it could not be read as audio, '" + names[0] + "'.";

        juce::StringArray examples;

        for (int i = 0; i < juce::jmin (3, names.size()); ++i)
            examples.add ("'" + names[i] + "'");

        return juce::String (names.size()) + " files were skipped: they could not be read as audio, e.g. "
             + examples.joinIntoString (", ") + ".";
    }
}

//==============================================================================
juce::String Tagomat::audioFileTypeName (const juce::File& file) const
{
    const auto formatName = sampler::AudioFormatManagerEx::getInstance()->getFormatNameFor (file);

    if (formatName.isEmpty())
        return {};

    // A registered kind's own type name wins over the format's name, so an import stores the name
    // by which that kind is known here.
    if (auto* entry = findItemType (formatName))
        return entry->descriptor->getTypeName();

    return formatName;
}

// The form without a job: it cannot be cancelled and runs to its end on the calling thread.
void Tagomat::collectFiles (const juce::File& start, juce::Array<ImportEntry>& entries, juce::StringArray& skipped)
{
    collectFiles (start, entries, skipped, makeTypeNamer(), nullptr);
}

Tagomat::TypeNamer Tagomat::makeTypeNamer() const
{
    // The kinds are read here, on the message thread; the worker only reads the copy.
    std::map<juce::String, juce::String> typeOfFormat;

    // Every known format gets an entry, also one without a registered kind, which maps to its own
    // name. The answers therefore match those of audioFileTypeName at this moment.
    for (auto* format : *sampler::AudioFormatManagerEx::getInstance())
    {
        const auto formatName = format->getFormatName();
        auto* entry = findItemType (formatName);
        typeOfFormat[formatName] = entry != nullptr ? entry->descriptor->getTypeName() : formatName;
    }

    // The map is captured by value, so the namer never touches the library. A kind registered
    // later is not seen by a namer made before.
    return [typeOfFormat] (const juce::File& file) -> juce::String
    {
        const auto formatName = sampler::AudioFormatManagerEx::getInstance()->getFormatNameFor (file);

        if (formatName.isEmpty())
            return {};

        const auto found = typeOfFormat.find (formatName);
        return found != typeOfFormat.end() ? found->second : formatName;
    };
}

// Works in three passes: the walk gathers files, the namer keeps those with an audio format, and
// the header check divides these into entries and skipped. Both arrays are only appended to, so
// one pair can collect several starts. The visited set belongs to one call, so overlapping starts
// can yield the same file twice.
void Tagomat::collectFiles (const juce::File& start, juce::Array<ImportEntry>& entries, juce::StringArray& skipped,
                            const TypeNamer& namer, const LibraryWorker::Job* job)
{
    juce::Array<juce::File> folders, files;
    std::set<juce::String> visited;

    // A start that is itself a link to a folder is entered; the rule against links applies to what
    // lies below it. A start that does not exist is treated as a file.
    if (start.isDirectory())
        folders.add (start);
    else
        files.add (start);

    auto cancelled = [job] { return job != nullptr && job->isCancelled(); };

    // An iterative walk, depth first, every folder's files before its sub-folders.
    while (! folders.isEmpty() && ! cancelled())
        listFolder (folders.removeAndReturn (folders.size() - 1), folders, files, visited);

    juce::Array<juce::File> candidates;
    juce::StringArray types;

    // A file for which the namer answers an empty name is dropped silently, so the covers and text
    // files in a sample folder do not show up as skipped.
    for (auto& file : files)
    {
        const auto type = namer (file);

        if (type.isNotEmpty())
        {
            // candidates and types grow together, as they are read by the same index below.
            candidates.add (file);
            types.add (type);
        }
    }

    // The last test for a cancel in this method: the header check that follows runs through all
    // candidates once it has started.
    if (cancelled())
        return;

    // The header is read, never the samples: a file that no reader takes is named instead.
    const auto readable = checkHeaders (candidates);

    for (int i = 0; i < candidates.size(); ++i)
    {
        const auto& file = candidates.getReference (i);

        if (readable[(size_t) i] != 0)
            entries.add ({ file.getFileName(), types[i], file.getFullPathName() });
        else
            skipped.add (file.getFileName());
    }
}

// Opens no transaction of its own; the caller holds one, and a failure returned here must make it
// leave without committing. With no tags the loops do nothing and the result is ok.
juce::Result Tagomat::linkFilesToTags (SQLLiteConnection& connection, const juce::Array<int>& fileIds,
                                       const juce::Array<int>& tagIds)
{
    int code = SQLITE_OK;
    auto link = connection.prepare ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)", code);

    if (code != SQLITE_OK)
        return juce::Result::fail (connection.getErrorMessage());

    for (int f = fileIds.size(); --f >= 0;)
    {
        for (int t = tagIds.size(); --t >= 0;)
        {
            link.bindAll ({ fileIds[f], tagIds[t] });

            if (link.step() != SQLITE_DONE)
                return juce::Result::fail (connection.getErrorMessage());

            // SQLite refuses new values for a statement that was stepped and not reset, so the
            // next bindAll depends on this.
            link.reset();
        }
    }

    return juce::Result::ok();
}

// The form for a direct call: it opens a connection of its own for the duration of the import and
// passes no job, so it cannot be cancelled.
juce::Result Tagomat::importFiles (const juce::Array<ImportEntry>& entries, juce::Array<ImportedRow>& rows,
                                   const juce::Array<int>& tagIds)
{
    juce::Result opened = juce::Result::ok();
    auto connection = db->openConnection (opened);

    if (connection == nullptr)
        return juce::Result::fail ("the files: " + opened.getErrorMessage());

    return importFiles (*connection, entries, rows, tagIds, nullptr);
}

juce::Result Tagomat::importFiles (SQLLiteConnection& connectionToUse, const juce::Array<ImportEntry>& entries,
                                   juce::Array<ImportedRow>& rows, const juce::Array<int>& tagIds,
                                   const LibraryWorker::Job* job)
{
    auto* connection = &connectionToUse;
    auto cancelled = [job] { return job != nullptr && job->isCancelled(); };
    // Every return before scope.commit() leaves the transaction uncommitted, which is how a
    // failure or a cancel in the middle also takes back the rows already written.
    SQLLiteWriteScope scope (*connection);

    if (! scope.hasBegun())
        return juce::Result::fail ("the files: " + connection->getErrorMessage());

    int code = SQLITE_OK;
    auto find = connection->prepare ("SELECT id,quality,name FROM data WHERE path=?", code);
    auto revive = connection->prepare ("UPDATE data SET deleted=0 WHERE id=?", code);
    auto insert = connection->prepare ("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)", code);
    auto tagsOf = connection->prepare ("SELECT tag FROM tags_files WHERE file=?", code);

    // Each prepare overwrites code, so after four of them it only tells about the last; the
    // statements themselves are asked instead.
    if (! find.isValid() || ! revive.isValid() || ! insert.isValid() || ! tagsOf.isValid())
        return juce::Result::fail ("the files: " + connection->getErrorMessage());

    // The message is the connection's latest error, so this has to be called directly after the
    // failing step, before another statement runs.
    auto failAt = [&] (const ImportEntry& entry)
    {
        return juce::Result::fail ("'" + entry.name + "' (" + connection->getErrorMessage() + ")");
    };

    // ids, isNew and rows are matched by index, which requires that rows comes in empty.
    juce::Array<int> ids;
    juce::Array<bool> isNew;

    // The entries a, b, c give the rows c, b, a. A path that occurs twice is inserted at its first
    // turn and found at its second, because the transaction sees its own writes.
    for (int i = entries.size(); --i >= 0;)
    {
        if (cancelled())
            return juce::Result::fail ("cancelled");

        const auto& entry = entries.getReference (i);
        ImportedRow row;
        row.type = entry.type;
        row.name = entry.name;
        row.path = entry.path;

        find.bindAll ({ entry.path });
        // code keeps the answer of find until isNew is filled at the end of this pass. The steps
        // of revive and insert are compared directly and not stored in it, or a new row could be
        // taken for a known one.
        code = find.step();

        if (code == SQLITE_ROW)
        {
            // A known path keeps its row, its id, its rating and its tags.
            row.id = find.getColumnInt (0);
            row.quality = readQuality (find, 1);
            row.name = find.getColumnText (2);
            // The columns belong to the current row and are gone after the reset, so they are all
            // read first.
            find.reset();
            // Runs for every known row; for one that was not marked deleted it changes nothing.
            revive.bindAll ({ row.id });

            if (revive.step() != SQLITE_DONE)
                return failAt (entry);

            revive.reset();
        }
        else if (code == SQLITE_DONE)
        {
            find.reset();
            insert.bindAll ({ entry.name, entry.path, entry.type });

            if (insert.step() != SQLITE_DONE)
                return failAt (entry);

            insert.reset();
            // Must be read before the next insert on this connection, which would replace the id.
            row.id = (int) connection->getLastInsertId();
        }
        else
        {
            return failAt (entry);
        }

        ids.add (row.id);
        isNew.add (code == SQLITE_DONE);
        rows.add (std::move (row));
    }

    // The links follow once all rows have their ids, and before the tags are read back, so that a
    // known row's list holds its old tags as well as the given ones.
    const auto linked = linkFilesToTags (*connection, ids, tagIds);

    if (linked.failed())
        return juce::Result::fail ("the files' tags (" + linked.getErrorMessage() + ")");

    // Repeated tags are dropped so that the list in memory matches the single link that each has:
    // 3, 5, 3 becomes 3, 5.
    juce::Array<int> givenTags;

    for (auto tag : tagIds)
        givenTags.addIfNotAlreadyThere (tag);

    for (int r = 0; r < rows.size(); ++r)
    {
        auto& row = rows.getReference (r);

        // A new row carries the given tags and nothing else; a known one also its own.
        if (isNew[r])
        {
            row.tagIds = givenTags;
            continue;
        }

        tagsOf.bindAll ({ row.id });

        // SQLITE_DONE is the normal end of the rows. Any other code also ends the loop and is kept
        // for the test after the reset.
        while ((code = tagsOf.step()) == SQLITE_ROW)
            row.tagIds.add (tagsOf.getColumnInt (0));

        tagsOf.reset();

        if (code != SQLITE_DONE)
            return juce::Result::fail ("the files' tags (" + connection->getErrorMessage() + ")");
    }

    // The statements are released before the commit, so none of them is still open on the
    // connection when the transaction ends.
    find.finalize();
    revive.finalize();
    insert.finalize();
    tagsOf.finalize();

    // The last moment at which a cancel can take effect; after the commit the import stands.
    if (cancelled())
        return juce::Result::fail ("cancelled");

    if (scope.commit() != SQLITE_OK)
        return juce::Result::fail ("the files (" + connection->getErrorMessage() + ")");

    return juce::Result::ok();
}

// Prepares everything that needs the message thread, then queues one job: work walks, imports and
// builds the items on the worker, and finish puts them into the results. The method returns before
// any of that is done.
int Tagomat::addFiles (const juce::StringArray& paths, juce::Array<int> tagIds)
{
    // Without a database no job is queued, and 0 is returned in place of a job id.
    if (db->getFile() == juce::File())
    {
        tellUser ("The library has no database, so nothing was added. Choose a database file first.");
        return 0;
    }

    // The selection is read now, so a change of it while the import waits or runs has no effect.
    // When no tag is selected either, the files are imported without links.
    if (tagIds.isEmpty())
        tagIds = tagGrit.getSelectedTags();

    struct Outcome
    {
        juce::Array<ImportedRow> rows;
        juce::OwnedArray<TaggedItem> items;     // made on the worker, handed over on the message thread
        juce::StringArray skipped;
    };

    // Shared by both callbacks: work fills it and finish reads it afterwards, so it needs no lock.
    auto outcome = std::make_shared<Outcome>();
    // Atomic because the worker stores the count while getImportState reads it on the message
    // thread.
    auto found = std::make_shared<std::atomic<int>> (0);
    auto namer = makeTypeNamer();
    juce::WeakReference<Tagomat> self (this);
    // The id is only known once the job has been added, but finish is built before that. Both
    // share this box, which is filled below, before finish can need it on the message thread.
    auto jobId = std::make_shared<int> (0);

    auto* owner = this;

    auto work = [paths, tagIds, namer, outcome, found, owner] (SQLLiteConnection& connection, LibraryWorker::Job& job)
    {
        juce::Array<ImportEntry> entries;

        for (int i = paths.size(); --i >= 0 && ! job.isCancelled();)
        {
            // juce::File expects an absolute path, so a relative one is listed as skipped, in the
            // form it was given.
            if (juce::File::isAbsolutePath (paths[i]))
                collectFiles (juce::File (paths[i]), entries, outcome->skipped, namer, &job);
            else
                outcome->skipped.add (paths[i]);

            // The count moves after each given path, not after each file. Two folders with 10 and
            // 5 readable files, the second taken first, show 5 and then 15; a single folder shows
            // 0 until it is done.
            found->store (entries.size());
        }

        // A cancelled walk leaves an incomplete list, which must not be imported.
        if (job.isCancelled())
            return juce::Result::fail ("cancelled");

        auto imported = importFiles (connection, entries, outcome->rows, tagIds, &job);

        // The items are made here, so the message thread only takes them over. The library's
        // weak reference was made on the message thread when the library was built.
        if (imported.wasOk())
        {
            outcome->items.ensureStorageAllocated (outcome->rows.size());

            for (auto& row : outcome->rows)
            {
                auto* item = outcome->items.add (new TaggedItem (owner, row.id, row.quality, row.type, row.tagIds));
                item->setRow (row.name, row.path);
            }
        }

        return imported;
    };

    auto finish = [self, outcome, jobId] (const juce::Result& imported, bool cancelled)
    {
        auto* library = self.get();

        if (library == nullptr)
            return;

        // Done for every outcome and before the change message, so a listener that asks
        // getImportState no longer finds this job.
        library->importProgress.erase (*jobId);
        library->importBroadcaster.sendChangeMessage();

        // A cancel is the user's own wish, so it brings no message and the results stay as they
        // are.
        if (cancelled)
            return;

        auto& userChoices = gui::UserChoices::getCurrent();

        // A failure returns before the results are touched, so the list keeps what it showed.
        if (imported.failed())
        {
            userChoices.showMessage (gui::MessageKind::warning, "library import",
                                     "Could not import " + imported.getErrorMessage() + ". Nothing was added to the library.");
            return;
        }

        if (! outcome->skipped.isEmpty())
            userChoices.showMessage (gui::MessageKind::info, "library import", describeSkipped (outcome->skipped));

        // The running search is superseded before the results are cleared, so none of its rows
        // mixes with the imported ones.
        auto& results = library->results;
        results.supersedeSearch();
        // This also happens when every file was skipped; the list is then empty, as nothing was
        // imported.
        results.clear();

        results.addItems (outcome->items);
        results.selectAll();
        library->tagGrit.updateCounts (1);
    };

    *jobId = worker->add (std::make_unique<LibraryWorker::Job> ("import the files", work, finish), true);
    // From here the import counts as running, even if it still waits behind other jobs. The entry
    // shares the counter with work and is removed in finish.
    importProgress[*jobId] = found;
    importBroadcaster.sendChangeMessage();
    return *jobId;
}

Tagomat::ImportState Tagomat::getImportState() const
{
    ImportState state;

    if (! importProgress.empty())
    {
        state.running = true;
        // The map is sorted by id, so the lowest one is reported: with imports 4 and 7 pending it
        // is 4 until that one's finish has removed it.
        state.jobId = importProgress.begin()->first;
        state.filesFound = importProgress.begin()->second->load();
    }

    return state;
}

// The entries stay in importProgress until each job's finish removes them, so getImportState can
// still report an import directly after this call. Other writes of the library are not in the map
// and are not cancelled.
void Tagomat::cancelImports()
{
    for (auto& [id, progress] : importProgress)
        worker->cancel (id);
}

//==============================================================================
namespace
{
    /** One statement run for every row of values in one transaction; nothing is committed once
        a step fails or the job is cancelled. */
    juce::Result runRows (SQLLiteConnection& connection, const juce::String& sql, const juce::Array<SQLValues>& rows,
                          const LibraryWorker::Job& job)
    {
        SQLLiteWriteScope scope (connection);
        auto fail = [&connection] { return juce::Result::fail (connection.getErrorMessage()); };

        if (! scope.hasBegun())
            return fail();

        int code = SQLITE_OK;
        auto statement = connection.prepare (sql, code);

        if (code != SQLITE_OK)
            return fail();

        // With no rows the loop is skipped and an empty transaction is committed, which counts as
        // success.
        for (auto& values : rows)
        {
            if (job.isCancelled())
                return juce::Result::fail ("cancelled");

            statement.bindAll (values);

            if (statement.step() != SQLITE_DONE)
                return fail();

            statement.reset();
        }

        statement.finalize();

        // Catches a cancel that came during the last row, whose test was already passed.
        if (job.isCancelled())
            return juce::Result::fail ("cancelled");

        return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
    }
}

// The common path of the writes that repeat one statement. The job owns copies of the SQL and the
// rows, so nothing of the caller has to outlive this call.
void Tagomat::writeRows (const juce::String& whatFor, const juce::String& sql, juce::Array<SQLValues> rows,
                         std::function<void (const juce::Result&)> finish)
{
    juce::WeakReference<Tagomat> self (this);

    worker->add (std::make_unique<LibraryWorker::Job> (
        whatFor,
        [sql, rows = std::move (rows)] (SQLLiteConnection& connection, LibraryWorker::Job& job)
        {
            return runRows (connection, sql, rows, job);
        },
        [self, whatFor, finish] (const juce::Result& written, bool cancelled)
        {
            // Called for success, failure and cancel alike, and even when the library is gone, so
            // finish has to guard its own access to the library. It runs before the report, so
            // memory is already put right when the user is told.
            if (finish)
                finish (written);

            // A cancel arrives as a failed result too and is filtered out here. Only the message
            // survives in the result, so the general SQLITE_ERROR stands in for the exact code.
            if (written.failed() && ! cancelled)
                if (auto* library = self.get())
                    library->db->reportProblem (whatFor, SQLITE_ERROR, written.getErrorMessage());
        }));
}

void Tagomat::changeLinks (const juce::Array<int>& fileIds, int tagId, bool add, std::function<void()> onFailure)
{
    juce::Array<SQLValues> rows;

    // The order file, tag fits the placeholders of both statements below, so the same rows serve
    // for adding and removing.
    for (int i = fileIds.size(); --i >= 0;)
        rows.add ({ fileIds[i], tagId });

    juce::WeakReference<Tagomat> self (this);

    writeRows (add ? "put the tag on the files" : "take the tag off the files",
               add ? "INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)"
                   : "DELETE FROM tags_files WHERE file=? AND tag=?",
               std::move (rows),
               [self, onFailure] (const juce::Result& written)
               {
                   // Also runs after a cancel, since the links were not written then either and
                   // the items in memory have to go back.
                   if (written.failed() && onFailure)
                       onFailure();

                   // The recount follows a failure as well, so the counts come from what the
                   // database holds.
                   if (auto* library = self.get())
                       library->tagGrit.updateCounts (1);
               });
}

void Tagomat::addTagToFiles (const juce::Array<int>& fileIds, int tagId, std::function<void()> onFailure)
{
    changeLinks (fileIds, tagId, true, std::move (onFailure));
}

void Tagomat::removeTagFromFiles (const juce::Array<int>& fileIds, int tagId, std::function<void()> onFailure)
{
    changeLinks (fileIds, tagId, false, std::move (onFailure));
}

void Tagomat::writeDeleted (const juce::Array<int>& ids, bool deleted, std::shared_ptr<bool> writeFailed)
{
    juce::Array<SQLValues> rows;

    // The values follow the placeholders: the new state first, then the id.
    for (auto id : ids)
        rows.add ({ deleted ? 1 : 0, id });

    juce::WeakReference<Tagomat> self (this);

    writeRows (deleted ? "delete the items" : "bring the items back", "UPDATE data SET deleted=? WHERE id=?",
               std::move (rows),
               [self, writeFailed] (const juce::Result& written)
               {
                   // Set before the search restarts, so that whoever shares the flag can already
                   // read the outcome when the new results arrive.
                   if (writeFailed != nullptr)
                       *writeFailed = written.failed();

                   if (auto* library = self.get())
                   {
                       // Restarts after a failure too: items whose write failed are still unmarked
                       // in the database and can be found again.
                       library->results.restartSearch();
                       library->tagGrit.updateCounts (1);
                   }
               });
}

void Tagomat::addItemToTag (const juce::String& name, const juce::String& type, const juce::String& path,
                            const juce::Array<int>& tagIds)
{
    addItemsToTag ({ ImportEntry { name, type, path } }, tagIds);
}

void Tagomat::addItemsToTag (const juce::Array<ImportEntry>& items, const juce::Array<int>& tagIds)
{
    if (items.isEmpty())
        return;

    // Only the first tag is used: 7, 9 links to 7. The 0 is a placeholder that is never written,
    // as link is false whenever there is no tag.
    const int tag = tagIds.isEmpty() ? 0 : tagIds[0];
    const bool link = ! tagIds.isEmpty();
    juce::WeakReference<Tagomat> self (this);

    auto work = [items, tag, link] (SQLLiteConnection& connection, LibraryWorker::Job& job) -> juce::Result
    {
        SQLLiteWriteScope scope (connection);
        auto fail = [&connection] { return juce::Result::fail (connection.getErrorMessage()); };

        if (! scope.hasBegun())
            return fail();

        for (auto& item : items)
        {
            if (job.isCancelled())
                return juce::Result::fail ("cancelled");

            // 0 means that no row has this path. Three cases follow: no row is inserted, a row
            // marked deleted is renewed, and a live row is left as it is, with its stored name and
            // type.
            const int known = connection.queryInt ("SELECT id FROM data WHERE path=?", { item.path }, 0);
            int fileId = known;

            if (known < 1)
            {
                if (connection.run ("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)",
                                    { item.name, item.path, item.type }) != SQLITE_DONE)
                    return fail();

                // Read before the link is inserted below, since that insert can change the
                // connection's last id.
                fileId = (int) connection.getLastInsertId();
            }
            else if (connection.queryInt ("SELECT deleted FROM data WHERE id=?", { known }, 0) > 0)
            {
                // A deleted row comes back as this item: its old links go, its name and type follow.
                if (connection.run ("DELETE FROM tags_files WHERE file=?", { known }) != SQLITE_DONE
                    || connection.run ("UPDATE data SET deleted=0, type=?, name=? WHERE id=?",
                                       { item.type, item.name, known }) != SQLITE_DONE)
                    return fail();
            }

            // Reached in all three cases; for a live row this link is the only possible change.
            // One failure here undoes the whole drop, including the items before it.
            if (link && connection.run ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)", { fileId, tag }) != SQLITE_DONE)
                return fail();
        }

        return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
    };

    auto finish = [self] (const juce::Result& written, bool cancelled)
    {
        auto* library = self.get();

        if (library == nullptr)
            return;

        if (written.failed() && ! cancelled)
            library->db->reportProblem ("store the item", SQLITE_ERROR, written.getErrorMessage());

        // Done for every outcome, with the tags selected at this moment and not those at the time
        // of the drop.
        library->results.restartWith (library->tagGrit.getSelectedTags(), {});
        library->tagGrit.updateCounts (1);
    };

    // The job is not entered in importProgress, so it neither shows as a running import nor is
    // reached by cancelImports.
    worker->add (std::make_unique<LibraryWorker::Job> ("store the items", work, finish));
}

// Tests whether the rows exist, not whether they are marked deleted. The links of a file with
// deleted=1 therefore stay, and writeDeleted can bring it back with its tags.
void Tagomat::removeOrphanLinks()
{
    // Without a database file there is nothing to clean, so no statement is sent.
    if (db->getFile() != juce::File())
        db->execute ("DELETE FROM tags_files WHERE tag NOT IN (SELECT id FROM tags) OR file NOT IN (SELECT id FROM data)",
                     {}, this, true);
}

} // namespace tarq::library
