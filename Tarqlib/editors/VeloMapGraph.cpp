// SPDX-License-Identifier: GPL-3.0-or-later
#include "VeloMapGraph.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/DrawableMap.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/gui/UserChoices.h"
#include "Tarqlib/modulation/VeloMap.h"

#include <cmath>

namespace tarq::editors
{

using Shape = modulation::VeloMap::DrawnShape;

// Shows a drawable map as a curve and lets the user draw on it or pick a shape from a menu. A
// press copies the values, dragging writes straight into the map, and the release passes the copy
// and the final values to the history as one change. The menu ends in the same recordChange(), so
// a chosen shape is also one undo step. The map is held weakly and checked at each use.
VeloMapGraph::VeloMapGraph (gui::DrawableMap& m)
    : map (&m)
{
    // A press on the surface takes the keyboard, so the editor's undo key reaches the drawing.
    setWantsKeyboardFocus (true);
    m.addChangeListener (this);
}

VeloMapGraph::~VeloMapGraph()
{
    if (auto* m = map.get())
        m->removeChangeListener (this);
}

gui::DrawableMap* VeloMapGraph::getMap() const
{
    return map.get();
}

void VeloMapGraph::paint (juce::Graphics& g)
{
    g.fillAll (gui::TobbelLook::getInstance()->darkColour);
    auto* m = map.get();

    if (m == nullptr || m->getNumSteps() <= 0 || getWidth() <= 0 || getHeight() <= 0)
        return;

    const int n = m->getNumSteps();
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Value 1 lies at the top edge and 0 at the bottom; values outside that range are drawn at the
    // edge.
    const auto yOf = [&] (int i) { return h * (1.0f - (float) juce::jlimit (0.0, 1.0, m->getValue (i))); };

    juce::Path outline;
    outline.startNewSubPath (0.0f, yOf (0));

    // A single step has no second point to connect, so it becomes a flat line, which also avoids
    // dividing by n - 1 = 0.
    if (n == 1)
        outline.lineTo (w, yOf (0));
    else
        for (int i = 1; i < n; ++i)
            outline.lineTo (w * (float) i / (float) (n - 1), yOf (i));

    // The fill is a copy closed along the bottom, so the white stroke follows only the curve and
    // not the sides.
    auto fill = outline;
    fill.lineTo (w, h);
    fill.lineTo (0.0f, h);
    fill.closeSubPath();

    g.setColour (gui::TobbelLook::getInstance()->baseColour.brighter (0.4f));
    g.fillPath (fill);
    g.setColour (juce::Colours::white);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

void VeloMapGraph::mouseDown (const juce::MouseEvent& e)
{
    auto* m = map.get();
    // Drag and release do nothing unless the press found a live map.
    pressed = m != nullptr;

    if (m == nullptr)
        return;

    lastPosition = e.position;
    const auto* values = m->getValues();
    // The undo state is taken here, before the first drag step alters the map. A null value
    // pointer gives an empty copy.
    valuesAtPress.assign (values, values != nullptr ? values + m->getNumSteps() : values);
}

void VeloMapGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (! pressed || ! e.mods.isLeftButtonDown())
        return;

    // Each drag event draws from the previous position, so steps passed over in a fast movement
    // are filled in as well.
    drawLine (lastPosition, e.position);
    lastPosition = e.position;
}

void VeloMapGraph::drawLine (juce::Point<float> from, juce::Point<float> to)
{
    auto* m = map.get();
    const int n = m != nullptr ? m->getNumSteps() : 0;
    const double w = getWidth();
    const double h = getHeight();

    if (n <= 0 || w <= 0 || h <= 0)
        return;

    // Steps sit at x_i = i w / (n - 1); those between the two positions get the line's height.
    const double stepWidth = n > 1 ? w / (n - 1) : w;
    const double x0 = juce::jmin (from.x, to.x), x1 = juce::jmax (from.x, to.x);
    // With 5 steps over 400 pixels the steps are 100 apart: a move from x = 120 to 310 covers
    // steps 2 and 3. The small tolerance keeps a step that lies exactly on an end from being lost
    // to rounding.
    const int first = juce::jlimit (0, n - 1, (int) std::ceil (x0 / stepWidth - 1.0e-6));
    const int last = juce::jlimit (0, n - 1, (int) std::floor (x1 / stepWidth + 1.0e-6));
    const int nearest = juce::jlimit (0, n - 1, juce::roundToInt (to.x / stepWidth));

    // The changes are made in a copy, so the map receives the whole segment in one call.
    std::vector<double> values (m->getValues(), m->getValues() + n);
    bool changed = false;

    const auto setStep = [&] (int i, double y)
    {
        const double v = juce::jlimit (0.0, 1.0, 1.0 - y / h);

        if (std::isfinite (v) && values[(size_t) i] != v)
        {
            values[(size_t) i] = v;
            changed = true;
        }
    };

    // The move passed no step position: from x = 130 to 160, first is 2 and last is 1. The step
    // nearest to the pointer, here 2, takes its height, so small movements draw too.
    if (first > last)
    {
        setStep (nearest, to.y);
    }
    else
    {
        for (int i = first; i <= last; ++i)
        {
            const double x = i * stepWidth;
            const double span = (double) to.x - from.x;
            // From (100, 0) to (300, 100) at a height of 200, the step at x = 200 has f = 0.5, so
            // y = 50 and the value is 0.75. A vertical move has no span and takes the end height.
            const double f = span != 0.0 ? (x - from.x) / span : 1.0;
            setStep (i, from.y + f * (to.y - from.y));
        }
    }

    if (! changed)
        return;

    m->setValues (values.data(), n);    // one drag step, under the map's lock
    m->sendChangeMessage();
}

void VeloMapGraph::mouseUp (const juce::MouseEvent& e)
{
    if (! pressed)
        return;

    pressed = false;

    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
    {
        // A right button release after a movement opens no menu and records nothing.
        if (e.getDistanceFromDragStart() == 0)
            showMenu();

        return;
    }

    recordChange();
}

void VeloMapGraph::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem ((int) Shape::sine, "sine");
    menu.addItem ((int) Shape::rect, "rect");
    menu.addItem ((int) Shape::ramp, "ramp");
    menu.addSeparator();
    menu.addItem ((int) Shape::flipY, "flip y");

    // Opened without a press, the menu still needs the old values for the undo step.
    if (auto* m = map.get(); m != nullptr && valuesAtPress.empty())
        valuesAtPress.assign (m->getValues(), m->getValues() + m->getNumSteps());

    juce::Component::SafePointer<VeloMapGraph> safeThis (this);

    gui::UserChoices::getCurrent().showMenu (menu, [safeThis] (int chosen)
    {
        if (safeThis == nullptr)
            return;

        auto* m = safeThis->map.get();

        // A dismissed menu returns 0 and ends here. These numbers must match the Shape values
        // given to addItem(), or an entry would have no effect.
        if (m == nullptr || ! (chosen == 1 || chosen == 2 || chosen == 3 || chosen == 100))
            return;

        const int n = m->getNumSteps();
        // The buffer starts with the current values, since fillDrawnShape() works in place.
        std::vector<double> values (m->getValues(), m->getValues() + n);
        modulation::VeloMap::fillDrawnShape ((Shape) chosen, values.data(), n);
        m->setValues (values.data(), n);
        m->sendChangeMessage();
        safeThis->recordChange();
    });
}

void VeloMapGraph::recordChange()
{
    auto* m = map.get();
    // The copy is used up on every path, so a later menu cannot pick up values from an older
    // gesture.
    auto before = std::move (valuesAtPress);
    valuesAtPress.clear();

    if (m == nullptr)
        return;

    const int n = m->getNumSteps();
    const std::vector<double> now (m->getValues(), m->getValues() + n);

    // A click that drew nothing, or a line drawn back to the old values, leaves no undo step.
    if (now == before)
        return;

    // Without a history the map keeps its new values, but the change cannot be undone.
    if (auto* history = core::HistorySource::findHistory (this))
    {
        history->beginNewTransaction ("change map");
        // The map already holds the new values; the action carries both sets so that it can go
        // either way.
        history->perform (new gui::DrawableMap::UndoableChange (*m, before.data(), (int) before.size(), now.data(), n));
    }
}

} // namespace tarq::editors
