// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/frame/PresetListBase.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tarq::frame
{

/** The undoable change of a list's current preset (and its last file) that setCurrentPreset()
    performs through a history. The listeners are not told on undo or redo: the actions that they
    recorded in the same transaction put the owner's state back. Does nothing once the list is gone. */
class PresetChange : public juce::UndoableAction
{
public:
    /** Keeps a copy of the list's current preset and last file and takes the new preset. */
    PresetChange (PresetListBase& list, std::unique_ptr<Preset> newPreset);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override       { return 10; }

private:
    static std::unique_ptr<Preset> copyOf (PresetListBase& owner, const Preset* preset);

    juce::WeakReference<PresetListBase> list;
    std::unique_ptr<Preset> oldPreset;
    std::unique_ptr<Preset> newPreset;
    juce::String oldLastFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetChange)
};

/** Loading a preset file as one undoable step, state and all: undo reads back the list's element
    as it was, which restores the owner's state, the current preset, the last file and the
    snapshots of that moment. A file that does not read or is of another type is refused with a
    message to the user; the step then fails and changes nothing. Does nothing once the list is gone. */
class UndoablePresetChange : public juce::UndoableAction
{
public:
    /** Keeps the list's element as it is now. */
    UndoablePresetChange (PresetListBase& list, const juce::String& filePath);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override       { return 10; }

private:
    juce::WeakReference<PresetListBase> list;
    juce::String file;
    std::unique_ptr<juce::XmlElement> previousState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoablePresetChange)
};

} // namespace tarq::frame
