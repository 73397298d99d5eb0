// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQAddAreaPane.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/LockSource.h"
#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/gui/LiveModifierKeys.h"

namespace tarq::eqgui
{

// Covers the empty graph space with seven child areas and turns a double-click on one of them into
// a new band. The pane listens to the areas' mouse events and passes the point to addBandAt(),
// which asks typeAt() for the band type, maps the point to p and gain, inserts the band and then
// updates the scene's selection. The bounds set in resized() decide both where the hover tint
// shows and which type a point gives.
EQAddAreaPane::AreaComp::AreaComp()
{
    // paint() reads isMouseOver(), so the area must repaint when the pointer enters or leaves;
    // otherwise the tint would not follow it.
    setRepaintsOnMouseActivity (true);
}

void EQAddAreaPane::AreaComp::paint (juce::Graphics& g)
{
    if (isMouseOver())
        g.fillAll (juce::Colours::black.withAlpha (0.05f));
}

//==============================================================================
EQAddAreaPane::EQAddAreaPane (eq::EQScene& sceneToAddTo, eq::EQScenes* editorInstance)
    : scene (&sceneToAddTo),
      editor (editorInstance)
{
    static const char* const ids[] = { "EQAddLeftTop", "EQAddLeftBottom", "EQAddTop", "EQAddCentre",
                                       "EQAddBottom", "EQAddRightTop", "EQAddRightBottom" };

    for (size_t i = 0; i < areas.size(); ++i)
    {
        areas[i] = std::make_unique<AreaComp>();
        areas[i]->setComponentID (ids[i]);
        areas[i]->addMouseListener (this, false);
        addAndMakeVisible (*areas[i]);
    }

    setBufferedToImage (true);
}

EQAddAreaPane::~EQAddAreaPane()
{
    for (auto& area : areas)
        area->removeMouseListener (this);
}

void EQAddAreaPane::resized()
{
    const int w = getWidth(), h = getHeight();
    const int c = (int) (0.1 * w), t = (int) (0.15 * h), half = h / 2;
    // Listed in the order of Area. At 200 x 100 the sides are 20 wide and split at y = 50, the
    // strips are 15 high, and the centre gets 160 x 70.
    const juce::Rectangle<int> bounds[] = {
        { 0, 0, c, half }, { 0, half, c, h - half }, { c, 0, w - 2 * c, t }, { c, t, w - 2 * c, h - 2 * t },
        { c, h - t, w - 2 * c, t }, { w - c, 0, c, half }, { w - c, half, c, h - half },
    };

    for (size_t i = 0; i < areas.size(); ++i)
        areas[i]->setBounds (bounds[i]);
}

int EQAddAreaPane::typeAt (juce::Point<int> position, bool alt) const
{
    auto in = [this, position] (Area a) { return areas[(size_t) a]->getBounds().contains (position); };

    // Alt matters only in the two lower corners. The centre, like a point outside all areas, falls
    // through to a peak.
    if (in (leftBottom))    return alt ? eq::highPass18 : eq::highPass;
    if (in (rightBottom))   return alt ? eq::lowPass6 : eq::lowPass;
    if (in (rightTop))      return eq::highShelf;
    if (in (leftTop))       return eq::lowShelf;
    if (in (bottomStrip))   return eq::notch;
    if (in (topStrip))      return eq::bandPass;
    return eq::peak;
}

eq::EQSceneBand* EQAddAreaPane::addBandAt (juce::Point<int> position)
{
    auto* s = scene.get();
    const int w = getWidth(), h = getHeight();

    if (s == nullptr || w <= 1 || h <= 1)
        return nullptr;

    const auto keys = gui::LiveModifierKeys::get();
    const int type = typeAt (position, keys.isAltDown());
    // In a 201 x 101 pane the point (50, 25) gives p = 50 / 200 = 0.25 and gain = 1 - 50 / 100 =
    // 0.5.
    const double p = juce::jlimit (0.0, 1.0, position.x / (w - 1.0));
    const double gain = juce::jlimit (-1.0, 1.0, 1.0 - 2.0 * position.y / (h - 1.0));
    auto* history = core::HistorySource::beginNewTransaction ("add band", this);
    eq::EQSceneBand* band = nullptr;

    {
        // The lock spans the insertion alone and is released before the selection changes.
        const juce::ScopedLock sl (core::LockSource::findLock (*this));
        band = s->addBand (p, gain, history, type);
    }

    if (band == nullptr)
        return nullptr;

    auto& selection = s->getSelection();

    if (keys.isShiftDown())
        selection.addToSelection (band);
    else if (keys.isCtrlDown())
        selection.isSelected (band) ? selection.deselect (band) : selection.addToSelection (band);
    else
        selection.selectOnly (band);

    return band;
}

void EQAddAreaPane::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() && e.mods.isAnyMouseButtonDown())
        return;

    // The event arrives relative to the area that was hit, while addBandAt() expects pane
    // coordinates.
    addBandAt (e.getEventRelativeTo (this).getPosition());
}

} // namespace tarq::eqgui
