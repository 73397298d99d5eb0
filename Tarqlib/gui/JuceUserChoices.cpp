// SPDX-License-Identifier: GPL-3.0-or-later
#include "JuceUserChoices.h"

#include <algorithm>

namespace tarq::gui
{

namespace
{
    juce::MessageBoxIconType toIcon (MessageKind kind)
    {
        switch (kind)
        {
            case MessageKind::info:      return juce::MessageBoxIconType::InfoIcon;
            case MessageKind::question:  return juce::MessageBoxIconType::QuestionIcon;
            case MessageKind::warning:
            case MessageKind::error:     break;
        }

        return juce::MessageBoxIconType::WarningIcon;
    }

    /** Who had the keyboard when a box or menu opened: the focused component, else the active
        window. Once the box has gone, and no other box is open, the keyboard goes back to it:
        the box had it, and without a window manager that hands it back, key presses (the
        editor's commands among them) would reach no window of the program until the user
        clicks into one. */
    class KeyboardReturn
    {
    public:
        KeyboardReturn() : holder (findHolder()) {}

        /** After the box's own messages (it may be deleted only then). */
        void giveBack() const
        {
            juce::MessageManager::callAsync ([target = holder]
            {
                auto* component = target.getComponent();

                if (component == nullptr || ! component->isShowing()
                    || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
                    return;

                if (auto* peer = component->getPeer(); peer != nullptr && ! peer->isFocused())
                    peer->grabFocus();

                if (component->getWantsKeyboardFocus())
                    component->grabKeyboardFocus();
            });
        }

    private:
        static juce::Component* findHolder()
        {
            if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
                return focused;

            return juce::TopLevelWindow::getActiveTopLevelWindow();
        }

        juce::Component::SafePointer<juce::Component> holder;
    };
}

JuceUserChoices::~JuceUserChoices()
{
    // Open choosers close unanswered: their callbacks may refer to objects that are going away too.
    openChoosers.clear();
}

void JuceUserChoices::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                MenuCallback onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto shown = menu;      // JUCE shows a copy of the items anyway; its call wants a mutable menu
    shown.showMenuAsync (options, [onChosen = std::move (onChosen), keyboard = KeyboardReturn()] (int itemId)
    {
        if (onChosen != nullptr)
            onChosen (itemId);

        keyboard.giveBack();
    });
}

void JuceUserChoices::showMessage (MessageKind kind, const juce::String& title, const juce::String& message,
                                   std::function<void()> onClosed)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::AlertWindow::showMessageBoxAsync (toIcon (kind), title, message, {}, nullptr,
                                            juce::ModalCallbackFunction::create ([onClosed = std::move (onClosed), keyboard = KeyboardReturn()] (int)
    {
        if (onClosed != nullptr)
            onClosed();

        keyboard.giveBack();
    }));
}

void JuceUserChoices::askOkCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                                   std::function<void (bool isOk)> onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // JUCE maps the buttons of both its own and the native boxes to 1 = OK, 0 = Cancel here.
    juce::AlertWindow::showOkCancelBox (toIcon (kind), title, message, {}, {}, nullptr,
                                        juce::ModalCallbackFunction::create ([onAnswer = std::move (onAnswer), keyboard = KeyboardReturn()] (int result)
    {
        if (onAnswer != nullptr)
            onAnswer (result == 1);

        keyboard.giveBack();
    }));
}

void JuceUserChoices::askYesNoCancel (MessageKind kind, const juce::String& title, const juce::String& message,
                                      std::function<void (YesNoCancel answer)> onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // Mapped by JUCE to 1 = Yes, 2 = No, 0 = Cancel (or the box closed).
    juce::AlertWindow::showYesNoCancelBox (toIcon (kind), title, message, {}, {}, {}, nullptr,
                                           juce::ModalCallbackFunction::create ([onAnswer = std::move (onAnswer), keyboard = KeyboardReturn()] (int result)
    {
        if (onAnswer != nullptr)
            onAnswer (result == 1 ? YesNoCancel::yes : result == 2 ? YesNoCancel::no : YesNoCancel::cancel);

        keyboard.giveBack();
    }));
}

void JuceUserChoices::askForText (const juce::String& title, const juce::String& prompt,
                                  const juce::String& initialText, TextCallback onAnswer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto window = std::make_unique<juce::AlertWindow> (title, prompt, juce::MessageBoxIconType::NoIcon);
    window->addTextEditor (textEditorName, initialText);
    window->addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The modal manager calls back before it deletes the window; the safe pointer covers a window
    // deleted some other way first (it then answers 0, a cancel).
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window.get());
    const KeyboardReturn keyboard;
    auto* shown = window.release();
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([safeWindow, keyboard, onAnswer = std::move (onAnswer)] (int result)
    {
        keyboard.giveBack();

        if (onAnswer == nullptr)
            return;

        if (result == 1 && safeWindow != nullptr)
            onAnswer (safeWindow->getTextEditorContents (textEditorName));
        else
            onAnswer (std::nullopt);
    }), true);
}

namespace
{
    int selectionFlag (const FileRequest& request)
    {
        return request.folders ? juce::FileBrowserComponent::canSelectDirectories
                               : juce::FileBrowserComponent::canSelectFiles;
    }
}

void JuceUserChoices::chooseFileToOpen (const FileRequest& request, FileCallback onChosen)
{
    launchChooser (request, juce::FileBrowserComponent::openMode | selectionFlag (request), std::move (onChosen));
}

void JuceUserChoices::chooseFileToSave (const FileRequest& request, FileCallback onChosen)
{
    launchChooser (request,
                   juce::FileBrowserComponent::saveMode | selectionFlag (request)
                       | (request.warnAboutOverwriting ? juce::FileBrowserComponent::warnAboutOverwriting : 0),
                   std::move (onChosen));
}

void JuceUserChoices::chooseFilesAndFolders (const FileRequest& request, FilesCallback onChosen)
{
    launchChooser (request,
                   juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                       | juce::FileBrowserComponent::canSelectDirectories
                       | juce::FileBrowserComponent::canSelectMultipleItems,
                   false, std::move (onChosen));
}

void JuceUserChoices::chooseFolder (const FileRequest& request, FileCallback onChosen)
{
    auto folderRequest = request;
    folderRequest.folders = true;
    chooseFileToOpen (folderRequest, std::move (onChosen));
}

void JuceUserChoices::launchChooser (const FileRequest& request, int flags, FileCallback onChosen)
{
    // The platform dialog (zenity, kdialog) cannot show a preview: take JUCE's own then.
    launchChooser (request, flags, request.preview == nullptr,
                   [onChosen = std::move (onChosen)] (std::optional<juce::Array<juce::File>> files)
                   {
                       if (onChosen != nullptr)
                           onChosen (files.has_value() ? std::optional<juce::File> (files->getFirst()) : std::nullopt);
                   });
}

void JuceUserChoices::launchChooser (const FileRequest& request, int flags, bool useNativeDialog, FilesCallback onChosen)
{
    JUCE_ASSERT_MESSAGE_THREAD

    openChoosers.push_back (std::make_unique<juce::FileChooser> (request.title, request.start, request.wildcard,
                                                                 useNativeDialog));
    auto* chooser = openChoosers.back().get();

    juce::WeakReference<JuceUserChoices> weakThis (this);
    chooser->launchAsync (flags, [weakThis, chooser, keyboard = KeyboardReturn(), onChosen = std::move (onChosen)]
                                 (const juce::FileChooser& finished)
    {
        juce::Array<juce::File> files;

        for (auto& file : finished.getResults())
            if (file != juce::File())
                files.add (file);

        // The chooser is still running its own code: delete it once that has returned.
        juce::MessageManager::callAsync ([weakThis, chooser]
        {
            if (auto* self = weakThis.get())
                self->forgetChooser (chooser);
        });

        if (onChosen != nullptr)
            onChosen (files.isEmpty() ? std::nullopt : std::optional<juce::Array<juce::File>> (files));

        keyboard.giveBack();
    }, request.preview);
}

void JuceUserChoices::forgetChooser (juce::FileChooser* chooser)
{
    openChoosers.erase (std::remove_if (openChoosers.begin(), openChoosers.end(),
                                        [chooser] (const auto& c) { return c.get() == chooser; }),
                        openChoosers.end());
}

} // namespace tarq::gui
