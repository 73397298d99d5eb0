// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class TarqHistory;

/** A component that supplies the undo history: the editor window, and popups outside the
    editor's component tree that forward their editor's history. Views never hold the history;
    they find it among their parent components. [message thread]
*/
class HistorySource
{
public:
    virtual ~HistorySource() = default;

    virtual TarqHistory* getHistory() = 0;

    /** The history of the nearest ancestor of the component (not the component itself) that is
        a HistorySource; null for a null component or when there is none. */
    static TarqHistory* findHistory (const juce::Component* component);

    /** Begins a transaction with the name on the history found above the component; answers
        that history, or null. */
    static TarqHistory* beginNewTransaction (const juce::String& name, const juce::Component* component);
};

/** Performs the action through the history found above the component and answers its result;
    without a history the action is applied once, not undoably, and the answer is false. */
bool performWithHistoryOf (std::unique_ptr<juce::UndoableAction> action, const juce::Component* component);

} // namespace tarq::core
