// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a tagged item to its row: renames, relocations (with the merge onto a row that holds
// the new path already) and new rows, and the undoable rename.
#include "TaggedItem.h"

#include "SQLLiteTransaction.h"
#include "Tagomat.h"

#include "Tarqlib/gui/UserChoices.h"

#include <sqlite3.h>

namespace tarq::library
{

// Writes an item's name and path to its row and makes renames undoable. setFile() takes the new
// path and calls save(), which finds the row by id, else by path, else inserts one, and then
// updates it or merges it into another row that holds the path. These steps share one transaction;
// after it the user is told of a failure or a merge and the search runs again.
// UndoableChangeAction keeps a state from before and one from after the rename, and sends a copy
// of either through the same save().
void TaggedItem::setFile (const juce::File& file)
{
    // Loaded first: a later load() would overwrite the new path with the row's old one, and save()
    // would write a name that was never read.
    loadIfNeeded();
    path = file.getFullPathName();
    pathChanged = true;
    save();
}

juce::Result TaggedItem::save()
{
    auto* owner = library.get();

    if (owner == nullptr)
        return juce::Result::fail ("the item belongs to no library");

    auto& db = owner->getDatabase();
    juce::Result opened = juce::Result::ok();
    auto connection = db.openConnection (opened);

    if (connection == nullptr)
        return opened;

    const auto name = SimpleNamableObject::getName();
    bool merged = false;

    // A lambda called at once, so that its early returns still lead to the steps below, and so
    // that the scope, which refers to the connection, ends before connection.reset().
    auto written = [&]() -> juce::Result
    {
        SQLLiteWriteScope scope (*connection);

        if (! scope.hasBegun())
            return juce::Result::fail (connection->getErrorMessage());

        auto fail = [&connection] { return juce::Result::fail (connection->getErrorMessage()); };
        int code = SQLITE_OK;
        juce::String rowPath;
        bool hasRow = false;

        if (id > 0)
        {
            auto row = connection->prepare ("SELECT path FROM data WHERE id=?", code);
            row.bindAll ({ id });
            code = row.step();
            hasRow = code == SQLITE_ROW;

            if (hasRow)
                rowPath = row.getColumnText (0);
            else if (code != SQLITE_DONE)
                return fail();
        }

        if (! hasRow)
        {
            // Not stored yet: the row that holds the path is this item's, else a new one is made.
            const int known = connection->queryInt ("SELECT id FROM data WHERE path=?", { path }, 0);

            if (known > 0)
            {
                id = known;
                hasRow = true;
                // Equal paths lead to the update of the name alone further down.
                rowPath = path;
            }
            else
            {
                const auto typeName = type.isNotEmpty() ? type : owner->audioFileTypeName (juce::File (path));

                if (connection->run ("INSERT INTO data (path,type,name,date) VALUES (?,?,?,current_timestamp)",
                                     { path, typeName, name }) != SQLITE_DONE)
                    return fail();

                id = (int) connection->getLastInsertId();
                return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
            }
        }

        if (rowPath != path)
        {
            // Example: item 7 moves to a path that row 12 holds. The tags of row 7 are added to
            // row 12, where OR IGNORE passes over links that would break a uniqueness constraint.
            // Row 7 then loses its links and is marked deleted, row 12 is unmarked and takes the
            // name, and the item's id becomes 12.
            const int holder = connection->queryInt ("SELECT id FROM data WHERE path=? AND id<>?", { path, id }, 0);

            if (holder > 0)
            {
                // The library knows the new path already: this row's links join that row's,
                // this row is marked deleted, and the item becomes that row.
                if (connection->run ("INSERT OR IGNORE INTO tags_files (file,tag) SELECT ?,tag FROM tags_files WHERE file=?",
                                     { holder, id }) != SQLITE_DONE
                    || connection->run ("DELETE FROM tags_files WHERE file=?", { id }) != SQLITE_DONE
                    || connection->run ("UPDATE data SET deleted=1 WHERE id=?", { id }) != SQLITE_DONE
                    || connection->run ("UPDATE data SET deleted=0, name=? WHERE id=?", { name, holder }) != SQLITE_DONE)
                    return fail();

                id = holder;
                merged = true;
                return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
            }

            if (connection->run ("UPDATE data SET path=?, name=? WHERE id=?", { path, name, id }) != SQLITE_DONE)
                return fail();
        }
        else if (connection->run ("UPDATE data SET name=? WHERE id=?", { name, id }) != SQLITE_DONE)
        {
            return fail();
        }

        return scope.commit() == SQLITE_OK ? juce::Result::ok() : fail();
    }();

    connection.reset();
    pathChanged = false;

    if (written.failed())
        db.reportProblem ("save the item", SQLITE_ERROR, written.getErrorMessage());
    else if (merged)
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::info, "library",
                                                    "'" + juce::File (path).getFileName()
                                                        + "' is in the library already: the two entries were merged into one, "
                                                          "with the tags of both.");

    // Runs after a failed write too, so the results are searched anew in either case.
    owner->getResults().restartWith (owner->getTagGrit().getSelectedTags(), {});
    return written;
}

//==============================================================================
TaggedItem::UndoableChangeAction::UndoableChangeAction (TaggedItem& item, const TaggedItem& newState)
    : live (&item), library (item.getLibrary())
{
    item.ensureLoaded();
    before = std::make_unique<TaggedItem> (item);
    after = std::make_unique<TaggedItem> (newState);
}

bool TaggedItem::UndoableChangeAction::apply (const TaggedItem& state)
{
    if (library.get() == nullptr)
        return false;

    // save() can change the id, by a merge or an insert, so it works on a copy and the stored
    // state stays as it was for the next undo or redo.
    TaggedItem row (state);

    if (row.save().failed())
        return false;

    if (auto* item = live.get())
        item->copyFrom (state);
    else if (auto* owner = library.get())
        owner->getResults().restartSearch();

    return true;
}

} // namespace tarq::library
