// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/UserChoices.h"

#include <memory>
#include <vector>

namespace tarq::gui
{

/** The production service: JUCE's asynchronous menus, alert windows and file choosers.

    JUCE owns the menus and alert windows it shows and deletes them when they close; this object
    owns only its open file choosers. Its callbacks capture nothing of it but a weak reference, so
    it may be deleted while boxes are open: their answers still arrive, and its open file choosers
    close without answering. Threading: [message thread].
*/
class JuceUserChoices : public UserChoices
{
public:
    JuceUserChoices() = default;
    ~JuceUserChoices() override;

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
    /** JUCE's own browser: the desktop's native chooser cannot select files and folders at once. */
    void chooseFilesAndFolders (const FileRequest& request, FilesCallback onChosen) override;
    void chooseFolder (const FileRequest& request, FileCallback onChosen) override;

    /** The name of the text editor in the box of askForText (tests fill it in). */
    static constexpr const char* textEditorName = "text";

    /** The number of file choosers that are open. */
    int getNumOpenFileChoosers() const noexcept      { return (int) openChoosers.size(); }

private:
    void launchChooser (const FileRequest& request, int flags, FileCallback onChosen);
    void launchChooser (const FileRequest& request, int flags, bool useNativeDialog, FilesCallback onChosen);
    void forgetChooser (juce::FileChooser* chooser);

    std::vector<std::unique_ptr<juce::FileChooser>> openChoosers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JuceUserChoices)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JuceUserChoices)
};

} // namespace tarq::gui
