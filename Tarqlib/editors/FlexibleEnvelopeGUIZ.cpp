// SPDX-License-Identifier: GPL-3.0-or-later
#include "FlexibleEnvelopeGUIZ.h"

#include "EnvelopeSegmentModulationsGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/modulation/FlexibleEnvelope.h"

namespace tarq::editors
{

// Puts the preset bar above a stretcher that holds the segment list and a zoom view of the graph.
// The graph stays a member of this editor and the zoom view gets a pointer to its zoom state,
// while the stretcher takes over the list and the view; the safe pointers are taken before those
// moves.
FlexibleEnvelopeGUIZ::FlexibleEnvelopeGUIZ (modulation::FlexibleEnvelope& e)
    : graph (e),
      presetBar (e.getPresets()),
      stretcher (std::make_unique<gui::SimpleStrecher> (false, false))
{
    stretcher->setName ("Envelope");
    stretcher->setComponentID ("Envelope");

    auto list = std::make_unique<EnvelopeSegmentModulationsGUI> (e);
    segmentList = list.get();
    auto view = std::make_unique<gui::ZoomerViewPort>();
    zoomView = view.get();
    view->setZoomed (&graph.getZoomed());

    // Negative sizes are shares of the width and positive ones pixels: at a width of 600 the list
    // may range from 120 to 480.
    stretcher->addComponent (std::move (list), -0.2, -0.8, 120.0, false, false);
    stretcher->addComponent (std::move (view), -0.2, -0.8, -0.8, false, false);

    addAndMakeVisible (presetBar);
    addAndMakeVisible (*stretcher);
}

FlexibleEnvelopeGUIZ::~FlexibleEnvelopeGUIZ()
{
    // The view is detached from the graph's zoom state before the stretcher is torn down.
    if (auto* view = zoomView.getComponent())
        view->setZoomed (nullptr);

    stretcher.reset();
}

void FlexibleEnvelopeGUIZ::resized()
{
    const int row = gui::TobbelLook::getInstance()->rowHeight;
    presetBar.setBounds (0, 0, getWidth(), row);
    stretcher->setBounds (0, row, getWidth(), juce::jmax (0, getHeight() - row));
}

} // namespace tarq::editors
