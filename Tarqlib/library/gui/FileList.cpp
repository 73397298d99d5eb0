// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileList.h"

#include "ResultListComponent.h"

#include "Tarqlib/library/Results.h"
#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

FileList::FileList (Results& owner)
    : juce::ListBox ("filelist", nullptr),
      GrandvoDragAndDropTarget (static_cast<juce::Component&> (*this)),
      results (&owner), library (&owner.getLibrary())
{
    const auto& look = *gui::TobbelLook::getInstance();
    // Installed here and not through the base constructor, because the list box asks getNumRows()
    // at once and that reads results, which must be set by then.
    setModel (this);
    setMultipleSelectionEnabled (true);
    // Keeps the height at one pixel or more, whatever the look says.
    setRowHeight (juce::jmax (1, look.rowHeight));
    setOpaque (false);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    importStatus.setComponentID ("ImportStatus");
    importLabel.setComponentID ("ImportCount");
    importLabel.setColour (juce::Label::textColourId, look.textColour);
    cancelImport.setComponentID ("CancelImport");
    cancelImport.onClick = [this]
    {
        if (auto* l = library.get())
            l->cancelImports();
    };
    importStatus.addAndMakeVisible (importLabel);
    importStatus.addAndMakeVisible (cancelImport);
    // Added hidden; showImportState() alone decides when it is seen.
    addChildComponent (importStatus);

    owner.addChangeListener (this);
    library->getImportBroadcaster().addChangeListener (this);

    // The broadcasters announce only later changes. These two calls show the rows that exist
    // already and an import that was running before the list was made.
    refreshFromResults();
    showImportState();
}

FileList::~FileList()
{
    if (auto* r = results.get())
        r->removeChangeListener (this);

    if (auto* l = library.get())
        l->getImportBroadcaster().removeChangeListener (this);

    // The model is a base of this same object and is destroyed before the ListBox base, which must
    // not be left pointing at it.
    setModel (nullptr);
}

Results* FileList::getResults() const
{
    return results.get();
}

//==============================================================================
int FileList::getNumRows()
{
    auto* r = results.get();
    return r != nullptr ? r->getNumRows() : 0;
}

juce::Component* FileList::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    if (auto* r = results.get())
        return r->refreshComponentForRow (row, isSelected, existing);

    // The list box hands over ownership of the existing component with this call, so it has to be
    // deleted when it is not returned.
    delete existing;
    return nullptr;
}

void FileList::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (auto* r = results.get())
        r->listBoxItemClicked (row, e);
}

// Carries the user's selection to the results; refreshFromResults() carries it the other way.
void FileList::selectedRowsChanged (int lastRowSelected)
{
    if (auto* r = results.get())
        r->selectedRowsChanged (lastRowSelected);
}

//==============================================================================
void FileList::refreshFromResults()
{
    auto* r = results.get();
    const int numRows = r != nullptr ? r->getNumRows() : 0;

    // Fewer rows than shown: a new search has cleared the results. Only then is the user's
    // scroll position given up.
    const bool cleared = numRows < shownRows;
    // Kept for the next comparison. Going from 0 to 50 to 120 rows leaves the scroll position
    // alone; going from 120 to 0 resets it.
    shownRows = numRows;

    // Must come before the selection is copied: the list box drops selected rows beyond the row
    // count it knows, so selected rows that have just arrived would be lost.
    updateContent();

    if (r != nullptr)
        setSelectedRows (r->getSelectedRows(), juce::dontSendNotification);

    if (cleared)
        getVerticalScrollBar().setCurrentRangeStart (0.0);

    repaint();
}

void FileList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Two broadcasters report here. Whatever does not come from the import broadcaster is treated
    // as a change of the results.
    if (auto* l = library.get(); l != nullptr && source == &l->getImportBroadcaster())
        showImportState();
    else
        refreshFromResults();
}

void FileList::showImportState()
{
    auto* l = library.get();
    const auto state = l != nullptr ? l->getImportState() : Tagomat::ImportState();
    importStatus.setVisible (state.running);

    if (state.running)
    {
        importLabel.setText ("importing: " + juce::String (state.filesFound) + " files found",
                             juce::dontSendNotification);
        // Polls the count ten times a second while the import runs. Each tick comes back here, and
        // the first one that finds the import finished hides the row and stops the timer.
        startTimer (100);
    }
    else
    {
        stopTimer();
    }
}

void FileList::timerCallback()
{
    showImportState();
}

//==============================================================================
void FileList::paint (juce::Graphics& g)
{
    const auto& look = *gui::TobbelLook::getInstance();
    g.fillAll (look.baseColour.withMultipliedBrightness (0.5f));

    // Also shown once the results have gone, as getNumRows() then answers 0.
    if (getNumRows() == 0)
        look.drawFittedText (g, "no search results", getLocalBounds().toFloat(), juce::Justification::centred);
}

// The rows are child components and would cover anything drawn in paint(), so the drop highlight
// and the frame are drawn here.
void FileList::paintOverChildren (juce::Graphics& g)
{
    paintDropAreas (g);
    gui::TobbelLook::getInstance()->drawGradientBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                                     10.0f, -1.0f, juce::Colour (0x00ffffff));
}

void FileList::resized()
{
    // The base class lays out its scrolling area here. The status row then lies over the bottom of
    // that area and does not shorten it. With a row height of 24 in a list of 300 by 400, the
    // status row starts at y 376, the label takes 228 pixels and the button the last 72.
    juce::ListBox::resized();
    const int h = getRowHeight();
    importStatus.setBounds (0, juce::jmax (0, getHeight() - h), getWidth(), h);
    cancelImport.setBounds (juce::jmax (0, getWidth() - 3 * h), 0, 3 * h, h);
    importLabel.setBounds (0, 0, juce::jmax (0, getWidth() - 3 * h), h);
}

bool FileList::keyPressed (const juce::KeyPress& key)
{
    auto* r = results.get();

    // The key counts as used even when nothing is selected. Once the results have gone, it falls
    // through to the list box.
    if (r != nullptr && (key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey)))
    {
        r->deleteSelectedItems (this);
        return true;
    }

    if (r != nullptr && key.isKeyCode (juce::KeyPress::rightKey))
    {
        // There may be no current item; the key is then used up without a preview.
        if (auto* item = r->getItem (r->getCurrentIndex()))
            item->preview();

        return true;
    }

    return juce::ListBox::keyPressed (key);
}

//==============================================================================
bool FileList::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent&)
{
    // Every drag of the program shows the highlight; only files from the system are taken.
    return true;
}

void FileList::itemsDropped (int, int, gui::GrandvoTreeItemDragAndDropComponent&)
{
}

void FileList::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop position plays no part, and an empty drop starts no import.
    if (auto* l = library.get(); l != nullptr && ! files.isEmpty())
        l->addFiles (files, {});
}

} // namespace tarq::library
