// SPDX-License-Identifier: GPL-3.0-or-later
#include "DropTargets.h"

#include "DragAndDrop.h"
#include "LiveModifierKeys.h"
#include "TobbelLook.h"

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::gui
{

// Lets a view take part in drags of files from the operating system and in drags inside the
// program, which are told apart by their description string. The base class joins the drag
// container above its owner and keeps the drag flags; the derived class adds areas, a hit test and
// the highlight. For a payload drag the container calls setDragState(), the move callbacks set the
// hovered area that paintDropAreas() reads, and itemDropped() ends it. Both kinds of drop reach
// the view through itemsDropped(), with their contents in the payload from getInstance().
AudioDragAndDropTarget::AudioDragAndDropTarget (juce::Component& ownerComponent)
    : owner (&ownerComponent)
{
    ownerComponent.addComponentListener (this);
}

AudioDragAndDropTarget::~AudioDragAndDropTarget()
{
    // Leaving first keeps the container from holding a pointer to a dead target.
    setContainer (nullptr);

    // The owner is held by a SafePointer because it may already be gone, and its listener list
    // with it.
    if (auto* o = owner.getComponent())
        o->removeComponentListener (this);
}

void AudioDragAndDropTarget::setContainer (AudioDragAndDropContainer* newContainer)
{
    if (auto* old = container.get())
        old->unregisterTarget (this);

    container = newContainer;

    if (newContainer != nullptr)
        newContainer->registerTarget (this);
}

AudioDragAndDropContainer* AudioDragAndDropTarget::getContainer() const
{
    return container.get();
}

void AudioDragAndDropTarget::componentParentHierarchyChanged (juce::Component& component)
{
    // The container can be found once the owner has been put below one. The first one found stays:
    // later moves in the hierarchy change nothing while it lives.
    if (&component == owner.getComponent() && container == nullptr)
        if (auto* found = AudioDragAndDropContainer::findContainer (&component))
            setContainer (found);
}

void AudioDragAndDropTarget::repaintOwner()
{
    if (auto* o = owner.getComponent())
        o->repaint();
}

void AudioDragAndDropTarget::setDragState (bool isActive, bool isInterestedInIt)
{
    dragActive = isActive;
    interested = isInterestedInIt;

    // A new drag starts with no area under the pointer, so a highlight left from the last drag
    // does not show.
    if (isActive)
        hovered = nullptr;

    repaintOwner();
}

bool AudioDragAndDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = DragDescriptions::of (details);

    // JUCE asks again on mouse moves, so the answer is kept per description. Browser files are
    // worked out afresh, since two such drags share a description but can carry different files.
    if (description == cachedDescription && description != DragDescriptions::browserFiles)
        return cachedAnswer;

    cachedDescription = description;
    auto answer = false;

    if (description == DragDescriptions::browserFiles)
    {
        auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance();
        answer = (acceptsBrowserFiles() || acceptsChainElements())
              && payload != nullptr && isInterestedInFileDrag (payload->getDraggedFiles());
    }
    else if (description == DragDescriptions::chainElement)
    {
        answer = acceptsChainElements();
    }

    cachedAnswer = answer;
    return answer;
}

void AudioDragAndDropTarget::itemDropped (const SourceDetails& details)
{
    // Clears the flags without a repaint; the derived itemDropped() calls setDragState()
    // afterwards, which repaints the owner.
    if (DragDescriptions::of (details) == DragDescriptions::object)
    {
        interested = false;
        dragActive = false;
    }
}

void AudioDragAndDropTarget::fileDragEnter (const juce::StringArray&, int, int)
{
    // The button is read as the drag enters, and wasRightButtonDrag() still gives that answer at
    // the drop.
    rightButtonDrag = LiveModifierKeys::get().isRightButtonDown();
}

void AudioDragAndDropTarget::filesDropped (const juce::StringArray& droppedFiles, int x, int y)
{
    auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance();

    if (payload == nullptr)
        return;

    {
        // Emptying and refilling happen under one lock, so code that takes the same lock does not
        // see a half-filled payload. The lock is released before itemsDropped() runs the view's
        // own code.
        const juce::ScopedLock sl (payload->lock);
        payload->clear();

        // Goes backwards: dropping a, b, c adds c, b, a.
        for (int i = droppedFiles.size(); --i >= 0;)
            payload->addFile (droppedFiles[i]);
    }

    itemsDropped (x, y, *payload);
}

//==============================================================================
GrandvoDragAndDropTarget::GrandvoDragAndDropTarget (juce::Component& ownerComponent)
    : AudioDragAndDropTarget (ownerComponent)
{
    defaultArea.bounds = ownerComponent.getLocalBounds();
}

GrandvoDragAndDropTarget::~GrandvoDragAndDropTarget() = default;

bool GrandvoDragAndDropTarget::isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload)
{
    // A cross-cast: the handler is not a base of this class, so it succeeds for views that derive
    // from both.
    if (auto* handler = dynamic_cast<routing::TaggedItemHandler*> (this))
        return payload.isAcceptedBy (*handler);

    return false;
}

juce::Array<DropArea*> GrandvoDragAndDropTarget::getDropAreas()
{
    juce::Array<DropArea*> areas;

    for (auto* area : dropAreas)
        areas.add (area);

    // The default area is measured on every call and so follows a resized owner. The array holds
    // plain pointers to areas this target owns.
    if (areas.isEmpty())
    {
        if (auto* o = owner.getComponent())
            defaultArea.bounds = o->getLocalBounds();

        areas.add (&defaultArea);
    }

    return areas;
}

DropArea& GrandvoDragAndDropTarget::addDropArea (const juce::String& name, juce::Rectangle<int> bounds)
{
    return *dropAreas.add (new DropArea (name, bounds));
}

bool GrandvoDragAndDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto description = DragDescriptions::of (details);

    if (description == DragDescriptions::payload)
    {
        // The drag's source may be the payload component itself; when it is another component, or
        // already deleted, the shared instance stands in.
        auto* payload = dynamic_cast<GrandvoTreeItemDragAndDropComponent*> (details.sourceComponent.get());

        if (payload == nullptr)
            payload = GrandvoTreeItemDragAndDropComponent::getInstance();

        return payload != nullptr && isInterestedInItems (*payload);
    }

    return (description == DragDescriptions::treeItem && acceptsTreeItems())
        || (description == DragDescriptions::chainElement && acceptsChainElements());
}

void GrandvoDragAndDropTarget::itemDragEnter (const SourceDetails&)
{
    rightButtonDrag = LiveModifierKeys::get().isRightButtonDown();
    repaintOwner();
}

void GrandvoDragAndDropTarget::itemDragMove (const SourceDetails& details)
{
    const auto areas = getDropAreas();

    // Searches from the last area added, so where areas overlap the later one wins.
    for (int i = areas.size(); --i >= 0;)
    {
        auto* area = areas.getUnchecked (i);

        if (area->bounds.contains (details.localPosition))
        {
            // Repaints when the area changes, not on every mouse move.
            if (area != hovered.get())
            {
                hovered = area;
                repaintOwner();
            }

            return;
        }
    }
}

void GrandvoDragAndDropTarget::itemDragExit (const SourceDetails&)
{
    hovered = nullptr;
    repaintOwner();
}

void GrandvoDragAndDropTarget::itemDropped (const SourceDetails& details)
{
    auto* payload = GrandvoTreeItemDragAndDropComponent::getInstance();
    const auto description = DragDescriptions::of (details);

    if (payload != nullptr)
    {
        // The history is set before itemsDropped(), so the view's hook can already use it.
        payload->setSourceHistory (core::HistorySource::findHistory (owner.getComponent()));

        if (description == DragDescriptions::payload || description == DragDescriptions::treeItem)
            itemsDropped (details.localPosition.x, details.localPosition.y, *payload);
        else
            AudioDragAndDropTarget::itemDropped (details);

        payload->stopLibraryPreview();
    }

    // Runs with or without a payload, so the highlight goes after any drop.
    setDragState (false, false);
}

void GrandvoDragAndDropTarget::paintDropAreas (juce::Graphics& g)
{
    if (! isDragActive() || ! isInterested())
        return;

    const auto& look = *TobbelLook::getInstance();
    const auto areas = getDropAreas();

    for (int i = areas.size(); --i >= 0;)
    {
        auto* area = areas.getUnchecked (i);
        // Fill, outline and text share one translucent colour and add up: at 0.333 the outline
        // over the fill covers 1 - 0.667 × 0.667, about 0.555.
        const auto colour = look.highlightColour.withAlpha (area == hovered.get() ? 0.666f : 0.333f);
        g.setColour (colour);
        g.fillRect (area->bounds);
        g.drawRect (area->bounds.toFloat(), 1.0f);
        g.drawFittedText (area->name, area->bounds, juce::Justification::centred, 2);
    }
}

} // namespace tarq::gui
