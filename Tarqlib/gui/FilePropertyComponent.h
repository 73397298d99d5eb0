// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

/** A settings row that picks a file (or folder) path kept in a value shared with the caller: an
    editable field with the recently used paths and a browse button. The browse button asks
    through the user-choice service (a chooser for saving), so tests can answer it. The row does
    not follow changes of the value made elsewhere. [message thread]
*/
class FilePropertyComponent : public juce::PropertyComponent,
                              private juce::ComboBox::Listener,
                              private juce::Button::Listener
{
public:
    /** The value is referred to, not copied: what the row picks is the caller's value. An
        enforced suffix (".wav") replaces the extension of every path picked. */
    FilePropertyComponent (const juce::String& name, const juce::Value& value, bool chooseDirectory,
                           const juce::String& wildcard, const juce::String& enforcedSuffix,
                           const juce::String& textWhenNothingSelected);
    ~FilePropertyComponent() override;

    /** The file shown; empty when none. */
    juce::File getCurrentFile() const                       { return currentFile; }

    /** Shows a file (with the enforced suffix); with notification it becomes the value's text
        and the first of the recent files. */
    void setCurrentFile (const juce::File& file, bool notify);

    /** What the row shows: the file's path, or the text for nothing selected. */
    juce::String getShownText() const;

    /** The recently used paths, the most recent first, each once. */
    const juce::StringArray& getRecentlyUsedFiles() const   { return recentFiles; }
    void addRecentlyUsedFile (const juce::File& file);

    const juce::String& getEnforcedSuffix() const noexcept  { return suffix; }

    /** The browse button's chooser: its title, and whether it opens an existing file (the
        default is a chooser for saving, titled "Choose a new file"). */
    void setChooserTitle (const juce::String& title)        { chooserTitle = title; }
    void setOpensExistingFiles (bool shouldOpen) noexcept   { opensExistingFiles = shouldOpen; }
    juce::Value& getValue() noexcept                        { return value; }
    juce::ComboBox& getFileBox() noexcept                   { return fileBox; }
    juce::TextButton& getBrowseButton() noexcept            { return browseButton; }

    void refresh() override {}
    void resized() override;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    juce::File fileOfText (const juce::String& text) const;

    juce::Value value;
    juce::Component content;
    juce::ComboBox fileBox;
    juce::TextButton browseButton { "..." };
    juce::StringArray recentFiles;
    juce::File currentFile;
    bool directory;
    bool opensExistingFiles = false;
    juce::String chooserTitle;
    juce::String wildcard, suffix, emptyText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilePropertyComponent)
};

} // namespace tarq::gui
