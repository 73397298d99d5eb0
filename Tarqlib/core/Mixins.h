// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::core
{

/** Drag-and-drop hooks that model objects offer to the views showing them (audio items, lists
    and chains override them). */
class VirtualDragAndDropTarget
{
public:
    virtual ~VirtualDragAndDropTarget() = default;
    virtual bool isInterestedInDrag (juce::Component* /*sourceComponent*/)  { return false; }
    virtual void itemDropped (juce::Component* /*sourceComponent*/,
                              const juce::DragAndDropTarget::SourceDetails& /*details*/) {}
    virtual void extraDropHook() {}
};

/** Names an icon of the icon sheet that shows the object. Inherit it virtually: several bases of
    one model class can be icon sources. */
class IconSource
{
public:
    virtual ~IconSource() = default;
    virtual juce::String getIconName() const = 0;
};

/** Makes the editor component of an object (parameters answer a slider). */
class UISource : public virtual juce::ChangeBroadcaster
{
public:
    virtual std::unique_ptr<juce::Component> createUIComponent() = 0;
};

} // namespace tarq::core
