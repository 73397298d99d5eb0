// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchArea.h"

#include "Tarqlib/library/Tagomat.h"

#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::library
{

namespace
{
    // Combines search text, filters and a scrolling tag grid, and passes the user's input to a
    // library held weakly. The switches and the rating filter are bound to parameters, while the
    // text goes through applySearchText(), either after the typing pause or at once. Layout runs
    // both ways: this area sets the grid's width, the grid sets its own height, and a component
    // listener reports height changes to whoever set the callback. The grid must have its viewport
    // and listener before the final setSize().
    int rowHeight()     { return gui::TobbelLook::getInstance()->rowHeight; }

    /** The grid's own parameters, or none without a library. */
    core::Parameter* gridQuality (Tagomat* l)   { return l != nullptr ? &l->getTagGrit().getQuality() : nullptr; }
    core::Parameter* gridUnrated (Tagomat* l)   { return l != nullptr ? &l->getTagGrit().getUnrated() : nullptr; }
    core::Parameter* randomOrder (Tagomat* l)   { return l != nullptr ? &l->getRandom() : nullptr; }
}

SearchArea::SearchArea (Tagomat* owner)
    : library (owner),
      unratedSwitch (gridUnrated (owner), {}, false),
      ratingFilter (gridQuality (owner), {}, false),
      randomSwitch (randomOrder (owner), {}, false),
      typeFilters (owner),
      tagGrid (owner != nullptr ? &owner->getTagGrit() : nullptr)
{
    setComponentID ("SearchArea");
    const auto& look = *gui::TobbelLook::getInstance();

    searchBox.setComponentID ("SearchBox");
    searchBox.setTextToShowWhenEmpty ("<search term>", look.textColour.withMultipliedBrightness (0.75f));
    searchBox.setFont (searchBox.getFont().withHeight (0.8f * searchBox.getFont().getHeight()));
    searchBox.setColour (juce::TextEditor::textColourId, look.textColour);
    searchBox.addListener (this);

    clearButton.setComponentID ("ClearSearch");
    refreshButton.setComponentID ("Refresh");
    clearButton.addListener (this);
    refreshButton.addListener (this);

    unratedSwitch.setIconName ("zero");
    unratedSwitch.setComponentID ("Unrated");
    ratingFilter.setIconName ("starFilter");
    ratingFilter.setComponentID ("QualityFilter");
    ratingFilter.setJumpOnPress();
    randomSwitch.setIconName ("random");
    randomSwitch.setComponentID ("Random");

    tagGridViewport.setComponentID ("TagGridViewport");
    tagGridViewport.setScrollBarsShown (true, false);
    tagGridViewport.setScrollBarThickness (8);
    // The grid is a member, so the viewport is told not to delete it.
    tagGridViewport.setViewedComponent (&tagGrid, false);
    tagGrid.addComponentListener (this);
    lastGridHeight = tagGrid.getHeight();

    // The order the children overlap in: the clear button lies above the rating filter's end.
    addAndMakeVisible (tagGridViewport);
    addAndMakeVisible (typeFilters);
    addAndMakeVisible (unratedSwitch);
    addAndMakeVisible (ratingFilter);
    addAndMakeVisible (randomSwitch);
    addAndMakeVisible (searchBox);
    addAndMakeVisible (clearButton);
    addAndMakeVisible (refreshButton);

    // Set silently, so that showing the current text does not start the typing timer and with it a
    // new search.
    if (owner != nullptr)
        searchBox.setText (owner->getSearchText().getName(), juce::dontSendNotification);

    setSize (getPreferredWidth(), getPreferredHeight());
}

SearchArea::~SearchArea()
{
    stopTimer();
    tagGrid.removeComponentListener (this);
    // Detached while both are still alive, so the viewport never holds a grid that is being
    // destroyed.
    tagGridViewport.setViewedComponent (nullptr, false);
}

int SearchArea::getPreferredHeight() const
{
    // One row of tools and two of type switches: with rows of 24 and a grid of 120 this gives 192.
    return 3 * rowHeight() + tagGrid.getHeight();
}

int SearchArea::getPreferredWidth() const
{
    return 2 * rowHeight() * typeFilters.getNumSwitches();
}

void SearchArea::applySearchText()
{
    // A juce::Timer repeats until stopped, so this makes the pause fire once. It also cancels a
    // pending pause when Return or the clear button applies the text first.
    stopTimer();

    if (auto* l = library.get())
        l->getSearchText().setName (searchBox.getText());
}

void SearchArea::resized()
{
    const int h = rowHeight(), w = getWidth();
    refreshButton.setBounds (0, 0, h, h);
    // Refresh, search box and clear together fill half of the width left of the last two switches.
    // With w = 336 and h = 24 the box is (336 - 48) / 2 - 48 = 96 wide, clear ends at 144, and the
    // rating filter takes the 144 up to 288.
    searchBox.setBounds (refreshButton.getRight(), 0, juce::jmax (0, (w - 2 * h) / 2 - 2 * h), h);
    clearButton.setBounds (searchBox.getRight(), 0, h, h);
    unratedSwitch.setBounds (w - 2 * h, 0, h, h);
    randomSwitch.setBounds (unratedSwitch.getRight(), 0, h, h);
    ratingFilter.setBounds (clearButton.getRight(), 0, juce::jmax (0, unratedSwitch.getX() - clearButton.getRight()), h);
    typeFilters.setBounds (0, h, w, 2 * h);
    tagGridViewport.setBounds (0, typeFilters.getBottom(), w, juce::jmax (0, getHeight() - typeFilters.getBottom()));
    // Comes last because it reads the viewport's new size.
    layOutTagGrid();
}

void SearchArea::layOutTagGrid()
{
    // A grid taller than the viewport gives up the scroll bar's width, so a viewport 336 wide
    // leaves it 328. Only the width is set here; the height stays as the grid chose it.
    const bool scrolls = tagGrid.getHeight() > tagGridViewport.getHeight();
    const int width = tagGridViewport.getWidth() - (scrolls ? tagGridViewport.getScrollBarThickness() : 0);

    if (tagGrid.getWidth() != width)
        tagGrid.setSize (juce::jmax (0, width), tagGrid.getHeight());
}

void SearchArea::textEditorTextChanged (juce::TextEditor&)
{
    // Every key starts the pause again: a burst of typing restarts the search once.
    startTimer (typingPauseMs);
}

void SearchArea::textEditorReturnKeyPressed (juce::TextEditor&)
{
    applySearchText();
}

void SearchArea::timerCallback()
{
    applySearchText();
}

void SearchArea::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
    {
        // Cleared silently, since the empty text is applied directly and needs no typing pause.
        searchBox.setText ({}, juce::dontSendNotification);
        applySearchText();
    }
    else if (button == &refreshButton)
    {
        if (auto* l = library.get())
            l->getResults().restartSearch();
    }
}

void SearchArea::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component != &tagGrid || ! wasResized)
        return;

    if (tagGrid.getHeight() != lastGridHeight)
    {
        // Stored before the layout, because changing the grid's width calls this method again.
        // With the old value still in place, that inner call would report the same height change a
        // second time.
        lastGridHeight = tagGrid.getHeight();
        layOutTagGrid();

        if (onPreferredHeightChanged)
            onPreferredHeightChanged();
    }
}

} // namespace tarq::library
