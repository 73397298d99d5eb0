// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationTarget.h"

#include "ModulationConfig.h"
#include "ModulationConnection.h"
#include "ModulationList.h"
#include "ModulationSource.h"
#include "ModulationSourceFactory.h"
#include "ModulationSourceList.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlTools.h"

namespace tarq::modulation
{

namespace
{
    /** Duplicates and presets are read with modes that have a bit other than 2 set; the
        processor state (0) has none. Such reads re-create the sources stored with connections. */
    bool readsStoredSources (int restoreMode)
    {
        // Masking with ~2 ignores that one bit, so modes 0 and 2 both give false, while 1 and 3
        // leave the lowest bit standing and give true.
        return (restoreMode & ~2) != 0;
    }

    juce::CriticalSection& lockAbove (juce::Component* component)
    {
        // A scoped lock needs a real object to hold, so a null component gets the shared fallback
        // lock instead of no lock at all.
        return component != nullptr ? core::LockSource::findLock (*component)
                                     : core::LockSource::getFallbackLock();
    }
}

ModulationTarget::ModulationTarget()
{
    setVoiceConstantCapable (true);
}

ModulationTarget::~ModulationTarget()
{
    // The list keeps plain pointers to its waiting targets; a retry must never reach this one.
    if (auto* list = getConnectionList())
        list->removeWaitingTarget (this);

    // Weak references to this target turn null here, while its members still exist; without this
    // they would be left pointing at a deleted object.
    masterReference.clear();
}

void ModulationTarget::connectionListDropped (ModulationList& list)
{
    list.removeWaitingTarget (this);
}

//==============================================================================
bool ModulationTarget::acceptsSources (const juce::Array<ModulationSource*>& sources, bool requireAll)
{
    for (int i = sources.size(); --i >= 0;)
    {
        const bool accepted = acceptsSource (sources.getUnchecked (i));

        if (requireAll && ! accepted)
            return false;

        if (! requireAll && accepted)
            return true;
    }

    return requireAll;
}

bool ModulationTarget::acceptsSource (ModulationSource* source)
{
    return getConnectionList() != nullptr && findAcceptingList (source) != nullptr;
}

//==============================================================================
ModulationConnection* ModulationTarget::connectTo (ModulationSource* source, int targetIndex, core::TarqHistory* history)
{
    if (source == nullptr || getConnectionList() == nullptr || findConnection (source, targetIndex) != nullptr)
        return nullptr;

    // Asked before the connection is made: a connection that no list takes would belong to
    // nobody and be reported as made.
    auto* list = findAcceptingList (source);

    if (list == nullptr)
        return nullptr;

    // Until a list takes it, the new connection belongs to this smart pointer, so an early return
    // destroys it.
    auto connection = source->createConnection (*this, targetIndex);

    if (connection == nullptr)
    {
        // This rolls back whatever the open transaction holds so far, including steps a caller
        // recorded before this call, such as making the source.
        if (history != nullptr)
            history->undoCurrentTransactionOnly();

        return nullptr;
    }

    // Joining the list registers the connection with both ends; from then on the list owns it.
    auto* made = connection.get();
    made->moveToList (list, -1, history);

    if (made->getList() != list)
        return nullptr;  // the history refused the move (it was undoing): nobody would own it

    // Ownership is given up only once the list is known to hold the connection. Releasing earlier
    // would leak a refused connection, and not releasing would delete one that the list owns.
    connection.release();
    return made;
}

ModulationConnection* ModulationTarget::findConnection (ModulationSource* source, int targetIndex) const
{
    auto* list = getConnectionList();

    if (list == nullptr)
        return nullptr;

    for (int i = list->getNumConnections(); --i >= 0;)
    {
        auto* connection = list->getConnection (i);

        if (connection != nullptr
             && connection->getSource() == source
             && connection->getTarget() == this
             && (targetIndex == -1 || connection->getTargetIndex() == targetIndex))
            return connection;
    }

    return nullptr;
}

ModulationList* ModulationTarget::findAcceptingList (ModulationSource* source) const
{
    auto* list = getConnectionList();

    // The cast is needed because this lookup is const while the list takes a non-const target.
    if (list != nullptr && list->acceptsConnection (source, const_cast<ModulationTarget*> (this)))
        return list;

    return nullptr;
}

std::optional<std::pair<ModulationSourceList*, int>> ModulationTarget::findSourceList (const juce::String& idString) const
{
    const auto& lists = getSourceLists();

    for (int i = lists.size(); --i >= 0;)
    {
        auto* list = lists.getUnchecked (i);

        // The id must match the source's id string exactly. Should two lists hold the same id, the
        // list with the higher index wins, and within one list the later source does.
        for (int j = list->getNumSources(); --j >= 0;)
            if (auto* source = list->getSource (j))
                if (source->getIdString() == idString)
                    return std::make_pair (list, j);
    }

    return std::nullopt;
}

juce::Array<ModulationConnection*> ModulationTarget::addConnections (const juce::Array<ModulationSource*>& sources, core::TarqHistory* history)
{
    juce::Array<ModulationConnection*> made;

    // Sources that cannot be connected are skipped, so the answer may be shorter than the input
    // and runs in reverse. With A, B and C given and B already connected at index 0, the answer is
    // C, A.
    for (int i = sources.size(); --i >= 0;)
        if (auto* connection = connectTo (sources.getUnchecked (i), 0, history))
            made.add (connection);

    return made;
}

void ModulationTarget::removeAllConnections (core::TarqHistory* history)
{
    // The count is asked again on each pass, since each removal shortens the target's own set of
    // connections.
    while (getNumConnections() > 0)
    {
        auto* connection = getConnections().getLast();

        if (history != nullptr)
            connection->moveToTrash (history);
        else
            removeConnectionNow (*connection);

        // A connection that stays registered would make this loop endless.
        unregisterConnection (connection);
    }
}

void ModulationTarget::removeConnectionNow (ModulationConnection& connection)
{
    // Leaving the list comes first because the list owns its connections; the delete below is then
    // the only one. Both callers come here only when there is no history, so no undo step is
    // recorded for the deleted connection.
    connection.moveToList (nullptr, -1, nullptr);
    unregisterConnection (&connection);
    delete &connection;
}

//==============================================================================
void ModulationTarget::writeModulationsXml (juce::XmlElement& parent, int restoreMode)
{
    // The child is written even when there are no connections, because on reading its presence is
    // what lets restoreModulationsXml replace an older pending copy.
    auto* modulations = parent.createNewChildElement ("modulations");
    const auto current = getConnections();

    for (int i = current.size(); --i >= 0;)
        if (auto element = current.getUnchecked (i)->writeConnectionXml (restoreMode))
            modulations->addChildElement (element.release());

    // Waiting entries are deep-copied: an XML element belongs to one parent, and the originals
    // must stay in the pending copy for later retries.
    if (pendingModulations != nullptr)
        for (auto* waiting : pendingModulations->getChildIterator())
            modulations->addChildElement (new juce::XmlElement (*waiting));
}

void ModulationTarget::restoreModulationsXml (const juce::XmlElement& parent, int restoreMode, core::TarqHistory* history)
{
    // Removal comes before the search for the child, so an element without "modulations" still
    // leaves the target with no connections.
    removeAllConnections (history);

    auto* modulations = core::findChildIgnoringCase (parent, "modulations");

    if (modulations == nullptr)
        return;

    // The old description is replaced below; resolving it during the retry would bring back
    // connections of the state that is being replaced.
    pendingModulations.reset();

    if (auto* list = getConnectionList())
        list->retryWaitingTargets (restoreMode, history);

    // The target needs its own copy because entries may wait long after the caller's element is
    // gone, and resolved entries are deleted from it.
    pendingModulations = std::make_unique<juce::XmlElement> (*modulations);
    // The mode is kept for infoChanged(), which may resolve the entries later and must treat
    // stored sources as this read would have.
    pendingRestoreMode = restoreMode;
    resolvePendingModulations (restoreMode, history);
}

void ModulationTarget::infoChanged()
{
    ModulationInfo::infoChanged();

    // Without a history: reading a state records no step.
    if (pendingModulations != nullptr)
        resolvePendingModulations (pendingRestoreMode, nullptr);
}

void ModulationTarget::resolvePendingModulations (int restoreMode, core::TarqHistory* history)
{
    auto* list = getConnectionList();
    const auto& lists = getSourceLists();

    // Leaving here keeps the pending copy untouched, and the next infoChanged() tries again.
    if (pendingModulations == nullptr || list == nullptr || lists.isEmpty())
        return;

    // The children are gathered first because resolved ones are removed from the element inside
    // the loop, which would break a walk over its live child chain. The array also allows walking
    // backwards.
    juce::Array<juce::XmlElement*> children;

    for (auto* child : pendingModulations->getChildIterator())
        children.add (child);

    bool stillWaiting = false;

    // Walking from the last child cancels the reversal made in writeModulationsXml: connections A,
    // B, C are stored as C, B, A and are connected again as A, B, C.
    for (int i = children.size(); --i >= 0;)
    {
        auto* child = children.getUnchecked (i);
        const auto sourceId = child->getStringAttribute ("sourceid");
        ModulationSource* source = nullptr;

        if (readsStoredSources (restoreMode))
        {
            if (auto* holder = core::findChildIgnoringCase (*child, "source"))
            {
                if (auto* stored = holder->getFirstChildElement())
                {
                    // Each list is offered the stored element, from the last list on, until one
                    // makes a source from it.
                    for (int k = lists.size(); --k >= 0 && source == nullptr;)
                        source = lists.getUnchecked (k)->createSourceFromXml (*stored, history);

                    if (source != nullptr)
                    {
                        // The re-created source may stand beside the one it was copied from, so it
                        // gets an id of its own; with a shared id, findSourceList could answer the
                        // wrong one.
                        source->setNewId();
                        source->setOwned (true);
                        source->sendChangeMessage();
                    }
                }
            }
        }

        // The stored id is the way in for processor state, and also the fallback when no list
        // could make a source from the stored element.
        if (source == nullptr)
            if (auto found = findSourceList (sourceId))
                source = found->first->getSource (found->second);

        if (source != nullptr)
        {
            if (auto* connection = connectTo (source, 0, history))
            {
                connection->readConnectionXml (*child, restoreMode, history);
                // The entry is deleted only after its settings have been read, and child must not
                // be used afterwards. Leaving it in would make a later save write the connection
                // twice, once live and once as waiting.
                pendingModulations->removeChildElement (child, true);
                continue;
            }
        }

        // An entry also ends up here when its source was found but connectTo made no connection.
        stillWaiting = true;
    }

    if (stillWaiting)
        if (auto* current = getConnectionList())
            current->addWaitingTarget (this);
}

//==============================================================================
void ModulationTarget::addModulationMenuItems (juce::PopupMenu& menu, int targetIndex)
{
    const auto& lists = getSourceLists();

    if (getConnectionList() != nullptr && ! lists.isEmpty())
    {
        menu.addSectionHeader ("modulation");

        // Lists beyond the bound would take the ids of the "create new source" entries.
        for (int i = 0; i < lists.size() && i < config::maxMenuSourceLists; ++i)
        {
            auto* list = lists.getUnchecked (i);

            // A skipped list still uses up its index, so ids depend only on a list's position and
            // handleSourceChoice can work back to the same list.
            if (list->getNumSources() <= 0)
                continue;

            juce::PopupMenu sub;
            list->addSourcesToMenu (sub, i, *this, targetIndex);
            menu.addSubMenu (list->getName(), sub);
        }
    }

    // The factory entries do not depend on the check above; without a connection list,
    // handleFactoryChoice ignores them.
    const auto& factories = getSourceFactories();

    for (int k = 0; k < factories.size(); ++k)
    {
        if (k == 0)
            menu.addSectionHeader ("create new source");

        // Ids are spaced 1000 apart so that the remainder can carry a sub-index to the factory;
        // this entry itself stands for sub-index 0.
        menu.addItem (1000 * (k + 1), factories.getUnchecked (k)->getName(), true, false);
    }
}

void ModulationTarget::handleModulationMenuResult (int result, juce::Component* component, int targetIndex)
{
    if (result < 100)
        return;

    // The two id ranges meet at 1000: list index 8 covers 900 to 999, so a list index of 9 would
    // already be read as a factory.
    if (result < 1000)
        handleSourceChoice (result, component, targetIndex);
    else
        handleFactoryChoice (result, component, targetIndex);
}

void ModulationTarget::handleSourceChoice (int result, juce::Component* component, int targetIndex)
{
    // Reverses the menu's id formula: 203 gives 2 - 1 = list 1, and the remainder 3 is the source
    // within it.
    const int listIndex = (int) ((float) result / 100.0f) - 1;
    const int sourceIndex = result % 100;
    const auto& lists = getSourceLists();

    // The result refers to the lists as they were when the menu was built, so the index is checked
    // against the lists of now.
    if (listIndex < 0 || listIndex >= lists.size() || listIndex >= config::maxMenuSourceLists)
        return;

    auto* source = lists.getUnchecked (listIndex)->getSource (sourceIndex);

    if (source == nullptr)
        return;

    // The same index as the menu that offered the entry, so that "add" never removes a
    // connection the source has at another index.
    auto* existing = findConnection (source, targetIndex);
    auto* history = core::HistorySource::findHistory (component);
    const juce::ScopedLock sl (lockAbove (component));

    if (existing != nullptr)
    {
        if (history != nullptr)
        {
            // A transaction of its own keeps the removal a single undo step, apart from whatever
            // was edited before.
            history->beginNewTransaction ("remove modulation");
            existing->moveToTrash (history);
        }
        else
        {
            removeConnectionNow (*existing);
        }

        return;
    }

    if (history != nullptr)
        history->beginNewTransaction ("add modulation");

    source->setMarked (true);

    if (connectTo (source, targetIndex, history) != nullptr)
    {
        if (auto* list = getConnectionList())
            list->collectConnectionsFor (this);

        sendChangeMessage();
    }
    else if (history != nullptr)
    {
        history->undoCurrentTransactionOnly();
    }
}

void ModulationTarget::handleFactoryChoice (int result, juce::Component* component, int targetIndex)
{
    // For example, 2005 gives 2 - 1 = factory 1, and the remainder 5 goes to the factory as
    // sub-index.
    const int factoryIndex = (int) ((float) result / 1000.0f) - 1;
    const auto& factories = getSourceFactories();

    if (factoryIndex < 0 || factoryIndex >= factories.size() || getConnectionList() == nullptr)
        return;

    auto* history = core::HistorySource::findHistory (component);

    if (history != nullptr)
        history->beginNewTransaction ("add modulation");

    ModulationSource* source = nullptr;

    {
        // The inner scope lets go of the message manager lock once the source is made, before the
        // lock above the component is taken, so the two are not held together by this method.
        const juce::MessageManagerLock mml;
        source = factories.getUnchecked (factoryIndex)->createSource (result % 1000, this, component);
    }

    bool connected = false;

    if (source != nullptr)
    {
        source->setOwned (true);
        const juce::ScopedLock sl (lockAbove (component));

        if (connectTo (source, targetIndex, history) != nullptr)
        {
            if (auto* list = getConnectionList())
                list->collectConnectionsFor (this);

            sendChangeMessage();
            connected = true;
        }
    }

    // Both failures end here, no source made or no connection made, so that a source created in
    // this transaction does not stay behind unconnected.
    if (! connected && history != nullptr)
        history->undoCurrentTransactionOnly();
}

//==============================================================================
void ModulationTarget::setDepthRange (float minimum, float maximum, float defaultDepth)
{
    depthMinimum = minimum;
    depthMaximum = maximum;
    depthDefault = defaultDepth;
}

void ModulationTarget::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    // Only the connections are written here; the audio value, depth range and flags are not part
    // of what this class stores.
    writeModulationsXml (element, restoreMode);
}

void ModulationTarget::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Reading replaces the connections instead of merging, since the restore begins by removing
    // the present ones.
    restoreModulationsXml (element, restoreMode, history);
}

} // namespace tarq::modulation
