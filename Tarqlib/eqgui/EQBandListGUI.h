// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/BandControls.h"

#include "Tarqlib/gui/AudioItemComp.h"
#include "Tarqlib/gui/IconButton.h"
#include "Tarqlib/gui/ParameterSlider.h"

namespace tarq::eq
{
class EQScene;
class EQSceneBand;
}

namespace tarq::eqgui
{

/** The column of one EQ band in the EQ editor's band list: six rows holding every control of
    the band, the move buttons ("left", "right": one "move band" step each, the first band going
    to the end), the name and delete ("delete band": this band only, whatever is selected).
    Its sliders edit its own band only. Holds the band weakly: once it has gone the column
    paints nothing and acts on nothing. [message thread]
*/
class EQBandListGUI : public gui::AudioItemComp,
                      private CommonBandSliders<gui::ToolbarSlider>
{
public:
    /** The controls, by row, left to right. */
    enum Control
    {
        typeControl, channelControl, linearPhaseControl,
        frequencyControl, gainControl, widthControl,
        gainQControl, boostControl,
        thresholdControl, ratioControl, sourceControl, bypassControl,
        attackControl, releaseControl, rangeControl,
        numControls
    };

    explicit EQBandListGUI (eq::EQSceneBand& band);
    ~EQBandListGUI() override;

    eq::EQSceneBand* getBand() const;
    juce::Component& getControl (Control control);
    gui::IconButton& getLeftButton() noexcept                   { return left; }
    gui::IconButton& getRightButton() noexcept                  { return right; }
    SideChainSourceChooser& getSourceChooser() noexcept         { return chooser; }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

private:
    void move (int step);

    juce::WeakReference<eq::EQSceneBand> band;
    juce::WeakReference<eq::EQScene> scene;
    gui::ToolbarSlider gainQ, boost, threshold, ratio;
    gui::IconButton right { "right" }, left { "left" };
    SideChainSourceChooser chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQBandListGUI)
};

} // namespace tarq::eqgui
