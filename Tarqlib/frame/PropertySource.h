// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::frame
{

/** Offers rows for a property panel under a section title: products, effects, factories and
    oversamplers show their settings this way. [message thread] */
class PropertySource
{
public:
    virtual ~PropertySource() = default;

    /** The section title; "properties" by default. */
    virtual juce::String getPropertySectionName()                { return "properties"; }

    /** New rows, owned by the caller; none by default. */
    virtual juce::Array<juce::PropertyComponent*> getPropertyComponents()  { return {}; }

    /** Adds the rows as one titled section (addSectionToPanel()); without rows the panel stays
        as it was. */
    virtual void addToPropertyPanel (juce::PropertyPanel& panel);

    /** Prepares the rows for the dark settings panels (20 pixels high, not opaque, nor are their
        own children, white labels) and adds them to the panel as one open section. The panel
        owns the rows. */
    static void addSectionToPanel (juce::PropertyPanel& panel, const juce::Array<juce::PropertyComponent*>& rows,
                                   const juce::String& title);
};

} // namespace tarq::frame
