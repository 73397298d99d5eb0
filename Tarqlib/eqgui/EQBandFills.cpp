// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQBandFills.h"

#include "Tarqlib/eqgui/SceneBroadcasters.h"

#include "Tarqlib/eq/EQScenes.h"
#include "Tarqlib/eq/StereoAnalyzerClientChannel.h"

#include <cmath>

namespace tarq::eqgui
{

namespace
{
    // Draws each band's region as a component of its own, with a container that keeps one such
    // fill per band. Change messages lead to follow(), which picks between a cached image for a
    // static band and a timer for a dynamic one. The timer compares the current region with the
    // last painted one, repaints on visible movement and stops itself once this many milliseconds
    // pass without any; checkDynamicState() then wakes it. The container rebuilds its fills only
    // when the set or order of bands changes.
    constexpr int quietLimitMilliseconds = 1000;
}

EQBandFill::EQBandFill (eq::EQSceneBand& bandToFill, eq::EQScenes* editorInstance)
    : band (&bandToFill),
      scene (bandToFill.getScene()),
      editor (editorInstance != nullptr ? editorInstance
                                        : (bandToFill.getScene() != nullptr ? bandToFill.getScene()->getOwner() : nullptr))
{
    setInterceptsMouseClicks (false, false);
    listen (true);
    follow();
}

EQBandFill::~EQBandFill()
{
    stopTimer();
    listen (false);
}

eq::EQSceneBand* EQBandFill::getBand() const
{
    return band.get();
}

// Adds or removes this fill at the same set of sources. The scene and instance are those
// remembered from construction, so the destructor leaves the ones the constructor joined.
void EQBandFill::listen (bool start)
{
    auto sources = getSceneBroadcasters (scene.get(), editor.get());

    if (auto* b = band.get())
        sources.add (b);

    followBroadcasters (*this, sources, start);
}

void EQBandFill::changeListenerCallback (juce::ChangeBroadcaster*)
{
    follow();
}

void EQBandFill::follow()
{
    auto* b = band.get();
    const bool dynamic = b != nullptr && b->isDynamic();

    // A static band paints from the image cache; a dynamic one follows its state.
    setBufferedToImage (! dynamic);

    if (dynamic && b->isShownInView())
    {
        double rate = 20.0;

        if (auto* e = editor.get())
            rate = e->getTaps().getSettings().getSettings().getRefreshRateParameter().getValue();

        quietMilliseconds = 0;
        // A rate of 20 gives 50 ms and 30 gives 33 ms. Rates below 1 count as 1, which avoids a
        // division by zero and caps the interval at a second.
        startTimer (juce::jmax (1, juce::roundToInt (1000.0 / juce::jmax (1.0, rate))));
    }
    else
    {
        stopTimer();
    }

    repaint();
}

float EQBandFill::getFillAlpha() const
{
    auto* b = band.get();

    if (b == nullptr)
        return 0.0f;

    auto* s = b->getScene();
    const bool active = s != nullptr && s->isActiveBand (b) && s->isPowered();
    // An active band gives 0.15, or 0.225 while hovered; an inactive one 0.05 or 0.075.
    return (active ? 0.15f : 0.05f) * (b->isHovered() ? 1.5f : 1.0f);
}

void EQBandFill::computeRegion (int width, int height, bool useDynamicState, std::vector<float>& y) const
{
    auto* b = band.get();
    auto* s = b != nullptr ? b->getScene() : nullptr;

    // One column would make the divisor below zero, so such sizes give an empty region, which
    // callers take as nothing to draw.
    if (s == nullptr || width <= 1 || height <= 1)
    {
        y.clear();
        return;
    }

    y.resize ((size_t) width);
    const double last = width - 1.0;

    // The first column maps to 0 and the last to exactly 1: at width 101, column 25 asks for the
    // response at 0.25. gainToY() answers a fraction of the height.
    for (int x = 0; x < width; ++x)
        y[(size_t) x] = (float) (height * s->gainToY (b->getResponseDb (x / last, useDynamicState)));
}

void EQBandFill::region (juce::Graphics& g, bool useDynamicState, bool fillOnly)
{
    auto* b = band.get();
    const int width = getWidth(), height = getHeight();
    computeRegion (width, height, useDynamicState, columns);

    if (b == nullptr || columns.empty())
        return;

    const float w = (float) width, middle = 0.5f * (float) height;
    path.clear();
    // The outline runs along the middle from right to left, then back along the response, so
    // closing it encloses the area between the two.
    path.startNewSubPath (w, middle);
    path.lineTo (0.0f, middle);

    for (int x = 0; x < width; ++x)
        path.lineTo ((float) x, columns[(size_t) x]);

    path.closeSubPath();

    const int channel = b->getChannelIndex();
    auto* s = b->getScene();
    // Channel 0 is the "all" band and uses colour index 4; channels 1 to 4 use indices 0 to 3.
    const auto colour = editor.get() != nullptr ? editor->getBandColour (channel - 1, s != nullptr ? s->getOwner() : nullptr)
                                                : eq::ChannelSwitches::getChannelColourByIndex (channel == 0 ? 4 : channel - 1);
    const float alpha = getFillAlpha();

    if (channel >= 1 && channel <= 4)
    {
        // The tile is kept between paints and made again only when its colour or channel changes.
        if (! tile.isValid() || tileColour != colour || tileKind != channel - 1)
        {
            tile = eq::createChannelIcon (channel - 1, colour);
            tileColour = colour;
            tileKind = channel - 1;
        }

        g.setTiledImageFill (tile, 0, 0, alpha);
    }
    else
    {
        g.setColour (colour.withMultipliedAlpha (alpha));
    }

    // Kept apart because columns is overwritten by the static pass and by each movement check,
    // while movement is measured against what was last painted.
    if (useDynamicState)
        drawnColumns = columns;

    // The static pass of a dynamic band normally only strokes; while hovered it fills its region
    // as well.
    if (fillOnly || b->isHovered())
    {
        if (! g.isClipEmpty() && ! path.isEmpty())
            g.fillPath (path);

        lastRegion = path;

        if (fillOnly)
            return;
    }

    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void EQBandFill::paint (juce::Graphics& g)
{
    auto* b = band.get();

    if (b == nullptr || ! b->isShownInView())
        return;

    if (! b->isDynamic())
    {
        region (g, false, true);
        return;
    }

    // The current response is filled first, so the static outline lies on top of it.
    region (g, true, true);
    region (g, false, false);
}

float EQBandFill::movementSinceLastPaint()
{
    computeRegion (getWidth(), getHeight(), true, columns);

    if (columns.empty())
        return 0.0f;

    // Nothing painted yet, or another width since: the huge value forces a repaint.
    if (drawnColumns.size() != columns.size())
        return 1.0e9f;

    float most = 0.0f;

    for (size_t x = 0; x < columns.size(); ++x)
        most = std::max (most, std::abs (columns[x] - drawnColumns[x]));

    return most;
}

void EQBandFill::timerCallback()
{
    auto* b = band.get();

    if (b == nullptr || ! b->isDynamic() || ! b->isShownInView() || ! isShowing())
    {
        stopTimer();
        return;
    }

    // Movement is measured from the last paint, not the last tick, so a slow drift adds up until
    // it reaches half a pixel and is drawn.
    if (movementSinceLastPaint() >= 0.5f)
    {
        quietMilliseconds = 0;
        repaint();
        return;
    }

    // At a 50 ms interval the twentieth quiet tick in a row reaches 1000 and stops the timer.
    quietMilliseconds += getTimerInterval();

    if (quietMilliseconds >= quietLimitMilliseconds)
        stopTimer();
}

void EQBandFill::checkDynamicState()
{
    auto* b = band.get();

    // A running timer already makes this comparison, so only a stopped one needs waking.
    if (b == nullptr || ! b->isDynamic() || ! b->isShownInView() || ! isShowing() || isTimerRunning())
        return;

    if (movementSinceLastPaint() >= 0.5f)
    {
        // Restarts the timer and sets the quiet time back to zero.
        follow();
        repaint();
    }
}

//==============================================================================
EQBandFills::EQBandFills (core::ListReadInterface& bands, eq::EQScenes* editorInstance)
    : bandList (&bands),
      editor (editorInstance)
{
    setInterceptsMouseClicks (false, false);
    bands.addChangeListener (this);

    // An aggregated list tells of its lists, not of their bands: the edited scene and the
    // curve selection tell of those.
    if (editorInstance != nullptr)
    {
        editorInstance->getScene().addChangeListener (this);
        editorInstance->getChildren().getCurveSelection().addChangeListener (this);
    }

    rebuildWhenChanged();
}

EQBandFills::~EQBandFills()
{
    // The list and the instance may go before this component, so each is left only while it still
    // exists.
    if (auto* list = bandList.get())
        list->removeChangeListener (this);

    if (auto* e = editor.get())
    {
        e->getScene().removeChangeListener (this);
        e->getChildren().getCurveSelection().removeChangeListener (this);
    }

    fills.clear();
}

void EQBandFills::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildWhenChanged();
}

void EQBandFills::rebuildWhenChanged()
{
    juce::Array<eq::EQSceneBand*> current;

    if (auto* list = bandList.get())
        for (int i = 0; i < list->getNumItems(); ++i)
            if (auto* b = dynamic_cast<eq::EQSceneBand*> (list->getItem (i)))
                current.add (b);

    if (auto* e = editor.get())
        current.add (&e->getScene().getSceneBand());

    // Compares the pointers in order, so a reordered list also rebuilds. The pointers in builtFrom
    // are only compared, never followed.
    if (current == builtFrom)
    {
        for (auto* fill : fills)
            fill->repaint();

        return;
    }

    fills.clear();

    // Built from the back, so the first band of the list is added last and lies on top. With bands
    // A and B and the instance's own band L, the fills are L, B, A, and getFill (0) is L's.
    for (int i = current.size(); --i >= 0;)
    {
        auto* fill = fills.add (new EQBandFill (*current.getUnchecked (i), editor.get()));
        addAndMakeVisible (fill);
        fill->setBounds (getLocalBounds());
    }

    builtFrom = current;
}

void EQBandFills::resized()
{
    for (auto* fill : fills)
        fill->setBounds (getLocalBounds());
}

void EQBandFills::checkDynamicStates()
{
    for (auto* fill : fills)
        fill->checkDynamicState();
}

} // namespace tarq::eqgui
