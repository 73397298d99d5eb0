// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQSceneReferenceGUI.h"

#include "Tarqlib/eq/AnalyserSettings.h"
#include "Tarqlib/eq/EQScenesInstanceReference.h"

#include <cmath>

namespace tarq::eqgui
{

// Draws one reference's analyser curves and keeps a repaint timer going only while there is
// something new to show. restart() sets the interval and starts the timer; each tick repaints if
// frames arrived or the last paint moved, and otherwise stops the timer. paint() sets that flag by
// comparing the drawn points with those it kept. A change message, becoming visible or
// wakeIfFramesArrived() starts the cycle again.
int curvesRepaintIntervalMs (eq::AnalyserSettings* settings)
{
    // A rate below 1 is taken as 1, so a rate of 0 does not divide by zero and the interval is at
    // most 1000 ms; a rate of 30 gives 33 ms.
    const double rate = settings != nullptr ? settings->getRefreshRateParameter().getValue() : 20.0;
    return juce::jmax (1, juce::roundToInt (1000.0 / juce::jmax (1.0, rate)));
}

bool curvesMoved (const std::vector<const std::vector<float>*>& curves, std::vector<float>& last)
{
    size_t total = 0;

    for (auto* c : curves)
        total += c->size();

    // Another number of points, as when a channel is switched on, counts as movement. Resizing
    // here also keeps the index k within the kept points below.
    bool moved = total != last.size();

    if (moved)
        last.assign (total, 0.0f);

    size_t k = 0;

    for (auto* c : curves)
        for (float y : *c)
        {
            auto& kept = last[k++];

            // The difference to a NaN is NaN and fails the first test, so the second one catches a
            // point that turns from finite to NaN or back.
            if (std::abs (y - kept) >= 0.5f || (std::isfinite (y) != std::isfinite (kept)))
                moved = true;

            kept = y;
        }

    return moved;
}

EQSceneReferenceGUI::EQSceneReferenceGUI (eq::EQScenesInstanceReference& r, eq::AnalyserSettings* s)
    : reference (&r),
      settings (s)
{
    setInterceptsMouseClicks (false, false);
    r.addChangeListener (this);

    if (s != nullptr)
    {
        s->addChangeListener (this);
        s->getRefreshRateParameter().addChangeListener (this);
    }

    restart();
}

EQSceneReferenceGUI::~EQSceneReferenceGUI()
{
    stopTimer();

    if (auto* r = reference.get())
        r->removeChangeListener (this);

    if (auto* s = settings.get())
    {
        s->removeChangeListener (this);
        s->getRefreshRateParameter().removeChangeListener (this);
    }
}

eq::EQScenesInstanceReference* EQSceneReferenceGUI::getReference() const
{
    return reference.get();
}

void EQSceneReferenceGUI::restart()
{
    intervalMs = curvesRepaintIntervalMs (settings.get());
    // Lets the next tick repaint even without new frames, unless a paint before it finds the
    // curves at rest.
    lastPaintMoved = true;

    if (reference != nullptr && settings != nullptr)
        startTimer (intervalMs);
    else
        stopTimer();
}

void EQSceneReferenceGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    restart();
    repaint();
}

void EQSceneReferenceGUI::visibilityChanged()
{
    if (isVisible())
        restart();
    else
        stopTimer();
}

bool EQSceneReferenceGUI::framesArrived() const
{
    auto* r = reference.get();
    return r != nullptr && (r->getInputRenderer().hasNewData() || r->getOutputRenderer().hasNewData());
}

bool EQSceneReferenceGUI::wakeIfFramesArrived()
{
    if (isTimerRunning() || ! framesArrived() || ! isShowing())
        return false;

    restart();
    return true;
}

void EQSceneReferenceGUI::timerCallback()
{
    if (reference == nullptr || settings == nullptr)
    {
        stopTimer();
        return;
    }

    if (framesArrived() || lastPaintMoved)
        repaint();
    else
        stopTimer();
}

void EQSceneReferenceGUI::paint (juce::Graphics& g)
{
    ++paints;
    auto* r = reference.get();

    if (r == nullptr || settings == nullptr)
        return;

    const auto colour = r->getColour();
    const bool drawing = layer.begin (g, getWidth(), getHeight());
    drawn.clear();

    for (auto* client : r->getGraphClients())
    {
        client->paintInto (layer, getWidth(), getHeight(), colour);

        // Each client is painted, but only enabled stereo channels are compared, so the others do
        // not keep the timer running.
        if (auto* curve = dynamic_cast<eq::StereoAnalyzerClientChannel*> (client);
            curve != nullptr && curve->getEnabledParameter() != nullptr && curve->getEnabledParameter()->getValue() != 0.0)
        {
            drawn.push_back (&curve->getPointY());
            drawn.push_back (&curve->getPeakY());
        }
    }

    if (drawing)
        layer.end (g);

    lastPaintMoved = curvesMoved (drawn, lastY);
}

} // namespace tarq::eqgui
