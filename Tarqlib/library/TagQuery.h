// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SQLLiteConnection.h"

namespace tarq::library
{

/** A statement text with placeholders and the values bound to them, in order. */
struct SQLQuery
{
    juce::String text;
    SQLValues values;
};

/** The conditions of a search, copied out of the library's settings so that a search on the
    worker never reads them while the user changes them.

    Unrated is one thing everywhere: -1 (the column's default), 0 and NULL are all unrated, in
    the rating filter, in the order (best rated first puts them after every rating above 0) and
    in an item's quality, which reads 0 for all three.
*/
struct SearchFilter
{
    /** The stored type names of the enabled item kinds (each kind's own name and the name of
        the audio format it stands for); empty: every kind. */
    juce::StringArray typeNames;

    /** Text that the name must contain, matched literally ("%" and "_" are no wildcards); ASCII
        letters ignore case, other letters match exactly. Empty: no condition. */
    juce::String text;

    /** The lowest rating that passes; 0: no rating condition. */
    double minimumQuality = 0.0;

    /** Whether unrated items pass the rating condition. */
    bool unratedPass = false;

    /** Random order, else best rated first when bestRatedFirst, else newest first. */
    bool randomOrder = false;
    bool bestRatedFirst = false;
};

/** The search: one row per listed file, (id, quality or NULL, type, the file's tag ids joined
    by ",", name, path), so that a listed item needs no statement of its own. A file is listed when it is not deleted, passes the filter and carries every one of
    the tag ids. */
SQLQuery buildTagQuery (const juce::Array<int>& tagIds, const SearchFilter& filter);

/** The number of files per tag among the files that the search would list: rows (tag id,
    count). */
SQLQuery buildTagCountQuery (const juce::Array<int>& tagIds, const SearchFilter& filter);

/** The LIKE pattern for a literal text: "%" + the text with "\", "%" and "_" escaped by "\" + "%". */
juce::String makeContainsPattern (const juce::String& text);

/** An item's rating from a stored quality (a column of a row): ratings above 0 as they are,
    every unrated form 0. */
double readQuality (const SQLLiteStatement& row, int column) noexcept;

} // namespace tarq::library
