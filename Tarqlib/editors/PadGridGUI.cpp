// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadGridGUI.h"

#include "PadGUI.h"
#include "PadGridSettingsDialog.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"

#include <cmath>

namespace tarq::editors
{

// Keeps one view per cell in step with a pad grid and passes the shared timer's ticks on to the
// pad views. A change message runs refresh, which compares the grid with the snapshot in
// builtColumns, builtRows and builtFrom; a difference leads to rebuild, which takes a new
// snapshot, and otherwise resized just places the existing views. padViews is indexed by column,
// then row, and holds null for an empty cell. The grid is held weakly and counts as having no
// cells once it is gone.
PadGridGUI::PadGridGUI (sampler::PadGrid* g)
    : grid (g)
{
    if (g != nullptr)
        g->addChangeListener (this);

    // During construction the virtual createPadView resolves to the version in this class, so the
    // views of an overriding subclass appear only with a rebuild after this constructor has
    // finished.
    rebuild();
    setOpaque (true);
    setBufferedToImage (true);

    if (auto* timer = gui::LimitedRepaintTimer::getInstance())
        timer->addPoller (this);
}

PadGridGUI::~PadGridGUI()
{
    // Fetched without creating, so that closing a view late in shutdown does not bring the timer
    // back to life.
    if (auto* timer = gui::LimitedRepaintTimer::getInstanceWithoutCreating())
        timer->removePoller (this);

    if (auto* g = grid.get())
        g->removeChangeListener (this);

    for (int c = padViews.size(); --c >= 0;)
    {
        auto* column = padViews.getUnchecked (c);

        for (int r = column->size(); --r >= 0;)
            column->remove (r);
    }
}

namespace
{
    int wholeCount (const core::Parameter& parameter)
    {
        const auto v = parameter.getValue();
        // Fractions are cut off and the range is limited: 3.9 gives 3, -2 gives 0, 100 gives 64,
        // and NaN or infinity gives 0.
        return std::isfinite (v) ? juce::jlimit (0, 64, (int) std::trunc (v)) : 0;
    }
}

int PadGridGUI::getMinimumWidth() const
{
    return 2 + getColumns() * (PadGUI::getMinimumWidth() + 2);
}

int PadGridGUI::getMinimumHeightFor (int rows)
{
    return 2 + rows * (PadGUI::getMinimumHeight() + 2);
}

int PadGridGUI::getColumns() const
{
    auto* g = grid.get();
    return g != nullptr ? wholeCount (g->getColumnsParameter()) : 0;
}

int PadGridGUI::getRows() const
{
    auto* g = grid.get();
    return g != nullptr ? wholeCount (g->getRowsParameter()) : 0;
}

std::unique_ptr<juce::Component> PadGridGUI::createPadView (int column, int row)
{
    if (auto* g = grid.get())
        if (auto* pad = g->getPadAt (column, row))
            return pad->createView();

    return {};
}

juce::Component* PadGridGUI::getPadView (int column, int row) const
{
    // OwnedArray's index operator returns null when out of range, so any column or row may be
    // asked for.
    if (auto* views = padViews[column])
        return (*views)[row];

    return nullptr;
}

juce::Array<sampler::Pad*> PadGridGUI::collectPads() const
{
    juce::Array<sampler::Pad*> pads;

    if (auto* g = grid.get())
        for (int c = 0; c < getColumns(); ++c)
            for (int r = 0; r < getRows(); ++r)
                pads.add (g->getPadAt (c, r));

    return pads;
}

void PadGridGUI::rebuild()
{
    for (int c = padViews.size(); --c >= 0;)
    {
        auto* column = padViews.getUnchecked (c);

        for (int r = column->size(); --r >= 0;)
            column->remove (r);

        padViews.remove (c);
    }

    builtColumns = getColumns();
    builtRows = getRows();
    // These pointers are only compared in refresh, never followed, so they may outlive their pads.
    builtFrom = collectPads();

    for (int c = 0; c < builtColumns; ++c)
    {
        auto* column = padViews.add (new juce::OwnedArray<juce::Component>());

        for (int r = 0; r < builtRows; ++r)
        {
            auto view = createPadView (c, r);

            if (view != nullptr)
                addAndMakeVisible (*view);

            // Null is stored for an empty cell too, because a view's index must equal its row; the
            // array takes over ownership.
            column->add (view.release());
        }
    }

    resized();
    repaint();
}

void PadGridGUI::refresh()
{
    // The counts are compared as well as the pads, since 2 by 3 and 3 by 2 cells both give a list
    // of six.
    if (getColumns() != builtColumns || getRows() != builtRows || collectPads() != builtFrom)
        rebuild();
    else
        resized();
}

void PadGridGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void PadGridGUI::mouseUp (const juce::MouseEvent& e)
{
    // Only a click on the grid itself: views of subclasses may pass their own events on.
    if (e.eventComponent == this && e.mods.isPopupMenu() && ! e.mouseWasDraggedSinceMouseDown() && offersGridMenu())
        openGridMenu();
}

void PadGridGUI::openGridMenu()
{
    juce::PopupMenu menu;
    menu.addItem (gridSettingsId, "grid settings...", grid != nullptr);
    juce::Component::SafePointer<PadGridGUI> self (this);

    gui::UserChoices::getCurrent().showMenu (menu, [self] (int id)
    {
        if (self == nullptr || id != gridSettingsId)
            return;

        if (auto* g = self->getGrid())
            PadGridSettingsDialog::showFor (*g, *self);
    });
}

void PadGridGUI::pollActivity()
{
    // The cast yields null for empty cells and for views of other types, which are passed over.
    for (auto* column : padViews)
        for (auto* view : *column)
            if (auto* padView = dynamic_cast<PadGUI*> (view))
                padView->pollActivity();
}

void PadGridGUI::paint (juce::Graphics& g)
{
    auto* look = gui::TobbelLook::getInstance();
    // The view is opaque and must cover every pixel, including the corners that the rounded box
    // leaves free.
    g.fillAll (look->darkColour);
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(), look->baseColour, 5.0f);
}

void PadGridGUI::resized()
{
    if (builtColumns <= 0 || builtRows <= 0)
        return;

    // Whole-pixel cells leave any remainder at the right and bottom: a width of 486 with 4 columns
    // gives cells of 121 and views 119 wide, starting at 2, 123, 244 and 365.
    const int cellWidth = getWidth() / builtColumns;
    const int cellHeight = getHeight() / builtRows;

    for (int c = 0; c < padViews.size(); ++c)
        for (int r = 0; r < padViews.getUnchecked (c)->size(); ++r)
            if (auto* view = padViews.getUnchecked (c)->getUnchecked (r))
                view->setBounds (2 + c * cellWidth, 2 + r * cellHeight,
                                 juce::jmax (0, cellWidth - 2), juce::jmax (0, cellHeight - 2));
}

} // namespace tarq::editors
