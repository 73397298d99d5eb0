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

    /** Adds the rows as one titled section, each row 20 pixels high in the label text colour of
        the look-and-feel; without rows the panel stays as it was. */
    virtual void addToPropertyPanel (juce::PropertyPanel& panel);
};

} // namespace tarq::frame
