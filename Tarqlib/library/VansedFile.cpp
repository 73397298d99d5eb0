// SPDX-License-Identifier: GPL-3.0-or-later
#include "VansedFile.h"

namespace tarq::library
{

VansedFile::VansedFile (FileReciever& holder)
    : target (&holder)
{
}

void VansedFile::setFile (const juce::File& found)
{
    foundFile = found;

    if (auto* holder = target.get())
        holder->setFile (found);

    sendChangeMessage();
}

bool VansedFile::accepts (const juce::File& candidate) const
{
    auto* holder = target.get();
    return holder != nullptr && holder->acceptsFile (candidate);
}

//==============================================================================
JUCE_IMPLEMENT_SINGLETON (VansedFileList)

VansedFileList::~VansedFileList()
{
    clearSingletonInstance();
}

void VansedFileList::add (std::unique_ptr<VansedFile> entry)
{
    if (entry == nullptr)
        return;

    for (int i = entries.size(); --i >= 0;)
        if (entries.getUnchecked (i)->getTarget() == nullptr)
            entries.remove (i);

    entries.add (entry.release());
    sendChangeMessage();
}

juce::Array<VansedFile*> VansedFileList::getEntriesFor (const FileReciever& holder) const
{
    juce::Array<VansedFile*> found;

    for (auto* entry : entries)
        if (entry->getTarget() == &holder)
            found.add (entry);

    return found;
}

void VansedFileList::clear()
{
    entries.clear();
    sendChangeMessage();
}

void VansedFileList::showSearchDialog (gui::LayoutSlotProvider* provider)
{
    juce::ignoreUnused (provider);
}

} // namespace tarq::library
