// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of parameter sliders in their states ("snapshots/sliders.png"), with its dump.
#include "Tarqlib/gui/DragAndDrop.h"
#include "Tarqlib/gui/ParameterSlider.h"
#include "Tarqlib/gui/TobbelLook.h"

#include "modulation/ModulationTestRig.h"
#include "support/Snapshots.h"
#include "support/SyntheticInput.h"
#include "support/TestHelpers.h"
#include "support/TestHost.h"

#include <gtest/gtest.h>

using namespace tarq;

// Builds seven sliders on parameters in different states, brings them into those states in one
// window, and compares a dump of the window with a stored expectation. The order matters: sliders
// are placed first, then the modulation and the drag begin, then the value flashes run out, and
// only then does the mouse move over one slider. Because the drag and the hover are still active
// when the picture is taken, they are ended afterwards.
TEST (SliderGallery, PicturesTheSlidersInTheirStates)
{
    test::TestHost host (520, 200);
    test::ModulationRig rig;

    core::SimpleParameter level ("level", 0.0, 1.0, 0.7);
    level.setValue (0.7);
    core::SimpleParameter pan ("pan", -1.0, 1.0, 0.0);
    // The bar starts at 0, the middle of -1 .. 1, rather than at the low end, so the value -0.4
    // gives a bar on the lower side of the origin.
    pan.setDrawFromOrigin (true);
    pan.setBarOrigin (0.0);
    pan.setValue (-0.4);
    core::SimpleParameter hovered ("hovered", 0.0, 10.0, 3.0);
    hovered.setValue (3.0);
    core::SimpleParameter disabled ("disabled", 0.0, 1.0, 0.5);
    disabled.setValue (0.5);
    disabled.setEnabled (false);
    core::OnOffParameter power ("power", true);
    power.setIconName ("power");

    // The sliders point to the parameters above, so these are declared first and destroyed last.
    gui::ParameterSlider horizontal (&level, {}, false), vertical (&pan, {}, false), hover (&hovered, {}, false),
                         off (&disabled, {}, false), twoState (&power, {}, false), modulated (&rig.cutoff, {}, false);
    gui::ToolbarSlider dropTarget (&rig.volume, {}, false);

    const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
        { &horizontal, { 10, 10, 120, 24 } }, { &hover, { 140, 10, 120, 24 } }, { &off, { 270, 10, 120, 24 } },
        { &modulated, { 10, 50, 120, 24 } }, { &dropTarget, { 140, 50, 120, 24 } }, { &twoState, { 270, 50, 24, 24 } },
        { &vertical, { 420, 10, 24, 120 } },
    };

    // Matched to the layout by position, so both lists must keep the same order and length. The
    // IDs are set before showing.
    const char* ids[] = { "horizontal", "hover", "off", "modulated", "dropTarget", "twoState", "vertical" };
    int i = 0;

    for (auto& [component, bounds] : layout)
    {
        component->setComponentID (ids[i++]);
        host.show (*component, bounds);
    }

    rig.connect (rig.cutoff);
    rig.cutoff.setConnectionsActive (true);

    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    // The payload is a shared instance, so it is emptied before use and again at the end of the
    // test.
    payload.clear();
    payload.addAudioItem (*rig.lfo);
    host.dragOperationStarted ({ gui::DragDescriptions::payload, &payload, {} });
    EXPECT_TRUE (dropTarget.isInterested());

    test::pumpMessages (600);       // the value flashes end
    test::SyntheticInput::move (hover, test::SyntheticInput::centreOf (hover));
    // Under the mouse a slider shows its value; the others show their name.
    EXPECT_EQ (hover.getShownText(), hovered.getValueText());
    EXPECT_EQ (horizontal.getShownText(), "level");

    EXPECT_TRUE (test::Snapshots::savePng (host, "sliders").existsAsFile());
    test::Snapshots::saveDump (host, "sliders");
    const auto mismatches = test::Snapshots::checkExpectation (
        host, juce::File (TARQ_GUI_EXPECTED_DIR).getChildFile ("sliders.json"), "sliders-mismatch");
    EXPECT_TRUE (mismatches.isEmpty()) << mismatches.joinIntoString ("\n");

    host.dragOperationEnded ({ gui::DragDescriptions::payload, &payload, {} });
    test::SyntheticInput::leaveWindow (hover);
    payload.clear();
}
