// SPDX-License-Identifier: GPL-3.0-or-later
#include "MidiModulationConnection.h"

#include "ClassicMidiModulationSources.h"
#include "ControllerModulationSource.h"
#include "MidiModulationNode.h"
#include "ShapeNodeMenu.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/PendingWork.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"

namespace tarq::modulation
{

// Turns a source's integer input into a connection value through a lookup table. Input from the
// audio thread is limited to the table, looked up in the source's table or the connection's own,
// and passed to the base class; a flag leaves the change message to the message thread. When a map
// changes, a new table is rendered first, then swapped in and looked up again under the source's
// lock. Trashing a controller source's last connection can also forget the controller.
MidiModulationConnection::MidiModulationConnection (MidiModulationNode& sourceToUse, ModulationTarget& targetToUse, int tableSizeToUse)
    : ModulationConnection (sourceToUse, targetToUse),
      tableSize (juce::jmax (1, tableSizeToUse)),
      ownTable ((size_t) tableSize, true),
      ownMap ("map", tableSize, 1.0)
{
    if (! sourceToUse.feedsConnectionsDirectly())
        midiInput.store (juce::jlimit (0, tableSize - 1, sourceToUse.getValue()), std::memory_order_relaxed);

    setMap (&ownMap);
    ownMap.setMode (VeloMap::offMode);
    ownMap.getCurve().addLoopListener (this);
}

MidiModulationConnection::~MidiModulationConnection()
{
    ownMap.getCurve().removeLoopListener (this);
    // ownMap is destroyed before the base classes, so it is detached while both still exist.
    setMap (nullptr);
}

MidiModulationNode* MidiModulationConnection::getMidiSource() const
{
    return dynamic_cast<MidiModulationNode*> (getSource());
}

//==============================================================================
void MidiModulationConnection::updateCurrentValue() noexcept
{
    const int input = getMidiInput();
    float current = 0.0f;

    if (usesSourceTable())
    {
        if (auto* s = getMidiSource())
            current = (float) s->getTableValue (input);
    }
    else
    {
        current = ownTable[juce::jlimit (0, tableSize - 1, input)];
    }

    // The qualified call is needed: a plain setInputValue() would pick this class's int version,
    // cut 0.75 to 0 and call back into this method without end.
    ModulationConnection::setInputValue (current);
}

void MidiModulationConnection::setInputValue (int newInput) noexcept
{
    // With 128 entries, an input of 200 is stored as 127.
    midiInput.store (juce::jlimit (0, tableSize - 1, newInput), std::memory_order_relaxed);
    updateCurrentValue();
    // Set after the new value, so a message thread that takes the flag with acquire also sees that
    // value, and before the request, so the requested work finds it.
    changedOnAudio.store (true, std::memory_order_release);
    core::PendingWork::request();
}

float MidiModulationConnection::getOwnTableValue (int index) const noexcept
{
    return ownTable[juce::jlimit (0, tableSize - 1, index)];
}

void MidiModulationConnection::refreshCurrentValue()
{
    auto* s = getSource();
    juce::CriticalSection unshared;
    const core::ScopedRankedLock sl (s != nullptr ? s->getLock() : unshared, core::LockRank::modulationSource);
    updateCurrentValue();
}

void MidiModulationConnection::deliverPendingChange()
{
    // Clears the flag before sending, so input that arrives during delivery raises it again;
    // several inputs between two calls give one message.
    if (changedOnAudio.exchange (false, std::memory_order_acquire))
    {
        sendChangeMessage();

        if (auto* m = getMap())
            m->inputsMoved();
    }
}

void MidiModulationConnection::connected()
{
    // The source's block step may already reach the connection: its table is read under the
    // source's lock, as the audio side reads it.
    if (auto* s = getMidiSource())
    {
        const core::ScopedRankedLock sl (s->getLock(), core::LockRank::modulationSource);

        if (! s->feedsConnectionsDirectly())
            midiInput.store (juce::jlimit (0, tableSize - 1, s->getValue()), std::memory_order_relaxed);

        updateCurrentValue();
    }
}

//==============================================================================
void MidiModulationConnection::veloMapChanged (VeloMap* map)
{
    if (map != nullptr)
    {
        map->renderTable();
        // Filled outside the lock, which then covers only the swap and one lookup; the old table
        // ends up in fresh and is freed after the lock is released.
        juce::HeapBlock<float> fresh ((size_t) tableSize, true);
        map->resampleTable (fresh.get(), tableSize);

        for (int i = 0; i < tableSize; ++i)
            fresh[i] = (float) transform (fresh[i]);

        const bool offMap = map->getMode() == VeloMap::offMode;
        auto* s = getSource();
        juce::CriticalSection unshared;

        {
            const core::ScopedRankedLock sl (s != nullptr ? s->getLock() : unshared, core::LockRank::modulationSource);
            ownTable.swapWith (fresh);
            // Changes under the same lock as the table, so the audio thread never pairs a new
            // table with the old choice.
            sourceTable.store (offMap, std::memory_order_relaxed);
            updateCurrentValue();
        }
    }

    VeloMapClient::veloMapChanged (map);
}

void MidiModulationConnection::nodeClicked (AutomationNode& node, const juce::MouseEvent& event)
{
    showDeleteNodesMenu (node, event);
}

void MidiModulationConnection::aboutToBeTrashed (core::TarqHistory* history)
{
    auto* controller = dynamic_cast<ControllerModulationSource*> (getSource());
    auto* owner = controller != nullptr ? controller->getOwner() : nullptr;

    // Forgetting a controller whose source still feeds other connections would leave those
    // connections with a source that nothing renders any more.
    const bool forget = history != nullptr && owner != nullptr && ! controller->isBeingTrashed()
                     && controller->getNumConnections() == 1 && controller->getConnections().contains (this);
    const int number = controller != nullptr ? controller->getControllerNumber() : -1;

    // The test above counts this connection itself, so it must run before the base method can
    // detach it. With two connections the controller stays learned; with one it can be forgotten.
    ModulationConnection::aboutToBeTrashed (history);

    // The reverse of the learn action in MidiModulationConnectionCreator: controller 74 is passed
    // as 74, -1 here and as -1, 74 there.
    if (forget)
        history->perform (new ClassicMidiModulationSources::UndoableControllerLearn (*owner, number, -1));
}

//==============================================================================
void MidiModulationConnection::readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    ModulationConnection::readConnectionXml (element, restoreMode, history);
    ownMap.readMapXml (core::findChildIgnoringCase (element, "velomap"), restoreMode, history);
}

std::unique_ptr<juce::XmlElement> MidiModulationConnection::writeConnectionXml (int restoreMode)
{
    auto element = ModulationConnection::writeConnectionXml (restoreMode);
    element->setAttribute ("type", "midi");
    // addChildElement() takes ownership of the raw pointer, hence the release.
    element->addChildElement (ownMap.writeMapXml (restoreMode).release());
    return element;
}

} // namespace tarq::modulation
