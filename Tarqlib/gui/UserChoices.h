// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tarq::gui
{

/** The look of a message or question box. JUCE has no error icon: errors show the warning one. */
enum class MessageKind { info, warning, error, question };

/** The answer to a Yes/No/Cancel question. */
enum class YesNoCancel { yes, no, cancel };

/** What a file chooser shows. */
struct FileRequest
{
    juce::String title;
    juce::File start;                                   // a folder, or a file whose folder and name it starts with
    juce::String wildcard;                              // "*.xml;*.wav"; empty: every file
    juce::FilePreviewComponent* preview = nullptr;      // shown beside the list; not owned, outlives the chooser
    bool warnAboutOverwriting = true;                   // saving only
    bool folders = false;                               // chooses a folder instead of a file
};

/** The one way in which code shows menus, message boxes, text prompts and file choosers.

    Every request returns at once; the answer arrives later on the message thread through the
    callback, so code that "shows a menu and acts on the choice" acts in the callback. A callback
    may run after the object that asked is gone: capture a juce::Component::SafePointer or a
    juce::WeakReference and check it first, never a bare `this`. A request whose box is closed
    without an answer (the program shuts down) may never call back.

    getCurrent() answers the production service (JuceUserChoices) unless a ScopedUserChoices has
    installed another one, as tests do with ScriptedUserChoices.

    Threading: every call [message thread]; callbacks run on the message thread.
*/
class UserChoices
{
public:
    /** Receives the chosen item id; 0 when the menu was dismissed. */
    using MenuCallback = std::function<void (int itemId)>;
    /** Receives the typed text, or nothing when the user cancelled. */
    using TextCallback = std::function<void (std::optional<juce::String> text)>;
    /** Receives the chosen file, or nothing when the user cancelled. */
    using FileCallback = std::function<void (std::optional<juce::File> file)>;

    /** Receives the chosen files and folders in the chooser's order, or nothing when the user
        cancelled. */
    using FilesCallback = std::function<void (std::optional<juce::Array<juce::File>> files)>;

    virtual ~UserChoices() = default;

    /** Shows a popup menu where the options place it (a target component or screen area; at the
        mouse when they name neither). Items with an action run it after the callback, as JUCE does. */
    virtual void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                           MenuCallback onChosen) = 0;

    /** Shows a popup menu at the mouse. */
    void showMenu (const juce::PopupMenu& menu, MenuCallback onChosen);

    /** Shows a message with one button; onClosed (may be empty) runs when the user closed it. */
    virtual void showMessage (MessageKind kind, const juce::String& title, const juce::String& message,
                              std::function<void()> onClosed) = 0;

    /** Shows a message with one button and no callback. */
    void showMessage (MessageKind kind, const juce::String& title, const juce::String& message);

    /** Asks an OK/Cancel question; the callback receives true for OK. */
    virtual void askOkCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                              std::function<void (bool isOk)> onAnswer) = 0;

    /** Asks a Yes/No/Cancel question. */
    virtual void askYesNoCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                                 std::function<void (YesNoCancel answer)> onAnswer) = 0;

    /** Asks for a text (a name) in a box with a title, a prompt and the initial text. */
    virtual void askForText (const juce::String& title, const juce::String& prompt,
                             const juce::String& initialText, TextCallback onAnswer) = 0;

    /** Lets the user choose one existing file to open. */
    virtual void chooseFileToOpen (const FileRequest& request, FileCallback onChosen) = 0;

    /** Lets the user choose a file to save to (it need not exist). */
    virtual void chooseFileToSave (const FileRequest& request, FileCallback onChosen) = 0;

    /** Lets the user choose several existing files and folders at once (the request's title,
        start folder and wildcard). */
    virtual void chooseFilesAndFolders (const FileRequest& request, FilesCallback onChosen) = 0;

    /** Lets the user choose one existing folder (the request's title and start folder). */
    virtual void chooseFolder (const FileRequest& request, FileCallback onChosen) = 0;

    /** The service in use: the innermost installed one, else the process-wide production service,
        made on first use and deleted at shutdown. */
    static UserChoices& getCurrent();
};

/** Installs a service for as long as it lives and then puts back the one before (tests use it
    with ScriptedUserChoices). Scopes nest; destroy them in reverse order. [message thread] */
class ScopedUserChoices
{
public:
    explicit ScopedUserChoices (UserChoices& service);
    ~ScopedUserChoices();

private:
    UserChoices* previous;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopedUserChoices)
};

} // namespace tarq::gui
