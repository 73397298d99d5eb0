// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewPort.h"

#include "ParameterSlider.h"
#include "TobbelLook.h"
#include "UIStateSource.h"

#include <cmath>

namespace tarq::gui
{

namespace
{
    // NaN passes straight through jlimit, since every comparison with it fails, so non-finite
    // input is sent to 0 first. 1.3 becomes 1.0 and -0.2 becomes 0.0.
    double clampProportion (double p)
    {
        return std::isfinite (p) ? juce::jlimit (0.0, 1.0, p) : 0.0;
    }

    constexpr int buttonRepeatMs = 100;

    /** The wheel step that the track of a nested viewport scrolled with: the tracks of the
        viewports around it hear the same step and leave it. */
    struct TakenWheelStep
    {
        juce::Time time;
        // Compared as an address and never dereferenced, so it may outlive the component it names.
        juce::Component* origin = nullptr;
    };

    // One record shared by all tracks, read and written in ViewPortNavigator::mouseWheelMove on
    // the message thread.
    TakenWheelStep takenWheelStep;
}

//==============================================================================
ViewPortNavigator::ViewPortNavigator (ViewPort& owner, bool isHorizontal)
    : viewport (&owner), content (owner.getContent()), horizontal (isHorizontal)
{
    if (auto* c = content.getComponent())
    {
        // The content reports its moves, resizes and child changes. The mouse listener also covers
        // nested children, so a drag or wheel step that starts deep in the content reaches this
        // track.
        c->addComponentListener (this);
        c->addMouseListener (this, true);
    }

    takeSnapshot();
}

ViewPortNavigator::~ViewPortNavigator()
{
    // A snapshot still queued must not run on a half-destroyed track. The content pointer is null
    // if the content went first, and then there is nothing to unregister from.
    cancelPendingUpdate();

    if (auto* c = content.getComponent())
    {
        c->removeComponentListener (this);
        c->removeMouseListener (this);
    }
}

// Runs from the async update after the content moves, resizes or changes its children. Scrolling
// moves the content, so it ends here too, and the closing repaint is what shifts the frame to the
// new position.
void ViewPortNavigator::takeSnapshot()
{
    if (auto* c = content.getComponent(); c != nullptr && ! c->getLocalBounds().isEmpty())
        snapshot = c->createComponentSnapshot (c->getLocalBounds(), true, 1.0f);
    else
        snapshot = {};

    repaint();
}

// Maps the viewport's window onto the track by the ratio of track length to content length. With
// content 1000 high, a view of 250, a track of 200 and an offset of 500, the frame sits at y 100
// and is 50 high.
juce::Rectangle<int> ViewPortNavigator::getVisibleArea() const
{
    auto* v = viewport.getComponent();
    auto* c = content.getComponent();

    // Empty content would make the divisions below divide by zero.
    if (v == nullptr || c == nullptr || c->getBounds().isEmpty() || v->getBounds().isEmpty())
        return {};

    const auto ch = c->getHeight(), cw = c->getWidth();
    return { (int) ((juce::int64) v->getScrollOffsetX() * getWidth() / cw), (int) ((juce::int64) v->getScrollOffsetY() * getHeight() / ch),
             getWidth() * v->getWidth() / cw, getHeight() * v->getHeight() / ch };
}

bool ViewPortNavigator::isOnSlider (const juce::MouseEvent& e)
{
    // Walks up from the component that was really hit, so a child inside a slider counts as the
    // slider. Drags and wheel steps there belong to the slider and must not scroll the view.
    for (auto* c = e.originalComponent; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<ParameterSlider*> (c) != nullptr)
            return true;

    return false;
}

void ViewPortNavigator::mouseDown (const juce::MouseEvent& e)
{
    auto* v = viewport.getComponent();

    if (v == nullptr)
        return;

    // Only a press on the track itself jumps; one heard from the content just starts a drag. A
    // press at 50 on a track of 200 scrolls to 0.25.
    if (e.eventComponent == this)
    {
        if (horizontal && getWidth() > 0)
            v->setScrollX ((double) e.x / getWidth());
        else if (! horizontal && getHeight() > 0)
            v->setScrollY ((double) e.y / getHeight());
    }

    // Read after the jump, so a drag that follows continues from the new position and not from the
    // one before the press.
    scrollYAtPress = v->getScrollY();
    scrollXAtPress = v->getScrollX();
}

// Works out the position from the value at the press plus the whole drag distance, not step by
// step, so rounding does not add up over a long drag.
void ViewPortNavigator::mouseDrag (const juce::MouseEvent& e)
{
    auto* v = viewport.getComponent();
    auto* c = content.getComponent();

    // The tracks of both bars listen to the same content, and isShowing lets only the one in the
    // visible bar react.
    if (v == nullptr || c == nullptr || ! isShowing() || isOnSlider (e) || juce::roundToInt (e.getDistanceFromDragStart()) == 0)
        return;

    if (! horizontal && getHeight() != 0)
    {
        // The ratio is a whole number. Content of 1000 on a track of 200 gives 5, so a drag of 30
        // pixels counts as 150; with a view of 250 the overflow is 750 and the scroll grows by
        // 0.2.
        const auto delta = (c->getHeight() / getHeight()) * juce::roundToInt (e.getDistanceFromDragStartY());
        const auto overflow = c->getHeight() - v->getHeight();

        if (overflow != 0)
            v->setScrollY ((double) delta / overflow + scrollYAtPress);
    }
    else if (horizontal && getWidth() != 0)
    {
        const auto delta = (c->getWidth() / getWidth()) * juce::roundToInt (e.getDistanceFromDragStartX());
        const auto overflow = c->getWidth() - v->getWidth();

        if (overflow != 0)
            v->setScrollX ((double) delta / overflow + scrollXAtPress);
    }
}

void ViewPortNavigator::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto* v = viewport.getComponent();

    // The track of the hidden bar hears the content too; only the shown one scrolls.
    if (v == nullptr || isOnSlider (e) || ! isShowing())
        return;

    // The innermost list that can still move takes the step (the tracks hear it from the inside
    // out); a list at its end, or with nothing to scroll, leaves it to the lists around it.
    if (takenWheelStep.origin == e.originalComponent && takenWheelStep.time == e.eventTime)
        return;

    // Kept in pixels because the proportion can change while nothing moves: content that fits has
    // offset 0 at every proportion.
    const juce::Point<int> before (v->getScrollOffsetX(), v->getScrollOffsetY());

    if (v->getOrientation() == 1)
        v->setScrollX (v->getScrollX() + 5.0 * wheel.deltaY);
    else
        v->setScrollY (v->getScrollY() - 5.0 * wheel.deltaY);

    // Only a real move claims the step. Otherwise the record stays as it was and the next track
    // outwards may use the same event.
    if (juce::Point<int> (v->getScrollOffsetX(), v->getScrollOffsetY()) != before)
        takenWheelStep = { e.eventTime, e.originalComponent };
}

void ViewPortNavigator::paint (juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;

    const auto& look = *TobbelLook::getInstance();

    if (snapshot.isValid())
        g.drawImage (snapshot, getLocalBounds().toFloat());

    auto* c = content.getComponent();
    auto* v = viewport.getComponent();

    if (c == nullptr || v == nullptr || c->getHeight() == 0 || v->getHeight() == 0)
        return;

    // Even-odd filling turns the overlap of the two shapes into a hole, so the shade darkens the
    // whole track except the visible part.
    const auto visible = getVisibleArea().toFloat();
    juce::Path shade;
    shade.addRectangle (getLocalBounds().toFloat());
    shade.addRoundedRectangle (visible, 5.0f);
    shade.setUsingNonZeroWinding (false);
    g.setColour (look.shadeColour);
    g.fillPath (shade);
    TobbelLook::fillRoundedBox (g, visible.getX(), visible.getY(), visible.getWidth(), visible.getHeight(),
                                look.textColour.withAlpha (0.9f), 5.0f);
    look.drawGradientBox (g, visible.getX(), visible.getY(), visible.getWidth(), visible.getHeight(), 10.0f, 5.0f, look.baseColour);
}

//==============================================================================
ViewPortScrollbar::ViewPortScrollbar (ViewPort& owner, bool isHorizontal)
    : viewport (&owner), horizontal (isHorizontal),
      first (isHorizontal ? "left" : "top"), second (isHorizontal ? "right" : "bottom"),
      track (std::make_unique<ViewPortNavigator> (owner, isHorizontal))
{
    for (auto* b : { &first, &second })
    {
        // The first repeat comes after the same delay as the later ones, so a held arrow scrolls
        // evenly.
        b->setRepeatSpeed (buttonRepeatMs, buttonRepeatMs);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    addAndMakeVisible (*track);
}

ViewPortScrollbar::~ViewPortScrollbar()
{
    first.removeListener (this);
    second.removeListener (this);
}

// Square buttons take both ends and the track gets the rest: at a row height of 20, a bar 200 long
// leaves 160. Below two row heights the track shrinks to 0 instead of going negative.
void ViewPortScrollbar::resized()
{
    const auto s = TobbelLook::getInstance()->rowHeight;
    const auto w = getWidth(), h = getHeight();
    first.setBounds (0, 0, s, s);

    if (horizontal)
    {
        track->setBounds (s, 0, juce::jmax (0, w - 2 * s), s);
        second.setBounds (w - s, 0, s, s);
    }
    else
    {
        track->setBounds (0, s, s, juce::jmax (0, h - 2 * s));
        second.setBounds (0, track->getBottom(), s, s);
    }
}

void ViewPortScrollbar::buttonClicked (juce::Button* button)
{
    auto* v = viewport.getComponent();
    auto* c = v != nullptr ? v->getContent() : nullptr;

    if (c == nullptr)
        return;

    // A step of 20 pixels of the content; an empty content has nowhere to go.
    const auto length = horizontal ? c->getWidth() : c->getHeight();

    if (length <= 0)
        return;

    // The step is a share of the scroll range, which is the content length minus the view. Content
    // of 1000 gives 0.02, which moves 15 pixels when the view shows 250.
    const auto step = (button == &second ? 20.0 : -20.0) / length;

    if (horizontal)
        v->setScrollX (v->getScrollX() + step);
    else
        v->setScrollY (v->getScrollY() + step);
}

//==============================================================================
ViewPort::ViewPort (std::unique_ptr<juce::Component> contentToShow, int viewOrientation)
    : orientation (viewOrientation), content (std::move (contentToShow))
{
    jassert (content != nullptr);
    addAndMakeVisible (*content);
    content->addComponentListener (this);
    // Mouse events on the viewport's own surface, but not those on its children, are passed on to
    // the content.
    addMouseListener (content.get(), false);

    // Each bar's track fetches the content in its constructor, so the content must already be in
    // place.
    verticalBar = std::make_unique<ViewPortScrollbar> (*this, false);
    horizontalBar = std::make_unique<ViewPortScrollbar> (*this, true);
    addAndMakeVisible (*verticalBar);
    addAndMakeVisible (*horizontalBar);

    // The viewport is both the component being resized and its own constrainer, which is how
    // resizeStart and resizeEnd reach it. The edge stays hidden until edgeShown finds a height
    // limit.
    edge = std::make_unique<juce::ResizableEdgeComponent> (this, this, juce::ResizableEdgeComponent::bottomEdge);
    addChildComponent (*edge);
    // Listening to itself lets componentMovedOrResized see the height changes made by the edge.
    addComponentListener (this);
    triggerAsyncUpdate();
}

ViewPort::~ViewPort()
{
    cancelPendingUpdate();
    removeComponentListener (this);
    removeMouseListener (content.get());
    content->removeComponentListener (this);
    // The tracks unregister from the content when they are destroyed, so the bars go while it
    // still exists.
    verticalBar.reset();
    horizontalBar.reset();
}

void ViewPort::setScrollX (double proportion)
{
    const auto p = clampProportion (proportion);

    // An unchanged value ends here, so pushing on at an end (1.0 + 0.1 clamps back to 1.0) neither
    // writes the UI state nor lays out again.
    if (p == scrollX)
        return;

    scrollX = p;
    storeUIState();
    layout();
}

void ViewPort::setScrollY (double proportion)
{
    const auto p = clampProportion (proportion);

    if (p == scrollY)
        return;

    scrollY = p;
    storeUIState();
    layout();
}

void ViewPort::setScrollProportion (double proportion)
{
    // Orientation 1 scrolls horizontally; every other value is treated as vertical.
    if (orientation == 1)
        setScrollX (proportion);
    else
        setScrollY (proportion);
}

int ViewPort::getScrollOffsetX() const
{
    // The proportion covers only the overflow: content 1000 wide in a view of 250 at 0.5 gives
    // 375. Content that fits gives 0, while the stored proportion is kept.
    return (int) (juce::jmax (0, content->getWidth() - getWidth()) * scrollX);
}

int ViewPort::getScrollOffsetY() const
{
    return (int) (juce::jmax (0, content->getHeight() - getHeight()) * scrollY);
}

void ViewPort::edgeShown()
{
    edge->setVisible (maxHeight > 0);

    if (maxHeight > 0)
        edge->setAlwaysOnTop (true);
}

void ViewPort::setMaxHeight (int newMaxHeight)
{
    // 0 removes the limit. The current height is left alone here; updateSize applies the limit.
    maxHeight = juce::jlimit (0, maxHeightLimit, newMaxHeight);
    storeUIState();
    edgeShown();
}

int ViewPort::getPreferredHeight() const
{
    if (orientation == 1)
        return 0;

    // With a limit of 300, content of 500 gives 300, while content of 200 gives 200 plus the gap
    // for the visible edge.
    auto h = content->getHeight() + (edge->isVisible() ? TobbelLook::getInstance()->gap : 0);
    return maxHeight > 0 ? juce::jmin (h, maxHeight) : h;
}

void ViewPort::updateSize()
{
    // With a limit the viewport sets its own height. Without one its size is left to others and
    // only the inner layout is redone, later on the message thread.
    if (maxHeight != 0)
        setSize (getWidth(), getPreferredHeight());
    else
        triggerAsyncUpdate();
}

void ViewPort::storeUIState()
{
    // Without an ID there is no key to store under, and without a size nothing is written, so
    // early calls leave the stored values alone.
    if (getComponentID().isEmpty() || getBounds().isEmpty())
        return;

    if (auto* source = UIStateSource::findFor (this))
    {
        if (auto* state = source->getStateFor (getComponentID()))
        {
            state->setAttribute ("scrollPositionX", scrollX);
            state->setAttribute ("scrollPositionY", scrollY);
            state->setAttribute ("maxHeight", maxHeight);
        }
    }
}

void ViewPort::parentHierarchyChanged()
{
    // Waits for an ID, a size and a state source. Until all three are there, each hierarchy change
    // tries again; after that the restored flag keeps later moves in the hierarchy from
    // overwriting the user's scrolling.
    if (restored || getComponentID().isEmpty() || getBounds().isEmpty())
        return;

    auto* source = UIStateSource::findFor (this);

    if (source == nullptr)
        return;

    if (auto* state = source->getStateFor (getComponentID()))
    {
        // The UI state comes from preset files: take only sane values.
        const auto read = [state] (const char* name, double current)
        {
            const auto v = state->getDoubleAttribute (name, current);
            return std::isfinite (v) ? v : current;
        };

        scrollX = clampProportion (read ("scrollPositionX", scrollX));
        scrollY = clampProportion (read ("scrollPositionY", scrollY));
        // Limited as a double before the cast, because converting an out-of-range double to int is
        // undefined: 1e12 becomes 16384, and -5 becomes -1 and then 0.
        maxHeight = juce::jlimit (0, maxHeightLimit, (int) juce::jlimit (-1.0, (double) maxHeightLimit, read ("maxHeight", maxHeight)));
        edgeShown();
    }

    restored = true;
    updateSize();
    verticalBar->repaint();
    horizontalBar->repaint();
}

void ViewPort::resized()
{
    layout();
}

void ViewPort::layout()
{
    const auto& look = *TobbelLook::getInstance();
    const auto w = getWidth(), h = getHeight();
    const auto cw = content->getWidth(), ch = content->getHeight();
    const auto a = edge->isVisible() ? look.gap : 0;

    // Exactly one bar is visible, and the tracks rely on that through isShowing to decide which of
    // them reacts to the content.
    verticalBar->setVisible (orientation != 1);
    horizontalBar->setVisible (! verticalBar->isVisible());

    // The bar's thickness, 0 when the content fits. The edge strip counts as lost height here.
    const auto c = h - a < ch ? look.rowHeight : 0;
    const auto d = w < cw ? look.rowHeight : 0;
    const auto x = -(int) (juce::jmax (0, cw - w) * scrollX);
    const auto y = -(int) (juce::jmax (0, ch - h) * scrollY);

    // The content keeps its length along the scroll axis and fills the view across it, less the
    // bar. A size change made here comes back through componentMovedOrResized and updateSize; it
    // settles because setting equal bounds sends no resize.
    if (orientation == 1)
        content->setBounds (x, y, cw, juce::jmax (0, h - d));
    else
        content->setBounds (x, y, juce::jmax (0, w - c), ch);

    // The bars are placed against the content's new edges, so this must follow its setBounds.
    horizontalBar->setBounds (0, content->getBottom(), w, d);
    verticalBar->setBounds (content->getRight(), 0, c, juce::jmax (0, h - a));
    edge->setBounds (0, h - a, w, a);
}

void ViewPort::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // While the edge is dragged, the height reached becomes the limit. Returning here keeps
    // updateSize from resizing the viewport against the drag.
    if (resizing && &component == this)
    {
        maxHeight = juce::jlimit (0, maxHeightLimit, getHeight());
        storeUIState();
        edgeShown();
        return;
    }

    if (&component == content.get() && wasResized && ! resizing)
        updateSize();
}

void ViewPort::resizeStart()
{
    resizing = true;
}

void ViewPort::resizeEnd()
{
    // Cleared first, so that the setSize in updateSize is not taken for another drag. Dragging to
    // 800 over shorter content keeps 800 as the limit but shrinks the view back to its preferred
    // height.
    resizing = false;
    updateSize();
}

} // namespace tarq::gui
