// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkerGUI.h"

#include "Tarqlib/core/CopyableUndoableAction.h"
#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/gui/TobbelLook.h"
#include "Tarqlib/sampler/Loop.h"
#include "Tarqlib/sampler/Marker.h"

namespace tarq::editors
{

namespace
{
    /** A marker whose stored name is empty (the LFO's phase) shows its display text. */
    juce::String labelOf (const sampler::Marker& m)
    {
        const auto name = m.getName();
        return name.isNotEmpty() ? name : m.getDisplayText();
    }
}

MarkerGUI::MarkerGUI (sampler::Marker* markerToShow, int offset)
    : marker (markerToShow), lineOffset (offset)
{
    if (markerToShow != nullptr)
    {
        markerToShow->addChangeListener (this);
        setComponentID (labelOf (*markerToShow));
    }

    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    // Only visibility is settled here: updatePosition needs a parent, which a component under
    // construction does not have yet.
    updateVisibility();
}

MarkerGUI::~MarkerGUI()
{
    // The marker may have been deleted before its handle, so the listener is removed only if the
    // weak reference still yields one.
    if (auto* m = marker.get())
        m->removeChangeListener (this);
}

sampler::Marker* MarkerGUI::getMarker() const
{
    return marker.get();
}

void MarkerGUI::setAllowedToShow (bool allowed)
{
    allowedToShow = allowed;
    updateVisibility();
}

void MarkerGUI::updateVisibility()
{
    auto* m = marker.get();
    setVisible (m != nullptr && m->isShown() && allowedToShow);
}

void MarkerGUI::updatePosition()
{
    auto* m = marker.get();
    auto* parent = getParentComponent();

    if (m == nullptr || parent == nullptr)
        return;

    // Width minus one puts position 1.0 on the parent's last pixel column. With a parent 101 wide,
    // position 0.5 and offset 9, x is 50 - 9 = 41, and paint draws the line at 41 + 9 = 50.
    const int x = juce::roundToInt ((double) (parent->getWidth() - 1) * m->getPosition()) - lineOffset;
    setBounds (x, getY(), handleWidth, parent->getHeight());
}

void MarkerGUI::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* m = marker.get();

    if (m == nullptr)
        return;

    updateVisibility();
    updatePosition();
    setComponentID (labelOf (*m));
}

//==============================================================================
void MarkerGUI::mouseDown (const juce::MouseEvent&)
{
    toFront (false);

    // Both mouseDrag and mouseUp measure against this value, so it must stay unchanged until the
    // button is released.
    if (auto* m = marker.get())
        dragStart = m->getPosition();
}

void MarkerGUI::mouseDrag (const juce::MouseEvent& e)
{
    auto* m = marker.get();
    auto* parent = getParentComponent();

    // The width is the divisor below, so a parent without any width ends the drag step here.
    if (m == nullptr || parent == nullptr || parent->getWidth() <= 0)
        return;

    // Set on each drag event, before the move, so pressing or releasing the right button in
    // mid-drag takes effect at once. The new position is counted from the press, not from the last
    // event, so rounding does not add up: from 0.25, 30 pixels to the right in a parent 300 wide
    // ask for 0.35.
    m->setSnapping (e.mods.isRightButtonDown());
    // The handle follows at once; the marker's change message comes later.
    if (m->setPosition (dragStart + juce::roundToInt (e.getDistanceFromDragStartX()) / (double) parent->getWidth(), true))
        updatePosition();
}

void MarkerGUI::mouseUp (const juce::MouseEvent& e)
{
    juce::WeakReference<sampler::Marker> held (marker);

    if (auto* m = held.get())
        if (auto* loop = m->getLoop())
            loop->notifyMarkerReleased (*m, e);

    // A listener may have deleted the marker (or this view).
    auto* m = held.get();

    if (m == nullptr)
        return;

    m->sendClassMessage (1);

    // A click without a move, or a drag that ends exactly where it began, opens no transaction.
    if (! m->isUndoEnabled() || m->getPosition() == dragStart)
        return;

    if (auto* history = core::HistorySource::beginNewTransaction ("marker change", this))
    {
        // The marker already stands at its new position, so the earlier state is rebuilt as a copy
        // put back to dragStart. For a drag from 0.2 to 0.5, before holds 0.2 and *m holds 0.5.
        sampler::Marker before;
        before.copyFrom (*m);
        before.setPosition (dragStart, false, false);
        history->perform (new core::CopyableUndoableAction<sampler::Marker> (*m, before, *m));
    }
}

//==============================================================================
void MarkerGUI::paint (juce::Graphics& g)
{
    auto* m = marker.get();

    if (m == nullptr)
        return;

    auto& look = *gui::TobbelLook::getInstance();

    if (isMouseOver (true))
        g.fillAll (look.highlightColour.withAlpha (0.05f));

    g.setColour (look.highlightColour);
    g.fillRect (lineOffset, 0, 1, getHeight());
    // A square as wide as the handle at its lower end; at 10 pixels wide it is exactly the area
    // the label is drawn into below.
    g.fillRect (0, getHeight() - getWidth(), getWidth(), getWidth());

    const auto label = labelOf (*m);

    if (label.isNotEmpty())
        look.drawFittedText (g, label, juce::Rectangle<float> (0.0f, (float) getHeight() - 10.0f, (float) getWidth(), 10.0f),
                             juce::Justification::centred);
}

} // namespace tarq::editors
