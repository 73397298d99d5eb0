// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/EQBandFills.h"
#include "Tarqlib/eqgui/EQBandGraph.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"
#include "Tarqlib/eqgui/GritComp.h"
#include "Tarqlib/eqgui/ReferenceGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eq
{
class EQScenes;
}

namespace tarq::eqgui
{

/** The EQ effect's editor until the editor shell replaces it: the master strip (the instance's
    reference to itself) over the master graph of the instance, whose layers are stacked over one
    area: the grid, the analyser curves of the instance's own reference, the response curves of
    its scene, the band fills over its band list, and the handles. A quiet-repaint check reads,
    four times a second while the editor shows, the states that the audio-driven views follow
    (the dynamic bands' gains, the analysers' new-data flags) and wakes a view whose data moved;
    it repaints nothing itself.

    Threading: [message thread]. The instance is held weakly: the editor shows nothing new once
    it has gone.
*/
class EQGraphEditor : public juce::Component,
                      private juce::Timer
{
public:
    explicit EQGraphEditor (eq::EQScenes& instance);
    ~EQGraphEditor() override;

    /** Makes every instance's context and inline editors an EQGraphEditor, the references' rows
        their strips, and the taps' windows the analyser windows. */
    static void install();

    /** The master strip; null when the instance had no reference to itself. */
    ReferenceGUI* getMasterStrip() noexcept                 { return strip.get(); }
    GritComp& getGrid() noexcept                            { return *grid; }
    EQSceneReferenceGUI* getAnalyserCurves() noexcept       { return curves.get(); }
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

    juce::Array<juce::Component*> getLayers() const;

    juce::WeakReference<eq::EQScenes> instance;
    std::unique_ptr<ReferenceGUI> strip;
    std::unique_ptr<GritComp> grid;
    std::unique_ptr<EQSceneReferenceGUI> curves;
    std::unique_ptr<EQBandGraph> graph;
    std::unique_ptr<EQBandFills> fills;
    std::unique_ptr<EQBandGraphDotPane> dots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphEditor)
};

} // namespace tarq::eqgui
