// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileReciever.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace tarq::gui
{
class LayoutSlotProvider;
}

namespace tarq::library
{

/** An entry of the library's list of missing files: the path that a holder (a sample's audio
    client) could not find, and the holder to inform once the file is found, by the library's
    search or by the user. The holder is held weakly: an entry whose holder has gone does
    nothing. [message thread] */
class VansedFile : public juce::ChangeBroadcaster
{
public:
    explicit VansedFile (FileReciever& target);

    /** The path that was not found. */
    void setMissingFile (const juce::File& missing)     { missingFile = missing; }
    const juce::File& getMissingFile() const noexcept   { return missingFile; }

    /** The replacement: handed to the holder, when it still lives, and announced. */
    void setFile (const juce::File& found);
    const juce::File& getFile() const noexcept          { return foundFile; }

    /** The holder's test for candidate files; false once the holder has gone. */
    bool accepts (const juce::File& candidate) const;

    /** The holder, or null once it has gone. */
    FileReciever* getTarget() const                     { return target.get(); }

private:
    juce::WeakReference<FileReciever> target;
    juce::File missingFile, foundFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFile)
};

/** The library's shared list of missing files, made on first use under a lock and deleted at
    shutdown. Entries whose holder has gone are dropped as new ones arrive. [message thread] */
class VansedFileList : public juce::ChangeBroadcaster,
                       private juce::DeletedAtShutdown
{
public:
    ~VansedFileList() override;

    JUCE_DECLARE_SINGLETON (VansedFileList, false)

    /** Appends an entry (the list owns it) and sends a change message. */
    void add (std::unique_ptr<VansedFile> entry);

    int size() const                                    { return entries.size(); }
    VansedFile* getEntry (int index) const              { return entries[index]; }

    /** The entries waiting for the holder (there may be several). */
    juce::Array<VansedFile*> getEntriesFor (const FileReciever& holder) const;

    /** Shows the dialog that relocates the missing files in the provider's layout slot, when a
        provider is given and the list holds entries. Until the library's dialog exists this
        does nothing. */
    void showSearchDialog (gui::LayoutSlotProvider* provider);

    /** Deletes every entry and sends a change message. */
    void clear();

private:
    VansedFileList() = default;

    juce::OwnedArray<VansedFile> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VansedFileList)
};

} // namespace tarq::library
