// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TagGritGUI.h"
#include "TypeFilterListGUI.h"

#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarq::library
{

class Tagomat;

/** The browser's top part: refresh, the search box, clear, the rating filter, the unrated and
    random switches in one row; the type switches below (two rows high); then the tag grid in a
    vertical viewport. Typing sets the library's search text 150 ms after the last key (Return
    and the clear button at once), so a burst of keys restarts the search once. The area is as
    high as its three rows and the whole grid would like (getPreferredHeight()); given less, the
    grid scrolls. [message thread] */
class SearchArea : public juce::Component,
                   private juce::TextEditor::Listener,
                   private juce::Button::Listener,
                   private juce::ComponentListener,
                   private juce::Timer
{
public:
    /** How long typing must pause before the text becomes the search. */
    static constexpr int typingPauseMs = 150;

    explicit SearchArea (Tagomat* library);
    ~SearchArea() override;

    /** Three rows and the whole tag grid. */
    int getPreferredHeight() const;

    /** Two rows for every type switch (336 pixels with seven), known before the first layout. */
    int getPreferredWidth() const;

    /** Called after the grid's wanted height changed ("rows" changed). */
    std::function<void()> onPreferredHeightChanged;

    juce::TextEditor& getSearchBox() noexcept               { return searchBox; }
    gui::IconButton& getClearButton() noexcept              { return clearButton; }
    gui::IconButton& getRefreshButton() noexcept            { return refreshButton; }
    gui::ToolbarSlider& getUnratedSwitch() noexcept         { return unratedSwitch; }
    gui::ToolbarSlider& getRatingFilter() noexcept          { return ratingFilter; }
    gui::ToolbarSlider& getRandomSwitch() noexcept          { return randomSwitch; }
    TypeFilterListGUI& getTypeFilters() noexcept            { return typeFilters; }
    TagGritGUI& getTagGrid() noexcept                       { return tagGrid; }
    juce::Viewport& getTagGridViewport() noexcept           { return tagGridViewport; }

    /** Sets the library's search text to the box's text now (what the pause after typing does). */
    void applySearchText();

    void resized() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button* button) override;
    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void timerCallback() override;
    void layOutTagGrid();

    juce::WeakReference<Tagomat> library;
    juce::TextEditor searchBox { "search" };
    gui::IconButton clearButton { "delete" };
    gui::IconButton refreshButton { "refresh" };
    gui::ToolbarSlider unratedSwitch;
    gui::ToolbarSlider ratingFilter;
    gui::ToolbarSlider randomSwitch;
    TypeFilterListGUI typeFilters;
    TagGritGUI tagGrid;
    juce::Viewport tagGridViewport;
    int lastGridHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchArea)
};

} // namespace tarq::library
