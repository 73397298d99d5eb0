// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXChainElementFactory.h"

namespace tarq::fx
{

namespace
{
    std::function<bool (const juce::String&)>& iconLookup()
    {
        static std::function<bool (const juce::String&)> lookup;
        return lookup;
    }
}

MultiFXChainElementFactory::MultiFXChainElementFactory (const juce::String& typeName)
    : XmlAbleFactoryT<MultiFXChainElement> (typeName)
{
}

MultiFXChainElementFactory::~MultiFXChainElementFactory() = default;

bool MultiFXChainElementFactory::canCreate (const juce::XmlElement& element) const
{
    return element.getStringAttribute ("typename") == getElementTypeName();
}

bool MultiFXChainElementFactory::isAvailable (int perVoiceRequired) const
{
    // Zero accepts every type. Any other value asks isPerVoiceCapable(), which this base answers
    // with false, so a type is offered to per-voice chains only once it opts in.
    return perVoiceRequired == 0 || isPerVoiceCapable();
}

std::unique_ptr<core::XmlAbleFactoryProduct> MultiFXChainElementFactory::createProduct (const juce::XmlElement*)
{
    return createElement();
}

std::unique_ptr<MultiFXChainElement> MultiFXChainElementFactory::createTypedProduct (const juce::XmlElement* element)
{
    auto product = createNamedProduct (element);

    if (auto* typed = dynamic_cast<MultiFXChainElement*> (product.get()))
    {
        // Ownership moves only after the cast has succeeded: when it fails, product still holds
        // the object and deletes it on return.
        product.release();
        return std::unique_ptr<MultiFXChainElement> (typed);
    }

    return {};
}

juce::String MultiFXChainElementFactory::getIconName() const
{
    // Built from the stored type name, not getName(), so a type that overrides its menu text keeps
    // its icon: "Reverb" asks for "reverb".
    const auto id = getElementTypeName().toLowerCase();

    if (auto& hasIcon = iconLookup(); hasIcon != nullptr && hasIcon (id))
        return id;

    return "fx";
}

void MultiFXChainElementFactory::setIconLookup (std::function<bool (const juce::String&)> hasIcon)
{
    iconLookup() = std::move (hasIcon);
}

} // namespace tarq::fx
