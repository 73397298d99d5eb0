// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarqCommandTarget.h"

namespace tarq::gui
{

namespace
{
    // Holds the one table of names and default keys, and the steps that copy it into the command
    // manager's information objects. A target lists its ids in its command array; questions about
    // a command climb from parent to parent until a target overrides getCommandInfo(). Undo and
    // redo stay out of the table because their names and enabled state come from the history at
    // the time of asking.
    struct CommandEntry
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
        const char* category;
        int keyCode;
        int modifiers;
    };

    // This is Ctrl on Windows and Linux but the Command key on macOS.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    // Null means the id is not in the table, as for undo and redo; callers then leave the
    // information alone.
    const CommandEntry* findEntry (juce::CommandID id)
    {
        static const CommandEntry table[] =
        {
            { TarqCommandTarget::removeCommand, "remove", "removes the currently selected items", "edit", juce::KeyPress::deleteKey, 0 },
            { TarqCommandTarget::selectAllCommand, "select all", "selects all items in current editor", "edit", 'a', ctrl },
            { TarqCommandTarget::saveCommand, "save", "saves content of selected editor", "file", 's', ctrl },
            { TarqCommandTarget::saveAsCommand, "save as", "saves content of selected editor, always prompting for file", "file", 's', ctrlShift },
            { TarqCommandTarget::newCommand, "new", "blanks the currently selected editor", "file", 'n', ctrl },
            { TarqCommandTarget::openCommand, "open", "loads content for selected editor from file", "file", 'o', ctrl },
            { TarqCommandTarget::quitCommand, "quit", "quit", "file", 'q', ctrl },
            { TarqCommandTarget::preferencesCommand, "preferences", "edit preferences", "file", 'p', ctrl },
            { TarqCommandTarget::toggleFullScreenCommand, "toggle fullscreen", "toggles fusslcreen", "view", juce::KeyPress::F11Key, 0 },
        };

        for (auto& entry : table)
            if (entry.id == id)
                return &entry;

        return nullptr;
    }
}

juce::ApplicationCommandTarget* TarqCommandTarget::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void TarqCommandTarget::getAllCommands (juce::Array<juce::CommandID>& commandsToFill)
{
    commandsToFill.addArray (commands);
}

void TarqCommandTarget::getCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    // Recurses upwards: each target without its own override passes the question on.
    if (auto* next = getNextCommandTarget())
        next->getCommandInfo (commandId, result);
    else
        result.setActive (false);
}

void TarqCommandTarget::fillCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result)
{
    if (auto* entry = findEntry (commandId))
    {
        result.setInfo (entry->shortName, entry->description, entry->category, 0);
        result.addDefaultKeypress (entry->keyCode, juce::ModifierKeys (entry->modifiers));
    }
}

void TarqCommandTarget::fillHistoryCommandInfo (juce::CommandID commandId, juce::ApplicationCommandInfo& result,
                                                juce::UndoManager* history)
{
    // Lets callers pass every id without testing it first.
    if (commandId != undoCommand && commandId != redoCommand)
        return;

    const auto undo = commandId == undoCommand;
    const auto description = history == nullptr ? juce::String()
                             : undo ? history->getUndoDescription() : history->getRedoDescription();

    // A history describing its next step as "move" gives "undo: move"; a null history leaves just
    // "undo: ".
    result.setInfo ((undo ? "undo: " : "redo: ") + description, {}, "edit", 0);
    result.addDefaultKeypress (undo ? 'z' : 'y', juce::ModifierKeys::commandModifier);
    // Must follow setInfo(), which overwrites the flags that hold the disabled state.
    result.setActive (history != nullptr && (undo ? history->canUndo() : history->canRedo()));
}

void TarqCommandTarget::registerEditorCommands (juce::ApplicationCommandManager& manager)
{
    // The manager keeps each command's first information: the names of undo and redo are
    // asked afresh from the editor whenever a menu or a key needs them.
    // In the order of the menus: file, edit, view.
    for (const auto id : { saveCommand, saveAsCommand, openCommand, newCommand, quitCommand, preferencesCommand,
                           removeCommand, selectAllCommand, undoCommand, redoCommand, toggleFullScreenCommand })
    {
        // Makes repeated calls harmless: a command already registered is skipped.
        if (manager.getCommandForID (id) != nullptr)
            continue;

        juce::ApplicationCommandInfo info (id);
        // Each id is filled by exactly one of these two calls, as each ignores the other's ids.
        fillCommandInfo (id, info);
        fillHistoryCommandInfo (id, info, nullptr);
        // The null history has just disabled undo and redo; they are registered as enabled.
        info.setActive (true);
        manager.registerCommand (info);
    }
}

} // namespace tarq::gui
