// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pad grid's settings dialog of a deliverable beside its twin (EditorTwin.h): opened with a
// real right click on the grid's free area and its menu, and what a kept state says of the grid.

#include "plugin/EQEditorRun.h"
#include "plugin/KitWithTwoLayers.h"
#include "vrom/InstrumentTestRig.h"

#include "Tarqlib/editors/PadGridGUI.h"
#include "Tarqlib/editors/PadGridSettingsDialog.h"

namespace tarq::test
{

/** The keys, names and layer counts of the pads of a kept state's grid, column by column,
    with the grid's counts. */
struct KeptGrid
{
    int columns = 0, rows = 0;
    juce::StringArray pads;     // "key name layers" per pad, in the stored order

    juce::String padAt (int column, int row) const      { return pads[column * rows + row]; }
};

inline KeptGrid keptGridOf (juce::XmlElement& state)
{
    KeptGrid kept;

    if (auto* grid = childTagged (&state, "padgrid"))
    {
        kept.columns = grid->getIntAttribute ("cols");
        kept.rows = grid->getIntAttribute ("rows");

        for (auto* pad : grid->getChildIterator())
        {
            if (! pad->getTagName().equalsIgnoreCase ("VromPad"))
                continue;

            int layers = 0;

            if (auto* setups = childTagged (pad, "SoundSetups"))
                for (auto* layer : setups->getChildIterator())
                    layers += layer->getTagName().equalsIgnoreCase ("SoundSetup") ? 1 : 0;

            kept.pads.add (pad->getStringAttribute ("key") + " " + pad->getStringAttribute ("name") + " "
                           + juce::String (layers));
        }
    }

    return kept;
}

/** Opens the grid's settings dialog in both editors with a right click on the grid's free
    area and "grid settings..." in its menu; answers the twin's dialog, or null. The pointer
    rests on the item before the click, as a user's does: a menu takes a click on the item
    it has seen the pointer over. */
inline editors::PadGridSettingsDialog* openGridSettings (EQEditorRun& r, const juce::String& pictureName)
{
    auto* gridView = r.run.twin.findFirst<editors::PadGridGUI>();
    EXPECT_NE (gridView, nullptr);

    if (gridView == nullptr)
        return nullptr;

    const auto freeArea = r.run.twin.pointOf (*gridView, juce::Point<int> (1, 1));
    const auto isItem = menuItemNamed ("grid settings...");
    const auto itemShows = [&] { return findInTheTwinsMenus (r.run.twin, isItem).has_value(); };

    // Where the item lies, from the twin's own menu, which is then closed unanswered.
    r.twin.click (freeArea, 3);
    RealInput::waitUntil (itemShows, 30000);
    const auto found = findInTheTwinsMenus (r.run.twin, isItem);
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (200);
    EXPECT_TRUE (found.has_value());

    if (! found.has_value())
        return nullptr;

    // A menu opens towards the middle of the screen: the twin's, on the right half, to the
    // left of the pointer; the deliverable's, on the left half, to its right.
    auto itemInDeliverable = found->item;

    if (found->window.getRight() <= freeArea.x + 1)
        itemInDeliverable.x = freeArea.x + (found->item.x - found->window.getX());

    for (auto* side : { &r.deliverable, &r.twin })
    {
        side->click (freeArea, 3);

        if (side == &r.twin)
            RealInput::waitUntil (itemShows, 30000);

        RealInput::moveToScreenPoint (side->origin() + (side == &r.deliverable ? itemInDeliverable : found->item));
        side->letRun();
        pumpMessages (300);

        if (side == &r.deliverable)
            savePicture (captureScreen (r.run.twin.getEditor().getLocalBounds().getUnion (found->window) + side->origin()),
                         pictureName);

        RealInput::pressButton();
        RealInput::releaseButton();
        side->letRun();
    }

    RealInput::parkPointer();
    RealInput::waitUntil ([&r] { return r.run.twin.findFirst<editors::PadGridSettingsDialog>() != nullptr; }, 30000);
    r.deliverable.letRun();
    return r.run.twin.findFirst<editors::PadGridSettingsDialog>();
}

/** The state of a new instance of the instrument (the factory kit, when it is installed). */
inline std::unique_ptr<juce::XmlElement> newInstanceState()
{
    vrom::test::Instrument instrument;
    juce::MemoryBlock block;
    instrument.frame.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

/** The user's default pad map, which "save default" writes. */
inline juce::File userDefaultPadMap()
{
    return getTestUserFolder().getChildFile ("Vrom/padmaps/default.xml");
}

/** Expects the deliverable's picture of the area to become the twin's (a plug-in's own message
    thread, or a program of its own, may still be fading the backdrop), and keeps it under the
    name. */
inline void expectSettledLikeTheTwin (DeliverableRun& run, juce::Rectangle<int> area, const juce::String& picture)
{
    EXPECT_LE (settledDifference (run, area), run.tolerance) << picture << ": the deliverable's picture is not the twin's";
    savePicture (run.driver.captureDeliverable(), run.name + "-" + picture);
}

/** Through real clicks in both editors: the dialog opened, its sliders set to 8 columns and 2
    rows, "ok"; then the dialog again, "save default" and "ok". Each step is checked in the twin
    and in the deliverable's picture. */
inline void makeTheGridEightByTwoAndSaveItAsDefault (EQEditorRun& r)
{
    auto& run = r.run;
    auto* dialog = openGridSettings (r, run.name + "-grid-menu");
    ASSERT_NE (dialog, nullptr);
    expectSettledLikeTheTwin (run, run.twin.boundsOf (*dialog), "grid-settings");

    for (auto [slider, value] : { std::pair<juce::Slider*, int> { &dialog->getColumnsSlider(), 8 },
                                  std::pair<juce::Slider*, int> { &dialog->getRowsSlider(), 2 } })
    {
        const auto x = juce::roundToInt (slider->getPositionOfValue ((double) value));
        run.driver.click (run.twin.pointOf (*slider, juce::Point<int> (x, slider->getHeight() / 2)));
        EXPECT_EQ ((int) slider->getValue(), value);
    }

    expectSettledLikeTheTwin (run, run.twin.boundsOf (*dialog), "grid-settings-eight-by-two");
    run.driver.click (run.twin.pointOf (dialog->getOkButton()));
    EXPECT_EQ (run.twin.findFirst<editors::PadGridSettingsDialog>(), nullptr) << "ok closes the dialog";

    auto& twinGrid = run.twin.getProduct().getPadGrid();
    EXPECT_EQ (twinGrid.getNumColumns(), 8);
    EXPECT_EQ (twinGrid.getNumRows(), 2);
    auto* gridView = run.twin.findFirst<editors::PadGridGUI>();
    ASSERT_NE (gridView, nullptr);
    expectSettledLikeTheTwin (run, run.twin.boundsOf (*gridView), "grid-eight-by-two");

    // "save default" keeps the map for new instances; "ok" closes the dialog again.
    dialog = openGridSettings (r, run.name + "-grid-menu-again");
    ASSERT_NE (dialog, nullptr);
    run.driver.click (run.twin.pointOf (dialog->getSaveDefaultButton()));
    EXPECT_TRUE (userDefaultPadMap().existsAsFile());
    run.driver.click (run.twin.pointOf (dialog->getOkButton()));
    EXPECT_EQ (run.twin.findFirst<editors::PadGridSettingsDialog>(), nullptr);
}

/** Expects a state's grid at 8 x 2 whose first pads (two of each of the first four columns) are
    those of the 4 x 4 kit's grid, with their keys, names and layers. */
inline void expectEightByTwoWithTheKitsFirstPads (const KeptGrid& grid, const KeptGrid& kitGrid)
{
    EXPECT_EQ (grid.columns, 8);
    EXPECT_EQ (grid.rows, 2);
    ASSERT_EQ (grid.pads.size(), 16);

    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ (grid.padAt (c, r), kitGrid.padAt (c, r)) << "column " << c << ", row " << r;
}

} // namespace tarq::test
