// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/library/FileReciever.h"

#include "Tarqlib/gui/FilePropertyComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tarq::library
{

class Tagomat;

/** The undoable change of a holder's file. It succeeds only when the holder took the file (its
    file is the new one afterwards): a refused file keeps no undo step, and the holder has told
    the user why. Held weakly: once the holder has gone the action fails. [message thread] */
class UnodableFileChange : public juce::UndoableAction
{
public:
    /** How the new file is given to the holder; true when it took it. */
    using Apply = std::function<bool (const juce::File&)>;

    /** Reads the holder's current file as the one to go back to. apply (may be empty) replaces
        the holder's setFile when the change is made or made again (the library's "create DB"). */
    UnodableFileChange (FileReciever* target, const juce::String& newPath, Apply apply = {});

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override                   { return 10; }

    const juce::String& getOldPath() const noexcept { return oldPath; }
    const juce::String& getNewPath() const noexcept { return newPath; }

private:
    bool giveFile (const juce::String& path, const Apply& how);

    juce::WeakReference<FileReciever> target;
    juce::String oldPath, newPath;
    Apply apply;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnodableFileChange)
};

/** The settings row "create DB": asks for a file name ("*.db", in the folder of the database in
    use) and makes the library use that file, creating it when it does not exist. An existing
    database is switched to as it is, never overwritten; a file that is no database of ours is
    refused with the reason. One undo step "change db". [message thread] */
class DBResetButton : public juce::ButtonPropertyComponent
{
public:
    explicit DBResetButton (Tagomat* library);

    juce::String getButtonText() const override     { return "create DB"; }
    void buttonClicked() override;

    /** Makes the library use the file (".db" added) as "create DB" does, in one undo step on
        the history above the row (none: at once). */
    void useDatabaseFile (const juce::File& file);

private:
    juce::WeakReference<Tagomat> library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DBResetButton)
};

/** A settings row that shows a holder's file and lets the user pick another through the
    user-choice service. A file the holder does not accept is refused with the reason and
    records nothing; the file in use again records nothing; any other is one undo step
    "change file". The row follows the holder when it can be listened to. [message thread] */
class FilePropertyComp : public gui::FilePropertyComponent,
                         private juce::Value::Listener,
                         private juce::ChangeListener
{
public:
    FilePropertyComp (const juce::String& name, FileReciever* target, const juce::String& wildcard,
                      const juce::String& suffix, const juce::String& textWhenNothingSelected);
    ~FilePropertyComp() override;

    /** What a pick of the file does (the browse button's answer and a typed path come here). */
    void fileChosen (const juce::File& file);

private:
    void valueChanged (juce::Value&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showTargetsFile();
    juce::String refusalReason (const juce::File& file);

    juce::WeakReference<FileReciever> target;
    juce::ChangeBroadcaster* targetBroadcaster = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComp)
};

} // namespace tarq::library
