// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagQuery.h"

#include <cmath>

namespace tarq::library
{

namespace
{
    /** The FROM and WHERE parts of the search, placeholders in the order of the text. */
    void appendSource (SQLQuery& query, const juce::Array<int>& tagIds, const SearchFilter& filter)
    {
        juce::Array<int> tags;

        for (auto id : tagIds)
            tags.addIfNotAlreadyThere (id);

        // The files of the first tag come from the tag index; each further tag is one look-up of
        // a link, and only the files that carry every tag are looked up in data. CROSS JOIN
        // keeps SQLite to this order, which needs the fewest look-ups.
        if (tags.isEmpty())
        {
            query.text << " FROM data d WHERE d.deleted = 0";
        }
        else
        {
            query.text << " FROM tags_files t0";

            for (int i = 1; i < tags.size(); ++i)
            {
                query.text << " CROSS JOIN tags_files t" << i << " ON t" << i << ".file = t0.file AND t" << i << ".tag = ?";
                query.values.add (tags[i]);
            }

            query.text << " CROSS JOIN data d ON d.id = t0.file WHERE t0.tag = ? AND d.deleted = 0";
            query.values.add (tags[0]);
        }

        if (! filter.typeNames.isEmpty())
        {
            juce::StringArray placeholders;

            for (auto& name : filter.typeNames)
            {
                placeholders.add ("?");
                query.values.add (name);
            }

            query.text << " AND d.type IN (" << placeholders.joinIntoString (",") << ")";
        }

        if (filter.text.isNotEmpty())
        {
            query.text << " AND d.name LIKE ? ESCAPE '\\'";
            query.values.add (makeContainsPattern (filter.text));
        }

        if (filter.minimumQuality > 0.0)
        {
            query.text << " AND (d.quality >= ?";
            query.values.add (filter.minimumQuality);

            if (filter.unratedPass)
                query.text << " OR d.quality IS NULL OR d.quality <= 0";

            query.text << ")";
        }
    }
}

juce::String makeContainsPattern (const juce::String& text)
{
    return "%" + text.replace ("\\", "\\\\").replace ("%", "\\%").replace ("_", "\\_") + "%";
}

double readQuality (const SQLLiteStatement& row, int column) noexcept
{
    if (row.isColumnNull (column))
        return 0.0;

    const auto value = row.getColumnDouble (column);
    return std::isfinite (value) && value > 0.0 ? value : 0.0;
}

SQLQuery buildTagQuery (const juce::Array<int>& tagIds, const SearchFilter& filter)
{
    SQLQuery query;
    query.text = "SELECT d.id, d.quality, d.type, "
                 "(SELECT group_concat(tf.tag) FROM tags_files tf WHERE tf.file = d.id), d.name, d.path";
    appendSource (query, tagIds, filter);

    if (filter.randomOrder)
        query.text << " ORDER BY random()";
    else if (filter.bestRatedFirst)
        query.text << " ORDER BY CASE WHEN d.quality > 0 THEN d.quality ELSE 0 END DESC, d.id DESC";
    else
        query.text << " ORDER BY d.id DESC";

    return query;
}

SQLQuery buildTagCountQuery (const juce::Array<int>& tagIds, const SearchFilter& filter)
{
    SQLQuery inner;
    inner.text = "SELECT d.id";
    appendSource (inner, tagIds, filter);

    SQLQuery query;
    query.text = "SELECT tf.tag, count(*) FROM tags_files tf WHERE tf.file IN (" + inner.text + ") GROUP BY tf.tag";
    query.values = inner.values;
    return query;
}

} // namespace tarq::library
