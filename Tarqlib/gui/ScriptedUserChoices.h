// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/UserChoices.h"

#include <deque>
#include <vector>

namespace tarq::gui
{

/** The service that tests install: it answers from a script and records what the user was shown.

    Script the answers before the code under test asks; each menu, question, text prompt or file
    chooser takes the next one. Messages take none: they are closed by themselves. With the script
    empty a request is cancelled (menus answer 0) and is recorded as answered by default. An answer
    that does not fit the request it meets (an OK for a menu, an item that is not in the menu or is
    disabled) cancels that request and is listed among the problems.

    Answers arrive as in production: never inside the request, always later through the message
    queue, so code under test must act in its callbacks. Pump the queue, or call
    deliverPendingAnswers() to run them at once.

    @code
        tarq::gui::ScriptedUserChoices choices;
        tarq::gui::ScopedUserChoices scope (choices);
        choices.chooseItem ("rename").typeText ("Kick");
        editor.showPadMenu();
        choices.deliverPendingAnswers();    // runs the menu's callback, which asks for the name
        choices.deliverPendingAnswers();    // runs the text prompt's callback
        EXPECT_EQ (choices.getRequests()[1].initialText, "Pad 1");
        EXPECT_TRUE (choices.getProblems().isEmpty());
    @endcode

    Threading: [message thread].
*/
class ScriptedUserChoices : public UserChoices
{
public:
    enum class RequestKind { menu, message, okCancel, yesNoCancel, text, openFile, saveFile, openFiles, openFolder };

    /** One item of a recorded menu, sub-menus flattened in order. */
    struct MenuEntry
    {
        juce::String text;          // sub-menu names in front, joined by " > ": "factory > kick"
        int itemId = 0;
        bool isEnabled = true;      // false also when a sub-menu above it is disabled
        bool isTicked = false;
        bool hasSubMenu = false;
        bool isSeparator = false;
        bool isSectionHeader = false;
        bool hasImage = false;      // the entry shows an icon
        /** The item's own component (it holds a colour selector, a slider...); null without
            one, and once the menu that holds it has gone. */
        juce::Component::SafePointer<juce::PopupMenu::CustomComponent> customComponent;
    };

    /** One request as the user saw it, and how the script answered it. */
    struct Request
    {
        RequestKind kind = RequestKind::message;
        MessageKind messageKind = MessageKind::info;        // messages and questions
        juce::String title;
        juce::String text;                                  // the message, question or prompt
        juce::String initialText;                           // text prompts
        juce::File start;                                   // file choosers
        juce::String wildcard;                              // file choosers
        bool warnAboutOverwriting = false;                  // saving
        bool folders = false;                               // file choosers: a folder is chosen
        std::vector<MenuEntry> menuItems;                   // menus
        juce::Component::SafePointer<juce::Component> targetComponent;     // menus
        juce::Rectangle<int> targetScreenArea;                              // menus
        juce::String answer;                                // "item 3", "dismissed", "ok", "text Kick", ...
        bool wasAnsweredByDefault = false;                  // the script was empty

        /** The texts of the menu's items (not separators), with their sub-menu paths. */
        juce::StringArray getMenuTexts() const;

        /** The menu entry of that text (with or without its sub-menu path), or null. */
        const MenuEntry* findMenuEntry (const juce::String& itemText) const;
    };

    ScriptedUserChoices() = default;
    ~ScriptedUserChoices() override;

    //==============================================================================
    // The script: each call appends one answer and returns this object, so calls chain.

    /** Chooses the item of this id in the next menu. */
    ScriptedUserChoices& chooseItem (int itemId);
    /** Chooses the item of this text in the next menu (plain, or with its sub-menu path). */
    ScriptedUserChoices& chooseItem (const juce::String& itemText);
    /** Dismisses the next menu (it answers 0). */
    ScriptedUserChoices& dismissMenu();
    /** Answers the next OK/Cancel question with OK. */
    ScriptedUserChoices& answerOk();
    /** Answers the next Yes/No/Cancel question with Yes. */
    ScriptedUserChoices& answerYes();
    /** Answers the next Yes/No/Cancel question with No. */
    ScriptedUserChoices& answerNo();
    /** Cancels whatever comes next: a question, a text prompt, a file chooser or a menu. */
    ScriptedUserChoices& cancel();
    /** Types this text into the next text prompt and confirms it. */
    ScriptedUserChoices& typeText (const juce::String& text);
    /** Picks this file in the next file chooser (open or save), or this folder in the next
        folder chooser; in a chooser of several files it is the one chosen. */
    ScriptedUserChoices& chooseFile (const juce::File& file);

    /** Picks these files and folders, in this order, in the next chooser of several. */
    ScriptedUserChoices& chooseFiles (const juce::Array<juce::File>& files);

    /** The number of scripted answers not used yet. */
    int getNumScriptedAnswersLeft() const noexcept      { return (int) script.size(); }

    //==============================================================================
    /** Every request so far, in order. */
    const std::vector<Request>& getRequests() const noexcept    { return requests; }
    /** Forgets the recorded requests and problems (the script stays). */
    void clearRequests();
    /** Answers that did not fit the request they met, one text each. */
    const juce::StringArray& getProblems() const noexcept      { return problems; }

    /** The number of answers whose callbacks have not run yet. */
    int getNumPendingAnswers() const noexcept           { return (int) pending.size(); }
    /** Runs the callbacks of the pending answers now, oldest first (not those of requests that
        they make in turn). They would otherwise run from the message queue. */
    void deliverPendingAnswers();

    //==============================================================================
    using UserChoices::showMenu;
    using UserChoices::showMessage;

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                   MenuCallback onChosen) override;
    void showMessage (MessageKind kind, const juce::String& title, const juce::String& message,
                      std::function<void()> onClosed) override;
    void askOkCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                      std::function<void (bool isOk)> onAnswer) override;
    void askYesNoCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                         std::function<void (YesNoCancel answer)> onAnswer) override;
    void askForText (const juce::String& title, const juce::String& prompt,
                     const juce::String& initialText, TextCallback onAnswer) override;
    void chooseFileToOpen (const FileRequest& request, FileCallback onChosen) override;
    void chooseFileToSave (const FileRequest& request, FileCallback onChosen) override;
    void chooseFilesAndFolders (const FileRequest& request, FilesCallback onChosen) override;
    void chooseFolder (const FileRequest& request, FileCallback onChosen) override;

private:
    struct Answer
    {
        enum class Kind { item, itemText, dismiss, ok, yes, no, cancel, text, file, files };
        Kind kind;
        int itemId = 0;
        juce::String text;
        juce::File file;
        juce::Array<juce::File> files = {};
    };

    ScriptedUserChoices& addAnswer (Answer answer);
    std::optional<Answer> takeAnswer (Request& request);
    void noteMismatch (Request& request, const Answer& answer);
    size_t record (Request request);
    void post (std::function<void()> callback);

    /** Keeps the request among those made, and gives the callback its answer from the message
        queue. */
    template <class Result, class Callback>
    void recordAndAnswer (Request request, Result result, Callback callback)
    {
        record (std::move (request));
        post ([result = std::move (result), callback = std::move (callback)]
        {
            if (callback != nullptr)
                callback (result);
        });
    }

    void deliverNextPendingAnswer();
    void answerFileRequest (Request request, FileCallback onChosen);

    std::deque<Answer> script;
    std::vector<Request> requests;
    juce::StringArray problems;
    std::deque<std::function<void()>> pending;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ScriptedUserChoices)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptedUserChoices)
};

} // namespace tarq::gui
