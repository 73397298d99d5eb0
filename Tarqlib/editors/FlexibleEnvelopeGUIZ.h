// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EnvelopeSegmentModulationsGUI.h"
#include "FlexibleEnvelopeGUI.h"

#include "Tarqlib/gui/PresetListGUI.h"
#include "Tarqlib/gui/SimpleStrecher.h"
#include "Tarqlib/gui/ZoomerViewPort.h"

namespace tarq::editors
{

/** The full editor of a flexible envelope: its preset bar over the stretcher "Envelope", which
    holds the segment list (120 pixels to start, kept within 20 % to 80 % of the width) beside the
    zoomable envelope graph. [message thread] */
class FlexibleEnvelopeGUIZ : public juce::Component
{
public:
    explicit FlexibleEnvelopeGUIZ (modulation::FlexibleEnvelope& envelope);
    ~FlexibleEnvelopeGUIZ() override;

    FlexibleEnvelopeGUI& getGraph() noexcept                { return graph; }
    gui::PresetListGUI& getPresetBar() noexcept             { return presetBar; }
    gui::SimpleStrecher& getStretcher() noexcept            { return *stretcher; }
    EnvelopeSegmentModulationsGUI* getSegmentList() const   { return segmentList.getComponent(); }
    gui::ZoomerViewPort* getZoomView() const                { return zoomView.getComponent(); }

    void resized() override;

private:
    FlexibleEnvelopeGUI graph;
    gui::PresetListGUI presetBar;
    std::unique_ptr<gui::SimpleStrecher> stretcher;
    juce::Component::SafePointer<EnvelopeSegmentModulationsGUI> segmentList;
    juce::Component::SafePointer<gui::ZoomerViewPort> zoomView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlexibleEnvelopeGUIZ)
};

} // namespace tarq::editors
