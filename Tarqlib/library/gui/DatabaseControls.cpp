// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatabaseControls.h"

#include "Tarqlib/library/SQLLiteDB.h"
#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/UserChoices.h"

namespace tarq::library
{

//==============================================================================
UnodableFileChange::UnodableFileChange (FileReciever* targetToChange, const juce::String& pathToUse, Apply howToApply)
    : target (targetToChange),
      oldPath (targetToChange != nullptr ? targetToChange->getFile().getFullPathName() : juce::String()),
      newPath (pathToUse),
      apply (std::move (howToApply))
{
}

// Shared by perform() and undo(). The result is read back from the holder afterwards, because
// setFile() returns nothing and a refused file would otherwise pass for a change.
bool UnodableFileChange::giveFile (const juce::String& path, const Apply& how)
{
    auto* t = target.get();

    if (t == nullptr)
        return false;

    const juce::File file (path);

    // Both tests count: the function must report success and the holder must now name this very
    // file.
    if (how)
        return how (file) && t->getFile() == file;

    t->setFile (file);
    return t->getFile() == file;
}

bool UnodableFileChange::perform()
{
    return giveFile (newPath, apply);
}

// Goes back through setFile() even when the change was made with an apply function, as the empty
// function here selects that branch. If the holder had no file, oldPath is empty and the holder is
// handed an empty juce::File.
bool UnodableFileChange::undo()
{
    return giveFile (oldPath, {});
}

//==============================================================================
DBResetButton::DBResetButton (Tagomat* owner)
    : juce::ButtonPropertyComponent ("create DB", false),
      library (owner)
{
    setComponentID ("ResetDB");
    // Fetches the button's text from getButtonText(). The base constructor cannot do this, since
    // the override is out of reach until this class is being built.
    refresh();
}

void DBResetButton::buttonClicked()
{
    auto* l = library.get();

    if (l == nullptr)
        return;

    const auto current = l->getDatabase().getFile();

    gui::FileRequest request;
    request.title = "choose file name";
    // Without a database in use there is no parent folder to offer, so the chooser starts in the
    // home folder.
    request.start = current.getFullPathName().isNotEmpty() ? current.getParentDirectory()
                                                           : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.wildcard = "*.db";
    // An existing database is switched to, never overwritten: nothing to warn about.
    request.warnAboutOverwriting = false;

    // The answer may come after the settings panel has deleted this row; the safe pointer is then
    // null and the choice is dropped.
    juce::Component::SafePointer<DBResetButton> self (this);
    gui::UserChoices::getCurrent().chooseFileToSave (request, [self] (std::optional<juce::File> chosen)
    {
        if (self != nullptr && chosen.has_value())
            self->useDatabaseFile (*chosen);
    });
}

void DBResetButton::useDatabaseFile (const juce::File& chosen)
{
    auto* l = library.get();

    // An empty path would otherwise go on to createDatabaseFile() as an empty file.
    if (l == nullptr || chosen.getFullPathName().isEmpty())
        return;

    // Replaces an extension rather than adding a second one: "songs", "songs.txt" and "songs.db"
    // all become "songs.db".
    const auto file = chosen.withFileExtension (".db");
    // The undo history keeps this function inside the action and may outlive the library. With the
    // weak reference a later redo answers false instead of calling a deleted object.
    juce::WeakReference<Tagomat> weakLibrary (l);
    auto create = [weakLibrary] (const juce::File& f)
    {
        auto* lib = weakLibrary.get();
        return lib != nullptr && lib->createDatabaseFile (f);
    };

    if (auto* history = core::HistorySource::findHistory (this))
    {
        // Opens a transaction of its own, so that one undo does not take back an earlier edit as
        // well.
        history->beginNewTransaction ("change db");
        // The history takes ownership of the action. The action watches the database, whose file
        // it compares, while the change itself goes through the library.
        history->perform (new UnodableFileChange (&l->getDatabase(), file.getFullPathName(), create));
    }
    else
    {
        create (file);
    }
}

//==============================================================================
namespace
{
    // Makes a value with a source of its own: writing to it changes the row's text, not the
    // holder's file. The holder is reached only through fileChosen().
    juce::Value valueOf (FileReciever* target)
    {
        return juce::Value (target != nullptr ? target->getFile().getFullPathName() : juce::String());
    }
}

FilePropertyComp::FilePropertyComp (const juce::String& name, FileReciever* targetToShow, const juce::String& wildcard,
                                    const juce::String& suffix, const juce::String& textWhenNothingSelected)
    : gui::FilePropertyComponent (name, valueOf (targetToShow), false, wildcard, suffix, textWhenNothingSelected),
      target (targetToShow)
{
    setPreferredHeight (25);
    setChooserTitle (textWhenNothingSelected);
    setOpensExistingFiles (true);
    getFileBox().setEditableText (false);

    // The row shows the holder's file as it is now: that is no pick, and records nothing.
    getValue().addListener (this);

    // FileReciever has to be cast across, as not every holder need be a broadcaster. For one that
    // is not, the pointer stays null and the row updates only after its own picks.
    if ((targetBroadcaster = dynamic_cast<juce::ChangeBroadcaster*> (targetToShow)) != nullptr)
        targetBroadcaster->addChangeListener (this);
}

FilePropertyComp::~FilePropertyComp()
{
    getValue().removeListener (this);

    // targetBroadcaster is a plain pointer into the same object as target, so it may be used only
    // while the weak reference still finds that object.
    if (target != nullptr && targetBroadcaster != nullptr)
        targetBroadcaster->removeChangeListener (this);
}

void FilePropertyComp::valueChanged (juce::Value& value)
{
    fileChosen (juce::File (value.toString()));
}

void FilePropertyComp::fileChosen (const juce::File& file)
{
    auto* t = target.get();

    // The comparison with the holder's file also ends the round trip of the row's own updates:
    // juce::Value tells its listeners later, so a path written by showTargetsFile() can still
    // arrive here.
    if (t == nullptr || file.getFullPathName().isEmpty() || file == t->getFile())
        return;

    // Asked before a transaction is opened, so a refusal leaves the history untouched. The row
    // already shows the refused path and has to be set back.
    if (! t->acceptsFile (file))
    {
        gui::UserChoices::getCurrent().showMessage (gui::MessageKind::warning, getName(), refusalReason (file));
        showTargetsFile();
        return;
    }

    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("change file");
        history->perform (new UnodableFileChange (t, file.getFullPathName()));
    }
    else
    {
        t->setFile (file);
    }

    // Reads the holder again instead of trusting the pick, since the holder may still have kept
    // its old file.
    showTargetsFile();
}

// Only a database can give a specific reason; other holders, or a check that finds no error, get
// the general sentence. With x.txt refused and y.db in use: "'/a/x.txt' cannot be used here.
// '/a/y.db' stays in use."
juce::String FilePropertyComp::refusalReason (const juce::File& file)
{
    auto* t = target.get();
    const auto kept = t != nullptr ? t->getFile().getFullPathName() : juce::String();
    juce::String reason;

    if (auto* db = dynamic_cast<SQLLiteDB*> (t))
        reason = db->checkFile (file, SQLLiteDB::CheckLevel::chosen).getErrorMessage();

    if (reason.isEmpty())
        reason = "'" + file.getFullPathName() + "' cannot be used here.";

    return reason + (kept.isNotEmpty() ? " '" + kept + "' stays in use." : juce::String());
}

void FilePropertyComp::showTargetsFile()
{
    if (auto* t = target.get())
    {
        const auto file = t->getFile();
        setCurrentFile (file, false);

        // Quietly, so that showing it is not taken as a pick.
        getValue().removeListener (this);
        getValue() = file.getFullPathName();
        getValue().addListener (this);
    }
}

// The holder is the only broadcaster this row registers with, so the source needs no check.
void FilePropertyComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showTargetsFile();
}

} // namespace tarq::library
