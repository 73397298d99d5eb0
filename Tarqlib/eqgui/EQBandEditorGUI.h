// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/BandControls.h"

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/BevelOverlayComp.h"
#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::eq
{
class EQScene;
class EQSceneBand;
}

namespace tarq::eqgui
{

/** A container that shows bands of one band list: the band views inside it work on that list's
    selection (the EQ editor's aggregated band list) instead of the band's own list. */
class BandListSource
{
public:
    virtual ~BandListSource() = default;
    virtual core::ListReadInterface* getShownBandList() = 0;
};

/** The one-row editor of an EQ band: mute, solo and name, twelve controls (frequency, gain,
    width, type, channel, threshold, ratio, attack, release, side-chain source, dynamics bypass,
    range), linear phase and delete. Each slider also drives the same parameter of every other
    selected band of the shown list, in one gesture step; mute copies itself to the selection
    in the row's one "toggle mute" step; delete trashes the selection (or the own band) in one
    "delete bands" step. Holds the band weakly: once it has gone the editor paints nothing and
    acts on nothing. [message thread]
*/
class EQBandEditorGUI : public gui::AudioItemComp,
                        private CommonBandSliders<BandSlider>
{
public:
    /** The controls of the row, in their order from the name to the right. */
    enum Control
    {
        frequencyControl, gainControl, widthControl, typeControl, channelControl, thresholdControl,
        ratioControl, attackControl, releaseControl, sourceControl, bypassControl, rangeControl,
        numControls
    };

    explicit EQBandEditorGUI (eq::EQSceneBand& band);
    ~EQBandEditorGUI() override;

    eq::EQSceneBand* getBand() const;
    juce::Component& getControl (Control control);
    BandSlider& getLinearPhaseSwitch() noexcept                 { return linearPhase; }
    SideChainSourceChooser& getSourceChooser() noexcept         { return chooser; }
    DynamicBandThresholdSlider& getThresholdSlider() noexcept   { return threshold; }
    DynamicBandRatioSlider& getRatioSlider() noexcept           { return ratio; }
    gui::BevelOverlayComp& getBevel() noexcept                  { return bevel; }

    /** The side-chain chooser's enablement and every slider's extra parameters (the same
        parameter of the other selected bands), then a repaint. */
    void refresh();

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void parentHierarchyChanged() override;

private:
    void deleteBands();

    juce::WeakReference<eq::EQSceneBand> band;
    juce::WeakReference<eq::EQScene> scene;
    DynamicBandThresholdSlider threshold;
    DynamicBandRatioSlider ratio;
    SideChainSourceChooser chooser;
    gui::BevelOverlayComp bevel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandEditorGUI)
};

/** Gives the band view the band list of the container above it (a BandListSource); the band's
    own list when there is none. */
void followShownBandList (gui::AudioItemCompLight& view);

/** The ids a band view and its row parts share ("SelectBandEditor", "BandName", ...), and the
    tooltips of its delete, mute and solo buttons from the dictionary. */
void setCommonBandViewIds (gui::AudioItemComp& view);

/** Paints the shade of a muted band and the outline in its instance's colour. */
void paintBandShadeAndOutline (juce::Graphics& g, juce::Component& view, eq::EQSceneBand& band, float thickness);

} // namespace tarq::eqgui
