// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetChange.h"

namespace tarq::frame
{

// Two undoable actions for a preset list: one swaps the current preset and the last file, the
// other loads a file and can read the list's whole former element back. Both note the old state in
// their constructor, so they must be built before the list changes. Both hold the list weakly and
// answer false once it is gone.
PresetChange::PresetChange (PresetListBase& listToChange, std::unique_ptr<Preset> presetToSet)
    : list (&listToChange),
      oldPreset (copyOf (listToChange, listToChange.getCurrentPreset())),
      newPreset (std::move (presetToSet)),
      oldLastFile (listToChange.lastFile)
{
}

std::unique_ptr<Preset> PresetChange::copyOf (PresetListBase& owner, const Preset* preset)
{
    if (preset == nullptr)
        return {};

    // A copy keeps the file, so that saving starts at it and the last file can follow undo.
    auto copy = owner.createPresetFromXml (*preset);
    copy->setFile (preset->getFile());
    return copy;
}

bool PresetChange::perform()
{
    if (list == nullptr)
        return false;

    // The list gets a fresh copy each time, because newPreset must survive for a redo after the
    // list has dropped its own.
    list->replaceCurrentPreset (copyOf (*list, newPreset.get()), newPreset != nullptr ? newPreset->getFile() : juce::String());
    return true;
}

bool PresetChange::undo()
{
    if (list == nullptr)
        return false;

    list->replaceCurrentPreset (copyOf (*list, oldPreset.get()), oldLastFile);
    return true;
}

//==============================================================================
UndoablePresetChange::UndoablePresetChange (PresetListBase& listToChange, const juce::String& filePath)
    : list (&listToChange), file (filePath), previousState (listToChange.createXml())
{
    listToChange.writeXmlAttributes (*previousState, 1);
}

bool UndoablePresetChange::perform()
{
    if (list == nullptr)
        return false;

    auto preset = list->readPresetFile (juce::File::isAbsolutePath (file) ? juce::File (file) : juce::File());

    if (preset == nullptr)
        return false;

    // The history is null because this action is itself the undoable step.
    return list->setCurrentPreset (std::move (preset), nullptr, 1) != nullptr;
}

bool UndoablePresetChange::undo()
{
    if (list == nullptr)
        return false;

    list->readXmlAttributes (*previousState, 1, nullptr);
    return true;
}

} // namespace tarq::frame
