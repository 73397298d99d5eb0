// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQGraphEditor.h"

#include "Tarqlib/eqgui/ParentChooser.h"
#include "Tarqlib/eqgui/zarnoviewUI.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/ViewMakers.h"

namespace tarq::eqgui
{

// Stacks the layers of one graph in a shared area below an optional strip and polls the quiet
// views with a slow timer. The constructor builds strip and curves together or not at all, so the
// other methods test them for null. getLayers() gives the one layer order used both for adding and
// for placing. Changes of visibility or parent start and stop the timer through followShowing().
EQGraphEditor::EQGraphEditor (eq::EQScenes& shown)
    : instance (&shown)
{
    setComponentID ("EQMainLayout");

    if (auto* own = shown.getChildren().getOrAddReference (shown))
    {
        strip = std::make_unique<ReferenceGUI> (*own);
        curves = std::make_unique<EQSceneReferenceGUI> (*own, &shown.getTaps().getSettings().getSettings());
        addAndMakeVisible (*strip);
    }

    grid = std::make_unique<GritComp> (&shown.getScene());
    graph = std::make_unique<EQBandGraph> (shown.getScene(), &shown);
    fills = std::make_unique<EQBandFills> (shown.getChildren().getActiveBandLists(), &shown);
    dots = std::make_unique<EQBandGraphDotPane> (shown.getScene(), &shown);

    // JUCE paints children in the order they were added and offers the mouse to the last one
    // first, so the grid lies at the bottom and the dots on top.
    for (auto* layer : getLayers())
        addAndMakeVisible (layer);

    grid->setInterceptsMouseClicks (false, false);
    setSize (900, 400);
}

EQGraphEditor::~EQGraphEditor()
{
    // Ends the ticks before the views they read are destroyed.
    stopTimer();
}

// Sets no makers for bands or scene rows, unlike installEQEditorViews().
void EQGraphEditor::install()
{
    eq::EQScenes::setEditorMaker ([] (eq::EQScenes& shown) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQGraphEditor> (shown);
    });

    eq::ViewMaker<eq::EQScenesInstanceReference>::install ([] (eq::EQScenesInstanceReference& reference) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ReferenceGUI> (reference);
    });

    eq::ViewMaker<eq::AnalyserReference>::install ([] (eq::AnalyserReference& reference) -> std::unique_ptr<juce::Component>
    {
        if (auto* stereo = dynamic_cast<eq::StereoAnalyzerReference*> (&reference))
            return std::make_unique<StereoAnalyzerReferenceUI> (*stereo);

        return std::make_unique<AnalyserReferenceGUI> (reference);
    });

    eq::ViewMaker<eq::EQScenes, eq::ParentRowView>::install ([] (eq::EQScenes& shown) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<ParentChooser> (shown);
    });

    zarnoviewUI::install();
}

juce::Array<juce::Component*> EQGraphEditor::getLayers() const
{
    juce::Array<juce::Component*> layers { grid.get() };

    if (curves != nullptr)
        layers.add (curves.get());

    layers.add (graph.get(), fills.get(), dots.get());
    return layers;
}

void EQGraphEditor::resized()
{
    auto area = getLocalBounds();

    // The strip keeps its height and the layers share the rest: a strip of 40 in a height of 400
    // leaves them 360.
    if (strip != nullptr)
        strip->setBounds (area.removeFromTop (strip->getHeight()));

    for (auto* layer : getLayers())
        layer->setBounds (area);
}

void EQGraphEditor::checkQuietViews()
{
    // Hiding a parent component does not call visibilityChanged() here, so the tick itself notices
    // it and stops the timer.
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    fills->checkDynamicStates();

    if (curves != nullptr)
        curves->wakeIfFramesArrived();
}

void EQGraphEditor::followShowing()
{
    if (isShowing())
        startTimerHz (4);
    else
        stopTimer();
}

void EQGraphEditor::visibilityChanged()
{
    followShowing();
}

// Joining or leaving a window changes isShowing() without touching this component's own visible
// flag.
void EQGraphEditor::parentHierarchyChanged()
{
    followShowing();
}

} // namespace tarq::eqgui
