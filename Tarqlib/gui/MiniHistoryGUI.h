// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconButton.h"
#include "TarqCommandTarget.h"

#include "Tarqlib/core/TarqHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The undo and redo buttons of an undo history, each naming the step it would undo or redo,
    and a "clear" button that empties the history after a confirmation. Clear runs under the lock
    found above the panel; undo and redo leave locking to the history, which holds its lock only
    for the replayed actions that need it. It offers the commands "undo" (200) and "redo" (201).
    [message thread]
*/
class MiniHistoryGUI : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       public TarqCommandTarget
{
public:
    enum { undoCommandId = 200, redoCommandId = 201 };

    /** The history must outlive the panel (the frame's does). */
    explicit MiniHistoryGUI (core::TarqHistory& history);
    ~MiniHistoryGUI() override;

    IconButton& getUndoButton() noexcept                 { return undoButton; }
    IconButton& getRedoButton() noexcept                 { return redoButton; }
    juce::TextButton& getClearButton() noexcept          { return clearButton; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button* button) override;
    void resized() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override     { return nullptr; }
    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    void clearHistory();

    IconButton undoButton { "leftComic" };
    IconButton redoButton { "rightComic" };
    juce::TextButton clearButton { "clear" };
    juce::WeakReference<core::TarqHistory> history;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniHistoryGUI)
};

} // namespace tarq::gui
