// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/EQBandFills.h"
#include "Tarqlib/eqgui/EQBandGraph.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/GritComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eq
{
class EQScenes;
}

namespace tarq::eqgui
{

/** The EQ effect's editor until the editor shell replaces it: the master graph of one instance,
    its layers stacked over one area: the grid, the analyser curves of the instance's own
    reference, the response curves of its scene, the band fills over its band list, and the
    handles. A quiet-repaint check reads, four times a second while the editor shows, the states
    that the audio-driven views follow (the dynamic bands' gains) and wakes a view whose data
    moved; it repaints nothing itself.

    Threading: [message thread]. The instance is held weakly: the editor shows nothing new once
    it has gone.
*/
class EQGraphEditor : public juce::Component,
                      private juce::Timer
{
public:
    explicit EQGraphEditor (eq::EQScenes& instance);
    ~EQGraphEditor() override;

    /** Makes every instance's context and inline editors an EQGraphEditor. */
    static void install();

    GritComp& getGrid() noexcept                            { return *grid; }
    juce::Component& getAnalyserCurves() noexcept          { return *curves; }
    EQBandGraph& getGraph() noexcept                        { return *graph; }
    EQBandFills& getFills() noexcept                        { return *fills; }
    EQBandGraphDotPane& getDotPane() noexcept               { return *dots; }

    /** One tick of the quiet-repaint check. */
    void checkQuietViews();
    bool isChecking() const                                 { return isTimerRunning(); }

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

private:
    void timerCallback() override                           { checkQuietViews(); }
    void followShowing();

    juce::WeakReference<eq::EQScenes> instance;
    /** The analyser curves of the instance's own reference. */
    struct CurvesLayer : public juce::Component
    {
        explicit CurvesLayer (eq::EQScenes& shown);
        void paint (juce::Graphics& g) override;
        juce::WeakReference<eq::EQScenes> instance;
    };

    std::unique_ptr<GritComp> grid;
    std::unique_ptr<CurvesLayer> curves;
    std::unique_ptr<EQBandGraph> graph;
    std::unique_ptr<EQBandFills> fills;
    std::unique_ptr<EQBandGraphDotPane> dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphEditor)
};

} // namespace tarq::eqgui
