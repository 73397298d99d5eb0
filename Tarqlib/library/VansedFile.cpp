// SPDX-License-Identifier: GPL-3.0-or-later
#include "VansedFile.h"

#include "Results.h"

#include "Tarqlib/core/ProductInfo.h"
#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"

namespace tarq::library
{

namespace
{
    // Keeps a list of files that could not be found, each tied to the object that wants it, and
    // hands over replacements once the user confirms. An entry starts with its proposal equal to
    // the missing path; a picked file changes the proposal, and confirm() passes it to the target
    // through relocate(), then empties the list. The list also loads and saves the search folders
    // and shows a dialog built by a registered factory. Targets and entries are held weakly where
    // they may vanish midway.
    bool samePath (const juce::File& a, const juce::File& b)
    {
        return juce::File::areFileNamesCaseSensitive()
                   ? a.getFullPathName() == b.getFullPathName()
                   : a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
    }

    bool isExistingFile (const juce::File& file)
    {
        return file.getFullPathName().isNotEmpty() && file.existsAsFile();
    }

    VansedFileList::DialogFactory& dialogFactory()
    {
        // Created on the first call, so a factory can be registered before the list itself exists.
        static VansedFileList::DialogFactory factory;
        return factory;
    }

    VansedFileList::RowFactory& rowFactory()
    {
        static VansedFileList::RowFactory factory;
        return factory;
    }

    constexpr int dialogWidth = 400, dialogHeight = 600, dialogMargin = 20;

    // The main area of the editor window, where its dialogs show.
    constexpr const char* editorSlotName = "product";
}

//==============================================================================
VansedFile::VansedFile (FileReciever* holder, const juce::File& missing)
    : target (holder), missingFile (missing), proposed (missing)
{
}

VansedFile::~VansedFile()
{
    // Cleared while the members are still alive, so weak references such as those in confirm()
    // read null from here on.
    masterReference.clear();
}

void VansedFile::setMissingFile (const juce::File& missing)
{
    missingFile = missing;
    // Proposal and missing path are equal again, which relocate() reads as "nothing chosen yet".
    proposed = missing;
}

bool VansedFile::acceptsFile (const juce::File& candidate)
{
    if (! isExistingFile (candidate))
        return false;

    if (auto* holder = target.get())
        return holder->acceptsFile (candidate);

    // With the target gone there is nobody to ask, so any existing file passes.
    return true;
}

void VansedFile::setFile (const juce::File& file)
{
    // Proposing the same path again sends no message. Where file names ignore case, a change of
    // case alone counts as the same path and the old spelling stays.
    if (samePath (file, proposed))
        return;

    proposed = file;
    sendChangeMessage();
}

void VansedFile::filenameComponentChanged (juce::FilenameComponent* component)
{
    if (component == nullptr)
        return;

    const auto chosen = component->getCurrentFile();

    if (acceptsFile (chosen))
        setFile (chosen);
}

VansedFile::Outcome VansedFile::relocate()
{
    auto* holder = target.get();

    if (holder == nullptr)
        return Outcome::skipped;

    // Checked again here because setFile() checks nothing and the file may have disappeared since
    // it was proposed.
    if (samePath (proposed, missingFile) || ! isExistingFile (proposed) || ! holder->acceptsFile (proposed))
        return Outcome::unchanged;

    holder->setFile (proposed);
    return Outcome::relocated;
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (VansedFileList)

VansedFileList::VansedFileList()
{
    loadSearchPath();
}

VansedFileList::~VansedFileList()
{
    // A change whose write failed gets a second chance; an unchanged (or unreadable) file is
    // left as it is.
    if (searchPath.toString() != storedSearchPath)
        saveSearchPath();

    shownDialog = nullptr;

    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);

    masterReference.clear();
    clearSingletonInstance();
}

VansedFile* VansedFileList::add (std::unique_ptr<VansedFile> entry)
{
    // Null is passed back without a change message.
    if (entry == nullptr)
        return nullptr;

    // Target and path together identify an entry. For a duplicate the new object is deleted on
    // return and the listed one comes back, so callers must go on with the returned pointer.
    for (auto* listed : entries)
        if (listed->getTarget() == entry->getTarget() && samePath (listed->getMissingFile(), entry->getMissingFile()))
            return listed;

    auto* added = entries.add (entry.release());
    sendChangeMessage();
    return added;
}

VansedFile* VansedFileList::addMissing (FileReciever& holder, const juce::File& missing)
{
    return add (std::make_unique<VansedFile> (&holder, missing));
}

juce::Array<VansedFile*> VansedFileList::getEntriesFor (const FileReciever& holder) const
{
    // The pointers are borrowed: the list owns the entries, and clear() ends their life.
    juce::Array<VansedFile*> found;

    for (auto* entry : entries)
        if (entry->getTarget() == &holder)
            found.add (entry);

    return found;
}

void VansedFileList::clear()
{
    for (int i = entries.size(); --i >= 0;)
        entries.remove (i);

    sendChangeMessage();
}

VansedFileList::Confirmation VansedFileList::confirm()
{
    Confirmation outcome;
    // Lives until the function returns, so it spans the relocations as well as clear().
    const Results::RestartBatch oneSearchAfterwards;

    // A target that takes its file may add or look up entries: walk a copy of weak references.
    juce::Array<juce::WeakReference<VansedFile>> walk;

    for (auto* entry : entries)
        walk.add (entry);

    for (auto& weak : walk)
    {
        auto* entry = weak.get();

        // An entry deleted during the walk is counted nowhere: if the first of three removes the
        // second, the totals add up to 2.
        if (entry == nullptr)
            continue;

        switch (entry->relocate())
        {
            case VansedFile::Outcome::relocated:  ++outcome.relocated; break;
            case VansedFile::Outcome::skipped:    ++outcome.skipped; break;
            case VansedFile::Outcome::unchanged:  ++outcome.unchanged; break;
        }
    }

    // Everything goes, including unchanged and skipped entries and those added during the walk.
    clear();
    return outcome;
}

//==============================================================================
juce::Result VansedFileList::setSearchPath (const juce::FileSearchPath& folders)
{
    // Set before writing, so the new folders apply even if the save fails; storedSearchPath then
    // still differs and the destructor tries again.
    searchPath = folders;
    return saveSearchPath();
}

juce::Result VansedFileList::loadSearchPath()
{
    searchPath = juce::FileSearchPath();
    storedSearchPath = {};
    loadProblem = {};

    const auto file = core::ProductInfo::getCommonFileForReading (searchPathFileName);

    // No file yet is a normal start with an empty search path, not an error.
    if (! file.existsAsFile())
        return juce::Result::ok();

    std::unique_ptr<juce::XmlElement> root;
    auto read = core::readXmlFile (file, root);

    if (read.failed())
    {
        // Both the search path and its stored copy are empty at this point, so they compare equal
        // and the destructor does not overwrite the file.
        loadProblem = read.getErrorMessage();
        return read;
    }

    for (auto* child : root->getChildIterator())
    {
        if (! child->hasTagName ("path"))
            continue;

        const auto path = child->getStringAttribute ("path");

        // juce::File expects an absolute path, so others are dropped before one is built.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;

        const juce::File folder (path);

        // A path that is now a file is dropped, but a folder that does not exist at the moment is
        // kept, for instance one on an unplugged drive.
        if (folder.existsAsFile())
            continue;

        searchPath.add (folder);
    }

    // Taken from the filtered list, so dropped paths alone do not count as a change to save.
    storedSearchPath = searchPath.toString();
    return juce::Result::ok();
}

juce::Result VansedFileList::saveSearchPath()
{
    juce::XmlElement root ("paths");

    for (int i = 0; i < searchPath.getNumPaths(); ++i)
        root.createNewChildElement ("path")->setAttribute ("path", searchPath[i].getFullPathName());

    const auto file = core::ProductInfo::getCommonFileForWriting (searchPathFileName);
    auto written = core::writeXmlFile (root, file);

    if (written.failed())
        return juce::Result::fail ("Could not save the folders searched for missing files to '"
                                   + file.getFullPathName() + "': " + written.getErrorMessage()
                                   + " The folders stay in use until the program ends.");

    // Updated after a successful write and not before, since a difference is what marks unsaved
    // folders.
    storedSearchPath = searchPath.toString();
    return juce::Result::ok();
}

//==============================================================================
void VansedFileList::setDialogFactory (DialogFactory factory)
{
    dialogFactory() = std::move (factory);
}

void VansedFileList::setRowFactory (RowFactory factory)
{
    rowFactory() = std::move (factory);
}

bool VansedFileList::showSearchDialog (gui::LayoutSlotProvider* provider)
{
    if (provider == nullptr || entries.isEmpty() || ! dialogFactory())
        return false;

    // One dialog at a time: a second show would close it (the slot toggles per opener).
    if (shownDialog != nullptr)
        return false;

    auto dialog = dialogFactory() (*this);

    if (dialog == nullptr)
        return false;

    // Ownership moves to the provider below, so a plain pointer is kept for the later resize.
    auto* shown = dialog.get();
    dialog->setSize (dialogWidth, dialogHeight);
    shownDialog = shown;

    if (provider->hasSlot (editorSlotName))
        provider->showInNamedSlot (std::move (dialog), this, editorSlotName);
    else
        provider->showInSlot (std::move (dialog), this);

    // Null here means the dialog did not survive being shown; shown would dangle, so it is not
    // touched before this check.
    if (shownDialog == nullptr)
        return false;

    // Sized once its slot is known; the backdrop keeps it centred.
    auto& backdrop = provider->getBackdrop();
    shown->setSize (getDialogBoundsIn (backdrop.getLocalBounds()).getWidth(),
                    getDialogBoundsIn (backdrop.getLocalBounds()).getHeight());
    backdrop.resized();
    return true;
}

juce::Rectangle<int> VansedFileList::getDialogBoundsIn (juce::Rectangle<int> area)
{
    // An area 300 wide and 1000 high gives 260 by 600. With a width of 30 the margins leave -10,
    // which is raised to 1.
    const auto width = juce::jlimit (1, dialogWidth, area.getWidth() - 2 * dialogMargin);
    const auto height = juce::jlimit (1, dialogHeight, area.getHeight() - 2 * dialogMargin);
    return juce::Rectangle<int> (width, height).withCentre (area.getCentre());
}

juce::Component* VansedFileList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The row may now stand for another entry, so the old component is not reused. Deleting it
    // before the checks also covers rows past the end, where null is returned.
    delete existing;

    if (! juce::isPositiveAndBelow (row, entries.size()) || ! rowFactory())
        return nullptr;

    // The caller takes ownership of the released component and passes it back as existing on a
    // later refresh.
    return rowFactory() (*entries.getUnchecked (row)).release();
}

} // namespace tarq::library
