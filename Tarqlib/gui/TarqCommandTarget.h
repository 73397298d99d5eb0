// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** The editor commands that components offer: a component that derives from this lists its
    command ids (its subclass appends them in its constructor) and fills their information from
    the one command table of the editor. The next target is the nearest parent that is a target.
    [message thread]
*/
class TarqCommandTarget : public juce::ApplicationCommandTarget
{
public:
    /** The command ids of the table (the editor fills undo 9 and redo 10 itself). */
    enum CommandIds
    {
        removeCommand = 3,
        selectAllCommand = 4,
        saveCommand = 5,
        saveAsCommand = 6,
        newCommand = 7,
        openCommand = 8,
        undoCommand = 9,
        redoCommand = 10,
        quitCommand = 12,
        preferencesCommand = 13,
        toggleFullScreenCommand = 15
    };

    ~TarqCommandTarget() override = default;

    /** The first parent component that is a command target, or null. */
    juce::ApplicationCommandTarget* getNextCommandTarget() override;

    /** Appends this target's commands in their order. */
    void getAllCommands (juce::Array<juce::CommandID>& commandsToFill) override;

    /** Asks the next target; without one the command is marked disabled. */
    void getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;

    /** Fills name, description, category, flags 0 and the default key of the table's commands
        (3 to 8, 12, 13 and 15); other ids are left as they are. */
    static void fillCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result);

    /** Fills undo (9) and redo (10): "undo: " or "redo: " and the history's description,
        category "edit", Ctrl+Z or Ctrl+Y, disabled unless the history (may be null) can undo or
        redo. Other ids are left as they are. */
    static void fillHistoryCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result,
                                        juce::UndoManager* history);

    /** Registers every editor command (the table and undo and redo) with the command manager,
        with their default keys: stored key mappings of these commands can then be restored before
        any editor exists. */
    static void registerEditorCommands (juce::ApplicationCommandManager& manager);

protected:
    /** The ids this target offers, in order. */
    juce::Array<juce::CommandID> commands;
};

} // namespace tarq::gui
