// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControllerModulationSource.h"

#include "ClassicMidiModulationSources.h"
#include "MidiModulationConnection.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::modulation
{

namespace
{
    // Turns messages of one MIDI controller into input values for the source's connections.
    // handleController() applies a message at once when it gets the node lock, and otherwise parks
    // it in an atomic that renderBlock() empties at a later block. Both go through apply(), which
    // expects that lock to be held. The mode editor comes from one maker shared by all sources and
    // kept in a function-local static, so it can be installed before any source exists.
    ControllerModulationSource::EditorMaker& modeEditorMaker()
    {
        static ControllerModulationSource::EditorMaker maker;
        return maker;
    }
}

ControllerModulationSource::ControllerModulationSource (int number)
    : controllerNumber (number)
{
    setBuiltIn (false);
    setName (nameForController (number));
}

ControllerModulationSource::~ControllerModulationSource()
{
    owner = nullptr;
}

// Numbers outside 0 to 127 skip the lookup, and a null or empty framework name falls through as
// well, so the result is never empty: 200 gives "CC:200".
juce::String ControllerModulationSource::nameForController (int number)
{
    if (juce::isPositiveAndBelow (number, 128))
        if (auto* name = juce::MidiMessage::getControllerName (number))
            if (juce::String (name).isNotEmpty())
                return juce::String (name);

    return "CC:" + juce::String (number);
}

std::unique_ptr<juce::Component> ControllerModulationSource::createEditor()
{
    if (auto& maker = modeEditorMaker())
        return maker (*this);

    return {};
}

std::unique_ptr<juce::Component> ControllerModulationSource::createContextEditor()
{
    if (modeEditorMaker())
        return createEditor();

    return MidiModulationNode::createContextEditor();
}

// Installing an empty maker takes the editor away again: createEditor() then returns null and
// createContextEditor() falls back to the node's own.
void ControllerModulationSource::setEditorMaker (EditorMaker maker)
{
    modeEditorMaker() = std::move (maker);
}

void ControllerModulationSource::setEncoderMode (int mode)
{
    encoderMode.store (mode, std::memory_order_relaxed);
    sendChangeMessage();
}

ClassicMidiModulationSources* ControllerModulationSource::getOwner() const
{
    return owner.get();
}

void ControllerModulationSource::setOwner (ClassicMidiModulationSources* newOwner)
{
    owner = newOwner;
}

juce::String ControllerModulationSource::getIdString() const
{
    return "cc" + juce::String (controllerNumber);
}

void ControllerModulationSource::aboutToBeTrashed (core::TarqHistory* history)
{
    // The flag is up just while the base call runs and is put back when the scope ends, however it
    // is left.
    const juce::ScopedValueSetter<bool> trashing (beingTrashed, true);
    MidiModulationNode::aboutToBeTrashed (history);
}

bool ControllerModulationSource::hasId (const juce::String& idString) const
{
    return idString == getIdString() || MidiModulationNode::hasId (idString);
}

void ControllerModulationSource::apply (int mode, int dataValue, int steps) noexcept
{
    if (mode == absolute)
    {
        forEachConnected ([dataValue] (MidiModulationConnection& c) { c.setInputValue (dataValue); });
    }
    else if (mode == encoder && steps != 0)
    {
        forEachConnected ([steps] (MidiModulationConnection& c)
        {
            // Each connection steps from its own input and stops at the ends of its table: with
            // 128 entries, input 126 and 3 steps give 127, not 129.
            c.setInputValue (juce::jlimit (0, c.getTableSize() - 1, c.getMidiInput() + steps));
        });
    }
}

void ControllerModulationSource::handleController (int dataValue) noexcept
{
    dataValue &= 0x7f;
    const int mode = getEncoderMode();

    // Leaves before anything is parked, so an unknown mode keeps no pending value for later.
    if (mode != absolute && mode != encoder)
        return;

    // The distance from 64 does not count: 65 and 127 both give one step up, 64 and 1 both one
    // step down.
    const int steps = dataValue > 64 ? 1 : -1;
    const core::ScopedRankedTryLock sl (getLock(), core::LockRank::modulationSource);

    if (! sl.isLocked())
    {
        // Deferred absolute values replace each other while steps add up: 30 then 50 leaves 50,
        // and three steps up leave 3.
        if (mode == absolute)
            pendingAbsolute.store (dataValue, std::memory_order_relaxed);
        else
            pendingSteps.fetch_add (steps, std::memory_order_relaxed);

        noteDeferredUpdate();
        return;
    }

    apply (mode, dataValue, steps);
}

void ControllerModulationSource::renderBlock (int numSamples) noexcept
{
    // Checked before the lock is tried, so a block with nothing pending leaves the lock alone.
    // Data values are 0 to 127, which frees -1 to mean none.
    if (pendingAbsolute.load (std::memory_order_relaxed) >= 0 || pendingSteps.load (std::memory_order_relaxed) != 0)
    {
        const core::ScopedRankedTryLock sl (getLock(), core::LockRank::modulationSource);

        if (sl.isLocked())
        {
            const int mode = getEncoderMode();
            // Both are emptied under the lock whatever the mode, so a value parked before a mode
            // change is dropped rather than applied in the wrong mode. If the lock was busy, both
            // stay for the next block.
            const int dataValue = pendingAbsolute.exchange (-1, std::memory_order_relaxed);
            const int steps = pendingSteps.exchange (0, std::memory_order_relaxed);

            if (mode == absolute && dataValue >= 0)
                apply (mode, dataValue, 0);
            else if (mode == encoder)
                apply (mode, 0, steps);
        }
    }

    MidiModulationNode::renderBlock (numSamples);
}

void ControllerModulationSource::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    MidiModulationNode::writeXmlAttributes (element, restoreMode);
    element.setAttribute ("ccno", controllerNumber);
    element.setAttribute ("encodermode", getEncoderMode());
}

void ControllerModulationSource::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    MidiModulationNode::readXmlAttributes (element, restoreMode, history);

    // The number keys the list's controller map: a source keeps the number it was made for.
    const int stored = element.getIntAttribute ("ccno", 0);

    // A source in a list made for 7 stays 7 even when the element says 11; one without an owner
    // becomes 11.
    if (owner == nullptr)
        controllerNumber = stored;

    encoderMode.store (element.getIntAttribute ("encodermode", 0), std::memory_order_relaxed);
}

} // namespace tarq::modulation
