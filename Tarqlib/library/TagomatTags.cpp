// SPDX-License-Identifier: GPL-3.0-or-later
// The library's tags: seeding, adding and loading them.
#include "Tagomat.h"

#include "LibraryConfig.h"
#include "SQLLiteTransaction.h"

#include "Tarqlib/gui/UserChoices.h"

namespace tarq::library
{

namespace
{
    // Turns text into rows of the tags table and reads them back into the in-memory tag list.
    // Seeding from a file and adding by hand share this statement and the splitting in
    // insertPieces(), each inside one transaction that ends in a commit. Neither touches the list
    // itself, so loadTags() has to run afterwards for new rows to show.
    constexpr const char* insertTagText = "INSERT INTO tags (name,col,deleted,sort) VALUES (?,?,0,?)";

    /** One cell's pieces, from the last to the first; an empty piece is "unnamed". */
    void insertPieces (SQLLiteTransaction& transaction, const juce::String& name, int col, int sort)
    {
        // Splitting "a;;b" gives "a", "" and "b", so the rows go in as b, unnamed, a. An empty
        // name gives no pieces and inserts nothing.
        const auto pieces = juce::StringArray::fromTokens (name, ";", {});

        for (int i = pieces.size(); --i >= 0;)
        {
            const auto piece = pieces[i].isEmpty() ? juce::String ("unnamed") : pieces[i];
            transaction.run ({ piece, col, sort });
        }
    }
}

void Tagomat::seedDefaultTags()
{
    const auto seedFile = getSeedFile();

    if (! seedFile.existsAsFile())
        return;

    juce::StringArray lines;
    lines.addLines (seedFile.loadFileAsString());

    SQLLiteTransaction transaction (insertTagText, *db, "store the default tags");

    for (int c = config::seedColumns; --c >= 0;)
    {
        for (int r = config::seedRows; --r >= 0;)
        {
            // The file lists column 0 from top to bottom, then column 1, so column 1, row 0 is the
            // line at index seedRows. An index past the end reads as an empty string, which lets a
            // short file leave its last cells empty.
            const auto line = lines[c * config::seedRows + r];

            // Seeding fills only the cells the list names; asking for the rest is the user's
            // own "add tag" gesture.
            if (line.trim().isNotEmpty())
                insertPieces (transaction, line, c, r);
        }
    }

    transaction.commit();
}

juce::Result Tagomat::addTag (const juce::String& name, int col, int sort)
{
    if (name.isEmpty())
        return juce::Result::ok();

    SQLLiteTransaction transaction (insertTagText, *db, "add the tag");
    insertPieces (transaction, name, col, sort);
    return transaction.commit();
}

void Tagomat::askForNewTag (int col, int sort)
{
    // The answer may come after the library is gone, so the callback holds a weak reference and
    // checks it before use.
    juce::WeakReference<Tagomat> self (this);

    gui::UserChoices::getCurrent().askForText (
        "add tag", "add multiple text by dividing texts with a \";\"", {},
        [self, col, sort] (std::optional<juce::String> text)
        {
            auto* library = self.get();

            if (library == nullptr || ! text.has_value() || text->isEmpty())
                return;

            library->addTag (*text, col, sort);
            library->loadTags();
        });
}

void Tagomat::loadTags()
{
    // Emptied before the query, so a failed read leaves no tags rather than old ones.
    tags.clear();

    SQLLiteDB::QueryResult result;

    if (db->getFile() != juce::File())
        result = db->execute ("SELECT col,name,id,sort FROM tags WHERE deleted = 0 ORDER BY sort, id", {}, this);

    if (result.wasOk())
    {
        for (int i = result.rows.size(); --i >= 0;)
        {
            // Fields follow the SELECT: 0 is col, 1 name, 2 id, 3 sort. Rows are taken from last
            // to first, so among equal sort values the highest id is added first.
            const auto& row = result.rows.getReference (i);
            tags.add (std::make_unique<Tag> (this, row[2].getIntValue(), row[0].getIntValue(), row[1],
                                             row[3].getIntValue()));
        }
    }

    tags.sendChangeMessage();
    tagGrit.rebuildColumns();
}

} // namespace tarq::library
