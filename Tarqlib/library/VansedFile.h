// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReciever.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tarq::gui
{
class LayoutSlotProvider;
}

namespace tarq::library
{

/** One missing file: the holder that could not find it (its target, held weakly: library items
    go with every new search), the path it looked for, and the file proposed in its place (at
    first the missing path). The proposal reaches the target only when the user confirms the
    list (VansedFileList::confirm). [message thread] */
class VansedFile : public juce::FilenameComponentListener,
                   public juce::ChangeBroadcaster,
                   public FileReciever
{
public:
    explicit VansedFile (FileReciever* target, const juce::File& missing = {});
    ~VansedFile() override;

    /** The path that was not found; setting it also makes it the proposal. */
    void setMissingFile (const juce::File& missing);
    const juce::File& getMissingFile() const noexcept   { return missingFile; }

    /** The proposed file's full path. */
    juce::String getPath() const                        { return proposed.getFullPathName(); }

    /** An existing file (not a folder) that the target, while it lives, would take. */
    bool acceptsFile (const juce::File& candidate) override;

    /** Proposes the file; a path that differs (letter case counts where the file system says
        it does) sends a change message. The target learns nothing yet. */
    void setFile (const juce::File& file) override;

    /** The proposed file. */
    juce::File getFile() const override                 { return proposed; }

    /** Proposes the component's file when it is accepted (a row of the dialog makes the entry
        listen to its file chooser). */
    void filenameComponentChanged (juce::FilenameComponent* component) override;

    /** The holder, or null once it has gone. */
    FileReciever* getTarget() const                     { return target.get(); }

    /** What the confirmation did with the entry. */
    enum class Outcome
    {
        relocated,      // the target took the proposed file
        skipped,        // the target has gone: nothing to tell
        unchanged       // the proposal is still the missing path, or one the target refuses
    };

    /** Hands the proposal to the target when it lives, the proposal is not the missing path and
        the target accepts it. */
    Outcome relocate();

private:
    juce::WeakReference<FileReciever> target;
    juce::File missingFile, proposed;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VansedFile)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFile)
};

//==============================================================================
/** The one list of missing files in the process, with the folders the user searches for them
    (stored in "path.xml", a file of the factory folder: written to the user folder where the
    factory folder is read-only, and read from there first). Made on first use (safe from any
    thread) and deleted at shutdown. An entry for the same target and the same missing path is
    kept once. As a list-box model it shows one row per entry (the dialog installs the rows).

    Threading: [message thread], except getInstance().
*/
class VansedFileList : public juce::ListBoxModel,
                       public juce::ChangeBroadcaster,
                       private juce::DeletedAtShutdown
{
public:
    /** The file of the search folders, relative to the factory folder. */
    static constexpr const char* searchPathFileName = "path.xml";

    /** Writes the search folders when they changed and are not stored yet. */
    ~VansedFileList() override;

    JUCE_DECLARE_SINGLETON (VansedFileList, false)

    //==============================================================================
    /** Appends an entry (the list owns it) and sends a change message. An entry whose target
        and missing path an entry of the list already has is dropped: the answer is then the
        entry already listed (null for a null entry). */
    VansedFile* add (std::unique_ptr<VansedFile> entry);

    /** add() of a new entry for the target's missing file. */
    VansedFile* addMissing (FileReciever& target, const juce::File& missing);

    int size() const noexcept                           { return entries.size(); }
    VansedFile* getEntry (int index) const              { return entries[index]; }

    /** The entries waiting for the holder. */
    juce::Array<VansedFile*> getEntriesFor (const FileReciever& holder) const;

    /** Deletes every entry, last to first, and sends a change message. */
    void clear();

    /** What a confirmation did. */
    struct Confirmation
    {
        int relocated = 0;      // entries whose target took the proposed file
        int skipped = 0;        // entries whose target had gone (no failure)
        int unchanged = 0;      // entries with no usable proposal
    };

    /** The dialog's "ok": every entry hands its proposal to its target (relocate()), from the
        first to the last, so only the entries whose proposal changed and names an existing file
        reach their targets; then the list is cleared. The library searches again once, after
        the last entry, however many items took a file. */
    Confirmation confirm();

    //==============================================================================
    /** The folders searched for missing files, in the user's order. */
    const juce::FileSearchPath& getSearchPath() const noexcept  { return searchPath; }

    /** Takes the folders and writes them at once (through a temporary file), so a failure can be
        told to the user; the folders stay in use for the session whatever the outcome. */
    juce::Result setSearchPath (const juce::FileSearchPath& folders);

    /** Reads the folders from "path.xml": each "path" element's attribute "path", in order;
        elements of another tag, without a path, with a relative path or naming a file are
        skipped. A missing file gives no folders; a file that does not parse gives no folders, is
        kept as it is until the folders change, and its problem is answered. Done on first use;
        tests call it again after switching folders. */
    juce::Result loadSearchPath();

    /** Writes the folders to "path.xml" (the factory folder when writable, else the user
        folder), atomically. */
    juce::Result saveSearchPath();

    /** The problem the last load met, or an empty text. */
    const juce::String& getLoadProblem() const noexcept { return loadProblem; }

    //==============================================================================
    /** Makes the dialog that shows the list (the library's views install it). */
    using DialogFactory = std::function<std::unique_ptr<juce::Component> (VansedFileList&)>;
    static void setDialogFactory (DialogFactory factory);

    /** Makes the row component of one entry (the dialog's views install it). */
    using RowFactory = std::function<std::unique_ptr<juce::Component> (VansedFile&)>;
    static void setRowFactory (RowFactory factory);

    /** Shows the dialog in the provider's slot (the editor's main area when the provider has
        one, else the provider's whole area), centred, 400 by 600 or the area less 20 pixels at
        each edge where that is smaller. Only when a provider is given, the list holds entries,
        a dialog factory is installed and no dialog of the list is showing already. Answers
        whether a dialog was shown now. */
    bool showSearchDialog (gui::LayoutSlotProvider* provider);

    /** The dialog's size in an area of that size (see showSearchDialog()). */
    static juce::Rectangle<int> getDialogBoundsIn (juce::Rectangle<int> area);

    /** The dialog shown by showSearchDialog() while it lives, else null. */
    juce::Component* getShownDialog() const             { return shownDialog.getComponent(); }

    //==============================================================================
    int getNumRows() override                           { return entries.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}

    /** The existing component is always deleted; a row of the list gets a new one from the row
        factory (none without a factory). */
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;

private:
    VansedFileList();

    juce::OwnedArray<VansedFile> entries;
    juce::FileSearchPath searchPath;
    juce::String storedSearchPath;                  // the folders as the file holds them
    juce::String loadProblem;
    juce::Component::SafePointer<juce::Component> shownDialog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VansedFileList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFileList)
};

} // namespace tarq::library
