// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarq::library
{

class Tag;
class TagGrit;
class Tagomat;

/** The tags of one column of the tag grid, in the order of the library's tag collection. The
    grid rebuilds its lists whenever the tags are reloaded, so a list never outlives its tags.
    [message thread] */
class TagList : public juce::ChangeBroadcaster
{
public:
    TagList (Tagomat& library, TagGrit& grid);
    ~TagList() override;

    /** Empties the list, stores the column and appends every tag of the library whose column is
        this one, in collection order. */
    void setColumn (int columnIndex);

    int getColumnIndex() const noexcept             { return column; }
    int size() const noexcept                       { return tags.size(); }

    /** The tag at the row, or null past the end. */
    Tag* getTag (int row) const                     { return tags[row]; }

    TagGrit& getGrid() const noexcept               { return grid; }

    /** Makes or rebinds the cell of a row (the list owns what it is handed and answers what the
        list box keeps); the tag views install it. */
    using RowMaker = std::function<juce::Component* (TagList&, int row, juce::Component* existing)>;
    static void setRowMaker (RowMaker maker);

    /** The cell of a row through the installed maker; without one, none (the existing one is
        deleted). */
    juce::Component* createRowComponent (int row, juce::Component* existing);

private:
    Tagomat& library;
    TagGrit& grid;
    juce::Array<Tag*> tags;
    int column = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TagList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagList)
};

} // namespace tarq::library
