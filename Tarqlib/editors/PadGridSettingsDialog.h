// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/PadGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

/** The settings of a pad grid, shown on the editor's backdrop: the "columns" and "rows" sliders
    (1 to 64) and the buttons "load map..." (the grid's pad-map menu), "save as..." (a pad-map
    file), "save default" (the user's default pad map, which a new instance starts with) and
    "ok", which gives the grid the sliders' counts and closes the dialog. The sliders take the
    grid's counts whenever these change while the dialog shows, so a loaded map's size is what
    "ok" keeps. The overlay slot that
    shows the dialog owns it; a grid that has gone makes every button do nothing but close.
    [message thread] */
class PadGridSettingsDialog : public juce::Component,
                              private juce::ChangeListener
{
public:
    explicit PadGridSettingsDialog (sampler::PadGrid& grid);
    ~PadGridSettingsDialog() override;

    /** Shows a new dialog for the grid in the overlay slot that serves the component (the
        nearest slot provider at or above it), in place of whatever the slot showed; nothing when
        no provider serves the component. */
    static void showFor (sampler::PadGrid& grid, juce::Component& component);

    juce::Slider& getColumnsSlider() noexcept           { return columns; }
    juce::Slider& getRowsSlider() noexcept              { return rows; }
    juce::TextButton& getLoadButton() noexcept          { return loadButton; }
    juce::TextButton& getSaveAsButton() noexcept        { return saveAsButton; }
    juce::TextButton& getSaveDefaultButton() noexcept   { return saveDefaultButton; }
    juce::TextButton& getOkButton() noexcept            { return okButton; }
    sampler::PadGrid* getGrid() const                   { return grid.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showGridCounts();
    void loadMap();
    void saveDefault();
    void applyAndClose();

    juce::WeakReference<sampler::PadGrid> grid;
    juce::Label columnsLabel { {}, "columns" }, rowsLabel { {}, "rows" };
    juce::Slider columns { "columns" }, rows { "rows" };
    juce::TextButton loadButton { "load map..." }, saveAsButton { "save as..." };
    juce::TextButton saveDefaultButton { "save default" }, okButton { "ok" };
    int shownColumns = 0, shownRows = 0;        // the grid's counts the sliders last took

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridSettingsDialog)
};

} // namespace tarq::editors
