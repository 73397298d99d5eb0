// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FlexibleEnvelopeOverViewUI.h"
#include "ModulationSourceGUI.h"

#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::modulation
{
class FlexibleEnvelope;
class FlexibleEnvelopeSegment;
}

namespace tarq::editors
{

/** The row of an envelope in a source list: icon, mute, name, a quick slider for every segment
    parameter put on the row ("time" for "clock", "vol" for "volume", labelled with the segment's
    name, in segment order) and the overview. The sliders are rebuilt only when the segments or
    their two switches changed. Everything else is the source row's. [message thread] */
class EnvelopeSegmentModulationsGUIHorz : public ModulationSourceGUI
{
public:
    explicit EnvelopeSegmentModulationsGUIHorz (modulation::FlexibleEnvelope& envelope);
    ~EnvelopeSegmentModulationsGUIHorz() override;

    int getNumQuickSliders() const noexcept                     { return quickSliders.size(); }
    gui::ToolbarSlider* getQuickSlider (int index) const        { return quickSliders[index]; }
    FlexibleEnvelopeOverViewUI& getOverview() noexcept          { return *overview; }

    void resized() override;
    /** The row's own reaction, then the quick sliders follow the envelope and its segments. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    struct Entry
    {
        juce::WeakReference<modulation::FlexibleEnvelopeSegment> segment;
        bool time = false, volume = false;
    };

    bool cacheIsCurrent() const;
    void rebuildQuickSliders();
    void followSegments (bool shouldFollow);

    juce::WeakReference<modulation::FlexibleEnvelope> envelope;
    std::vector<Entry> cached;
    juce::OwnedArray<gui::ToolbarSlider> quickSliders;
    std::unique_ptr<FlexibleEnvelopeOverViewUI> overview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeSegmentModulationsGUIHorz)
};

} // namespace tarq::editors
