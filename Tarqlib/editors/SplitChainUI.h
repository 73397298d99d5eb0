// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MultiFXChainElemtGUI.h"
#include "MultiFxChainUI.h"
#include "SubChainUI.h"

#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/gui/MuteSoloButtons.h"

namespace tarq::gui
{
class ToolbarSlider;
}

namespace tarq::editors
{

/** The row of a split chain: the effect row with the lanes' solo buttons "A" and "B" and the
    "type" knob in its header, the name ending before them, and under the connections one chain
    view per lane ("A" over "B"), each following its content. Presses inside a lane view are the
    lane's own: they never select or drag this row. Holds the split chain weakly.
    [message thread]
*/
class SplitChainUI : public MultiFXChainElemtGUI
{
public:
    explicit SplitChainUI (fx::SplitChain& splitChain);
    ~SplitChainUI() override;

    fx::SplitChain* getSplitChain() const;
    MultiFxChainUI& getLaneA() noexcept                         { return *laneA; }
    MultiFxChainUI& getLaneB() noexcept                         { return *laneB; }
    gui::SoloButton& getSoloA() noexcept                        { return *soloA; }
    gui::SoloButton& getSoloB() noexcept                        { return *soloB; }
    gui::ToolbarSlider& getTypeKnob() noexcept                  { return *typeKnob; }

    void buttonClicked (juce::Button* button) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    int getWantedHeight() const override;

private:
    bool isInsideLane (const juce::MouseEvent& e) const;

    juce::WeakReference<fx::MultiFXChainElement> splitChain;
    std::unique_ptr<MultiFxChainUI> laneA, laneB;
    std::unique_ptr<gui::SoloButton> soloA, soloB;
    std::unique_ptr<gui::ToolbarSlider> typeKnob;
    NestedViewWatcher watcher { [this] { fitHeight(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitChainUI)
};

} // namespace tarq::editors
