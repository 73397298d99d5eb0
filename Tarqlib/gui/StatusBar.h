// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BevelOverlayComp.h"
#include "HelpRenderer.h"

namespace tarq::gui
{

/** The inline help bar at the bottom of the editor (component ID "InlineHelpBar"). The editor
    window puts the help it shows into it. As a help renderer it does nothing, so the controls
    inside it (the slider of a help panel) never replace its content. [message thread] */
class StatusBar : public HelpRenderer,
                  public BevelOverlayComp
{
public:
    static constexpr const char* componentId = "InlineHelpBar";

    StatusBar();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};

/** Formatted help text laid out for a maximum width; the component takes the layout's size.
    [message thread] */
class RichTextComp : public juce::Component
{
public:
    RichTextComp (const juce::AttributedString& text, int maximumWidth);

    const juce::TextLayout& getLayout() const noexcept  { return layout; }

    void paint (juce::Graphics& g) override;

private:
    juce::TextLayout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RichTextComp)
};

} // namespace tarq::gui
