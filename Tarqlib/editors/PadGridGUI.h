// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/gui/MeterGUI.h"
#include "Tarqlib/sampler/PadGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::editors
{

class PadGUI;

/** The view of the instrument's pad grid: one view per pad, made by the pad itself, in "cols"
    columns of "rows" cells with 2-pixel gaps. It rebuilds its views only when the grid's pads
    (their count or any pointer) differ from those it was built from; other change messages only
    lay them out again, so a press or an edit in progress keeps its view.

    A right click on the grid's free area (between and around the pads) opens its menu, whose
    "grid settings..." shows the grid's settings dialog (PadGridSettingsDialog).

    It is the one poll of the pads' activity: on every tick of the shared repaint timer it reads
    the pads' trigger counts (written by the audio thread) and starts the lights of the pads
    that were played. A tick without a new trigger repaints nothing. Opaque, buffered to an
    image. [message thread] */
class PadGridGUI : public juce::Component,
                   public juce::ChangeListener,
                   protected gui::LimitedRepaintTimer::Poller
{
public:
    /** Holds the grid weakly (null: an empty view). */
    explicit PadGridGUI (sampler::PadGrid* grid);
    ~PadGridGUI() override;

    /** The view for the cell: the pad's own view; null for an empty cell. */
    virtual std::unique_ptr<juce::Component> createPadView (int column, int row);

    /** The view of the cell, or null. */
    juce::Component* getPadView (int column, int row) const;
    int getNumViewColumns() const noexcept                      { return padViews.size(); }
    sampler::PadGrid* getGrid() const                           { return grid.get(); }

    /** The whole-number parts of the grid's "cols" and "rows" (0 to 64; 0 without a grid). */
    int getColumns() const;
    int getRows() const;

    /** The size at which every cell holds a pad of its minimum size (PadGUI) with the gaps. */
    int getMinimumWidth() const;
    int getMinimumHeight() const                                { return getMinimumHeightFor (getRows()); }
    static int getMinimumHeightFor (int rows);

    /** Rebuilds when the pads differ from those the views show, else lays out. */
    void refresh();

    /** Reads every pad's trigger count and starts the lights of the pads played since. */
    void pollActivity();

    /** The ids of the menu of the free area. */
    enum MenuIds { gridSettingsId = 1 };

    /** Opens the menu of the free area through the user-choice service; "grid settings..."
        shows the settings dialog in the overlay slot that serves this view. */
    void openGridMenu();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    void repaintTimerTicked (int) override                      { pollActivity(); }

    /** Whether a right click on the free area opens the grid's menu. */
    virtual bool offersGridMenu() const                         { return true; }

    /** Deletes every view (last column first, last row first), then makes them anew. */
    void rebuild();

    /** The pads of the cells now, column by column (null for empty cells). */
    juce::Array<sampler::Pad*> collectPads() const;

    juce::OwnedArray<juce::OwnedArray<juce::Component>> padViews;

private:
    juce::WeakReference<sampler::PadGrid> grid;
    juce::Array<sampler::Pad*> builtFrom;
    int builtColumns = 0, builtRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadGridGUI)
};

} // namespace tarq::editors
