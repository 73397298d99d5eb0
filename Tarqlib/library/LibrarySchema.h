// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarq::library
{

class SQLLiteConnection;

/** The library's four tables and its index, how a file is recognised as a library database and
    how a recognised file is brought up to date. Tables are never dropped: a missing table is
    created with its exact text, a missing column of one of ours is added with the type and
    default of that text, and the index is made when it is missing.

    Threading: each call works on the connection it is given, on the caller's thread.
*/
struct LibrarySchema
{
    /** One column of a table as its create text declares it. Columns that carry a key or a
        unique constraint cannot be added to an existing table and must be present. */
    struct Column
    {
        const char* name;
        const char* declaration;        // what ALTER TABLE ... ADD COLUMN appends
        bool isRequired;
    };

    struct Table
    {
        const char* name;
        const char* createText;
        std::vector<Column> columns;
    };

    /** data, tags, tags_files and paths, in this order. */
    static const std::vector<Table>& getTables();

    /** The index that lets the search find the files of a tag without scanning every link. */
    static constexpr const char* tagIndexText
        = "CREATE INDEX IF NOT EXISTS tags_files_by_tag ON tags_files (tag, file)";

    /** Whether the file behind the connection is empty or holds only tables of ours, each with
        no column we do not know, its required columns, and a first row its probe can read. */
    static juce::Result recognise (SQLLiteConnection& connection);

    /** What ensure() did. */
    struct Outcome
    {
        int resultCode = 0;             // SQLITE_OK, or the code of the step that failed
        juce::String errorMessage;
        bool createdTags = false;       // the tags table was made just now (the seed list follows)

        bool wasOk() const noexcept;
    };

    /** Creates the missing tables, adds the missing columns and the index in one transaction;
        a failure (a lock that outlasted the busy timeout, a read-only file) changes nothing. */
    static Outcome ensure (SQLLiteConnection& connection);
};

} // namespace tarq::library
