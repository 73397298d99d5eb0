// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedUserChoices.h"

namespace tarq::gui
{

namespace
{
    // Joins the levels in flattenMenu() and splits them again in findMenuEntry(), so both have to
    // use this one constant.
    constexpr const char* subMenuSeparator = " > ";

    using MenuEntry = ScriptedUserChoices::MenuEntry;

    // Lists the menu depth first, each parent right before its own entries: a "File" submenu
    // holding "Open" gives "File" and then "File > Open". Separators and section headers get
    // entries too, and findItem() counts on that.
    void flattenMenu (const juce::PopupMenu& menu, const juce::String& path, bool parentsEnabled,
                      std::vector<MenuEntry>& entries)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            MenuEntry entry;
            entry.text = path + item.text;
            entry.itemId = item.itemID;
            // A disabled submenu disables everything below it, as its entries could not be reached
            // on screen.
            entry.isEnabled = parentsEnabled && item.isEnabled;
            entry.isTicked = item.isTicked;
            entry.hasSubMenu = item.subMenu != nullptr;
            entry.isSeparator = item.isSeparator;
            entry.isSectionHeader = item.isSectionHeader;
            entry.hasImage = item.image != nullptr;
            // A borrowed pointer: the menu's item holds the reference that keeps the component
            // alive, and showMenu() keeps a copy of the menu until the answer is delivered.
            entry.customComponent = item.customComponent.get();
            // The vector gets a copy, so the local entry can still be used below while the
            // recursion makes the vector grow.
            entries.push_back (entry);

            if (item.subMenu != nullptr)
                flattenMenu (*item.subMenu, entry.text + subMenuSeparator, entry.isEnabled, entries);
        }
    }

    // The item that a chosen entry stands for, found in the same order as flattenMenu lists them.
    const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int& entriesToSkip)
    {
        // The counter is shared by reference through all levels. With "File", "File > Open" and
        // "Quit", index 2 counts down to 1 at "File" and to 0 at "Open", and so meets "Quit". An
        // index past the end gives null.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (entriesToSkip-- == 0)
                return &item;

            if (item.subMenu != nullptr)
                if (auto* found = findItem (*item.subMenu, entriesToSkip))
                    return found;
        }

        return nullptr;
    }

    // An id of 0 is what the callback receives for a dismissed menu, so an item with that id
    // cannot count as a choice.
    bool isChoosable (const MenuEntry& entry)
    {
        return entry.isEnabled && entry.itemId != 0 && ! entry.hasSubMenu
                && ! entry.isSeparator && ! entry.isSectionHeader;
    }

    const char* describe (ScriptedUserChoices::RequestKind kind)
    {
        using Kind = ScriptedUserChoices::RequestKind;

        switch (kind)
        {
            case Kind::menu:         return "menu";
            case Kind::message:      return "message";
            case Kind::okCancel:     return "OK/Cancel question";
            case Kind::yesNoCancel:  return "Yes/No/Cancel question";
            case Kind::text:         return "text prompt";
            case Kind::openFile:     return "file chooser (open)";
            case Kind::saveFile:     return "file chooser (save)";
            case Kind::openFiles:    return "file chooser (several files and folders)";
            case Kind::openFolder:   return "folder chooser";
        }

        // A kind without a case above gets this general word.
        return "request";
    }
}

//==============================================================================
juce::StringArray ScriptedUserChoices::Request::getMenuTexts() const
{
    juce::StringArray texts;

    // Separators are left out, so positions in this list need not match those in menuItems.
    for (const auto& entry : menuItems)
        if (! entry.isSeparator)
            texts.add (entry.text);

    return texts;
}

// Full paths are tried before last parts: "Open" means a top-level "Open" if there is one, and
// otherwise the first entry such as "File > Open". Disabled entries and section headers are found
// as well; showMenu() decides whether the entry can be chosen.
const ScriptedUserChoices::MenuEntry* ScriptedUserChoices::Request::findMenuEntry (const juce::String& itemText) const
{
    for (const auto& entry : menuItems)
        if (! entry.isSeparator && entry.text == itemText)
            return &entry;

    for (const auto& entry : menuItems)
        if (! entry.isSeparator && entry.text.fromLastOccurrenceOf (subMenuSeparator, false, false) == itemText)
            return &entry;

    return nullptr;
}

//==============================================================================
ScriptedUserChoices::~ScriptedUserChoices() = default;

ScriptedUserChoices& ScriptedUserChoices::addAnswer (Answer answer)
{
    // Answers are used up in the order in which they were added, one for each request that takes
    // one.
    script.push_back (std::move (answer));
    return *this;
}

// The braces fill kind, item id, text and file in that order; a field that the kind does not use
// stays empty or 0.
ScriptedUserChoices& ScriptedUserChoices::chooseItem (int itemId)                  { return addAnswer ({ Answer::Kind::item, itemId, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::chooseItem (const juce::String& itemText) { return addAnswer ({ Answer::Kind::itemText, 0, itemText, {} }); }
ScriptedUserChoices& ScriptedUserChoices::dismissMenu()                             { return addAnswer ({ Answer::Kind::dismiss, 0, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::answerOk()                                { return addAnswer ({ Answer::Kind::ok, 0, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::answerYes()                               { return addAnswer ({ Answer::Kind::yes, 0, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::answerNo()                                { return addAnswer ({ Answer::Kind::no, 0, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::cancel()                                  { return addAnswer ({ Answer::Kind::cancel, 0, {}, {} }); }
ScriptedUserChoices& ScriptedUserChoices::typeText (const juce::String& text)       { return addAnswer ({ Answer::Kind::text, 0, text, {} }); }
ScriptedUserChoices& ScriptedUserChoices::chooseFile (const juce::File& file)       { return addAnswer ({ Answer::Kind::file, 0, {}, file }); }

ScriptedUserChoices& ScriptedUserChoices::chooseFiles (const juce::Array<juce::File>& files)
{
    return addAnswer ({ Answer::Kind::files, 0, {}, {}, files });
}

// Forgets only what was recorded. Scripted answers not yet used and callbacks not yet delivered
// stay, and request numbers in later problems start from 1 again.
void ScriptedUserChoices::clearRequests()
{
    requests.clear();
    problems.clear();
}

//==============================================================================
size_t ScriptedUserChoices::record (Request request)
{
    requests.push_back (std::move (request));
    return requests.size() - 1;
}

// Takes the front answer off the script whether or not it fits the request, so a mismatch uses it
// up and the next request gets the following one. With an empty script the request is marked and
// the caller keeps its default, a cancel or a dismissal.
std::optional<ScriptedUserChoices::Answer> ScriptedUserChoices::takeAnswer (Request& request)
{
    if (script.empty())
    {
        request.wasAnsweredByDefault = true;
        return std::nullopt;
    }

    auto answer = std::move (script.front());
    script.pop_front();
    return answer;
}

void ScriptedUserChoices::noteMismatch (Request& request, const Answer& answer)
{
    // Indexed by the value of the answer's kind, so the names have to keep the order of the enum.
    // The first two are both "item": one chosen by id, one by text.
    static const char* const answerNames[] = { "item", "item", "dismiss", "OK", "Yes", "No", "cancel", "text", "file", "files" };
    juce::String what (answerNames[(int) answer.kind]);

    if (answer.kind == Answer::Kind::item)
        what << " " << answer.itemId;
    else if (answer.kind == Answer::Kind::itemText || answer.kind == Answer::Kind::text)
        what << " \"" << answer.text << "\"";
    else if (answer.kind == Answer::Kind::file)
        what << " " << answer.file.getFullPathName();

    // The request is not recorded yet, hence the + 1: with two requests in the list this one is
    // reported as "request 3". Callers must therefore note a mismatch before they record.
    problems.add ("request " + juce::String ((int) requests.size() + 1) + " (" + describe (request.kind)
                   + (request.title.isNotEmpty() ? " \"" + request.title + "\"" : juce::String())
                   + "): the scripted answer " + what + " does not fit it; it was cancelled");
}

// Queues the callback and sends one message for it, so the answer never arrives inside the call
// that asked.
void ScriptedUserChoices::post (std::function<void()> callback)
{
    pending.push_back (std::move (callback));

    // A message that arrives after this object is gone finds null and delivers nothing.
    juce::WeakReference<ScriptedUserChoices> weakThis (this);
    // The message names no callback and delivers whichever is oldest, so the order holds even when
    // deliverPendingAnswers() has run ahead of it.
    juce::MessageManager::callAsync ([weakThis]
    {
        if (auto* self = weakThis.get())
            self->deliverNextPendingAnswer();
    });
}

void ScriptedUserChoices::deliverNextPendingAnswer()
{
    if (pending.empty())
        return;     // delivered already by deliverPendingAnswers()

    // Taken off the queue before it runs, because the callback may ask something new or deliver
    // pending answers itself.
    auto callback = std::move (pending.front());
    pending.pop_front();

    // A null callback is allowed and still takes its turn in the queue.
    if (callback != nullptr)
        callback();
}

// Delivers only what was waiting at the start: with two pending, if the first callback asks a
// third question, that answer is left for the message loop. The check for an empty queue covers
// callbacks that deliver answers themselves.
void ScriptedUserChoices::deliverPendingAnswers()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto count = pending.size(); count > 0 && ! pending.empty(); --count)
        deliverNextPendingAnswer();
}

//==============================================================================
void ScriptedUserChoices::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                    MenuCallback onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::menu;
    // The menu is flattened before an answer is taken, since both ways of choosing an item search
    // this list.
    flattenMenu (menu, {}, true, request.menuItems);
    request.targetComponent = options.getTargetComponent();
    request.targetScreenArea = options.getTargetScreenArea();

    // Stays 0, meaning dismissed, unless an item that can be chosen is found below.
    int chosenId = 0;
    std::function<void()> action;

    if (auto answer = takeAnswer (request))
    {
        const bool byText = answer->kind == Answer::Kind::itemText;

        if (byText || answer->kind == Answer::Kind::item)
        {
            auto found = request.menuItems.end();

            if (byText)
            {
                if (auto* entry = request.findMenuEntry (answer->text))
                    found = request.menuItems.begin() + (entry - request.menuItems.data());
            }
            else
            {
                // The search by id passes over entries that cannot be chosen, whereas the search
                // by text stops at its first match.
                found = std::find_if (request.menuItems.begin(), request.menuItems.end(),
                                      [id = answer->itemId] (const MenuEntry& e) { return e.itemId == id && isChoosable (e); });
            }

            // Checked again for the search by text, which may have found a disabled entry, a
            // submenu or a section header; that counts as a mismatch.
            if (found != request.menuItems.end() && isChoosable (*found))
            {
                chosenId = found->itemId;
                // The position in the flattened list is the number of entries to skip, which leads
                // back to the menu's own item. Its action is copied, as it runs only after this
                // method has returned.
                int toSkip = (int) (found - request.menuItems.begin());

                if (auto* item = findItem (menu, toSkip))
                    action = item->action;
            }
            else
            {
                noteMismatch (request, *answer);
            }
        }
        else if (answer->kind != Answer::Kind::dismiss && answer->kind != Answer::Kind::cancel)
        {
            noteMismatch (request, *answer);
        }
    }

    request.answer = chosenId != 0 ? "item " + juce::String (chosenId) : juce::String ("dismissed");
    record (std::move (request));

    // The menu stays open (its custom components alive) until its answer arrives, as on screen.
    post ([chosenId, onChosen = std::move (onChosen), action = std::move (action), shownMenu = menu]
    {
        // The callback hears the id first, 0 for a dismissed menu, and the item's own action runs
        // after it. Without a choice no action runs.
        if (onChosen != nullptr)
            onChosen (chosenId);

        if (chosenId != 0 && action != nullptr)
            action();
    });
}

// A message takes no answer from the script, so it does not shift the answers meant for later
// questions.
void ScriptedUserChoices::showMessage (MessageKind kind, const juce::String& title, const juce::String& message,
                                       std::function<void()> onClosed)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::message;
    request.messageKind = kind;
    request.title = title;
    request.text = message;
    request.answer = "closed";
    record (std::move (request));

    // May be null when the caller does not care about the closing; delivery checks for that.
    post (std::move (onClosed));
}

void ScriptedUserChoices::askOkCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                                       std::function<void (bool isOk)> onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::okCancel;
    request.messageKind = kind;
    request.title = title;
    request.text = message;

    // Cancel is the default, and it stands when the script is empty or the answer does not fit.
    bool isOk = false;

    if (auto answer = takeAnswer (request))
    {
        if (answer->kind == Answer::Kind::ok)
            isOk = true;
        else if (answer->kind != Answer::Kind::cancel)
            noteMismatch (request, *answer);
    }

    request.answer = isOk ? "ok" : "cancel";
    recordAndAnswer (std::move (request), isOk, std::move (onAnswer));
}

void ScriptedUserChoices::askYesNoCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                                          std::function<void (YesNoCancel answer)> onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::yesNoCancel;
    request.messageKind = kind;
    request.title = title;
    request.text = message;

    // The default for an empty script or an answer that does not fit; "OK" does not fit this
    // question and is noted.
    auto result = YesNoCancel::cancel;

    if (auto answer = takeAnswer (request))
    {
        if (answer->kind == Answer::Kind::yes)
            result = YesNoCancel::yes;
        else if (answer->kind == Answer::Kind::no)
            result = YesNoCancel::no;
        else if (answer->kind != Answer::Kind::cancel)
            noteMismatch (request, *answer);
    }

    request.answer = result == YesNoCancel::yes ? "yes" : result == YesNoCancel::no ? "no" : "cancel";
    recordAndAnswer (std::move (request), result, std::move (onAnswer));
}

void ScriptedUserChoices::askForText (const juce::String& title, const juce::String& prompt,
                                      const juce::String& initialText, TextCallback onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::text;
    request.messageKind = MessageKind::question;
    request.title = title;
    request.text = prompt;
    request.initialText = initialText;

    // No value means cancelled, which is different from an empty text that was typed: the first is
    // recorded as "cancel", the second as "text " with nothing after it.
    std::optional<juce::String> result;

    if (auto answer = takeAnswer (request))
    {
        // The initial text is only recorded; it is never used as the answer, so a test that wants
        // it accepted has to type it.
        if (answer->kind == Answer::Kind::text)
            result = answer->text;
        else if (answer->kind != Answer::Kind::cancel)
            noteMismatch (request, *answer);
    }

    request.answer = result.has_value() ? "text " + *result : juce::String ("cancel");
    recordAndAnswer (std::move (request), result, std::move (onAnswer));
}

void ScriptedUserChoices::chooseFileToOpen (const FileRequest& fileRequest, FileCallback onChosen)
{
    Request request;
    request.kind = RequestKind::openFile;
    request.title = fileRequest.title;
    request.start = fileRequest.start;
    request.wildcard = fileRequest.wildcard;
    request.folders = fileRequest.folders;
    answerFileRequest (std::move (request), std::move (onChosen));
}

void ScriptedUserChoices::chooseFileToSave (const FileRequest& fileRequest, FileCallback onChosen)
{
    Request request;
    request.kind = RequestKind::saveFile;
    request.title = fileRequest.title;
    request.start = fileRequest.start;
    request.wildcard = fileRequest.wildcard;
    // Only recorded: the answer is delivered in the same way whether or not the file exists.
    request.warnAboutOverwriting = fileRequest.warnAboutOverwriting;
    request.folders = fileRequest.folders;
    answerFileRequest (std::move (request), std::move (onChosen));
}

// The shared end of the choosers that give one file or folder. The request comes by value because
// it is moved on into the record once its answer is written.
void ScriptedUserChoices::answerFileRequest (Request request, FileCallback onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    std::optional<juce::File> result;

    if (auto answer = takeAnswer (request))
    {
        // The file is passed on as scripted, without a look at the disk or at the request's
        // wildcard. A list from chooseFiles() does not fit here, even with a single file in it.
        if (answer->kind == Answer::Kind::file)
            result = answer->file;
        else if (answer->kind != Answer::Kind::cancel)
            noteMismatch (request, *answer);
    }

    request.answer = result.has_value() ? "file " + result->getFullPathName() : juce::String ("cancel");
    recordAndAnswer (std::move (request), result, std::move (onChosen));
}

void ScriptedUserChoices::chooseFilesAndFolders (const FileRequest& fileRequest, FilesCallback onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    Request request;
    request.kind = RequestKind::openFiles;
    request.title = fileRequest.title;
    request.start = fileRequest.start;
    request.wildcard = fileRequest.wildcard;

    // No value means cancelled, while an empty list is an answer of its own and is recorded as
    // plain "files".
    std::optional<juce::Array<juce::File>> result;

    if (auto answer = takeAnswer (request))
    {
        if (answer->kind == Answer::Kind::files)
            result = answer->files;
        else if (answer->kind == Answer::Kind::file)
            result = juce::Array<juce::File> { answer->file };
        else if (answer->kind != Answer::Kind::cancel)
            noteMismatch (request, *answer);
    }

    if (result.has_value())
    {
        request.answer = "files";

        // The paths follow one another, parted by spaces: two files /a and /b give "files /a /b".
        for (auto& file : *result)
            request.answer << " " << file.getFullPathName();
    }
    else
    {
        request.answer = "cancel";
    }

    recordAndAnswer (std::move (request), result, std::move (onChosen));
}

void ScriptedUserChoices::chooseFolder (const FileRequest& fileRequest, FileCallback onChosen)
{
    Request request;
    request.kind = RequestKind::openFolder;
    request.title = fileRequest.title;
    request.start = fileRequest.start;
    // Set here whatever the caller's request says, since this chooser is for folders; the caller's
    // wildcard is not recorded.
    request.folders = true;
    answerFileRequest (std::move (request), std::move (onChosen));
}

} // namespace tarq::gui
