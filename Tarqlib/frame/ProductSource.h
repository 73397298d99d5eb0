// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::frame
{

class Product;

/** Lets a view reach the product it belongs to: the view walks up its parents to the first one
    that is a ProductSource (the editor window). [message thread] */
class ProductSource
{
public:
    virtual ~ProductSource() = default;

    /** The product, or null once it has gone. */
    virtual Product* getProduct() = 0;

    /** The product of the nearest source among the component's parents (not the component
        itself), or null. */
    static Product* findProduct (const juce::Component* component);
};

} // namespace tarq::frame
