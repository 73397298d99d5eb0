// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/fx/MultiFXChainElement.h"

#include "Tarqlib/core/XmlAbleFactory.h"

#include <functional>
#include <memory>
#include <typeinfo>

namespace tarq::fx
{

/** Makes one kind of chain element. All element types share the element tag, so a factory
    recognises its elements by their "typename" attribute, which holds the factory's type name
    exactly (case and spaces included).

    The type name is the factory's stored name; getName() is the menu text and the name of a new
    element. They are the same for every type except one that overrides getName().
    [message thread]
*/
class MultiFXChainElementFactory : public core::XmlAbleFactoryT<MultiFXChainElement>
{
public:
    explicit MultiFXChainElementFactory (const juce::String& typeName);
    ~MultiFXChainElementFactory() override;

    /** Whether the element's "typename" (empty when missing) equals the type name exactly. */
    bool canCreate (const juce::XmlElement& element) const override;

    /** The name stored as "typename". */
    juce::String getElementTypeName() const             { return XmlAbleFactory::getName(); }

    /** flags != 0 asks for a type that runs once per voice. */
    bool isAvailable (int perVoiceRequired) const override;

    /** createElement(). */
    std::unique_ptr<core::XmlAbleFactoryProduct> createProduct (const juce::XmlElement* element) override;

    /** A new element of the factory's type. */
    virtual std::unique_ptr<MultiFXChainElement> createElement() = 0;

    /** createNamedProduct() as an element: the product knows its factory; a new element without
        a name takes the factory's name. */
    std::unique_ptr<MultiFXChainElement> createTypedProduct (const juce::XmlElement* element);

    /** The type name in lower case when the icon sheet has that icon, else "fx". Most types
        return a fixed icon id instead. */
    juce::String getIconName() const override;

    /** Whether the type may run in a chain that runs once per voice; false here. */
    virtual bool isPerVoiceCapable() const              { return false; }

    /** Whether the element is exactly of the class this factory makes (not a class derived
        from it); false here. */
    virtual bool makesElementsLike (const MultiFXChainElement&) const  { return false; }

    /** Installs the icon sheet's test for an icon id (the GUI does; until then no id exists).
        [message thread] */
    static void setIconLookup (std::function<bool (const juce::String& iconId)> hasIcon);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiFXChainElementFactory)
};

/** A factory for the element class E, with its name, icon and per-voice capability. */
template <class E>
class MultiFXChainElementFactoryT : public MultiFXChainElementFactory
{
public:
    MultiFXChainElementFactoryT (const juce::String& typeName, const juce::String& iconId, bool canRunPerVoice)
        : MultiFXChainElementFactory (typeName), icon (iconId), perVoice (canRunPerVoice)
    {
    }

    std::unique_ptr<MultiFXChainElement> createElement() override  { return std::make_unique<E>(); }
    juce::String getIconName() const override       { return icon.isNotEmpty() ? icon : MultiFXChainElementFactory::getIconName(); }
    bool isPerVoiceCapable() const override         { return perVoice; }
    bool makesElementsLike (const MultiFXChainElement& element) const override  { return typeid (element) == typeid (E); }

private:
    juce::String icon;
    bool perVoice;
};

} // namespace tarq::fx
