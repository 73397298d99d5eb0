// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/DropTargets.h"
#include "Tarqlib/gui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Results;
class Tagomat;

/** The list of the library's search results, one ResultListComponent per visible row. Files
    and folders dropped on it from the system are imported (on the library's worker); while an
    import runs the list shows how many files it has found and a button that cancels it. Other
    drags of the program highlight it and change nothing.

    The list follows the results' change messages: it copies their selection without feeding it
    back, and scrolls to the top only when a new search has cleared them, so a position the user
    chose stays while rows stream in. Delete and Backspace delete the selected results, the
    right arrow previews the current one, whichever row has the focus.

    The results are held weakly: once they have gone the list is empty and acts on nothing.
    [message thread]
*/
class FileList : public juce::ListBox,
                 public gui::GrandvoDragAndDropTarget,
                 private juce::ListBoxModel,
                 private juce::ChangeListener,
                 private juce::Timer
{
public:
    explicit FileList (Results& results);
    ~FileList() override;

    Results* getResults() const;

    /** The rows the list box shows. */
    int getNumRows() override;

    /** The import status row (visible while an import runs) and its cancel button. */
    juce::Component& getImportStatus() noexcept         { return importStatus; }
    juce::Button& getCancelImportButton() noexcept      { return cancelImport; }
    juce::Label& getImportLabel() noexcept              { return importLabel; }

    /** Brings the list up to date with the results now (what a change message does). */
    void refreshFromResults();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    bool isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    bool acceptsTreeItems() override                    { return true; }
    void itemsDropped (int x, int y, gui::GrandvoTreeItemDragAndDropComponent& payload) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override  { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void listBoxItemClicked (int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    void showImportState();

    juce::WeakReference<Results> results;
    juce::WeakReference<Tagomat> library;
    juce::Component importStatus;
    juce::Label importLabel;
    juce::TextButton cancelImport { "cancel" };
    int shownRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileList)
};

} // namespace tarq::library
