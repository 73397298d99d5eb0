// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TagList.h"

#include "Tarqlib/core/ParameterListener.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/SteppedParameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Tagomat;

/** The model of the tag grid: the tags laid out in "cols" columns of up to "rows" rows, the
    user's selection of tag ids that narrows the search, and the rating filter ("quality", with
    "unrated" letting unrated items pass).

    The columns are rebuilt at once whenever "cols" or "rows" change and whenever the library
    has reloaded its tags (it calls rebuildColumns()), then one change message follows.
    [message thread] */
class TagGrit : public juce::ChangeBroadcaster,
                private core::ParameterListener
{
public:
    explicit TagGrit (Tagomat& library);
    ~TagGrit() override;

    core::SimpleParameter& getQuality() noexcept            { return quality; }
    core::SimpleParameter& getUnrated() noexcept            { return unrated; }
    core::SteppedParameter& getCols() noexcept              { return cols; }
    core::SteppedParameter& getRows() noexcept              { return rows; }

    /** The selected tag ids; a change broadcaster of its own. */
    juce::SelectedItemSet<int>& getSelection() noexcept     { return selection; }

    /** A copy of the selected tag ids, in selection order. */
    juce::Array<int> getSelectedTags() const;

    /** The column lists; "cols" of them. */
    int getNumColumns() const noexcept                      { return columns.size(); }
    TagList* getColumn (int index) const                    { return columns[index]; }

    /** Deletes the column lists, makes one per column and fills it, then sends a change message. */
    void rebuildColumns();

    Tagomat& getLibrary() const noexcept                    { return library; }

private:
    void parameterChanged (core::Parameter* changed, core::TarqHistory* history) override;

    Tagomat& library;
    juce::OwnedArray<TagList> columns;
    core::SimpleParameter quality { "quality", 0.0, 1.0, 0.0 };
    core::SimpleParameter unrated { "unrated", 0.0, 1.0, 0.0 };
    juce::SelectedItemSet<int> selection;
    core::SteppedParameter cols;
    core::SteppedParameter rows;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TagGrit)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagGrit)
};

} // namespace tarq::library
