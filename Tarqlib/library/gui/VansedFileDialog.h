// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/FilePropertyComponent.h"
#include "Tarqlib/library/MissingFileSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarq::library
{

class VansedFile;
class VansedFileList;

/** One row of the missing-file dialog: the missing file's name and the file proposed in its
    place, which the user may type or browse for (through the user-choice service). A pick that
    the entry refuses (a folder, a file its holder cannot use) is told and the row shows the
    entry's proposal again. The row is tinted while the proposal names no existing file. It
    holds its entry weakly: a row whose entry has gone paints nothing. [message thread] */
class VansedFileComponent : public gui::FilePropertyComponent,
                            private juce::ChangeListener,
                            private juce::Value::Listener
{
public:
    explicit VansedFileComponent (VansedFile* entry);
    ~VansedFileComponent() override;

    VansedFile* getEntry() const;

    /** Whether the proposal names an existing file (the row is untinted). */
    bool showsExistingFile() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueChanged (juce::Value&) override;
    void showEntry();

    juce::WeakReference<VansedFile> entry;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFileComponent)
};

//==============================================================================
/** The folders searched for missing files, in the user's order, with buttons to add a folder
    (through the user-choice service), remove the selected one and move it up or down. Every
    change is told through onChange. [message thread] */
class SearchFolderList : public juce::Component,
                         private juce::ListBoxModel,
                         private juce::Button::Listener
{
public:
    explicit SearchFolderList (const juce::FileSearchPath& folders);
    ~SearchFolderList() override;

    const juce::FileSearchPath& getFolders() const noexcept { return folders; }

    std::function<void()> onChange;

    juce::ListBox& getListBox() noexcept                { return listBox; }
    juce::TextButton& getAddButton() noexcept           { return addButton; }
    juce::TextButton& getRemoveButton() noexcept        { return removeButton; }
    juce::TextButton& getUpButton() noexcept            { return upButton; }
    juce::TextButton& getDownButton() noexcept          { return downButton; }

    void resized() override;

private:
    int getNumRows() override                           { return folders.getNumPaths(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int) override             { updateButtons(); }
    void buttonClicked (juce::Button* button) override;
    void addFolder (const juce::File& folder);
    void moveSelected (int delta);
    void changed (int rowToSelect);
    void updateButtons();

    juce::FileSearchPath folders;
    juce::ListBox listBox { "folders", nullptr };
    juce::TextButton addButton { "add folder" }, removeButton { "remove" }, upButton { "up" }, downButton { "down" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchFolderList)
};

//==============================================================================
/** The dialog in which the user finds moved files: the missing-file list's entries, the
    folders to search, "search" (which reads "stop" while it runs and then stops it), "include
    subfolders", "ok" (hands the changed entries to their holders) and "cancel" (forgets
    them). It follows the list while it is open, holds it weakly, writes the folders as soon as
    they change, searches off the message thread, and closes through the slot that shows it
    after its button's callback has returned. [message thread] */
class VansedFileDialog : public juce::Component,
                         private juce::Button::Listener,
                         private juce::ChangeListener
{
public:
    VansedFileDialog (VansedFileList* list, const juce::FileSearchPath& folders);
    ~VansedFileDialog() override;

    juce::ListBox& getEntryList() noexcept                  { return entryList; }
    SearchFolderList& getFolderList() noexcept              { return folderList; }
    juce::TextButton& getSearchButton() noexcept            { return searchButton; }
    juce::TextButton& getSubfoldersButton() noexcept        { return subfoldersButton; }
    juce::TextButton& getOkButton() noexcept                { return okButton; }
    juce::TextButton& getCancelButton() noexcept            { return cancelButton; }
    MissingFileSearch& getSearch() noexcept                 { return search; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void startSearch();
    void applyFindings (const MissingFileSearch::Found& found);
    void confirm();
    void dismiss();
    void closeLater();
    void storeFolders();

    juce::WeakReference<VansedFileList> list;
    juce::ListBox entryList { "missing files", nullptr };
    SearchFolderList folderList;
    juce::TextButton searchButton { "search" }, subfoldersButton { "include subfolders" },
                     okButton { "ok" }, cancelButton { "cancel" };
    MissingFileSearch search;
    juce::Array<juce::WeakReference<VansedFile>> searchedEntries;   // in the order of the names searched
    bool isOkPending = false, isClosing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFileDialog)
};

} // namespace tarq::library
