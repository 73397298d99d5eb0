// SPDX-License-Identifier: GPL-3.0-or-later
#include "TagGrit.h"

#include "LibraryConfig.h"
#include "Tagomat.h"

#include "Tarqlib/gui/Translate.h"

namespace tarq::library
{

TagGrit::TagGrit (Tagomat& owner)
    : library (owner),
      cols ("cols", config::maxGridColumns, config::defaultGridColumns, true),
      rows ("rows", config::maxGridRows, config::defaultGridRows, true)
{
    unrated.addOption ("on", 1.0);
    unrated.addOption ("off", 0.0);

    auto* texts = gui::Translate::getInstance();
    quality.setShortText (texts->translate ("Tagomat", "qualityFilter"));
    unrated.setShortText (texts->translate ("Tagomat", "zero"));
    cols.setShortText (texts->translate ("Tagomat", "cols"));
    rows.setShortText (texts->translate ("Tagomat", "rows"));

    cols.addListener (this);
    rows.addListener (this);
}

TagGrit::~TagGrit()
{
    cols.removeListener (this);
    rows.removeListener (this);
    masterReference.clear();
    columns.clear();
}

juce::Array<int> TagGrit::getSelectedTags() const
{
    return selection.getItemArray();
}

void TagGrit::rebuildColumns()
{
    columns.clear();

    // A restored value may lie outside the range; the grid never makes more columns than it has.
    const int numColumns = juce::jlimit (1, config::maxGridColumns, (int) cols.getValue());

    for (int c = 0; c < numColumns; ++c)
    {
        auto* list = columns.add (new TagList (library, *this));
        list->setColumn (c);
    }

    sendChangeMessage();
}

void TagGrit::parameterChanged (core::Parameter*, core::TarqHistory*)
{
    rebuildColumns();
}

} // namespace tarq::library
