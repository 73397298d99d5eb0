// SPDX-License-Identifier: GPL-3.0-or-later
#include "PadGridSettingsDialog.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/gui/LayoutSlotProvider.h"
#include "Tarqlib/gui/TobbelLook.h"

namespace tarq::editors
{

namespace
{
    // Edits a pad grid's column and row counts and gives access to its pad maps, without owning
    // the grid. Counts flow from the grid to the sliders when its change messages arrive, and go
    // back only in applyAndClose(). Each button action first fetches the grid from a weak
    // reference, so a dialog that outlives its grid leaves it alone. Opening and closing both go
    // through the layout slot, with the dialog's own address naming the opener.
    constexpr int dialogWidth = 360;
    constexpr int labelWidth = 70;
    constexpr int gap = 6;
}

PadGridSettingsDialog::PadGridSettingsDialog (sampler::PadGrid& gridToEdit)
    : grid (&gridToEdit)
{
    const auto textColour = gui::TobbelLook::getInstance()->textColour;

    for (auto* label : { &columnsLabel, &rowsLabel })
    {
        label->setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (label);
    }

    for (auto* slider : { &columns, &rows })
    {
        slider->setSliderStyle (juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
        // Whole steps from 1 to 64 mean that the casts to int in applyAndClose() lose nothing and
        // that a count of zero cannot be set here.
        slider->setRange (1.0, 64.0, 1.0);
        slider->setSliderSnapsToMousePosition (true);
        addAndMakeVisible (slider);
    }

    // An attached label places itself to the left of its slider, so resized() only keeps
    // labelWidth free and sets no label bounds.
    columnsLabel.attachToComponent (&columns, true);
    rowsLabel.attachToComponent (&rows, true);

    for (auto* button : { &loadButton, &saveAsButton, &saveDefaultButton, &okButton })
        addAndMakeVisible (button);

    loadButton.onClick = [this] { loadMap(); };
    saveAsButton.onClick = [this]
    {
        if (auto* g = grid.get())
            g->getPadMaps().savePresetAs();
    };
    saveDefaultButton.onClick = [this] { saveDefault(); };
    okButton.onClick = [this] { applyAndClose(); };

    gridToEdit.addChangeListener (this);
    // The listener hears only later changes, so the first counts are fetched by hand.
    showGridCounts();

    // The slot centres a dialog of its own size on the backdrop.
    const auto rowHeight = gui::TobbelLook::getInstance()->rowHeight;
    // Four rows and five gaps match the steps in resized(): with a row height of 20 this gives 4 *
    // 20 + 5 * 6 = 110.
    setSize (dialogWidth, 4 * rowHeight + 5 * gap);
}

PadGridSettingsDialog::~PadGridSettingsDialog()
{
    if (auto* g = grid.get())
        g->removeChangeListener (this);
}

void PadGridSettingsDialog::showFor (sampler::PadGrid& grid, juce::Component& component)
{
    auto* provider = gui::LayoutSlotProvider::findFor (&component);

    if (provider == nullptr)
        return;

    // The dialog opens itself: a slot closes only for the opener of what it shows, so this call
    // always shows the new dialog, and whatever the slot showed goes.
    auto dialog = std::make_unique<PadGridSettingsDialog> (grid);
    // The address is taken before the move, which leaves the unique_ptr null.
    const void* opener = dialog.get();
    provider->showInSlot (std::move (dialog), opener);
}

// If the grid has 4 columns and the user has set the slider to 8, a message about a pad finds 4
// still equal to shownColumns and the 8 stays. A loaded map with 6 columns replaces it. A change
// of either count resets both sliders.
void PadGridSettingsDialog::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The grid tells of every change of its pads too: only new counts replace what the user set.
    if (auto* g = grid.get(); g != nullptr && (g->getNumColumns() != shownColumns || g->getNumRows() != shownRows))
        showGridCounts();
}

void PadGridSettingsDialog::showGridCounts()
{
    if (auto* g = grid.get())
    {
        shownColumns = g->getNumColumns();
        shownRows = g->getNumRows();
        columns.setValue (shownColumns, juce::dontSendNotification);
        rows.setValue (shownRows, juce::dontSendNotification);
    }
}

void PadGridSettingsDialog::loadMap()
{
    // The menu's callback holds the grid weakly and does not capture the dialog, so it can run
    // after either has gone. A null preset changes nothing.
    if (auto* g = grid.get())
        g->getPadMaps().showPresetMenu (core::HistorySource::findHistory (this), this,
                                        [weakGrid = juce::WeakReference<sampler::PadGrid> (g)] (std::unique_ptr<frame::Preset> preset)
                                        {
                                            // Without an undo history the map is applied as it is.
                                            if (auto* target = weakGrid.get(); target != nullptr && preset != nullptr)
                                                target->getPadMaps().setCurrentPreset (std::move (preset), nullptr, 1);
                                        });
}

void PadGridSettingsDialog::saveDefault()
{
    auto* g = grid.get();

    if (g == nullptr)
        return;

    auto& maps = g->getPadMaps();
    const auto file = maps.getUserDefaultFile();

    // savePreset() tells the user when the file cannot be written.
    file.getParentDirectory().createDirectory();
    maps.savePreset (file);
}

void PadGridSettingsDialog::applyAndClose()
{
    // The counts are read before the slot is cleared, because the sliders go with the dialog. The
    // slot is cleared only if it still holds this dialog, so other content stays.
    if (auto* g = grid.get())
        g->setSize ((int) columns.getValue(), (int) rows.getValue());

    // Clearing the slot deletes this dialog: nothing may touch it afterwards.
    if (auto* provider = gui::LayoutSlotProvider::findFor (this))
        if (auto* store = provider->getStore(); store != nullptr && store->getComponent() == this)
            provider->showInSlot (nullptr, this);
}

void PadGridSettingsDialog::paint (juce::Graphics& g)
{
    gui::TobbelLook::fillRoundedBox (g, 0.0f, 0.0f, (float) getWidth(), (float) getHeight(),
                                     gui::TobbelLook::getInstance()->baseColour, 5.0f);
}

void PadGridSettingsDialog::resized()
{
    const auto rowHeight = gui::TobbelLook::getInstance()->rowHeight;
    auto area = getLocalBounds().reduced (gap);

    for (auto* slider : { &columns, &rows })
    {
        slider->setBounds (area.removeFromTop (rowHeight).withTrimmedLeft (labelWidth));
        area.removeFromTop (gap);
    }

    auto buttons = area.removeFromTop (rowHeight);
    // At the dialog's width of 360 the area inside the margins is 348, so each button gets (348 -
    // 12) / 3 = 112. The third button takes what is left, which absorbs any rounding.
    const auto buttonWidth = (buttons.getWidth() - 2 * gap) / 3;
    loadButton.setBounds (buttons.removeFromLeft (buttonWidth));
    buttons.removeFromLeft (gap);
    saveAsButton.setBounds (buttons.removeFromLeft (buttonWidth));
    buttons.removeFromLeft (gap);
    saveDefaultButton.setBounds (buttons);

    area.removeFromTop (gap);
    okButton.setBounds (area.removeFromTop (rowHeight).withSizeKeepingCentre (buttonWidth, rowHeight));
}

} // namespace tarq::editors
