// SPDX-License-Identifier: GPL-3.0-or-later
#include "VansedFileDialog.h"

#include "Tarqlib/library/VansedFile.h"

#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::library
{

namespace
{
    // Lets the user replace missing files, either by picking a file for a single entry or by
    // searching a list of folders for all of them. A pick arrives as a change of the row's value
    // and reaches the entry only if the entry accepts it; findings of a search pass the same test.
    // Edits of the folder list go through its callback to the list of missing files, which stores
    // them. OK and Cancel first settle the list and then close the dialog in a later message.
    const gui::TobbelLook& look()   { return *gui::TobbelLook::getInstance(); }

    // The lists lie darker than the dialog, which lies on a backdrop of its own colour.
    juce::Colour listColour()       { return look().baseColour.withMultipliedBrightness (0.3f); }

    bool namesExistingFile (const juce::String& path)
    {
        // The path is tested before a File is made of it, since juce::File asserts on a relative
        // path in debug builds.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
    }

    juce::File fileOfPath (const juce::String& path)
    {
        // An empty or relative path becomes the empty File, whose full path and file name are both
        // empty strings.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }
}

//==============================================================================
VansedFileComponent::VansedFileComponent (VansedFile* entryToShow)
    : gui::FilePropertyComponent (entryToShow != nullptr ? entryToShow->getMissingFile().getFileName() : juce::String(),
                                  juce::Value (juce::var (entryToShow != nullptr ? entryToShow->getPath() : juce::String())),
                                  entryToShow != nullptr && juce::File (entryToShow->getPath()).isDirectory(),
                                  {}, {}, "vansed"),
      entry (entryToShow)
{
    setOpensExistingFiles (true);
    setChooserTitle ("find " + getName());

    if (auto* e = entry.get())
        e->addChangeListener (this);

    getValue().addListener (this);
    showEntry();
}

VansedFileComponent::~VansedFileComponent()
{
    getValue().removeListener (this);

    if (auto* e = entry.get())
        e->removeChangeListener (this);
}

VansedFile* VansedFileComponent::getEntry() const
{
    return entry.get();
}

bool VansedFileComponent::showsExistingFile() const
{
    auto* e = entry.get();
    return e != nullptr && namesExistingFile (e->getPath());
}

void VansedFileComponent::paint (juce::Graphics& g)
{
    if (entry.get() != nullptr)
        gui::FilePropertyComponent::paint (g);
}

void VansedFileComponent::paintOverChildren (juce::Graphics& g)
{
    // The wash marks an entry whose path names no file on disk. The disk is asked at each paint,
    // so the mark goes with the next repaint after the file has turned up.
    if (entry.get() != nullptr && ! showsExistingFile())
        g.fillAll (look().highlightColour.withAlpha (0.2f));
}

void VansedFileComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showEntry();
}

void VansedFileComponent::showEntry()
{
    auto* e = entry.get();

    // A row whose entry has gone keeps its place in the list but shows nothing: its children are
    // hidden and both paint methods draw nothing.
    for (auto* child : getChildren())
        child->setVisible (e != nullptr);

    if (e != nullptr)
        setCurrentFile (fileOfPath (e->getPath()), false);

    repaint();
}

// Takes a pick made in the row. An accepted file goes to the entry; a refused one is undone in the
// value and explained to the user, and the entry keeps its path.
void VansedFileComponent::valueChanged (juce::Value& value)
{
    auto* e = entry.get();

    if (e == nullptr)
        return;

    const auto chosen = fileOfPath (value.toString());

    // This also ends the round that the reset below starts. If the entry holds /a/kick.wav and
    // /b/notes.txt is refused, the value returns to /a/kick.wav, and the call for that change
    // stops here.
    if (chosen.getFullPathName() == e->getPath())
        return;

    if (e->acceptsFile (chosen))
    {
        e->setFile (chosen);
        return;
    }

    const auto missingName = e->getMissingFile().getFileName();
    // The refused path is copied first, because the next line overwrites it and the message still
    // needs it.
    const auto picked = value.toString();
    value = e->getPath();       // the same pick again is a pick again
    showEntry();
    gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "missing file",
                                                "'" + picked + "' cannot take the place of '" + missingName
                                                    + "': choose an existing file that its holder can use. The entry keeps '"
                                                    + e->getPath() + "'.");
}

//==============================================================================
SearchFolderList::SearchFolderList (const juce::FileSearchPath& initialFolders)
    : folders (initialFolders)
{
    listBox.setModel (this);
    listBox.setRowHeight (look().rowHeight);
    listBox.setColour (juce::ListBox::backgroundColourId, listColour());
    addAndMakeVisible (listBox);

    for (auto* button : { &addButton, &removeButton, &upButton, &downButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    updateButtons();
}

SearchFolderList::~SearchFolderList()
{
    // The list box is destroyed after this body has run and must not call back into its model by
    // then.
    listBox.setModel (nullptr);
}

void SearchFolderList::resized()
{
    const int h = look().rowHeight;
    auto area = getLocalBounds();
    auto buttons = area.removeFromBottom (h);
    // The division drops the remainder and the last button takes it up: a width of 402 gives 100,
    // 100, 100 and 102.
    const int w = buttons.getWidth() / 4;
    addButton.setBounds (buttons.removeFromLeft (w));
    removeButton.setBounds (buttons.removeFromLeft (w));
    upButton.setBounds (buttons.removeFromLeft (w));
    downButton.setBounds (buttons);
    listBox.setBounds (area);
}

void SearchFolderList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A list box may also ask for rows below the last folder, which have nothing to draw.
    if (! juce::isPositiveAndBelow (row, folders.getNumPaths()))
        return;

    if (selected)
        g.fillAll (look().highlightColour.withAlpha (0.5f));

    const auto folder = folders[row];
    // A folder that is not there at the moment, such as one on a drive that is not connected,
    // stays listed but is dimmed.
    g.setColour (folder.isDirectory() ? look().textColour : look().dimTextColour);
    g.setFont ((float) height * 0.6f);
    g.drawText (folder.getFullPathName(), 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void SearchFolderList::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        gui::FileRequest request;
        request.title = "add a folder to search";
        // The chooser opens at the last folder listed, or at the user's home when the list is
        // empty.
        request.start = folders.getNumPaths() > 0 ? folders[folders.getNumPaths() - 1]
                                                  : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        request.folders = true;

        // The answer may come after this component has been deleted, so the callback holds no
        // plain pointer to it.
        juce::Component::SafePointer<SearchFolderList> self (this);
        gui::UserChoices::getCurrent().chooseFolder (request, [self] (std::optional<juce::File> folder)
        {
            if (self != nullptr && folder.has_value())
                self->addFolder (*folder);
        });
    }
    else if (button == &removeButton)
    {
        const int row = listBox.getSelectedRow();

        if (juce::isPositiveAndBelow (row, folders.getNumPaths()))
        {
            folders.remove (row);
            // The folder that moves up into the gap gets selected. Removing row 2 of three selects
            // row 1; removing the only folder gives -1, which selects nothing.
            changed (juce::jmin (row, folders.getNumPaths() - 1));
        }
    }
    else if (button == &upButton)
    {
        moveSelected (-1);
    }
    else if (button == &downButton)
    {
        moveSelected (1);
    }
}

void SearchFolderList::addFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "missing file",
                                                    "'" + folder.getFullPathName()
                                                        + "' is not a folder: it was not added to the folders searched.");
        return;
    }

    // A folder already in the list is selected instead of being added twice. The change callback
    // runs in this case too.
    for (int i = 0; i < folders.getNumPaths(); ++i)
        if (folders[i] == folder)
            return changed (i);

    folders.add (folder);
    changed (folders.getNumPaths() - 1);
}

// Swaps the selected folder with its neighbour, above for -1 and below for 1. Without a selection,
// or at the end of the list, nothing happens: row 0 moved up would give the target -1.
void SearchFolderList::moveSelected (int delta)
{
    const int row = listBox.getSelectedRow();
    const int target = row + delta;

    if (! juce::isPositiveAndBelow (row, folders.getNumPaths()) || ! juce::isPositiveAndBelow (target, folders.getNumPaths()))
        return;

    // A FileSearchPath cannot swap its entries, so the folders are copied to an array, swapped
    // there and added again in the new order.
    juce::Array<juce::File> order;

    for (int i = 0; i < folders.getNumPaths(); ++i)
        order.add (folders[i]);

    order.swap (row, target);
    folders = juce::FileSearchPath();

    for (auto& folder : order)
        folders.add (folder);

    changed (target);
}

// Brings list box, buttons and owner up to date after an edit; a negative row leaves the selection
// to the list box. The owner is told last, when the rest is already consistent.
void SearchFolderList::changed (int rowToSelect)
{
    // The list box must learn the new number of rows first, or it would refuse to select a row
    // just added.
    listBox.updateContent();

    if (rowToSelect >= 0)
        listBox.selectRow (rowToSelect);

    // A move leaves the number of rows as it was, so the changed texts need a repaint of their
    // own.
    listBox.repaint();
    updateButtons();

    if (onChange)
        onChange();
}

// Derives the buttons from the selected row. With three folders, row 0 turns "up" off, row 2 turns
// "down" off, and no selection (-1) turns off all but the add button.
void SearchFolderList::updateButtons()
{
    const int row = listBox.getSelectedRow();
    const bool has = juce::isPositiveAndBelow (row, folders.getNumPaths());
    removeButton.setEnabled (has);
    upButton.setEnabled (has && row > 0);
    downButton.setEnabled (has && row < folders.getNumPaths() - 1);
}

//==============================================================================
VansedFileDialog::VansedFileDialog (VansedFileList* listToShow, const juce::FileSearchPath& folders)
    : list (listToShow), folderList (folders)
{
    setComponentID ("MissingFileDialog");
    entryList.setComponentID ("MissingFiles");
    folderList.setComponentID ("SearchFolders");
    searchButton.setComponentID ("SearchFolders.search");
    // The list of missing files is itself the model. The list box keeps a plain pointer to it,
    // unlike the weak reference held here, so the pointer has to be cleared when the list goes.
    entryList.setModel (listToShow);
    entryList.setRowHeight (25);
    entryList.setColour (juce::ListBox::backgroundColourId, listColour());
    subfoldersButton.setClickingTogglesState (true);
    subfoldersButton.setToggleState (true, juce::dontSendNotification);

    addAndMakeVisible (entryList);
    addAndMakeVisible (folderList);

    for (auto* button : { &searchButton, &subfoldersButton, &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // Each edit of the folders is stored at once, not when OK is pressed.
    folderList.onChange = [this] { storeFolders(); };

    if (listToShow != nullptr)
        listToShow->addChangeListener (this);

    setSize (400, 600);
}

VansedFileDialog::~VansedFileDialog()
{
    if (auto* l = list.get())
        l->removeChangeListener (this);

    entryList.setModel (nullptr);
}

void VansedFileDialog::paint (juce::Graphics& g)
{
    g.fillAll (look().baseColour.withMultipliedBrightness (0.5f));
}

void VansedFileDialog::paintOverChildren (juce::Graphics& g)
{
    g.setColour (look().edgeColour);
    g.drawRect (getLocalBounds());
}

void VansedFileDialog::resized()
{
    const int w = getWidth(), h = look().rowHeight;
    // At 400 by 600 with rows of 20 pixels, the entries take 360, the buttons start at 580 and the
    // folders get the 220 between. In a very low dialog the buttons would start above 360's
    // counterpart, so the folders' height stops at 0.
    const int listHeight = (int) (getHeight() * 0.6);
    const int buttonY = getHeight() - h;
    const int buttonWidth = w / 4;

    entryList.setBounds (0, 0, w, listHeight);
    searchButton.setBounds (0, buttonY, buttonWidth, h);
    subfoldersButton.setBounds (searchButton.getRight(), buttonY, buttonWidth, h);
    okButton.setBounds (subfoldersButton.getRight(), buttonY, buttonWidth, h);
    cancelButton.setBounds (okButton.getRight(), buttonY, w - okButton.getRight(), h);
    folderList.setBounds (0, listHeight, w, juce::jmax (0, buttonY - listHeight));
}

void VansedFileDialog::parentSizeChanged()
{
    // The dialog follows its parent's size, with the bounds worked out by the list's own rule.
    if (auto* parent = getParentComponent())
        setBounds (VansedFileList::getDialogBoundsIn (parent->getLocalBounds()));
}

void VansedFileDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The model has gone with the list, so it is detached before updateContent asks it for its
    // rows.
    if (list.get() == nullptr)
        entryList.setModel (nullptr);

    entryList.updateContent();
    entryList.repaint();
}

void VansedFileDialog::buttonClicked (juce::Button* button)
{
    // The dialog stays on screen until the posted close runs. Clicks in between are ignored, or
    // the list could be confirmed or cleared a second time.
    if (isClosing)
        return;

    if (button == &searchButton)
    {
        if (search.isSearching())
            search.cancel();
        else
            startSearch();
    }
    else if (button == &okButton)
    {
        // A running search is stopped first; its findings are not applied.
        if (search.isSearching())
        {
            // The flag is set before the search is cancelled, because the search's final callback
            // reads it and carries out the confirmation.
            isOkPending = true;
            search.cancel();
        }
        else
        {
            confirm();
        }
    }
    else if (button == &cancelButton)
    {
        dismiss();
    }
}

// Collects the file names to look for and the folders to look in, then starts the search. The
// button reads "stop" only if the search did start, and its final callback sets it back.
void VansedFileDialog::startSearch()
{
    auto* l = list.get();

    if (l == nullptr)
        return;

    juce::StringArray names;
    searchedEntries.clear();

    for (int i = 0; i < l->size(); ++i)
    {
        auto* entry = l->getEntry (i);
        // The entries are remembered weakly, as they may go while the search runs; applyFindings
        // skips those that did.
        searchedEntries.add (entry);
        names.add (fileOfPath (entry->getPath()).getFileName());
    }

    const auto& folders = folderList.getFolders();
    juce::Array<juce::File> roots;

    for (int i = 0; i < folders.getNumPaths(); ++i)
        roots.add (folders[i]);

    if (roots.isEmpty())
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::info, "missing file",
                                                    "Add the folders to search first: no folder is listed.");
        return;
    }

    juce::Component::SafePointer<VansedFileDialog> self (this);
    const bool started = search.start (names, roots, subfoldersButton.getToggleState(),
                                       [self] (const MissingFileSearch::Found& found, bool wasCancelled)
    {
        if (self == nullptr)
            return;

        // The label is restored for a cancelled search as well, before a pending OK can close the
        // dialog.
        self->searchButton.setButtonText ("search");

        if (! wasCancelled)
            self->applyFindings (found);

        if (self->isOkPending)
        {
            self->isOkPending = false;
            self->confirm();
        }
    });

    if (started)
        searchButton.setButtonText ("stop");
}

void VansedFileDialog::applyFindings (const MissingFileSearch::Found& found)
{
    for (int i = 0; i < searchedEntries.size(); ++i)
    {
        auto* entry = searchedEntries.getReference (i).get();

        if (entry == nullptr)
            continue;

        // The key is built just as startSearch built the names, or nothing would match. If
        // kick.wav was found once and snare.wav in two places, only the entry for kick.wav gets a
        // new file.
        const auto it = found.find (fileOfPath (entry->getPath()).getFileName());

        // Only a name found once is taken: two candidates leave the choice to the user.
        if (it != found.end() && it->second.size() == 1 && entry->acceptsFile (it->second.getFirst()))
            entry->setFile (it->second.getFirst());
    }

    searchedEntries.clear();
}

// Hands the outcome to the list and closes. If the list has gone, the dialog still closes.
void VansedFileDialog::confirm()
{
    isClosing = true;

    if (auto* l = list.get())
        l->confirm();

    closeLater();
}

void VansedFileDialog::dismiss()
{
    isClosing = true;
    // The search is told to stop before the list is cleared of the entries it was started for.
    search.cancel();

    if (auto* l = list.get())
        l->clear();

    closeLater();
}

void VansedFileDialog::closeLater()
{
    // Closing deletes the dialog: it happens after the button's callback has returned.
    juce::Component::SafePointer<VansedFileDialog> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self == nullptr)
            return;

        self->setVisible (false);

        // The provider is looked up when the message runs, as the dialog may have moved by then.
        // Emptying the slot can delete the dialog, so nothing may touch it afterwards.
        if (auto* provider = gui::LayoutSlotProvider::findFor (self->getParentComponent()))
            provider->showInSlot (nullptr, self->list.get());
    });
}

void VansedFileDialog::storeFolders()
{
    auto* l = list.get();

    if (l == nullptr)
        return;

    // If storing fails, the user sees the reason and the edited folders stay in the dialog, where
    // a search still uses them.
    const auto stored = l->setSearchPath (folderList.getFolders());

    if (stored.failed())
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, "missing file", stored.getErrorMessage());
}

} // namespace tarq::library
