// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::core
{
class TarqHistory;
}

namespace tarq::modulation
{

class ModulationList;
class ModulationSource;
class ModulationTarget;

/** Links one modulation source to one target with a depth, optional smoothing, polyphonic and
    voice-constant modes and a target index.

    This is the base that nodes and targets work against: the operations below are what they
    call. The connection class itself brings the buffers, the depth and speed parameters, the
    list membership (joining a connection list registers the connection with both ends, leaving
    it unregisters) and the "modulationconnection" element. [message thread]
*/
class ModulationConnection
{
public:
    virtual ~ModulationConnection() = default;

    /** The live ends, or null once they have been deleted. */
    virtual ModulationSource* getSource() const = 0;
    virtual ModulationTarget* getTarget() const = 0;

    /** The slot of a multi-slot target that the connection feeds. */
    virtual int getTargetIndex() const = 0;

    /** Stores the flag, reconnects and posts the connection's change message. */
    virtual void setPolyphonic (bool shouldBePolyphonic) = 0;

    /** The display-only highlight flag; setting a different value tells both ends. */
    virtual bool isActive() const = 0;
    virtual void setActive (bool shouldBeActive) = 0;

    /** Called by the target parameter after every value change while the connection observes
        it; ordinary connections do nothing. */
    virtual void targetValueChanged() {}

    /** Reads the connection's own settings (including its real target index). */
    virtual void readConnectionXml (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) = 0;

    /** A new "modulationconnection" element, or null when the connection writes none. */
    virtual std::unique_ptr<juce::XmlElement> writeConnectionXml (int restoreMode) = 0;

    /** Moves the connection into the list at index (-1: the end), or out of every list when list
        is null; undoable when a history is given. The list owns the connections it holds. */
    virtual void moveToList (ModulationList* list, int index, core::TarqHistory* history) = 0;

    /** Moves the connection into the history's trash as an undoable step. */
    virtual void moveToTrash (core::TarqHistory* history) = 0;
};

} // namespace tarq::modulation
