// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductSource.h"

namespace tarq::frame
{

// Climbs from a view's parent towards the window; the nearest source ends the climb, even if the
// product it returns is null.
Product* ProductSource::findProduct (const juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    for (auto* parent = component->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* source = dynamic_cast<ProductSource*> (parent))
            return source->getProduct();

    return nullptr;
}

} // namespace tarq::frame
