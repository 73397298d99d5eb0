// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilePropertyComponent.h"

#include "UserChoices.h"

namespace tarq::gui
{

// Keeps three things in step: the path text in the shared value, the file shown, and the list of
// recent paths. Typed or picked text goes through fileOfText() to become a file, while the browse
// button gets one from the user-choice service; both end in setCurrentFile() with notification,
// which writes the value. The constructor shows the value's first path without notification, so
// opening the row changes neither the value nor the list.
FilePropertyComponent::FilePropertyComponent (const juce::String& name, const juce::Value& valueToReferTo,
                                              bool chooseDirectory, const juce::String& browserWildcard,
                                              const juce::String& enforcedSuffix,
                                              const juce::String& textWhenNothingSelected)
    : juce::PropertyComponent (name, 25),
      directory (chooseDirectory), wildcard (browserWildcard), suffix (enforcedSuffix),
      emptyText (textWhenNothingSelected)
{
    value.referTo (valueToReferTo);

    fileBox.setName (name);
    fileBox.setEditableText (true);
    fileBox.setTextWhenNothingSelected (emptyText);
    fileBox.setTextWhenNoChoicesAvailable (emptyText);
    fileBox.addListener (this);
    browseButton.addListener (this);
    content.addAndMakeVisible (fileBox);
    content.addAndMakeVisible (browseButton);
    addAndMakeVisible (content);

    const auto text = value.toString();

    if (text.isNotEmpty())
        setCurrentFile (fileOfText (text), false);
}

FilePropertyComponent::~FilePropertyComponent()
{
    fileBox.removeListener (this);
    browseButton.removeListener (this);
}

juce::File FilePropertyComponent::fileOfText (const juce::String& text) const
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    // File needs an absolute path, so other text is resolved below: with /music/a.wav shown, "b"
    // becomes /music/b, and an enforced ".wav" then makes it /music/b.wav.
    if (juce::File::isAbsolutePath (trimmed))
        return juce::File (trimmed);

    // A bare name lies beside the file shown, or in the home folder.
    const auto folder = currentFile != juce::File() ? currentFile.getParentDirectory()
                                                    : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    return folder.getChildFile (trimmed);
}

void FilePropertyComponent::setCurrentFile (const juce::File& file, bool notify)
{
    auto newFile = file;

    // Replaces whatever follows the last dot, so "take.1" becomes "take.wav". Folders and the
    // empty file stay as they are.
    if (suffix.isNotEmpty() && newFile != juce::File() && ! directory)
        newFile = newFile.withFileExtension (suffix);

    // The text is compared too: a bare name typed for the file already shown must still be
    // replaced by its full path. The box is set without notification, or it would call back into
    // comboBoxChanged().
    if (newFile != currentFile || fileBox.getText() != newFile.getFullPathName())
    {
        currentFile = newFile;
        fileBox.setText (newFile.getFullPathName(), juce::dontSendNotification);
    }

    // An empty file clears the value but does not enter the recent list.
    if (notify)
    {
        value = currentFile.getFullPathName();
        addRecentlyUsedFile (currentFile);
    }
}

juce::String FilePropertyComponent::getShownText() const
{
    return fileBox.getText().isEmpty() ? emptyText : fileBox.getText();
}

void FilePropertyComponent::addRecentlyUsedFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return;

    // Removing before inserting keeps a path from appearing twice: b chosen from a, b, c gives b,
    // a, c.
    recentFiles.removeString (path);
    recentFiles.insert (0, path);

    // Clearing the box also drops its text, so the text is saved and put back. Item ids start at 1
    // because a ComboBox reserves 0 for no selection.
    const auto text = fileBox.getText();
    fileBox.clear (juce::dontSendNotification);
    fileBox.addItemList (recentFiles, 1);
    fileBox.setText (text, juce::dontSendNotification);
}

void FilePropertyComponent::comboBoxChanged (juce::ComboBox*)
{
    setCurrentFile (fileOfText (fileBox.getText()), true);
}

void FilePropertyComponent::buttonClicked (juce::Button*)
{
    FileRequest request;
    request.title = chooserTitle.isNotEmpty() ? chooserTitle : juce::String (directory ? "Choose a new directory" : "Choose a new file");
    request.start = currentFile != juce::File() ? currentFile : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    request.wildcard = wildcard;
    request.folders = directory;
    request.warnAboutOverwriting = false;

    // The answer may come after the row is deleted, hence the SafePointer. An answer without a
    // file leaves everything unchanged.
    juce::Component::SafePointer<FilePropertyComponent> self (this);

    auto onChosen = [self] (std::optional<juce::File> file)
    {
        if (self != nullptr && file.has_value())
            self->setCurrentFile (*file, true);
    };

    if (opensExistingFiles)
        UserChoices::getCurrent().chooseFileToOpen (request, std::move (onChosen));
    else
        UserChoices::getCurrent().chooseFileToSave (request, std::move (onChosen));
}

void FilePropertyComponent::resized()
{
    content.setBounds (getLookAndFeel().getPropertyComponentContentPosition (*this));
    const auto h = content.getHeight();
    // A square button at the right edge, the box in the rest: 200 by 25 gives a button at x = 175
    // and a box 175 wide. A row narrower than the button leaves the box at width 0.
    browseButton.setBounds (content.getWidth() - h, 0, h, h);
    fileBox.setBounds (0, 0, juce::jmax (0, browseButton.getX()), h);
}

} // namespace tarq::gui
