// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoopGUI.h"

#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"
#include "Tarqlib/sampler/Region.h"

namespace tarq::editors
{

// Lays marker handles and region bands over a loop and turns mouse gestures into fractions of its
// width. Setting a loop or hearing a change from it leads to rebuild, which either makes new child
// views or only lays out the present ones. The children also report their mouse events here, so a
// right drag runs through mouseDown, mouseDrag and mouseUp with pressX, distance and two flags as
// shared state, and the loop's listeners are told on release.
LoopGUI::LoopGUI (sampler::Loop* loopToShow)
{
    setInterceptsMouseClicks (false, true);
    setLoop (loopToShow);
}

LoopGUI::~LoopGUI()
{
    setLoop (nullptr);
    deleteViews();
}

sampler::Loop* LoopGUI::getLoop() const
{
    return loop.get();
}

void LoopGUI::setLoop (sampler::Loop* newLoop)
{
    // Null gets past this test even when the weak reference is already null, so views left over
    // from a deleted loop are still cleared.
    if (newLoop == loop.get() && newLoop != nullptr)
        return;

    if (auto* old = loop.get())
    {
        old->removeChangeListener (this);
        old->removeClassMessageListener (this);
    }

    loop = newLoop;

    if (newLoop != nullptr)
    {
        newLoop->addChangeListener (this);
        newLoop->addClassMessageListener (this);
    }

    rebuild();
}

void LoopGUI::deleteViews()
{
    // The region views take their handles out of this view as they go.
    regionViews.clear();
    markerViews.clear();
    // Emptied together with the views, because rebuild takes these lists as the record of what is
    // on screen. The pointers are only compared, never followed, so they may outlive their
    // objects.
    builtRegions.clear();
    builtMarkers.clear();
}

void LoopGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void LoopGUI::rebuild()
{
    auto* l = loop.get();
    const juce::Array<sampler::Region*> regions = l != nullptr ? l->getRegions() : juce::Array<sampler::Region*>();
    const juce::Array<sampler::Marker*> markers = l != nullptr ? l->getMarkers() : juce::Array<sampler::Marker*>();

    // The arrays compare pointers in order, so the same objects in another order also cause a new
    // build. Without a loop both lists are empty, and the last condition then asks that no region
    // view remains.
    if (regions == builtRegions && markers == builtMarkers && (l != nullptr || regionViews.isEmpty()))
    {
        resized();
        return;
    }

    deleteViews();

    if (l != nullptr)
    {
        for (auto* marker : markers)
        {
            auto* view = markerViews.add (new MarkerGUI (marker));
            addChildComponent (view);
            view->updateVisibility();
            view->addMouseListener (this, true);
        }

        for (auto* region : regions)
        {
            auto* view = regionViews.add (new RegionGUI (region, this));
            addAndMakeVisible (view);
            // Keeps the band behind the marker handles added above, which would otherwise be
            // covered and miss their presses.
            view->toBack();
            view->addMouseListener (this, false);
        }

        builtRegions = regions;
        builtMarkers = markers;
    }

    resized();
}

void LoopGUI::resized()
{
    for (int i = markerViews.size(); --i >= 0;)
        markerViews.getUnchecked (i)->updatePosition();

    for (int i = regionViews.size(); --i >= 0;)
    {
        auto* view = regionViews.getUnchecked (i);
        view->setFirstRegion (i == 0);
        view->layout();
    }
}

//==============================================================================
bool LoopGUI::startsOnMarker (const juce::MouseEvent& e) const
{
    // Climbs from the pressed component towards this view, so a press on something nested in a
    // marker handle counts as well.
    for (auto* c = e.eventComponent; c != nullptr && c != this; c = c->getParentComponent())
        if (dynamic_cast<const MarkerGUI*> (c) != nullptr)
            return true;

    return false;
}

void LoopGUI::mouseDown (const juce::MouseEvent& e)
{
    // Events arrive from the view beneath and from the children, in their coordinates.
    const auto local = e.getEventRelativeTo (this);
    downY = juce::roundToInt (local.position.y);
    rightPress = false;
    dragging = false;
    distance = 0;

    if (e.mods.isRightButtonDown() && ! startsOnMarker (e))
    {
        rightPress = true;
        pressX = juce::roundToInt (local.position.x);
    }
}

void LoopGUI::mouseDrag (const juce::MouseEvent& e)
{
    // A drag begun on a marker never set rightPress and ends here, leaving the range untouched.
    if (! rightPress || ! e.mods.isRightButtonDown())
        return;

    const auto local = e.getEventRelativeTo (this);
    dragging = true;
    // Signed: a press at 100 dragged to 60 gives -40.
    distance = juce::roundToInt (local.position.x) - pressX;
    repaint();
}

void LoopGUI::mouseUp (const juce::MouseEvent&)
{
    // Must be worked out before the flags are cleared below. A right click without movement
    // selects nothing.
    const bool selected = dragging && distance != 0;
    const int from = distance < 0 ? pressX + distance : pressX;
    const int span = std::abs (distance);
    dragging = false;
    rightPress = false;
    repaint();

    auto* l = loop.get();

    if (! selected || l == nullptr || getWidth() <= 0)
        return;

    const double width = (double) getWidth();
    // The end is computed from the unclamped start, so the pressed edge stays put when the drag
    // leaves the view. At width 200, a press at 100 dragged to -20 gives from -20 and span 120,
    // hence start 0.0 and end -0.1 + 0.6 = 0.5.
    const double start = juce::jmax (0.0, (double) from / width);
    const double end = juce::jmin (1.0, (double) from / width + (double) span / width);
    l->notifyLoopListeners (start, end, this);
}

void LoopGUI::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto* l = loop.get();

    if (l == nullptr || getWidth() <= 0)
        return;

    const auto local = e.getEventRelativeTo (this);
    l->callLoopListeners ((double) local.position.x / (double) getWidth(), this);
}

void LoopGUI::paintOverChildren (juce::Graphics& g)
{
    if (! dragging)
        return;

    const int from = distance < 0 ? pressX + distance : pressX;
    g.setColour (gui::TobbelLook::getInstance()->textColour);
    g.drawRect (from, 0, std::abs (distance), getHeight(), 1);
}

} // namespace tarq::editors
