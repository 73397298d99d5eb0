// SPDX-License-Identifier: GPL-3.0-or-later
#include "OwnedModulationSourceList.h"

#include "ItemDeletion.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/UserChoices.h"

#include <algorithm>

namespace tarq::modulation
{

// Builds, owns and removes modulation sources, and gives the audio thread a walk over them that
// does not wait for locks. New sources come from createItem(), which a derived class overrides,
// and join either through addItemFromXml() or through moveToList(). prepareSourceBuffers() and
// showWholeBlock() share that walk and differ only in what they do to a source. Removal starts
// with a right click, passes through a menu that may answer after the list or the source has gone,
// and ends in one history transaction.
OwnedModulationSourceList::OwnedModulationSourceList (const juce::String& name)
{
    SimpleNamableObject::setName (name, false);
}

OwnedModulationSourceList::~OwnedModulationSourceList()
{
    // The items go first, while weak references to the list still resolve; clear() then turns
    // those references null before the base classes are destroyed.
    deleteItemsInOrder (*this);
    masterReference.clear();
}

std::unique_ptr<routing::AudioItem> OwnedModulationSourceList::createItem (const juce::XmlElement*)
{
    return {};
}

ModulationSource* OwnedModulationSourceList::createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history)
{
    return dynamic_cast<ModulationSource*> (addItemFromXml (history, &element, 0));
}

ModulationSource* OwnedModulationSourceList::createSource (int, ModulationTarget*, juce::Component* component)
{
    // The unique_ptr keeps the source until the list has taken it, so each early return below
    // deletes it.
    auto source = createItem (nullptr);

    if (source == nullptr)
        return nullptr;

    auto* made = dynamic_cast<ModulationSource*> (source.get());

    if (made == nullptr)
        return nullptr;

    made->moveToList (this, -1, core::HistorySource::findHistory (component));

    if (made->getList() != this)
        return nullptr;  // the move was refused: the source is deleted

    // The list owns the source now; without this release it would be deleted twice.
    source.release();
    return made;
}

template <typename Function>
void OwnedModulationSourceList::forEachSourceLocked (Function&& function) noexcept
{
    // The audio thread only tries: an edited list or source is left as it is for this block.
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
        return;

    const auto& sources = getTypedItems();

    for (int i = sources.size(); --i >= 0;)
    {
        auto* source = sources.getUnchecked (i);
        // Taken anew in each round, so at most one source's lock is held at a time, inside the
        // list's.
        const core::ScopedRankedTryLock sourceLock (source->getLock(), core::LockRank::modulationSource);

        if (sourceLock.isLocked())
            function (*source);
    }
}

void OwnedModulationSourceList::prepareSourceBuffers (int numSamples, int pieceStart) noexcept
{
    forEachSourceLocked ([numSamples, pieceStart] (ModulationSource& source)
    {
        if (! source.getMonoConnections().isEmpty())
        {
            source.setPieceStart (pieceStart);
            // The capacity caps the size: 512 samples asked of a buffer with room for 256 give
            // 256.
            source.getValues().setSize (std::min (numSamples, source.getValues().getCapacity()));
        }

        if (! source.getPolyConnections().isEmpty())
            source.getPolyValues().setSize (std::min (numSamples, source.getPolyValues().getCapacity()));
    });
}

void OwnedModulationSourceList::showWholeBlock (int numSamples) noexcept
{
    forEachSourceLocked ([numSamples] (ModulationSource& source)
    {
        if (! source.getMonoConnections().isEmpty())
            source.showWholeBlock (numSamples);
    });
}

//==============================================================================
void OwnedModulationSourceList::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || event.mods.isPopupMenu())
        showRowMenu (row, event.eventComponent);
}

void OwnedModulationSourceList::showRowMenu (int row, juce::Component* component)
{
    auto* source = getSource (row);

    if (source == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (1, "remove", source->isRemovable(), false);

    gui::UserChoices::getCurrent().showMenu (menu,
        [self = juce::WeakReference<OwnedModulationSourceList> (this),
         chosen = juce::WeakReference<ModulationSource> (source),
         safeComponent = juce::Component::SafePointer<juce::Component> (component)] (int result)
        {
            // Both pointers are weak because the list or the source may be deleted while the menu
            // is open; either one then reads as null and the choice does nothing.
            auto* list = self.get();
            auto* s = chosen.get();

            if (result == 1 && list != nullptr && s != nullptr)
                list->removeSource (*s, safeComponent.getComponent());
        });
}

void OwnedModulationSourceList::removeSource (ModulationSource& source, juce::Component* component)
{
    auto* history = core::HistorySource::findHistory (component);

    // Removing without a way back would delete the source and every connection it feeds.
    if (history == nullptr || ! source.isRemovable() || source.getList() != this)
        return;

    history->beginNewTransaction ("remove modulation source");
    // Both steps belong to the transaction just begun, so one undo brings back the source together
    // with its connections.
    source.removeAllConnectionsUndoable (history);
    source.moveToTrash (history);
}

} // namespace tarq::modulation
