// SPDX-License-Identifier: GPL-3.0-or-later
#include "ZoomerViewPort.h"

#include "TobbelLook.h"

namespace tarq::gui
{

//==============================================================================
ZoomerNavigatorRect::ZoomerNavigatorRect (ZoomerNavigator& owner, Zoomer& shownZoomer)
    : navigator (owner), zoomer (shownZoomer)
{
    addAndMakeVisible (border);
    // Starts with no edges to drag, so clicks fall through the border to the rectangle itself;
    // updateNavigators() widens it on the zoomable axes.
    border.setBorderThickness ({});
    // Resizing by the edges zooms too.
    border.addMouseListener (this, false);
    setBufferedToImage (true);
}

ZoomerNavigatorRect::~ZoomerNavigatorRect()
{
    border.removeMouseListener (this);
}

juce::Rectangle<int> ZoomerNavigatorRect::getParentArea() const
{
    // Once the rectangle is added to its navigator, this is the strip's area. Before that, the
    // display's user area stands in, moved to origin 0, 0 so that both cases measure from zero.
    if (auto* parent = getParentComponent())
        return parent->getLocalBounds();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea.withZeroOrigin();

    return {};
}

juce::Point<float> ZoomerNavigatorRect::getPointerInNavigator (const juce::MouseEvent& e) const
{
    // Measured in the navigator's space because the rectangle moves during a drag: its own
    // coordinates would shift under the pointer.
    return e.getEventRelativeTo (&navigator).position;
}

// The inverse of applyRect(): it reads the target's real bounds rather than the zoom factors, so
// the rectangle shows what is laid out.
void ZoomerNavigatorRect::updateFromZoomer()
{
    auto* zoomed = zoomer.getZoomed();
    auto* target = zoomed != nullptr ? zoomed->getTarget() : nullptr;

    // Also covers a Zoomed whose target has been deleted, since the target is held by a
    // SafePointer.
    if (target == nullptr)
    {
        setVisible (false);
        repaint();
        return;
    }

    setVisible (true);
    const auto n = getParentArea();
    const auto t = target->getBounds();

    // A target without a size shows all of itself.
    const auto place = [] (int position, int length, int windowLength, int stripLength)
    {
        if (length <= 0)
            return std::pair<int, int> (0, stripLength);

        // The target's position is negative when it is scrolled, hence the minus sign. With a
        // strip and a zoomer 400 wide and a target 800 wide at -200, the rectangle starts at 200 /
        // 800 * 400 = 100 and is 400 / 800 * 400 = 200 wide.
        return std::pair<int, int> (juce::roundToInt (-(double) position / length * stripLength),
                                    juce::roundToInt ((double) windowLength / length * stripLength));
    };

    const auto [x, w] = place (t.getX(), t.getWidth(), zoomer.getWidth(), n.getWidth());
    const auto [y, h] = place (t.getY(), t.getHeight(), zoomer.getHeight(), n.getHeight());
    // This only triggers resized(), which lays out the border; it does not call applyRect(), so
    // following the target never writes back to the zoom state.
    setBounds (x, y, w, h);
    repaint();
}

void ZoomerNavigatorRect::applyRect()
{
    auto* zoomed = zoomer.getZoomed();

    if (zoomed == nullptr)
        return;

    // Both are taken before anything is written, so the two axes are computed from the same
    // rectangle even if a setter causes it to be moved.
    const auto r = getBounds();
    const auto n = getParentArea();

    // An axis with nothing to measure keeps its zoom and offset.
    const auto axis = [] (int position, int length, int stripLength, float limit, int available, int windowLength,
                          auto setZoom, auto setOffset)
    {
        if (length <= 0 || stripLength <= 0)
            return;

        const auto ratio = windowLength > 0 && available > 0 ? (double) available / windowLength : 1.0;
        // The smaller the rectangle, the larger the zoom, up to the limit. With a strip of 400, a
        // length of 100, a limit of 8 and a ratio of 1, the zoom is 4.
        const auto zoom = (float) (juce::jmin ((double) limit, (double) stripLength / length) / ratio);
        setZoom (zoom);
        // The offset is a fraction of the available size, so the position in the strip is scaled
        // by the zoom: position 100 in a strip of 400 at zoom 4 gives -1, one whole available
        // width to the left. A zoom of 0 is replaced by 1 here so that the position is not lost.
        setOffset ((float) (-((double) position / stripLength) * (zoom == 0.0f ? 1.0f : zoom)));
    };

    axis (r.getX(), r.getWidth(), n.getWidth(), zoomed->getMaxZoomX(), zoomed->getAvailableWidth(), zoomer.getWidth(),
          [this] (float z) { zoomer.setXzoom (z); }, [this] (float o) { zoomer.setXoff (o); });
    axis (r.getY(), r.getHeight(), n.getHeight(), zoomed->getMaxZoomY(), zoomed->getAvailableHeight(), zoomer.getHeight(),
          [this] (float z) { zoomer.setYzoom (z); }, [this] (float o) { zoomer.setYoff (o); });

    // The target is laid out once, after both axes are stored, and only when the zoomer has an
    // area to lay it out in.
    if (! zoomer.getBounds().isEmpty())
        zoomed->applyBounds();
}

void ZoomerNavigatorRect::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                       const juce::Rectangle<int>&, bool isStretchingTop, bool isStretchingLeft,
                                       bool isStretchingBottom, bool isStretchingRight)
{
    auto* zoomed = zoomer.getZoomed();

    if (zoomed == nullptr)
        return;

    const auto n = getParentArea();

    // The aspect ratio below divides by the strip's width or height, so neither may be zero.
    if (n.isEmpty())
        return;

    auto w = bounds.getWidth();
    auto h = bounds.getHeight();

    if (zoomed->keepsAspectRatio())
    {
        // The dragged side leads and the other follows: in a strip of 400 by 20, a width of 100
        // gives a height of 5. A plain move or a vertical stretch takes the height as the leader.
        if (isStretchingLeft || isStretchingRight)
            h = w * n.getHeight() / n.getWidth();
        else
            w = h * n.getWidth() / n.getHeight();
    }

    // The strip's width is zoom 1 and its width divided by the limit is the largest zoom: 400 with
    // a limit of 8 allows 50 to 400. The isZoomableX() test keeps the divisor at 1 or more.
    if (zoomed->isZoomableX())
        w = juce::jmax (juce::jmin (w, n.getWidth()), (int) ((float) n.getWidth() / zoomed->getMaxZoomX()));

    if (zoomed->isZoomableY())
        h = juce::jmax (juce::jmin (h, n.getHeight()), (int) ((float) n.getHeight() / zoomed->getMaxZoomY()));

    // An edge dragged past a limit stops there; the opposite edge stays put.
    auto x = isStretchingLeft ? previousBounds.getRight() - w : bounds.getX();
    // With a previous bottom of 20 and a height held at 5, the top becomes 15, however far the
    // pointer went.
    auto y = isStretchingTop ? previousBounds.getBottom() - h : bounds.getY();
    juce::ignoreUnused (isStretchingBottom);

    // The far edges are pulled in first and the near ones held at 0 last, so a rectangle larger
    // than the strip starts at 0 rather than at a negative position.
    if (y + h > n.getHeight())
        y = n.getHeight() - h;

    if (x + w > n.getWidth())
        x = n.getWidth() - w;

    bounds = { juce::jmax (0, x), juce::jmax (0, y), w, h };
}

void ZoomerNavigatorRect::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (Zoomed::getPanCursor());
}

void ZoomerNavigatorRect::mouseDown (const juce::MouseEvent& e)
{
    const auto p = getPointerInNavigator (e);
    lastX = p.x;
    lastY = p.y;

    // The border reports its presses here too, but it resizes the rectangle itself; starting the
    // dragger for it would also move the rectangle.
    if (e.mods.isLeftButtonDown() && e.eventComponent == this)
        dragger.startDraggingComponent (this, e);
}

void ZoomerNavigatorRect::mouseDrag (const juce::MouseEvent& e)
{
    auto* zoomed = zoomer.getZoomed();

    if (zoomed == nullptr)
        return;

    if (e.mods.isLeftButtonDown())
    {
        // Passing this as the constrainer sends the move through checkBounds(), which keeps the
        // rectangle inside the strip.
        if (e.eventComponent == this)
            dragger.dragComponent (this, e, this);

        // Runs for edge drags as well: JUCE calls the border's own handler before its listeners,
        // so the new size is already set.
        applyRect();
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        const auto p = getPointerInNavigator (e);
        // A step of 10 pixels since the last event changes a factor by 0.1, to 1.1 or 0.9. The
        // steps multiply up over the drag because zoomBy() works on the current zoom.
        const auto factorX = 1.0f + (lastY - p.y) / 100.0f;
        const auto factorY = 1.0f + (lastX - p.x) / 100.0f;
        // Moved on before the early return below, so a skipped event does not add its distance to
        // the next one.
        lastX = p.x;
        lastY = p.y;

        const auto n = navigator.getLocalBounds();
        auto* target = zoomed->getTarget();

        if (target == nullptr || n.isEmpty())
            return;

        // The strip stands for the whole target, so the pointer's fraction of it is scaled to the
        // target's size: 100 in a strip of 400 is 200 in a target 800 wide.
        zoomed->zoomBy (factorX, factorY, p.x / (float) n.getWidth() * (float) target->getWidth(),
                        p.y / (float) n.getHeight() * (float) target->getHeight());
    }
}

void ZoomerNavigatorRect::mouseDoubleClick (const juce::MouseEvent&)
{
    if (auto* zoomed = zoomer.getZoomed())
    {
        zoomed->resetZoom();
        updateFromZoomer();
    }
}

void ZoomerNavigatorRect::paint (juce::Graphics& g)
{
    auto& look = *TobbelLook::getInstance();
    const auto area = getLocalBounds().toFloat();
    TobbelLook::fillRoundedBox (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), look.baseColour, 5.0f);
    look.drawGradientBox (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 1.0f, 5.0f, look.baseColour);
}

void ZoomerNavigatorRect::resized()
{
    border.setBounds (getLocalBounds());
}

//==============================================================================
ZoomerNavigator::ZoomerNavigator (Zoomer& shownZoomer)
    : zoomer (shownZoomer), rect (*this, shownZoomer)
{
    addAndMakeVisible (rect);
    rect.addMouseListener (this, false);
    zoomer.addChangeListener (this);
}

ZoomerNavigator::~ZoomerNavigator()
{
    // The zoomer is a reference and must still exist here. ZoomerViewPort declares its zoomer
    // before the navigators, so they are destroyed first; keep that order.
    zoomer.removeChangeListener (this);
    rect.removeMouseListener (this);
}

void ZoomerNavigator::refreshThumbnail()
{
    auto* zoomed = zoomer.getZoomed();
    // Asked for at the strip's own size; without a Zoomed or a size the image is invalid and
    // paint() skips it.
    thumbnail = zoomed != nullptr && ! getBounds().isEmpty() ? zoomed->getThumbnail (getWidth(), getHeight())
                                                             : juce::Image();
    repaint();
}

void ZoomerNavigator::mouseUp (const juce::MouseEvent& e)
{
    // Releases on the rectangle arrive here too, through the listener added in the constructor.
    // They end a drag and must not centre the rectangle again.
    if (e.eventComponent != this || zoomer.getZoomed() == nullptr)
        return;

    const auto r = rect.getBounds();
    const auto p = e.getPosition();
    // Goes through checkBounds() with no edge stretched: a release at 30 with a width of 100 asks
    // for -20 and ends at 0.
    rect.setBoundsForComponent (&rect, { p.x - r.getWidth() / 2, p.y - r.getHeight() / 2, r.getWidth(), r.getHeight() },
                                false, false, false, false);
    rect.applyRect();
}

void ZoomerNavigator::paint (juce::Graphics& g)
{
    if (thumbnail.isValid())
        g.drawImage (thumbnail, getLocalBounds().toFloat());

    if (! rect.isVisible())
        return;

    const auto r = rect.getBounds();
    const auto w = getWidth(), h = getHeight();
    // The left and right bands take the full height and the other two only the rectangle's width,
    // so no half-transparent areas overlap and darken twice.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0, 0, r.getX(), h);
    g.fillRect (r.getX(), 0, r.getWidth(), r.getY());
    g.fillRect (r.getX(), r.getBottom(), r.getWidth(), h - r.getBottom());
    g.fillRect (r.getRight(), 0, w - r.getRight(), h);
}

//==============================================================================
ZoomerViewPort::ZoomerViewPort()
{
    addAndMakeVisible (zoomer);
    // Only the top slot is filled; the other three stay null, so code that walks the array must
    // test for that.
    navigators[top] = std::make_unique<ZoomerNavigator> (zoomer);
    addAndMakeVisible (*navigators[top]);
    updateNavigators();
}

ZoomerViewPort::~ZoomerViewPort()
{
    // The reference is weak, so a Zoomed that was deleted first reads as null and is skipped.
    if (auto* z = zoomed.get())
        z->removeChangeListener (this);

    zoomer.setZoomed (nullptr);
}

void ZoomerViewPort::setZoomed (Zoomed* newZoomed)
{
    if (auto* old = zoomed.get())
        old->removeChangeListener (this);

    zoomed = newZoomed;

    if (newZoomed != nullptr)
        newZoomed->addChangeListener (this);

    // Must come before updateNavigators(), whose navigators ask the zoomer, not this class, for
    // the Zoomed.
    zoomer.setZoomed (newZoomed);
    updateNavigators();
}

void ZoomerViewPort::updateNavigators()
{
    auto* z = zoomed.get();
    // A limit of exactly 1 counts as zoomable but leaves no range to drag through, so it gets no
    // edges.
    const auto edgeY = z != nullptr && z->getMaxZoomY() > 1.0f ? 5 : 0;
    const auto edgeX = z != nullptr && z->getMaxZoomX() > 1.0f ? 5 : 0;
    const juce::BorderSize<int> edges (edgeY, edgeX, edgeY, edgeX);

    for (auto& navigator : navigators)
    {
        if (navigator == nullptr)
            continue;

        navigator->getRect().updateFromZoomer();
        navigator->refreshThumbnail();

        auto& border = navigator->getRect().getBorder();

        // This runs on each change message, so the border is repainted only when its sides differ.
        if (border.getBorderThickness() != edges)
        {
            border.setBorderThickness (edges);
            border.repaint();
        }
    }
}

void ZoomerViewPort::resized()
{
    const auto s = getLookAndFeel().getDefaultScrollbarWidth();

    if (auto* strip = navigators[top].get())
        strip->setBounds (0, 0, getWidth(), s);

    // A component shorter than the strip gives the zoomer height 0 instead of a negative one.
    zoomer.setBounds (0, s, getWidth(), juce::jmax (0, getHeight() - s));
    // Sizing the strip has already placed the rectangle, but against the zoomer's old size, so it
    // is placed again.
    updateNavigators();
}

} // namespace tarq::gui
