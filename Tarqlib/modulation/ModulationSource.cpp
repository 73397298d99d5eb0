// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationSource.h"

#include "ModulationConnection.h"
#include "ModulationSourceList.h"
#include "ModulationSourceRenderer.h"

#include <algorithm>

#include "Tarqlib/core/List.h"
#include "Tarqlib/core/LockRanks.h"

namespace tarq::modulation
{

namespace
{
    // Drives a source's connections through each block and through its life cycle. The audio
    // thread fills the values and calls processConnections(), which steps the connections under a
    // try-lock, while prepareToPlay() and releaseResources() change the buffers under the same
    // lock. Muting, trashing and destruction walk a copy of the registered connections and let
    // each one react. Editors come from two process-wide makers that are installed from outside.
    ModulationSource::InlineEditorMaker& inlineEditorMaker()
    {
        // Built on first use, so a maker can be installed at any point of start-up. Until then the
        // function is empty and tests false.
        static ModulationSource::InlineEditorMaker maker;
        return maker;
    }

    ModulationSource::ContextEditorMaker& contextEditorMaker()
    {
        static ModulationSource::ContextEditorMaker maker;
        return maker;
    }
}

ModulationSource::ModulationSource() = default;

// The derived parts are already gone here, so virtual calls reach this class's versions. The node
// base with its connection array is still alive, which is what lets reconnectAll() walk it.
ModulationSource::~ModulationSource()
{
    // Out of the list while whole, so that the list's bookkeeping sees a source.
    if (getList() != nullptr)
        moveToList (nullptr, -1, nullptr);

    // Cleared next, so connections and views see the source as gone from here on.
    masterReference.clear();

    // Connected connections point into this source's buffers: they must leave their targets
    // before the buffers are freed.
    reconnectAll();
}

std::unique_ptr<juce::Component> ModulationSource::createInlineEditor()
{
    if (auto& maker = inlineEditorMaker())
        return maker (*this);

    return {};
}

void ModulationSource::setInlineEditorMaker (InlineEditorMaker maker)
{
    inlineEditorMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> ModulationSource::createContextEditor()
{
    // Two ways lead to the audio item's editor: no maker is installed, or the maker returns null
    // for this source.
    if (auto& maker = contextEditorMaker())
        if (auto made = maker (*this))
            return made;

    return AudioItem::createContextEditor();
}

void ModulationSource::setContextEditorMaker (ContextEditorMaker maker)
{
    contextEditorMaker() = std::move (maker);
}

std::unique_ptr<ModulationSourceRenderer> ModulationSource::createPolyClient()
{
    return {};
}

void ModulationSource::setOwned (bool shouldBeOwned)
{
    owned = shouldBeOwned;
    sendChangeMessage();
}

ModulationSourceList* ModulationSource::getSourceList() const
{
    return sourceList.get();
}

void ModulationSource::setPieceStart (int start) noexcept
{
    getValues().setWindowStart (start);

    // Only the connections stepped per block move with the piece; the polyphonic and
    // voice-constant ones are not touched.
    for (auto* c : monoConnections)
        c->setPieceStart (start);
}

void ModulationSource::showWholeBlock (int numSamples) noexcept
{
    getValues().showWholeBlock (numSamples);

    for (auto* c : monoConnections)
        c->showWholeBlock (numSamples);
}

void ModulationSource::processConnections (int numSamples) noexcept
{
    // Set before the lock is tried, because the source's own values are written even when its
    // connections miss their step.
    monoWritten.store (true, std::memory_order_relaxed);

    // A connection is joining or leaving: the connections keep their last block's values.
    const core::ScopedRankedTryLock sl (getLock(), core::LockRank::modulationSource);

    if (! sl.isLocked())
    {
        // The audio thread must not wait for the message thread, so it counts the missed step and
        // gives up.
        skippedSteps.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    for (int i = polyConnections.size(); --i >= 0;)
        polyConnections.getUnchecked (i)->processBlock (numSamples);

    for (int i = monoConnections.size(); --i >= 0;)
        monoConnections.getUnchecked (i)->processBlock (numSamples);
}

void ModulationSource::prepareToPlay (double, int blockSize)
{
    // Storage that must grow is made aside and swapped in under the lock; the old storage is
    // freed after it. Storage that is large enough stays.
    ModulationBuffer freshPoly, freshValues;

    // Allocates before the lock is taken, so the audio thread is not shut out meanwhile. With a
    // capacity of 512, a block size of 256 leaves the fresh buffer empty, while 1024 gives it
    // storage.
    for (auto [fresh, current] : { std::pair { &freshPoly, &polyValues }, std::pair { &freshValues, &values } })
        if (current->getCapacity() < blockSize)
            fresh->setSize (blockSize);

    // Declared after the fresh buffers and so destroyed before them: the lock is released first,
    // then the swapped-out storage is freed.
    const core::ScopedRankedLock sl (getLock(), core::LockRank::modulationSource);

    for (auto [fresh, current] : { std::pair { &freshPoly, &polyValues }, std::pair { &freshValues, &values } })
    {
        // An empty fresh buffer means that the current storage was large enough and stays in
        // place.
        if (fresh->getCapacity() > 0)
            current->swapWith (*fresh);

        current->setSize (blockSize);
        current->clear();
    }

    monoWritten.store (false, std::memory_order_relaxed);
    polyWritten.store (false, std::memory_order_relaxed);
}

void ModulationSource::releaseResources()
{
    const core::ScopedRankedLock sl (getLock(), core::LockRank::modulationSource);
    polyValues.release();
    values.release();
    monoWritten.store (false, std::memory_order_relaxed);
    polyWritten.store (false, std::memory_order_relaxed);
}

void ModulationSource::reconnectAll()
{
    // getConnections() returns a new copy on each call, so the check in the loop sees the
    // registrations as they are now, not as they were at the start.
    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->reconnect();
}

void ModulationSource::muteSoloChanged()
{
    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->muteSoloChanged();
}

void ModulationSource::listChanged (core::List* newList)
{
    // Null when the source leaves its list or joins a list of another kind. Set before the base
    // call, so code reached from there already gets the new list from getSourceList().
    sourceList = dynamic_cast<ModulationSourceList*> (newList);
    AudioItem::listChanged (newList);
}

void ModulationSource::aboutToBeTrashed (core::TarqHistory* history)
{
    AudioItem::aboutToBeTrashed (history);

    // Without a history there is no undoable step to record, so the connections are not trashed
    // here.
    if (history == nullptr)
        return;

    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (getConnections().contains (current.getUnchecked (i)))
            current.getUnchecked (i)->moveToTrash (history);
}

void ModulationSource::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    element.setAttribute ("owned", owned ? 1 : 0);
    AudioItem::writeXmlAttributes (element, restoreMode);
}

void ModulationSource::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    setOwned (element.getBoolAttribute ("owned", false));
    AudioItem::readXmlAttributes (element, restoreMode, history);
}

} // namespace tarq::modulation
