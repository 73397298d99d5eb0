// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClassicMidiModulationSources.h"

#include "ItemDeletion.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::modulation
{

// Feeds note, wheel and controller values into modulation nodes, steps those nodes for each
// rendered piece, and stores and restores them as XML. insertItem() and removeItem() keep the
// controller array in step with list membership, so code that adds a source calls moveToList() and
// then looks at getList() to learn whether the list took it. The fixed nodes are reached through
// plain pointers without the list lock, while the audio thread reads the controller array only
// under a try-lock. The undo action at the end moves single controllers in and out by the same
// route.
ClassicMidiModulationSources::ClassicMidiModulationSources()
    : OwnedModulationSourceList ("MIDI")
{
    // The two sizes differ by one because the centre lies at 8192. Fully down gives 8192 - 0 =
    // 8192, which needs 8193 entries; fully up gives 16383 - 8192 = 8191, the last index of 8192
    // entries.
    bendUp = addFixedNode ("bendUp", bendUpTableSize);
    bendDown = addFixedNode ("bendDown", bendDownTableSize);
    velocity = addFixedNode ("velocity", 128);
    key = addFixedNode ("key", 128);
}

ClassicMidiModulationSources::~ClassicMidiModulationSources()
{
    // Done in this destructor's body, while the controller array and this class's overrides still
    // exist. From the base destructor a virtual removeItem() would no longer reach the version
    // that clears the array.
    deleteItemsInOrder (*this);
}

MidiModulationNode* ClassicMidiModulationSources::addFixedNode (const juce::String& name, int tableSize)
{
    auto node = std::make_unique<MidiModulationNode> (name);

    if (tableSize != node->getTableSize())
        node->setTableSize (tableSize);

    auto* raw = node.get();
    raw->moveToList (this, -1, nullptr);
    jassert (raw->getList() == this);
    // The list owns the node now, so the unique_ptr lets go without deleting it. The pointer
    // handed back is for access only.
    node.release();
    return raw;
}

// Takes no lock itself. The range check matters to the undo action, which may pass -1 and must get
// null instead of an array access.
ControllerModulationSource* ClassicMidiModulationSources::findController (int controllerNumber) const noexcept
{
    return juce::isPositiveAndBelow (controllerNumber, numControllers) ? controllers[(size_t) controllerNumber] : nullptr;
}

ControllerModulationSource* ClassicMidiModulationSources::getOrCreateController (int controllerNumber)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return nullptr;

    if (auto* existing = findController (controllerNumber))
        return existing;

    auto source = std::make_unique<ControllerModulationSource> (controllerNumber);
    auto* raw = source.get();
    raw->moveToList (this, -1, nullptr);

    // On refusal the unique_ptr still owns the source and deletes it on return, so callers have to
    // expect null even for a valid number.
    if (raw->getList() != this)
        return nullptr;

    source.release();
    return raw;
}

void ClassicMidiModulationSources::setMapEntry (int controllerNumber, ControllerModulationSource* source)
{
    if (! juce::isPositiveAndBelow (controllerNumber, numControllers))
        return;

    // Held only for the pointer write. Once null has been stored, the audio thread can no longer
    // pick up the old source, and a handler that was using it has finished, because it held this
    // same lock.
    const core::ScopedRankedLock sl (getLock(), getLockRank());
    controllers[(size_t) controllerNumber] = source;
}

//==============================================================================
void ClassicMidiModulationSources::handleNoteOn (int noteNumber, int velocityValue) noexcept
{
    // The masks wrap instead of clamping (128 would become 0), which keeps both values inside the
    // 128-entry tables.
    key->setValue (noteNumber & 0x7f);
    velocity->setValue (velocityValue & 0x7f);
}

void ClassicMidiModulationSources::handlePitchBend (int wheelPosition) noexcept
{
    const int v = juce::jlimit (0, 16383, wheelPosition);

    // Both tests include 8192, so a wheel back at the centre sets both nodes to 0. Off the centre
    // one node is written: 8191 puts 1 into bendDown, 8193 puts 1 into bendUp.
    if (v <= 8192)
        bendDown->setValue (8192 - v);

    if (v >= 8192)
        bendUp->setValue (juce::jmin (v - 8192, bendUpTableSize - 1));
}

void ClassicMidiModulationSources::handleController (int controllerNumber, int dataValue) noexcept
{
    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
    {
        skippedControllerUpdates.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    // The lock stays held during the call, so an edit cannot take the source out of the map
    // halfway through. The mask stands in for a range check on the index.
    if (auto* source = controllers[(size_t) (controllerNumber & 0x7f)])
        source->handleController (dataValue & 0x7f);
}

namespace
{
    /** The node's values moved to the piece, unless an edit holds its lock. */
    void moveToPiece (ModulationSource& source, int pieceStart) noexcept
    {
        // A busy lock is not waited for: the piece start stays as it was, and renderSources()
        // still renders the node.
        const core::ScopedRankedTryLock sl (source.getLock(), core::LockRank::modulationSource);

        if (sl.isLocked())
            source.setPieceStart (pieceStart);
    }

    void showWhole (ModulationSource& source, int numSamples) noexcept
    {
        const core::ScopedRankedTryLock sl (source.getLock(), core::LockRank::modulationSource);

        if (sl.isLocked())
            source.showWholeBlock (numSamples);
    }
}

void ClassicMidiModulationSources::renderSources (int numSamples, int pieceStart) noexcept
{
    for (auto* node : { bendUp, bendDown, key, velocity })
    {
        moveToPiece (*node, pieceStart);
        node->renderBlock (numSamples);
    }

    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
    {
        // One miss adds 1 for the whole piece, however many controllers are learned. Relaxed order
        // is enough because no other data is published through this count.
        skippedControllerUpdates.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    for (auto* source : controllers)
    {
        if (source != nullptr)
        {
            // Tries the source's own lock while the list lock is held, so the order is list first,
            // then source.
            moveToPiece (*source, pieceStart);
            source->renderBlock (numSamples);
        }
    }
}

void ClassicMidiModulationSources::showWholeBlock (int numSamples) noexcept
{
    for (auto* node : { bendUp, bendDown, key, velocity })
        showWhole (*node, numSamples);

    const core::ScopedRankedTryLock sl (getLock(), getLockRank());

    if (! sl.isLocked())
        return;

    for (auto* source : controllers)
        if (source != nullptr)
            showWhole (*source, numSamples);
}

void ClassicMidiModulationSources::deliverPendingChanges()
{
    for (auto* source : getTypedItems())
        if (auto* node = dynamic_cast<MidiModulationNode*> (source))
            node->deliverPendingChanges();
}

//==============================================================================
std::unique_ptr<routing::AudioItem> ClassicMidiModulationSources::createItem (const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};

    if (element->getTagName().equalsIgnoreCase (ControllerModulationSource::getClassTypeString()))
    {
        // A missing "ccno" reads as controller 0, which is a valid number; only numbers outside
        // 0..127 yield no item.
        const int number = element->getIntAttribute ("ccno", 0);

        if (! juce::isPositiveAndBelow (number, numControllers))
            return {};

        return std::make_unique<ControllerModulationSource> (number);
    }

    return std::make_unique<MidiModulationNode>();
}

void ClassicMidiModulationSources::insertItem (core::ListItem* item, int)
{
    OwnedModulationSourceList::insertItem (item, -1);

    if (auto* controller = dynamic_cast<ControllerModulationSource*> (item))
    {
        // The base class may have refused the item, so membership is checked before the map
        // changes. The owner is set before the map entry, so the audio thread cannot find a
        // controller that has no owner yet.
        if (indexOf (item) >= 0)
        {
            controller->setOwner (this);
            setMapEntry (controller->getControllerNumber(), controller);
        }
    }
}

void ClassicMidiModulationSources::removeItem (core::ListItem* item)
{
    if (auto* controller = dynamic_cast<ControllerModulationSource*> (item))
    {
        // An item that is not in this list keeps its owner and leaves the map alone.
        if (indexOf (item) >= 0)
        {
            // The slot holds the source inserted last for its number. If A and then B were
            // inserted for controller 7, removing A must leave B in place.
            if (findController (controller->getControllerNumber()) == controller)
                setMapEntry (controller->getControllerNumber(), nullptr);

            controller->setOwner (nullptr);
        }
    }

    OwnedModulationSourceList::removeItem (item);
}

void ClassicMidiModulationSources::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    for (auto* source : getTypedItems())
        source->addToXml (element, restoreMode);

    // A learned controller is therefore written twice, which works because readXmlAttributes()
    // looks for an existing source before it makes one.
    for (auto* controller : controllers)
        if (controller != nullptr)
            controller->addToXml (element, restoreMode);
}

void ClassicMidiModulationSources::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Comes first so that a controller absent from the element does not survive the restore.
    removeItems (history);

    for (auto* child : element.getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");

        // A match is updated in place, not replaced, so pointers held to that source stay valid.
        if (auto* existing = findSourceById (id))
        {
            existing->readXmlAttributes (*child, restoreMode, history);
        }
        else if (! child->getTagName().equalsIgnoreCase (ControllerModulationSource::getClassTypeString()))
        {
            auto node = std::make_unique<MidiModulationNode>();
            // Read before joining the list, so the node arrives with its stored state. A new
            // controller goes the other way: getOrCreateController() appends it and its attributes
            // follow.
            node->readXmlAttributes (*child, restoreMode, history);
            auto* raw = node.get();
            raw->moveToList (this, -1, history);

            if (raw->getList() == this)
                node.release();
        }
        else if (auto* controller = getOrCreateController (child->getIntAttribute ("ccno", 0)))
        {
            controller->readXmlAttributes (*child, restoreMode, history);
        }
    }
}

//==============================================================================
ClassicMidiModulationSources::UndoableControllerLearn::UndoableControllerLearn (ClassicMidiModulationSources& ownerToUse,
                                                                                int fromNumber, int toNumber)
    : owner (&ownerToUse), from (fromNumber), to (toNumber)
{
}

ClassicMidiModulationSources::UndoableControllerLearn::~UndoableControllerLearn()
{
    // A forgotten source that no list took back belongs to this action alone.
    if (auto* source = kept.get())
        if (source->getList() == nullptr)
            delete source;
}

// Returns true even when nothing moved, since juce::UndoManager takes false as a failure;
// "changed" tells undo() whether there is anything to reverse.
bool ClassicMidiModulationSources::UndoableControllerLearn::perform()
{
    changed = moveController (from, to);
    return true;
}

bool ClassicMidiModulationSources::UndoableControllerLearn::undo()
{
    if (changed)
        moveController (to, from);

    return true;
}

// Exactly one of a and b is -1 in a move that succeeds. Learning 7 runs (-1, 7); its undo runs (7,
// -1), which takes the source out and keeps it; redo runs (-1, 7) again and puts the same object
// back.
bool ClassicMidiModulationSources::UndoableControllerLearn::moveController (int a, int b)
{
    auto* list = owner.get();

    if (list == nullptr || (a != -1 && b != -1))
        return false;

    if (b == -1)
    {
        auto* removed = list->findController (a);

        if (removed == nullptr)
            return false;

        // No history is passed, because this action is itself the undo record. From here the
        // source is in no list, and "kept" is what lets the destructor find and delete it.
        removed->moveToList (nullptr, -1, nullptr);
        kept = removed;
        return true;
    }

    if (list->findController (b) != nullptr)
        return false;

    // The kept source comes back from wherever the history left it (out of every list, or in
    // the trash when the source itself was removed in the same step).
    ControllerModulationSource* source = kept.get();
    std::unique_ptr<ControllerModulationSource> made;
    const bool reusable = source != nullptr && source->getControllerNumber() == b
                       && (source->getList() == nullptr || dynamic_cast<core::TrashList*> (source->getList()) != nullptr);

    if (! reusable)
    {
        if (source != nullptr && source->getList() == nullptr)
            delete source;  // kept by this action alone, and not the controller wanted now

        made = std::make_unique<ControllerModulationSource> (b);
        source = made.get();
    }

    source->moveToList (list, -1, nullptr);

    if (source->getList() != list)
        return false;   // refused: a source made here is deleted with the unique_ptr

    // Does nothing for a reused source, as "made" is empty then. "kept" is cleared only on
    // success, so a reused source that the list refuses stays with this action.
    made.release();
    kept = nullptr;
    return true;
}

} // namespace tarq::modulation
