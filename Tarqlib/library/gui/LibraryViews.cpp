// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryViews.h"

#include "DatabaseControls.h"
#include "ResultListComponent.h"
#include "TagListComponent.h"
#include "VansedFileDialog.h"

#include "Tarqlib/library/Results.h"
#include "Tarqlib/library/TagList.h"
#include "Tarqlib/library/Tagomat.h"
#include "Tarqlib/library/VansedFile.h"

namespace tarq::library
{

void installLibraryViews()
{
    // A row that the list box hands back is rebound to its new row number, never made anew.
    Results::setRowMaker ([] (Results& results, int row, juce::Component* existing) -> juce::Component*
    {
        if (auto* rowView = dynamic_cast<ResultListComponent*> (existing))
        {
            rowView->update (row);
            return rowView;
        }

        delete existing;
        return row >= 0 && row < results.getNumRows() ? new ResultListComponent (results, row) : nullptr;
    });

    TagList::setRowMaker ([] (TagList& list, int row, juce::Component* existing) -> juce::Component*
    {
        auto* tag = list.getTag (row);

        if (auto* cell = dynamic_cast<TagListComponent*> (existing); cell != nullptr && tag != nullptr)
        {
            cell->setTag (tag);
            return cell;
        }

        delete existing;
        return tag != nullptr ? new TagListComponent (tag) : nullptr;
    });

    // The database rows of the library's settings: "create DB" and the file in use.
    Tagomat::setPanelRowMaker ([] (Tagomat& library, juce::Array<juce::PropertyComponent*>& rows)
    {
        rows.add (new DBResetButton (&library));
        rows.add (new FilePropertyComp ("db", &library.getDatabase(), "*.*", {}, "choose file"));
    });

    // The missing-file dialog and its rows.
    VansedFileList::setDialogFactory ([] (VansedFileList& list) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<VansedFileDialog> (&list, list.getSearchPath());
    });

    VansedFileList::setRowFactory ([] (VansedFile& entry) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<VansedFileComponent> (&entry);
    });
}

} // namespace tarq::library
