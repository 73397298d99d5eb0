// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterGroup.h"

#include "CompPopup.h"
#include "ParameterSlider.h"
#include "TobbelLook.h"

namespace tarq::gui
{

// Builds the content of the shared popup, a slider for one parameter, and puts it on show. The
// content answers requests for history and lock by searching from the widget that opened it, so
// edits in the popup use the same ones as that widget. The widget may be deleted while the popup
// lives, so it is held by a safe pointer.
ParameterPopup::ParameterPopup (core::Parameter* p, juce::Component* openedBy)
    : parameter (p), widget (openedBy),
      slider (std::make_unique<ParameterSlider> (p, juce::String(), true))
{
    addAndMakeVisible (*slider);
    const auto& look = *TobbelLook::getInstance();
    setSize (juce::jmax (4 * look.widthUnit, openedBy != nullptr ? openedBy->getWidth() : 0), look.rowHeight);
}

ParameterPopup::~ParameterPopup() = default;

core::TarqHistory* ParameterPopup::getHistory()
{
    return core::HistorySource::findHistory (widget.getComponent());
}

juce::CriticalSection& ParameterPopup::getLock()
{
    if (auto* w = widget.getComponent())
        return core::LockSource::findLock (*w);

    // Callers need a lock to hold even when the widget is gone.
    return core::LockSource::getFallbackLock();
}

void ParameterPopup::resized()
{
    slider->setBounds (getLocalBounds());
}

//==============================================================================
ParameterGroup& ParameterGroup::findGroup (juce::Component* component)
{
    // The search starts at the parent, so a component that is itself a group does not find itself.
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr; c = c->getParentComponent())
        if (auto* group = dynamic_cast<ParameterGroup*> (c))
            return *group;

    static ParameterGroup defaultGroup;
    return defaultGroup;
}

void ParameterGroup::showPopup (core::Parameter* parameter, juce::Component* widget, bool grabFocus)
{
    auto* popup = CompPopup::getInstance();

    if (popup == nullptr)
        return;

    auto* shown = dynamic_cast<ParameterPopup*> (popup->getContent());

    if (shown != nullptr && shown->getParameter() == parameter)
    {
        // Null content keeps the slider already shown.
        CompPopup::showFor (nullptr, widget);
    }
    else
    {
        shown = new ParameterPopup (parameter, widget);
        CompPopup::showFor (shown, widget);
    }

    if (grabFocus)
    {
        shown->getSlider().showEditor();
        // The popup's timer hides it, which would cut off typing in the editor just opened.
        popup->stopTimer();
    }
}

} // namespace tarq::gui
