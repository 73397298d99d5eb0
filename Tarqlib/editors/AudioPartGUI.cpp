// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioPartGUI.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/SVGIcon.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/library/VansedFile.h"
#include "Tarqlib/sampler/AudioDataPart.h"
#include "Tarqlib/sampler/AudioFormatManagerEx.h"
#include "Tarqlib/sampler/AudioPart.h"

namespace tarq::editors
{

namespace
{
    // One opener shared by all views, created empty on first use. It is returned by reference so
    // that setSearchDialogOpener can assign to it.
    AudioPartGUI::SearchDialogOpener& customOpener()
    {
        static AudioPartGUI::SearchDialogOpener opener;
        return opener;
    }

    void openSearchDialog (gui::LayoutSlotProvider* provider)
    {
        if (auto& opener = customOpener())
            opener (provider);
        else
            library::VansedFileList::getInstance()->showSearchDialog (provider);
    }

    std::unique_ptr<juce::Drawable> menuIcon (const juce::String& id)
    {
        auto* icons = gui::SVGIcon::getInstance();
        const auto& look = *gui::TobbelLook::getInstance();
        return icons != nullptr ? icons->createIcon (id, look.rowHeight, look.textColour) : nullptr;
    }

    /** Whether a format opens the file: a file that does not would only replace the sample's
        path and leave an empty step. */
    bool isReadable (const juce::File& file)
    {
        // The existence test also turns down an empty file. The reader is opened only as a test
        // and dropped at once.
        auto* formats = sampler::AudioFormatManagerEx::getInstance();
        return file.existsAsFile() && formats != nullptr && formats->openAudioFile (file).reader != nullptr;
    }

    juce::StringArray audioFilesOf (const juce::StringArray& paths)
    {
        // Without a format manager the list is empty, so drags are refused and drops ignored.
        auto* formats = sampler::AudioFormatManagerEx::getInstance();
        return formats != nullptr ? formats->filterAudioFiles (paths) : juce::StringArray();
    }
}

// The drop target base may take a reference to this component because juce::Component is the first
// base and is already constructed at this point.
AudioPartGUI::AudioPartGUI (sampler::AudioPart* partToShow, juce::Component* dropAreaOwner)
    : gui::GrandvoDragAndDropTarget (dropAreaOwner != nullptr ? *dropAreaOwner : static_cast<juce::Component&> (*this)),
      part (partToShow)
{
    if (partToShow != nullptr)
        if (auto* data = partToShow->getAudioData())
            waveView.setOverviewImage (data->getOverviewImage());

    addAndMakeVisible (waveView);
    setInterceptsMouseClicks (true, true);

    if (partToShow != nullptr)
        partToShow->addChangeListener (this);

    // Creates the list if there is none yet. The destructor asks for it without creating, so that
    // tearing down a view cannot bring it back.
    library::VansedFileList::getInstance()->addChangeListener (this);
}

AudioPartGUI::~AudioPartGUI()
{
    if (auto* list = library::VansedFileList::getInstanceWithoutCreating())
        list->removeChangeListener (this);

    if (auto* p = part.get())
        p->removeChangeListener (this);
}

void AudioPartGUI::setSearchDialogOpener (SearchDialogOpener opener)
{
    customOpener() = std::move (opener);
}

sampler::AudioPart* AudioPartGUI::getPart() const
{
    return part.get();
}

void AudioPartGUI::resized()
{
    waveView.setBounds (getLocalBounds());
}

void AudioPartGUI::refresh()
{
    auto* p = part.get();
    auto* data = p != nullptr ? p->getAudioData() : nullptr;
    // Cheap for part changes that leave the overview as it is, since the wave view ignores the one
    // it already shows.
    waveView.setOverviewImage (data != nullptr ? data->getOverviewImage() : nullptr);
}

void AudioPartGUI::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Two sources report here: the missing-file list leads to the dialog check, the part to a
    // refresh.
    if (auto* list = library::VansedFileList::getInstanceWithoutCreating(); list != nullptr && source == list)
        askForNewMissingEntries();
    else
        refresh();
}

void AudioPartGUI::askForNewMissingEntries()
{
    auto* list = library::VansedFileList::getInstanceWithoutCreating();
    auto* p = part.get();

    if (list == nullptr)
        return;

    // Forget the entries that have left the list, so that the set holds only live ones.
    std::set<const library::VansedFile*> live;

    // The set is pruned before the part is looked at, so it happens even when the part has gone.
    // It holds bare addresses: a stale one could match a new entry at the same place, and that
    // entry would never be asked about.
    for (int i = 0; i < list->size(); ++i)
        live.insert (list->getEntry (i));

    // Erasing returns the following iterator, so the loop header has no increment of its own.
    for (auto it = askedEntries.begin(); it != askedEntries.end();)
        it = live.count (*it) == 0 ? askedEntries.erase (it) : std::next (it);

    if (p == nullptr)
        return;

    bool anyNew = false;

    // The insert stands before the "||" so that it runs for each entry; the other way round,
    // entries after the first new one would not be recorded. With three entries, one of them
    // known, two are added and the dialog opens once.
    for (auto* entry : list->getEntriesFor (*p))
        anyNew = askedEntries.insert (entry).second || anyNew;

    if (anyNew)
        openSearchDialog (gui::LayoutSlotProvider::findFor (this));
}

//==============================================================================
void AudioPartGUI::mouseUp (const juce::MouseEvent& e)
{
    // A right button released after a drag opens no menu; the distance must round to 0 pixels.
    if (e.mods.isPopupMenu() && juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        showSampleMenu();
}

void AudioPartGUI::showSampleMenu()
{
    juce::PopupMenu menu;
    menu.addItem (loadId, "load sample", true, false, menuIcon ("load"));
    menu.addItem (clearId, "clear", true, false, menuIcon ("clear"));

    // Both callbacks capture this pointer instead of "this", as either may be called after the
    // view has been deleted.
    juce::Component::SafePointer<AudioPartGUI> safe (this);

    gui::UserChoices::getCurrent().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this),
                                             [safe] (int id)
    {
        if (safe == nullptr)
            return;

        // An id other than these two, such as JUCE's 0 for a dismissed menu, does nothing.
        if (id == clearId)
        {
            // Clearing is loading an empty file. On a part whose path is already empty, loadFile
            // returns early and leaves no undo step.
            safe->loadFile (juce::File(), "clear sample");
        }
        else if (id == loadId)
        {
            sampler::AudioFormatManagerEx::getInstance()->browseForAudioFile ([safe] (const juce::File& chosen)
            {
                // The chooser answers later: the view or the part may have gone meanwhile.
                if (safe != nullptr && isReadable (chosen))
                    safe->loadFile (chosen, "load sample");
            });
        }
    });
}

void AudioPartGUI::loadFile (const juce::File& file, const juce::String& transactionName)
{
    auto* p = part.get();

    // The file already there: a step would change nothing.
    if (p == nullptr || p->getPath() == file)
        return;

    // The transaction has to begin before the action is performed; otherwise the load would join
    // the step before it and miss its own name.
    core::HistorySource::beginNewTransaction (transactionName, this);
    core::performWithHistoryOf (std::make_unique<sampler::LoadFileToSound> (file, *p), this);
}

//==============================================================================
bool AudioPartGUI::isInterestedInItems (gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    // The hover only filters the paths; whether a file really opens is tested at the drop, which
    // spares opening files during the drag.
    return part != nullptr && ! audioFilesOf (payload.getDraggedFiles()).isEmpty();
}

bool AudioPartGUI::isInterestedInFileDrag (const juce::StringArray& files)
{
    return part != nullptr && ! audioFilesOf (files).isEmpty();
}

void AudioPartGUI::itemsDropped (int, int, gui::GrandvoTreeItemDragAndDropComponent& payload)
{
    // Checked again: files can turn unreadable between the hover and the drop, and an empty
    // file would clear the sample.
    const auto files = audioFilesOf (payload.getDraggedFiles());

    if (files.isEmpty() || part == nullptr)
        return;

    // Only the first path that passed the filter counts. If it cannot be opened, the sample stays
    // as it is and the remaining files are not tried.
    const juce::File file (files[0]);

    if (isReadable (file))
        loadFile (file, "load sample");
}

} // namespace tarq::editors
