// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlAbleFactory.h"

namespace tarq::core
{

// Registers factories, picks one by element or by number, and builds products that remember their
// maker. Both ways of picking end in createNamedProduct(), which links the product to its factory.
// The flat factory list owns the factories and defines their numbers, while categories only point
// into it for the menu. Products refer to their factory weakly, so they can outlive it.
XmlAbleFactoryProduct::~XmlAbleFactoryProduct() = default;

juce::String XmlAbleFactoryProduct::getIconName() const
{
    if (auto* f = factory.get())
        return f->getIconName();

    return "star";
}

void XmlAbleFactoryProduct::setFactory (XmlAbleFactory* madeBy)
{
    factory = madeBy;
}

XmlAbleFactory::XmlAbleFactory (const juce::String& factoryName)
    : name (factoryName)
{
}

XmlAbleFactory::~XmlAbleFactory()
{
    masterReference.clear();
}

std::unique_ptr<XmlAbleFactoryProduct> XmlAbleFactory::createNamedProduct (const juce::XmlElement* element)
{
    auto product = createProduct (element);

    if (product == nullptr)
        return {};

    product->setFactory (this);

    // A product made from an element keeps its empty name here, as the caller has yet to read that
    // element.
    if (element == nullptr && product->getName().isEmpty())
        product->setName (getName());

    return product;
}

XmlAbleFactoryManager::~XmlAbleFactoryManager()
{
    // Deletes the categories but not their factories, which they hold as plain pointers.
    categories.clear (true);

    for (int i = factories.size(); --i >= 0;)
        delete factories.removeAndReturn (i);
}

void XmlAbleFactoryManager::addFactory (XmlAbleFactory* factory, const juce::String& categoryName)
{
    if (factory == nullptr)
        return;

    // Keeps one entry per factory even when it is added under several categories; a second entry
    // would make the destructor delete it twice.
    factories.addIfNotAlreadyThere (factory);

    for (int i = categories.size(); --i >= 0;)
    {
        if (categories.getUnchecked (i)->name == categoryName)
        {
            categories.getUnchecked (i)->factories.addIfNotAlreadyThere (factory);
            return;
        }
    }

    auto* category = categories.add (new Category());
    category->name = categoryName;
    category->factories.add (factory);
}

XmlAbleFactory* XmlAbleFactoryManager::findFactory (const juce::XmlElement& element) const
{
    // Searches from the end, so when two factories accept an element the later registration wins.
    for (int i = factories.size(); --i >= 0;)
        if (factories.getUnchecked (i)->canCreate (element))
            return factories.getUnchecked (i);

    return nullptr;
}

std::unique_ptr<XmlAbleFactoryProduct> XmlAbleFactoryManager::createProduct (const juce::XmlElement& element) const
{
    if (auto* factory = findFactory (element))
        return factory->createNamedProduct (&element);

    return {};
}

std::unique_ptr<XmlAbleFactoryProduct> XmlAbleFactoryManager::createProductByIndex (int number) const
{
    if (number < 1 || number > factories.size())
        return {};

    // Menu id 2 belongs to position 0: the caller passes 1, and 1 - 1 reads the first factory.
    return factories.getUnchecked (number - 1)->createNamedProduct (nullptr);
}

juce::StringArray XmlAbleFactoryManager::getCategoryNames() const
{
    juce::StringArray names;

    for (auto* category : categories)
        names.add (category->name);

    return names;
}

juce::String XmlAbleFactoryManager::getCategoryName (int index) const
{
    // An index outside the range yields a null pointer from OwnedArray.
    if (auto* category = categories[index])
        return category->name;

    return {};
}

juce::Array<XmlAbleFactory*> XmlAbleFactoryManager::getCategoryFactories (int index) const
{
    if (auto* category = categories[index])
        return category->factories;

    return {};
}

void XmlAbleFactoryManager::addToMenu (juce::PopupMenu& menu, int flags) const
{
    for (auto* category : categories)
    {
        juce::PopupMenu sub;

        // Ids come from the position in the whole list, not in the category: a factory at position
        // 3 gets id 5 in whichever sub-menu it appears.
        for (auto* factory : category->factories)
            if (factory->isAvailable (flags))
                sub.addItem (menuIdForIndex (factories.indexOf (factory)), factory->getName());

        if (sub.getNumItems() > 0)
            menu.addSubMenu (category->name, sub);
    }
}

} // namespace tarq::core
