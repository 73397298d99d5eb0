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
        if (! visited.insert (folder.getLinkedTarget().getFullPathName()).second)
            return;

        auto* listing = opendir (folder.getFullPathName().toRawUTF8());

        if (listing == nullptr)
            return;

        juce::Array<juce::File> childFiles, childFolders;

        while (auto* entry = readdir (listing))
        {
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
                if (! child.isDirectory())
                    childFiles.add (child);
                else if (! child.isSymbolicLink())
                    childFolders.add (child);
            }
        }

        closedir (listing);
        childFiles.sort();
        childFolders.sort();
        files.addArray (childFiles);

        for (int i = childFolders.size(); --i >= 0;)
            folders.add (childFolders.getReference (i));
    }

    /** Whether a reader takes each file's header, read on several threads: each check opens
        its file, so a tree of many small files is bound by the file system's latency. */
    std::vector<char> checkHeaders (const juce::Array<juce::File>& files)
    {
        std::vector<char> readable ((size_t) files.size(), 0);
        std::atomic<int> next { 0 };
        auto* formats = sampler::AudioFormatManagerEx::getInstance();

        auto work = [&]
        {
            for (int i = next++; i < files.size(); i = next++)
                readable[(size_t) i] = formats->openAudioFile (files.getReference (i)).reader != nullptr ? 1 : 0;
        };

        const int numThreads = juce::jlimit (1, 16, juce::jmin (juce::SystemStats::getNumCpus(), files.size() / 64 + 1));
        std::vector<std::thread> threads;

        for (int t = 1; t < numThreads; ++t)
            threads.emplace_back (work);

        work();

        for (auto& thread : threads)
            thread.join();

        return readable;
    }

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

    if (auto* entry = findItemType (formatName))
        return entry->descriptor->getTypeName();

    return formatName;
}

void Tagomat::collectFiles (const juce::File& start, juce::Array<ImportEntry>& entries, juce::StringArray& skipped)
{
    juce::Array<juce::File> folders, files;
    std::set<juce::String> visited;

    if (start.isDirectory())
        folders.add (start);
    else
        files.add (start);

    // An iterative walk, depth first, every folder's files before its sub-folders.
    while (! folders.isEmpty())
        listFolder (folders.removeAndReturn (folders.size() - 1), folders, files, visited);

    juce::Array<juce::File> candidates;
    juce::StringArray types;

    for (auto& file : files)
    {
        const auto type = audioFileTypeName (file);

        if (type.isNotEmpty())
        {
            candidates.add (file);
            types.add (type);
        }
    }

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

            link.reset();
        }
    }

    return juce::Result::ok();
}

juce::Result Tagomat::importFiles (const juce::Array<ImportEntry>& entries, juce::Array<ImportedRow>& rows,
                                   const juce::Array<int>& tagIds)
{
    juce::Result opened = juce::Result::ok();
    auto connection = db->openConnection (opened);

    if (connection == nullptr)
        return juce::Result::fail ("the files: " + opened.getErrorMessage());

    SQLLiteWriteScope scope (*connection);

    if (! scope.hasBegun())
        return juce::Result::fail ("the files: " + connection->getErrorMessage());

    int code = SQLITE_OK;
    auto find = connection->prepare ("SELECT id,quality FROM data WHERE path=?", code);
    auto revive = connection->prepare ("UPDATE data SET deleted=0 WHERE id=?", code);
    auto insert = connection->prepare ("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)", code);
    auto tagsOf = connection->prepare ("SELECT tag FROM tags_files WHERE file=?", code);

    if (! find.isValid() || ! revive.isValid() || ! insert.isValid() || ! tagsOf.isValid())
        return juce::Result::fail ("the files: " + connection->getErrorMessage());

    auto failAt = [&] (const ImportEntry& entry)
    {
        return juce::Result::fail ("'" + entry.name + "' (" + connection->getErrorMessage() + ")");
    };

    juce::Array<int> ids;
    juce::Array<bool> isNew;

    for (int i = entries.size(); --i >= 0;)
    {
        const auto& entry = entries.getReference (i);
        ImportedRow row;
        row.type = entry.type;

        find.bindAll ({ entry.path });
        code = find.step();

        if (code == SQLITE_ROW)
        {
            // A known path keeps its row, its id, its rating and its tags.
            row.id = find.getColumnInt (0);
            row.quality = readQuality (find, 1);
            find.reset();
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

    const auto linked = linkFilesToTags (*connection, ids, tagIds);

    if (linked.failed())
        return juce::Result::fail ("the files' tags (" + linked.getErrorMessage() + ")");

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

        while ((code = tagsOf.step()) == SQLITE_ROW)
            row.tagIds.add (tagsOf.getColumnInt (0));

        tagsOf.reset();

        if (code != SQLITE_DONE)
            return juce::Result::fail ("the files' tags (" + connection->getErrorMessage() + ")");
    }

    find.finalize();
    revive.finalize();
    insert.finalize();
    tagsOf.finalize();

    if (scope.commit() != SQLITE_OK)
        return juce::Result::fail ("the files (" + connection->getErrorMessage() + ")");

    return juce::Result::ok();
}

void Tagomat::addFiles (const juce::StringArray& paths, juce::Array<int> tagIds)
{
    // The running search is superseded before the results are cleared, so none of its rows
    // mixes with the imported ones.
    results.supersedeSearch();
    results.clear();
    results.sendChangeMessage();

    if (db->getFile() == juce::File())
    {
        tellUser ("The library has no database, so nothing was added. Choose a database file first.");
        return;
    }

    if (tagIds.isEmpty())
        tagIds = tagGrit.getSelectedTags();

    juce::Array<ImportEntry> entries;
    juce::StringArray skipped;

    for (int i = paths.size(); --i >= 0;)
    {
        if (juce::File::isAbsolutePath (paths[i]))
            collectFiles (juce::File (paths[i]), entries, skipped);
        else
            skipped.add (paths[i]);
    }

    juce::Array<ImportedRow> rows;
    const auto imported = importFiles (entries, rows, tagIds);

    if (imported.failed())
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "library import",
                                                    "Could not import " + imported.getErrorMessage()
                                                        + ". Nothing was added to the library.");
        return;
    }

    if (! skipped.isEmpty())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::info, "library import", describeSkipped (skipped));

    juce::OwnedArray<TaggedItem> items;

    for (auto& row : rows)
        items.add (new TaggedItem (this, row.id, row.quality, row.type, row.tagIds));

    results.addItems (items);
    results.selectAll();
    tagGrit.updateCounts (1);
}

//==============================================================================
juce::Result Tagomat::changeLinks (const juce::Array<int>& fileIds, int tagId, bool add)
{
    juce::Result written = juce::Result::ok();
    {
        SQLLiteTransaction transaction (add ? "INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)"
                                            : "DELETE FROM tags_files WHERE file=? AND tag=?",
                                        *db, add ? "put the tag on the files" : "take the tag off the files");

        for (int i = fileIds.size(); --i >= 0;)
            transaction.run ({ fileIds[i], tagId });

        written = transaction.commit();
    }

    tagGrit.updateCounts (1);
    return written;
}

juce::Result Tagomat::addTagToFiles (const juce::Array<int>& fileIds, int tagId)
{
    return changeLinks (fileIds, tagId, true);
}

juce::Result Tagomat::removeTagFromFiles (const juce::Array<int>& fileIds, int tagId)
{
    return changeLinks (fileIds, tagId, false);
}

juce::Result Tagomat::addItemToTag (const juce::String& name, const juce::String& type, const juce::String& path,
                                    const juce::Array<int>& tagIds)
{
    const juce::ScopedLock sl (db->getLock());
    juce::Result opened = juce::Result::ok();
    auto connection = db->openConnection (opened);

    if (connection == nullptr)
        return opened;

    auto written = [&]() -> juce::Result
    {
        SQLLiteWriteScope scope (*connection);

        if (! scope.hasBegun())
            return juce::Result::fail (connection->getErrorMessage());

        auto fail = [&connection] { return juce::Result::fail (connection->getErrorMessage()); };
        const int known = connection->queryInt ("SELECT id FROM data WHERE path=?", { path }, 0);
        int fileId = known;

        if (known < 1)
        {
            if (connection->run ("INSERT INTO data (name,path,type,date) VALUES (?,?,?,current_timestamp)",
                                 { name, path, type }) != SQLITE_DONE)
                return fail();

            fileId = (int) connection->getLastInsertId();
        }
        else if (connection->queryInt ("SELECT deleted FROM data WHERE id=?", { known }, 0) > 0)
        {
            // A deleted row comes back as this item: its old links go, its name and type follow.
            if (connection->run ("DELETE FROM tags_files WHERE file=?", { known }) != SQLITE_DONE
                || connection->run ("UPDATE data SET deleted=0, type=?, name=? WHERE id=?", { type, name, known }) != SQLITE_DONE)
                return fail();
        }

        if (! tagIds.isEmpty()
            && connection->run ("INSERT OR IGNORE INTO tags_files (file,tag) VALUES (?,?)", { fileId, tagIds[0] }) != SQLITE_DONE)
            return fail();

        return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
    }();

    connection.reset();

    if (written.failed())
        db->reportProblem ("store the item", SQLITE_ERROR, written.getErrorMessage());

    results.restartWith (tagGrit.getSelectedTags(), {});
    tagGrit.updateCounts (1);
    return written;
}

void Tagomat::removeOrphanLinks()
{
    if (db->getFile() != juce::File())
        db->execute ("DELETE FROM tags_files WHERE tag NOT IN (SELECT id FROM tags) OR file NOT IN (SELECT id FROM data)",
                     {}, this, true);
}

} // namespace tarq::library
