// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistorySource.h"

#include "TarqHistory.h"

namespace tarq::core
{

// Looks up the undo history by climbing the component tree, and starts transactions or performs
// actions on what it finds.
TarqHistory* HistorySource::findHistory (const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    // The nearest source ends the search, even when the history it answers is null.
    for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<HistorySource*> (parent))
            return source->getHistory();

    return nullptr;
}

TarqHistory* HistorySource::beginNewTransaction (const juce::String& name, const juce::Component* component)
{
    auto* history = findHistory (component);

    if (history != nullptr)
        history->beginNewTransaction (name);

    return history;
}

bool performWithHistoryOf (std::unique_ptr<juce::UndoableAction> action, const juce::Component* component)
{
    if (action == nullptr)
        return false;

    // release() gives up ownership, so nothing here deletes the action afterwards.
    if (auto* history = HistorySource::findHistory (component))
        return history->perform (action.release());

    // The action's own result is dropped, and the action is deleted on return.
    action->perform();
    return false;
}

} // namespace tarq::core
