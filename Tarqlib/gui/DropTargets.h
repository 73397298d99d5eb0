// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::gui
{

class AudioDragAndDropContainer;
class GrandvoTreeItemDragAndDropComponent;

/** A named area of a drop target's owner, highlighted while a drag is under way. */
class DropArea
{
public:
    DropArea (const juce::String& areaName, juce::Rectangle<int> areaBounds) : name (areaName), bounds (areaBounds) {}
    ~DropArea()                         { masterReference.clear(); }

    juce::String name;
    juce::Rectangle<int> bounds;        // in the owner's coordinates

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (DropArea)
};

/** The base of views that accept drops: it joins the drag container above its owner, is told when
    payload drags start and end, and answers the framework's drag and file-drag questions. The
    view derives from it (the framework finds targets by the component under the pointer).
    [message thread]
*/
class AudioDragAndDropTarget : public juce::DragAndDropTarget,
                               public juce::FileDragAndDropTarget,
                               public juce::ComponentListener
{
public:
    explicit AudioDragAndDropTarget (juce::Component& owner);
    ~AudioDragAndDropTarget() override;

    /** Leaves the old container and joins the new one (null: none). */
    void setContainer (AudioDragAndDropContainer* newContainer);
    AudioDragAndDropContainer* getContainer() const;

    juce::Component* getOwner() const               { return owner.getComponent(); }

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool shouldDrawDragImageWhenOver() override      { return true; }

    virtual bool acceptsObjects()                   { return true; }
    virtual bool acceptsChainElements()             { return true; }
    virtual bool acceptsBrowserFiles()              { return true; }

    /** The drop hook that views override: x and y in the owner's coordinates. */
    virtual void itemsDropped (int /*x*/, int /*y*/, GrandvoTreeItemDragAndDropComponent& /*payload*/) {}
    virtual void dropPositionHook (int /*x*/, int /*y*/) {}

    bool isInterestedInFileDrag (const juce::StringArray&) override  { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;

    /** Files from the operating system become the payload's files (the last dropped first). */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Set and cleared by the container around payload drags.
    bool isInterested() const noexcept               { return interested; }
    bool isDragActive() const noexcept               { return dragActive; }
    void setDragState (bool isActive, bool isInterestedInIt);
    bool wasRightButtonDrag() const noexcept         { return rightButtonDrag; }

    void componentParentHierarchyChanged (juce::Component& component) override;

protected:
    void repaintOwner();

    juce::Component::SafePointer<juce::Component> owner;
    juce::WeakReference<DropArea> hovered;
    bool rightButtonDrag = false;

private:
    juce::WeakReference<AudioDragAndDropContainer> container;
    juce::String cachedDescription;
    bool cachedAnswer = false;
    bool interested = false, dragActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDragAndDropTarget)
};

/** A drop target with drop areas (the whole owner when it has none) that it highlights at
    alpha 0.666 under the pointer and 0.333 elsewhere while an interesting payload drag is under
    way. A drop hands the payload the history above the owner and calls itemsDropped().
    [message thread]
*/
class GrandvoDragAndDropTarget : public AudioDragAndDropTarget
{
public:
    explicit GrandvoDragAndDropTarget (juce::Component& owner);
    ~GrandvoDragAndDropTarget() override;

    /** Whether the target takes what the payload carries; by default: a target that is a library
        item handler takes the payload when it accepts one of its items. */
    virtual bool isInterestedInItems (GrandvoTreeItemDragAndDropComponent& payload);
    virtual bool acceptsTreeItems()                 { return true; }

    /** The areas the owner made, or the default area over the whole owner. */
    juce::Array<DropArea*> getDropAreas();

    /** Adds an area (owned). */
    DropArea& addDropArea (const juce::String& name, juce::Rectangle<int> bounds);

    DropArea* getHoveredArea() const                { return hovered.get(); }

    /** Draws the highlight; owners call it from their paint-over-children step. */
    void paintDropAreas (juce::Graphics& g);

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

protected:
    juce::OwnedArray<DropArea> dropAreas;
    DropArea defaultArea { {}, {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrandvoDragAndDropTarget)
};

} // namespace tarq::gui
