// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eqgui/EQBandFills.h"
#include "Tarqlib/eqgui/EQBandGraph.h"
#include "Tarqlib/eqgui/EQBandGraphDotPane.h"
#include "Tarqlib/eqgui/EQSceneReferenceGUI.h"
#include "Tarqlib/eqgui/GritComp.h"

#include "Tarqlib/gui/UIStateSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::eq
{
class EQScenes;
class EQScenesInstanceReference;
}

namespace tarq::eqgui
{

/** What a pane was built from: the members of a reference selection, each with the instance it
    resolved to, held weakly, so that a reference made anew at a freed address, or a member that
    resolves elsewhere, counts as a change. */
struct ResolvedSelection
{
    /** The members in order (with the owner's reference when takeOwnWhenEmpty and both the
        selection and the list's ordinary selection are empty) and what they resolve to. */
    static ResolvedSelection of (eq::EQScenes& effect, juce::SelectedItemSet<eq::EQScenesInstanceReference*>& selection,
                                 bool takeOwnWhenEmpty);

    bool operator== (const ResolvedSelection& other) const;
    bool operator!= (const ResolvedSelection& other) const     { return ! operator== (other); }

    juce::Array<juce::WeakReference<eq::EQScenesInstanceReference>> members;
    juce::Array<juce::WeakReference<eq::EQScenes>> resolved;
    juce::Array<eq::EQScenesInstanceReference*> addresses;
    juce::WeakReference<eq::EQScenes> current;
};

/** The graph pane of the EQ editor (id "EQGraph"): the response curve of every resolving
    curve-selected reference (the own curve when nothing is selected), the band fills over the
    aggregated band list and, on top, the handles of the current instance. The views are made
    anew only when the selection's members or what they resolve to change. Holds the effect
    weakly. [message thread]
*/
class EQGraphicEditors : public juce::Component,
                         public juce::ChangeListener,
                         public juce::SettableTooltipClient
{
public:
    explicit EQGraphicEditors (eq::EQScenes& effect);
    ~EQGraphicEditors() override;

    int getNumGraphs() const noexcept                       { return graphs.size(); }
    EQBandGraph* getGraph (int index) const                 { return graphs[index]; }
    EQBandFills* getFills() const noexcept                  { return fills.get(); }
    EQBandGraphDotPane* getDotPane() const noexcept         { return dots.get(); }

    /** How often the views were made anew (a test's view of the work done). */
    int getNumRebuilds() const noexcept                     { return rebuilds; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

private:
    void listen (bool start);

    juce::WeakReference<eq::EQScenes> effect;
    std::unique_ptr<gui::UIStateComponentManager> uiState;
    juce::OwnedArray<EQBandGraph> graphs;
    std::unique_ptr<EQBandFills> fills;
    std::unique_ptr<EQBandGraphDotPane> dots;
    ResolvedSelection builtFrom;
    int rebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphicEditors)
};

/** The analyser pane of the EQ editor (id "Analyser"): one transparent curve view per
    analyser-selected reference (the own reference when nothing is selected), drawn with the
    owning instance's analyser settings. A release anywhere on it drops the held maxima once.
    Holds the effect weakly. [message thread]
*/
class EQAnalysers : public juce::Component,
                    public juce::ChangeListener
{
public:
    explicit EQAnalysers (eq::EQScenes& effect);
    ~EQAnalysers() override;

    int getNumViews() const noexcept                        { return views.size(); }
    EQSceneReferenceGUI* getView (int index) const          { return views[index]; }
    int getNumRebuilds() const noexcept                     { return rebuilds; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void listen (bool start);

    juce::WeakReference<eq::EQScenes> effect;
    std::unique_ptr<gui::UIStateComponentManager> uiState;
    juce::OwnedArray<EQSceneReferenceGUI> views;
    ResolvedSelection builtFrom;
    int rebuilds = 0;
    juce::Time lastRelease;
    const juce::Component* lastReleaseSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQAnalysers)
};

/** The master pane of the EQ editor: the grid, the analyser pane and the graph pane over one
    area on a dark fill, with an outline in the current instance's colour while references are
    selected; "gridContrast" is the grid's line opacity. [message thread]
*/
class EQMasterGUI : public juce::Component,
                    public juce::ChangeListener,
                    public juce::SettableTooltipClient
{
public:
    explicit EQMasterGUI (eq::EQScenes& effect);
    ~EQMasterGUI() override;

    GritComp& getGrid() noexcept                            { return *grid; }
    EQAnalysers& getAnalysers() noexcept                    { return *analysers; }
    EQGraphicEditors& getGraphs() noexcept                  { return *graphs; }

    /** One look of the editor's quiet-repaint check: wakes a dynamic fill whose state moved
        and analyser curves whose frames arrived. */
    void checkQuietViews();

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    juce::WeakReference<eq::EQScenes> effect;
    std::unique_ptr<GritComp> grid;
    std::unique_ptr<EQAnalysers> analysers;
    std::unique_ptr<EQGraphicEditors> graphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQMasterGUI)
};

} // namespace tarq::eqgui
