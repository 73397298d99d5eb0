// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibrarySchema.h"

#include "SQLLiteConnection.h"
#include "SQLLiteTransaction.h"

#include <sqlite3.h>

namespace tarq::library
{

namespace
{
    // The match is exact, including case. The pointer leads into the static table list, so it
    // stays valid after the call.
    const LibrarySchema::Table* findTable (const juce::String& name)
    {
        for (auto& table : LibrarySchema::getTables())
            if (name == table.name)
                return &table;

        return nullptr;
    }

    /** The user tables of the file (SQLite's own are left out). */
    juce::StringArray readTableNames (SQLLiteConnection& connection, int& code)
    {
        juce::StringArray names;
        // The underscore is escaped because LIKE takes a bare one as any character: a table called
        // "sqlitedata" would then be left out as well.
        auto statement = connection.prepare ("SELECT name FROM sqlite_master WHERE type='table' "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", code);

        if (code != SQLITE_OK)
            return names;

        while ((code = statement.step()) == SQLITE_ROW)
            names.add (statement.getColumnText (0));

        // A finished read is reported as SQLITE_OK, so callers have one value to test. On any
        // other code the list may be partial and must not be used.
        if (code == SQLITE_DONE)
            code = SQLITE_OK;

        return names;
    }

    struct ColumnInfo
    {
        juce::String name;
        // SQLite reports 0 for a column outside the primary key and its position in the key, from
        // 1, for one inside.
        bool isPrimaryKey;
    };

    juce::Array<ColumnInfo> readColumns (SQLLiteConnection& connection, const juce::String& table, int& code)
    {
        juce::Array<ColumnInfo> columns;
        auto statement = connection.prepare ("SELECT name,pk FROM pragma_table_info(?)", code);

        if (code != SQLITE_OK || (code = statement.bind (1, table)) != SQLITE_OK)
            return columns;

        while ((code = statement.step()) == SQLITE_ROW)
            columns.add ({ statement.getColumnText (0), statement.getColumnInt (1) != 0 });

        if (code == SQLITE_DONE)
            code = SQLITE_OK;

        return columns;
    }

    // The texts continue a sentence that the caller begins. Damage and locks are picked out first;
    // other codes give the connection's own message.
    juce::Result failureFor (int code, SQLLiteConnection& connection)
    {
        if (SQLLiteConnection::isCorruption (code))
            return juce::Result::fail ("it is damaged (" + connection.getErrorMessage() + ")");

        if (SQLLiteConnection::isBusy (code))
            return juce::Result::fail ("another program holds it locked");

        return juce::Result::fail (connection.getErrorMessage());
    }

    const juce::Result notOurs = juce::Result::fail ("it is not a library database");
}

//==============================================================================
const std::vector<LibrarySchema::Table>& LibrarySchema::getTables()
{
    // The flag marks the columns a file must already have. SQLite cannot add a PRIMARY KEY or
    // UNIQUE column to an existing table, so those are required; the unmarked ones can be added
    // later. Each column appears in the CREATE text and in the list, and the two must agree: one
    // serves new tables, the other existing ones.
    static const std::vector<Table> tables {
        { "data",
          "CREATE TABLE data (deleted NUMERIC default 0,size NUMERIC,date DATE, name TEXT, type TEXT, "
          "id INTEGER PRIMARY KEY, path TEXT UNIQUE,quality NUMERIC default -1)",
          { { "deleted", "NUMERIC default 0", false },
            { "size", "NUMERIC", false },
            { "date", "DATE", false },
            { "name", "TEXT", false },
            { "type", "TEXT", false },
            { "id", "INTEGER PRIMARY KEY", true },
            { "path", "TEXT UNIQUE", true },
            { "quality", "NUMERIC default -1", false } } },
        { "tags",
          "CREATE TABLE tags (deleted Numeric default 0,  col Numeric, sort Numeric, parent NUMERIC, "
          "name TEXT, id INTEGER PRIMARY KEY)",
          { { "deleted", "Numeric default 0", false },
            { "col", "Numeric", false },
            { "sort", "Numeric", false },
            { "parent", "NUMERIC", false },
            { "name", "TEXT", false },
            { "id", "INTEGER PRIMARY KEY", true } } },
        { "tags_files",
          "CREATE TABLE tags_files (  file NUMERIC, tag NUMERIC , UNIQUE (file,tag))",
          { { "file", "NUMERIC", true },
            { "tag", "NUMERIC", true } } },
        { "paths",
          "CREATE TABLE paths ( path TEXT, id INTEGER PRIMARY KEY)",
          { { "path", "TEXT", false },
            { "id", "INTEGER PRIMARY KEY", true } } }
    };

    return tables;
}

// Only reads. Missing tables and missing optional columns are accepted, since ensure() adds them,
// so a file with no tables passes; an unknown table or column is refused.
juce::Result LibrarySchema::recognise (SQLLiteConnection& connection)
{
    int code = SQLITE_OK;
    const auto names = readTableNames (connection, code);

    if (code != SQLITE_OK)
        return failureFor (code, connection);

    for (auto& name : names)
    {
        auto* table = findTable (name);

        if (table == nullptr)
            return notOurs;

        const auto columns = readColumns (connection, name, code);

        if (code != SQLITE_OK)
            return failureFor (code, connection);

        juce::StringArray present;

        for (auto& column : columns)
        {
            const Column* known = nullptr;

            for (auto& c : table->columns)
                if (column.name.equalsIgnoreCase (c.name))
                    known = &c;

            if (known == nullptr)
                return notOurs;

            // The right name is not enough: an "id" that is an ordinary column would not be filled
            // in or kept unique by SQLite.
            if (juce::String (known->declaration).startsWith ("INTEGER PRIMARY KEY") && ! column.isPrimaryKey)
                return notOurs;

            // Keeps our spelling rather than the file's, so the required check below and the
            // SELECT text work on known names.
            present.add (known->name);
        }

        for (auto& c : table->columns)
            if (c.isRequired && ! present.contains (c.name))
                return notOurs;

        // The names are our own constants, checked above, so they may stand in the text.
        auto probe = connection.prepare ("SELECT " + present.joinIntoString (",") + " FROM " + table->name
                                         + " LIMIT 1", code);

        // Stepping reads from the table itself, which can reveal damage that the schema did not. A
        // row and an empty table both pass; if the prepare failed, its code is kept and reported.
        // The column list is not empty here because each known table has a required column.
        if (code == SQLITE_OK)
            code = probe.step();

        if (code != SQLITE_ROW && code != SQLITE_DONE)
            return failureFor (code, connection);
    }

    return juce::Result::ok();
}

bool LibrarySchema::Outcome::wasOk() const noexcept
{
    return resultCode == SQLITE_OK;
}

namespace
{
    /** The statements that bring the file up to date, in order; empty when nothing is missing. */
    juce::StringArray findMissingParts (SQLLiteConnection& connection, int& code, bool& createsTags)
    {
        juce::StringArray statements;
        // Reset on entry because ensure() calls this twice and must not keep the first answer.
        createsTags = false;
        const auto names = readTableNames (connection, code);

        // An empty list also means failure, so callers have to look at the code before they take
        // it as "nothing missing".
        if (code != SQLITE_OK)
            return {};

        for (auto& table : LibrarySchema::getTables())
        {
            if (! names.contains (table.name))
            {
                statements.add (table.createText);
                createsTags = createsTags || juce::String (table.name) == "tags";
                // The CREATE text already holds the full set of columns, so there is nothing more
                // to compare for this table.
                continue;
            }

            const auto columns = readColumns (connection, table.name, code);

            if (code != SQLITE_OK)
                return {};

            for (auto& column : table.columns)
            {
                bool present = false;

                for (auto& c : columns)
                    present = present || c.name.equalsIgnoreCase (column.name);

                // For a "data" table without "quality" this gives "ALTER TABLE data ADD COLUMN
                // quality NUMERIC default -1", and existing rows then read -1. A missing required
                // column is not repaired here; recognise() refuses such a file.
                if (! present && ! column.isRequired)
                    statements.add (juce::String ("ALTER TABLE ") + table.name + " ADD COLUMN "
                                    + column.name + " " + column.declaration);
            }
        }

        auto index = connection.prepare ("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?", code);

        // A count gives one row even when it is 0, so SQLITE_ROW is the expected result and is
        // turned back into SQLITE_OK below.
        if (code == SQLITE_OK && (code = index.bind (1, "tags_files_by_tag")) == SQLITE_OK
            && (code = index.step()) == SQLITE_ROW)
        {
            code = SQLITE_OK;

            // Added last, so the tables created by earlier statements exist when the index is
            // built.
            if (index.getColumnInt (0) == 0)
                statements.add (LibrarySchema::tagIndexText);
        }

        return statements;
    }
}

LibrarySchema::Outcome LibrarySchema::ensure (SQLLiteConnection& connection)
{
    Outcome outcome;

    auto fail = [&] (int code)
    {
        outcome.resultCode = code;
        outcome.errorMessage = connection.getErrorMessage();
        // Cleared on any failure, so a caller does not treat the tags table as new when the work
        // did not complete.
        outcome.createdTags = false;
        return outcome;
    };

    // A complete file is only read, so opening it never waits for another program's write.
    int code = SQLITE_OK;
    bool createsTags = false;

    // An empty list with an error code is a failed read, not a complete file, so the code decides
    // which it is.
    if (findMissingParts (connection, code, createsTags).isEmpty())
        return code == SQLITE_OK ? outcome : fail (code);

    SQLLiteWriteScope scope (connection);

    if (! scope.hasBegun())
        return fail (scope.getResultCode());

    // Looked at again inside the transaction: another connection may have changed the file.
    const auto statements = findMissingParts (connection, code, createsTags);

    if (code != SQLITE_OK)
        return fail (code);

    // A finished statement reports SQLITE_DONE, not SQLITE_OK. If another connection has already
    // done the work, the list is empty and the loop does nothing.
    for (auto& statement : statements)
        if ((code = connection.run (statement)) != SQLITE_DONE)
            return fail (code);

    if ((code = scope.commit()) != SQLITE_OK)
        return fail (code);

    // Set only after the commit and from the second look, so it stays false when another
    // connection created the table in between.
    outcome.createdTags = createsTags;
    return outcome;
}

} // namespace tarq::library
