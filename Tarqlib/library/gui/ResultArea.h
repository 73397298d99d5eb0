// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileList.h"

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/UIControllButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::library
{

class Tagomat;

/** The browser's result part: the preview switch (it shows and hides "TagomatPreview"), the
    rating slider that rates the selected results, the add button and the auto-listen switch in
    one row, and the result list below. The rating is written once, when the slider is let go
    (the library holds the gesture), and a recount of the selected tags follows. "add files"
    asks through the user-choice service for files and folders and imports them on the
    library's worker. [message thread] */
class ResultArea : public juce::Component,
                   private juce::Button::Listener
{
public:
    /** A library is needed for the list; without one the area shows its row only. */
    explicit ResultArea (Tagomat* library);
    ~ResultArea() override;

    /** The tool row and four result rows. */
    static int getMinimumHeight();

    gui::UIControllButton& getPreviewSwitch() noexcept      { return previewSwitch; }
    gui::ToolbarSlider& getRatingSlider() noexcept          { return ratingSlider; }
    gui::IconButton& getAddButton() noexcept                { return addButton; }
    gui::ToolbarSlider& getAutoListenSwitch() noexcept      { return autoListenSwitch; }
    FileList* getFileList() const noexcept                  { return fileList.get(); }

    /** Asks for files and folders to import ("add files"); the add button's click. */
    void askForFilesToAdd();

    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void buttonClicked (juce::Button* button) override;

    juce::WeakReference<Tagomat> library;
    gui::UIControllButton previewSwitch { "TagomatPreview", true, "eye" };
    gui::ToolbarSlider ratingSlider;
    gui::IconButton addButton { "add" };
    gui::ToolbarSlider autoListenSwitch;
    std::unique_ptr<FileList> fileList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultArea)
};

} // namespace tarq::library
