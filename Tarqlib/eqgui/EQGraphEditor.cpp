// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQGraphEditor.h"

#include "Tarqlib/eq/EQScenes.h"

namespace tarq::eqgui
{

EQGraphEditor::EQGraphEditor (eq::EQScenes& shown)
    : instance (&shown)
{
    setComponentID ("EQMainLayout");
    grid = std::make_unique<GritComp> (&shown.getScene());
    curves = std::make_unique<CurvesLayer> (shown);
    graph = std::make_unique<EQBandGraph> (shown.getScene(), &shown);
    fills = std::make_unique<EQBandFills> (shown.getChildren().getActiveBandLists(), &shown);
    dots = std::make_unique<EQBandGraphDotPane> (shown.getScene(), &shown);

    for (auto* layer : std::initializer_list<juce::Component*> { grid.get(), curves.get(), graph.get(), fills.get(), dots.get() })
        addAndMakeVisible (layer);

    grid->setInterceptsMouseClicks (false, false);
    setSize (900, 400);
}

EQGraphEditor::~EQGraphEditor()
{
    stopTimer();
}

void EQGraphEditor::install()
{
    eq::EQScenes::setEditorMaker ([] (eq::EQScenes& shown) -> std::unique_ptr<juce::Component>
    {
        return std::make_unique<EQGraphEditor> (shown);
    });
}

EQGraphEditor::CurvesLayer::CurvesLayer (eq::EQScenes& shown)
    : instance (&shown)
{
    setInterceptsMouseClicks (false, false);
}

void EQGraphEditor::CurvesLayer::paint (juce::Graphics& g)
{
    auto* e = instance.get();

    if (e == nullptr)
        return;

    // The analyser curves of the instance's own reference, under the bands.
    auto* own = e->getChildren().findReferenceById (e->getId());

    if (own == nullptr)
        return;

    for (auto* curve : own->getGraphClients())
        curve->paint (g, getWidth(), getHeight(), own->getColour());
}

void EQGraphEditor::resized()
{
    for (auto* layer : std::initializer_list<juce::Component*> { grid.get(), curves.get(), graph.get(), fills.get(), dots.get() })
        layer->setBounds (getLocalBounds());
}

void EQGraphEditor::checkQuietViews()
{
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    fills->checkDynamicStates();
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

void EQGraphEditor::parentHierarchyChanged()
{
    followShowing();
}

} // namespace tarq::eqgui
