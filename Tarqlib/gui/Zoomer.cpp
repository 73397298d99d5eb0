// SPDX-License-Identifier: GPL-3.0-or-later
#include "Zoomer.h"

#include "LiveModifierKeys.h"

#include "Tarqlib/core/NumberText.h"

#include <cmath>

namespace tarq::gui
{

namespace
{
    /** The zoom of an axis kept within [1, limit] when the axis is zoomable. */
    float limitZoom (float zoom, float limit)
    {
        // With a limit of 8, 0.5 becomes 1 and 20 becomes 8. A limit below 1 leaves the zoom
        // alone, which also keeps jlimit from getting a lower bound above its upper one.
        return limit >= 1.0f ? juce::jlimit (1.0f, limit, zoom) : zoom;
    }

    /** Where a target of the given length may sit in a window of the given length: flush at 0
        when it is no longer than the window, else anywhere that keeps the window covered. */
    int limitPosition (double position, int length, int windowLength)
    {
        // A target of 1500 in a window of 500 may sit from -1000 to 0, so -1200 becomes -1000 and
        // 30 becomes 0.
        if (length <= windowLength || ! std::isfinite (position))
            return 0;

        return (int) juce::jlimit ((double) (windowLength - length), 0.0, position);
    }
}

//==============================================================================
Zoomer::Zoomer() = default;

Zoomer::~Zoomer()
{
    // Clears the back link, so the Zoomed falls back to its own copy of the state.
    if (auto* z = zoomed.get())
        z->zoomer = nullptr;
}

Zoomed* Zoomer::getZoomed() const
{
    return zoomed.get();
}

// Swaps the shown target while zoom and offsets stay in this object, so the next Zoomed takes them
// over, limited to its own maximum. Passing null only detaches the old one.
void Zoomer::setZoomed (Zoomed* newZoomed)
{
    if (auto* old = zoomed.get())
    {
        // The target may have been moved to another parent meanwhile, and then it is not ours to
        // remove.
        if (auto* t = old->getTarget(); t != nullptr && t->getParentComponent() == this)
            removeChildComponent (t);

        old->zoomer = nullptr;
    }

    zoomed = newZoomed;

    if (newZoomed != nullptr)
    {
        // The order matters: applyBounds does nothing without this link, and it measures the
        // available area from the target's parent, so the target must be added before it too.
        newZoomed->zoomer = this;
        state.xzoom = limitZoom (state.xzoom, newZoomed->getMaxZoomX());
        state.yzoom = limitZoom (state.yzoom, newZoomed->getMaxZoomY());

        if (auto* t = newZoomed->getTarget())
            addAndMakeVisible (t);

        newZoomed->applyBounds();
    }

    // Sent on detaching as well, whereas the change message goes out only when there is something
    // to show.
    sendClassMessage (0);

    if (newZoomed != nullptr)
        sendChangeMessage();
}

// These four only store a finite value: no limit is applied, nothing is moved and no message is
// sent. Limits come in with setZoomed, restoreStateXml or Zoomed::applyBounds.
void Zoomer::setXzoom (float value)      { if (std::isfinite (value)) state.xzoom = value; }
void Zoomer::setYzoom (float value)      { if (std::isfinite (value)) state.yzoom = value; }
void Zoomer::setXoff (float value)       { if (std::isfinite (value)) state.xoff = value; }
void Zoomer::setYoff (float value)       { if (std::isfinite (value)) state.yoff = value; }

std::unique_ptr<juce::XmlElement> Zoomer::createStateXml() const
{
    // restoreStateXml reads the same four attribute names, so they must be changed together.
    auto e = std::make_unique<juce::XmlElement> ("guistate");
    e->setAttribute ("xzoom", core::toStoredText (state.xzoom));
    e->setAttribute ("yzoom", core::toStoredText (state.yzoom));
    e->setAttribute ("xoff", core::toStoredText (state.xoff));
    e->setAttribute ("yoff", core::toStoredText (state.yoff));
    return e;
}

void Zoomer::restoreStateXml (const juce::XmlElement& element)
{
    // The element travels in presets: what is not a number keeps the value there is.
    const auto read = [&element] (const char* name, float defaultValue, float current)
    {
        // A missing attribute resets to the default (zoom 1, offset 0), while a non-finite value
        // or one beyond float range, such as 1e300, keeps the current setting.
        const auto value = element.getDoubleAttribute (name, defaultValue);
        return std::isfinite (value) && std::abs (value) <= (double) std::numeric_limits<float>::max()
                   ? (float) value : current;
    };

    state.xzoom = read ("xzoom", 1.0f, state.xzoom);
    state.yzoom = read ("yzoom", 1.0f, state.yzoom);
    state.xoff = read ("xoff", 0.0f, state.xoff);
    state.yoff = read ("yoff", 0.0f, state.yoff);

    // Without a Zoomed the values stay unlimited for now; setZoomed limits them when one arrives.
    if (auto* z = zoomed.get())
    {
        state.xzoom = limitZoom (state.xzoom, z->getMaxZoomX());
        state.yzoom = limitZoom (state.yzoom, z->getMaxZoomY());

        // With no size yet there is nothing to place. The state is already stored, and resized
        // applies it later.
        if (! getBounds().isEmpty())
        {
            z->applyBounds();
            sendClassMessage (0);
        }
    }
}

void Zoomer::resized()
{
    // Zoom and offsets are relative to the available area, so a new size needs new pixel bounds
    // from the same state.
    if (auto* z = zoomed.get())
        z->applyBounds();

    repaint();
}

//==============================================================================
void RectComp::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

//==============================================================================
Zoomed::Zoomed (juce::Component& zoomedTarget)
    : target (&zoomedTarget)
{
    // Events from nested children arrive as well, with positions in the child's coordinates; the
    // handlers convert them to the target's before use.
    zoomedTarget.addMouseListener (this, true);
    zoomedTarget.addComponentListener (this);
}

Zoomed::~Zoomed()
{
    // Detaches only if the zoomer still shows this object, since it may have been given another
    // one. This also takes the target out of the zoomer.
    if (auto* z = zoomer.getComponent(); z != nullptr && z->getZoomed() == this)
        z->setZoomed (nullptr);

    if (auto* t = target.getComponent())
    {
        t->removeMouseListener (this);
        t->removeComponentListener (this);
        t->removeChildComponent (&rubberBand);
    }
}

juce::MouseCursor Zoomed::getPanCursor()
{
    // Not the dragging hand: on Linux the framework decodes that cursor from embedded GIF data
    // with a decoder that reads outside its table.
    return juce::MouseCursor::UpDownLeftRightResizeCursor;
}

void Zoomed::setMaxZoomX (float limit)
{
    // The current zoom is not touched here; a lower limit takes effect at the next applyBounds.
    if (std::isfinite (limit) && limit != maxZoomX)
    {
        maxZoomX = limit;
        sendChangeMessage();
    }
}

void Zoomed::setMaxZoomY (float limit)
{
    if (std::isfinite (limit) && limit != maxZoomY)
    {
        maxZoomY = limit;
        sendChangeMessage();
    }
}

juce::Rectangle<int> Zoomed::getAvailableArea() const
{
    auto* t = target.getComponent();

    if (t == nullptr)
        return {};

    // This is the size that zoom 1 fills: the parent's area, or the screen's usable area for a
    // target without a parent. An empty result tells callers to leave sizes and offsets alone.
    if (auto* parent = t->getParentComponent())
        return parent->getLocalBounds();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (t->getScreenBounds()))
        return display->userArea;

    return {};
}

int Zoomed::getAvailableWidth() const   { return getAvailableArea().getWidth(); }
int Zoomed::getAvailableHeight() const  { return getAvailableArea().getHeight(); }

juce::Image Zoomed::getThumbnail (int, int)
{
    return thumbnail;
}

ZoomState& Zoomed::getState()
{
    // Attached, the zoomer's state is the one that counts; detached, the own copy takes over.
    if (auto* z = zoomer.getComponent())
        return z->state;

    return copy;
}

float Zoomed::getXzoom() const      { auto* z = zoomer.getComponent(); return z != nullptr ? z->state.xzoom : copy.xzoom; }
float Zoomed::getYzoom() const      { auto* z = zoomer.getComponent(); return z != nullptr ? z->state.yzoom : copy.yzoom; }
float Zoomed::getXoff() const       { auto* z = zoomer.getComponent(); return z != nullptr ? z->state.xoff : copy.xoff; }
float Zoomed::getYoff() const       { auto* z = zoomer.getComponent(); return z != nullptr ? z->state.yoff : copy.yoff; }

void Zoomed::setXzoom (float value)
{
    // Writes both the state in use and the copy, so the value is still there once the zoomer is
    // gone. Values set directly on the Zoomer do not reach the copy.
    if (std::isfinite (value))
        copy.xzoom = getState().xzoom = value;
}

void Zoomed::setYzoom (float value)
{
    if (std::isfinite (value))
        copy.yzoom = getState().yzoom = value;
}

void Zoomed::setXoff (float value)
{
    if (std::isfinite (value))
        copy.xoff = getState().xoff = value;
}

void Zoomed::setYoff (float value)
{
    if (std::isfinite (value))
        copy.yoff = getState().yoff = value;
}

void Zoomed::sendChangeIfListened()
{
    sendChangeMessage();
}

// Turns the stored zoom and offsets into pixel bounds for the target. It needs a zoomer, a target
// and a non-empty base size, and otherwise changes nothing.
void Zoomed::applyBounds()
{
    auto* z = zoomer.getComponent();
    auto* t = target.getComponent();

    if (z == nullptr || t == nullptr)
        return;

    // A zoomable axis starts from the available area, the other one from the size the target has
    // now, which it keeps.
    const auto baseWidth = isZoomableX() ? getAvailableWidth() : t->getWidth();
    const auto baseHeight = isZoomableY() ? getAvailableHeight() : t->getHeight();

    if (baseWidth <= 0 || baseHeight <= 0)
        return;

    sizeConstrainer.setMinimumSize (baseWidth, baseHeight);
    // The maximum is only ever raised, so that it cannot fall below the new minimum.
    sizeConstrainer.setMaximumSize (juce::jmax (sizeConstrainer.getMaximumWidth(), baseWidth),
                                    juce::jmax (sizeConstrainer.getMaximumHeight(), baseHeight));

    const auto zoomX = isZoomableX() ? juce::jmin (getMaxZoomX(), getXzoom()) : 1.0f;
    const auto zoomY = isZoomableY() ? juce::jmin (getMaxZoomY(), getYzoom()) : 1.0f;
    // A base of 500 at zoom 2 gives 1000. A stored zoom below 1 still gives 500, so the target
    // never gets smaller than its base.
    const auto width = juce::jmax (juce::roundToInt ((double) baseWidth * zoomX), baseWidth);
    const auto height = juce::jmax (juce::roundToInt ((double) baseHeight * zoomY), baseHeight);

    // The offsets are floats, so a product meant to be whole can fall just short of it: it is
    // rounded, where truncating would move the target a pixel at every zoom step.
    // The target always covers the window, whatever the offsets say (a zoom out near an end, an
    // offset read from a file); the offsets are brought in line with where it sits.
    const auto wantedX = std::round ((double) getXoff() * baseWidth);
    const auto wantedY = std::round ((double) getYoff() * baseHeight);
    const auto x = limitPosition (wantedX, width, z->getWidth());
    const auto y = limitPosition (wantedY, height, z->getHeight());

    // Written back only when the position was limited. On a base of 500 at zoom 1.2 the width is
    // 600, so a wanted -250 becomes -100 and the offset -0.2. Otherwise the exact float is kept.
    if ((double) x != wantedX)
        setXoff ((float) x / (float) baseWidth);

    if ((double) y != wantedY)
        setYoff ((float) y / (float) baseHeight);

    sizeConstrainer.setBoundsForComponent (t, { x, y, width, height }, false, false, false, false);
}

// Multiplies the zoom of each axis around a point given in the target's coordinates, then moves
// the target so that this point stays in place.
void Zoomed::zoomBy (float factorX, float factorY, float centreX, float centreY)
{
    auto* t = target.getComponent();

    if (t == nullptr)
        return;

    // Non-finite input becomes neutral: factor 1 leaves the zoom as it is, and centre 0 grows from
    // the left or top edge.
    const auto finiteOr = [] (float v, float otherwise) { return std::isfinite (v) ? v : otherwise; };
    factorX = finiteOr (factorX, 1.0f);
    factorY = finiteOr (factorY, 1.0f);
    centreX = finiteOr (centreX, 0.0f);
    centreY = finiteOr (centreY, 0.0f);

    // An axis that is not zoomable keeps its factor and its position.
    const auto oldX = getXzoom(), oldY = getYzoom();
    const auto newX = isZoomableX() ? juce::jmin (juce::jmax (1.0f, oldX * factorX), getMaxZoomX()) : oldX;
    const auto newY = isZoomableY() ? juce::jmin (juce::jmax (1.0f, oldY * factorY), getMaxZoomY()) : oldY;

    // At a limit nothing changes, so the offsets must not move either.
    if (newX == oldX && newY == oldY)
        return;

    // The ratio comes from the limited zoom, not from the factor: from 6 with factor 2 and limit 8
    // it is 1.33, which matches the growth that really happens.
    const auto rx = oldX > 0.0f ? (double) newX / oldX : (double) newX;
    const auto ry = oldY > 0.0f ? (double) newY / oldY : (double) newY;
    setXzoom (newX);
    setYzoom (newY);

    // The point under the pointer stays put: the target moves by the growth left of it.
    const auto shift = [] (double ratio, float centre, int length)
    {
        // Stretches pixel indices over the full length, so the last one, 499 of 500, counts as
        // 500. With ratio 2 and a centre of 100 in a wide target, the shift is -100.
        const auto scaled = length > 1 ? (double) centre * length / (length - 1) : (double) centre;
        return -juce::roundToInt ((ratio - 1.0) * juce::roundToInt (scaled));
    };

    const auto availableWidth = getAvailableWidth();
    const auto availableHeight = getAvailableHeight();

    // Position and size of the target are still the old ones here, which the shift relies on, so
    // applyBounds has to come after both offsets.
    if (isZoomableX() && availableWidth > 0)
        setXoff ((float) (t->getX() + shift (rx, centreX, t->getWidth())) / (float) availableWidth);

    if (isZoomableY() && availableHeight > 0)
        setYoff ((float) (t->getY() + shift (ry, centreY, t->getHeight())) / (float) availableHeight);

    applyBounds();
    sendChangeIfListened();
}

void Zoomed::resetZoom()
{
    setXzoom (1.0f);
    setYzoom (1.0f);
    setXoff (0.0f);
    setYoff (0.0f);
    // The setters send nothing themselves; listeners hear of the reset when the target moves or
    // resizes.
    applyBounds();
}

bool Zoomed::isPanGesture (const juce::MouseEvent& e)
{
    // The space key is asked for at each event, so letting it go during a drag stops the panning
    // unless the middle button is down.
    return e.mods.isMiddleButtonDown() || LiveModifierKeys::isKeyDown (juce::KeyPress::spaceKey);
}

void Zoomed::mouseDown (const juce::MouseEvent& e)
{
    auto* t = target.getComponent();

    if (t == nullptr || ! isPanGesture (e))
        return;

    if (e.mods.isCtrlDown())
    {
        // The press point is one corner of the rubber band. The band joins the target hidden and
        // appears with the first drag.
        const auto p = e.getEventRelativeTo (t).getPosition();
        pressX = p.x;
        pressY = p.y;
        rubberBand.setVisible (false);
        t->addChildComponent (rubberBand);
        return;
    }

    t->setMouseCursor (getPanCursor());
    // Remembers where the target was grabbed. mouseDrag depends on this, and isPanning tells it
    // that it has happened.
    dragger.startDraggingComponent (t, e);
    isPanning = true;
}

void Zoomed::mouseDrag (const juce::MouseEvent& e)
{
    auto* t = target.getComponent();
    auto* z = zoomer.getComponent();

    if (t == nullptr || z == nullptr || ! isPanGesture (e))
        return;

    if (e.mods.isCtrlDown())
    {
        // The band is a child of the target only if this press began with Ctrl down; pressing Ctrl
        // in the middle of a pan draws nothing.
        if (rubberBand.getParentComponent() == t)
        {
            const auto p = e.getEventRelativeTo (t).getPosition();
            // Works for a drag in any direction: from (80, 40) to (30, 60) gives x 30, y 40, width
            // 50, height 20.
            rubberBand.setBounds (juce::jmin (pressX, p.x), juce::jmin (pressY, p.y),
                                  std::abs (p.x - pressX), std::abs (p.y - pressY));
            rubberBand.setVisible (true);
            rubberBand.toFront (false);
        }
    }
    else if (isPanning && (e.mods.isMiddleButtonDown() || e.mods.isLeftButtonDown()))
    {
        // Passing this object as the constrainer sends each proposed position through checkBounds.
        dragger.dragComponent (t, e, this);

        const auto availableWidth = getAvailableWidth();
        const auto availableHeight = getAvailableHeight();
        const auto oldX = getXoff(), oldY = getYoff();

        // The dragged position goes back into the offsets, or the next applyBounds would undo the
        // pan. At x = -250 with 500 available, the offset is -0.5.
        if (availableWidth > 0)
            setXoff ((float) t->getX() / (float) availableWidth);

        if (availableHeight > 0)
            setYoff ((float) t->getY() / (float) availableHeight);

        // The zoomer's listeners are told only of a real shift, while the message below goes out
        // for each pan drag.
        if (getXoff() != oldX || getYoff() != oldY)
            z->sendChangeMessage();
    }

    sendChangeIfListened();
}

// Cleans up after any release, whatever keys are held by then, because space or Ctrl may have been
// let go before the button.
void Zoomed::mouseUp (const juce::MouseEvent&)
{
    if (auto* t = target.getComponent())
    {
        if (isPanning)
            t->setMouseCursor (juce::MouseCursor::NormalCursor);

        t->removeChildComponent (&rubberBand);
    }

    rubberBand.setVisible (false);
    isPanning = false;
}

void Zoomed::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* t = target.getComponent();

    if (t == nullptr)
        return;

    const auto p = e.getEventRelativeTo (t).position;

    // The wheel zooms the horizontal axis, and with Shift the vertical one. A deltaY of 0.25
    // multiplies the zoom by 1.25; a delta of -1 or lower gives a factor of 0 or less, which
    // zoomBy raises to zoom 1.
    if (e.mods.isShiftDown())
        zoomBy (1.0f, 1.0f + wheel.deltaY, p.x, p.y);
    else
        zoomBy (1.0f + wheel.deltaY, 1.0f, p.x, p.y);

    sendChangeIfListened();
}

void Zoomed::componentMovedOrResized (juce::Component&, bool, bool)
{
    // Hears every move and resize of the target, whether from applyBounds, a pan or elsewhere, so
    // observers can follow its bounds alone.
    sendChangeIfListened();
}

void Zoomed::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                          bool, bool, bool, bool)
{
    auto* z = zoomer.getComponent();

    if (z == nullptr)
        return;

    // Keeps the window covered during a pan: a target 1500 wide in a window of 500 stops at -1000
    // and at 0.
    bounds.setX (limitPosition (bounds.getX(), bounds.getWidth(), z->getWidth()));
    bounds.setY (limitPosition (bounds.getY(), bounds.getHeight(), z->getHeight()));

    // A zoomable axis is never narrower than the available area, the same lower bound that
    // applyBounds uses.
    if (isZoomableX())
        bounds.setWidth (juce::jmax (bounds.getWidth(), getAvailableWidth()));

    if (isZoomableY())
        bounds.setHeight (juce::jmax (bounds.getHeight(), getAvailableHeight()));
}

} // namespace tarq::gui
