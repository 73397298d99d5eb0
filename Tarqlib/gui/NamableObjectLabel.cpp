// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamableObjectLabel.h"

namespace tarq::gui
{

// Keeps a label and the name of a model object in step both ways: the object listens to the label
// for edits, and the label listens for changes to refresh its text. The object is held weakly and
// may die first, while a broadcaster passed in is a plain pointer and must outlive the label.
NamableObjectLabel::NamableObjectLabel (core::NamableObject& o, juce::ChangeBroadcaster* given)
    : juce::Label ("name", o.getName()),
      object (&o),
      broadcaster (given != nullptr ? given : static_cast<juce::ChangeBroadcaster*> (&o)),
      listensToObject (given == nullptr)
{
    broadcaster->addChangeListener (this);
    addListener (&o);
    refresh();
}

NamableObjectLabel::~NamableObjectLabel()
{
    if (auto* o = object.get())
    {
        removeListener (o);

        // The object's own broadcaster is a base of the object and dies with it, so it is reached
        // through the weak reference only.
        if (listensToObject)
            o->removeChangeListener (this);
    }

    if (! listensToObject)
        broadcaster->removeChangeListener (this);
}

void NamableObjectLabel::refresh()
{
    auto* o = object.get();

    if (o == nullptr)
        return;

    const auto editable = ! o->getNameFlag();
    setEditable (false, editable, false);
    setWantsKeyboardFocus (editable);

    // The object listens to this label, so a notification would send its own name back to it as an
    // edit.
    if (getText() != o->getName())
        setText (o->getName(), juce::dontSendNotification);

    updateTooltip();
}

void NamableObjectLabel::updateTooltip()
{
    // The label fits its text into its width, squeezed down to its minimum scale and then cut:
    // a name that does not fit at that scale is given whole as the tooltip.
    const auto room = (float) getWidth();
    const auto scale = getMinimumHorizontalScale() > 0.0f ? getMinimumHorizontalScale()
                                                          : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    // A text 200 wide at a scale of 0.7 needs 140: a label 150 wide shows no tooltip, one 120 wide
    // does.
    const auto needed = getFont().getStringWidthFloat (getText()) * scale;
    const auto tip = getText().isNotEmpty() && needed > room ? getText() : juce::String();

    if (getTooltip() != tip)
        setTooltip (tip);
}

void NamableObjectLabel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* o = object.get(); o != nullptr && source == static_cast<juce::ChangeBroadcaster*> (o))
        refresh();
}

void NamableObjectLabel::visibilityChanged()
{
    // This also runs when the label is hidden, hence the test for visibility. Clearing the request
    // keeps the editor from opening again at the next show.
    if (auto* o = object.get(); o != nullptr && o->isRenameRequested() && isVisible())
    {
        grabKeyboardFocus();
        showEditor();
        o->clearRenameRequest();
    }
}

void NamableObjectLabel::resized()
{
    juce::Label::resized();
    updateTooltip();

    if (auto* editor = getCurrentTextEditor())
        editor->setBounds (getLocalBounds());
}

} // namespace tarq::gui
