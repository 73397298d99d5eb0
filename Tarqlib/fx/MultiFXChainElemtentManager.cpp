// SPDX-License-Identifier: GPL-3.0-or-later
#include "MultiFXChainElemtentManager.h"

#include "Tarqlib/fx/MultiFXSubChain.h"

#include "Tarqlib/gui/UserChoices.h"

namespace tarq::fx
{

namespace
{
    MultiFXChainElemtentManager::MenuIconMaker& menuIconMaker()
    {
        static MultiFXChainElemtentManager::MenuIconMaker maker;
        return maker;
    }
}

JUCE_IMPLEMENT_SINGLETON (MultiFXChainElemtentManager)

MultiFXChainElemtentManager::MultiFXChainElemtentManager() = default;

MultiFXChainElemtentManager::~MultiFXChainElemtentManager()
{
    // Clears the shared pointer only if it points at this object, so destroying a separately made
    // registry leaves the process-wide one in place.
    clearSingletonInstance();
}

void MultiFXChainElemtentManager::addFactory (MultiFXChainElementFactory* factory, const juce::String& categoryName)
{
    if (factory == nullptr)
        return;

    XmlAbleFactoryManager::addFactory (factory, categoryName);
}

MultiFXChainElementFactory* MultiFXChainElemtentManager::getElementFactory (int index) const
{
    // The loops that walk the registry take null as its end, so a factory of another class would
    // cut them short at its position.
    return dynamic_cast<MultiFXChainElementFactory*> (getFactory (index));
}

MultiFXChainElementFactory* MultiFXChainElemtentManager::findElementFactory (const juce::XmlElement& element) const
{
    return dynamic_cast<MultiFXChainElementFactory*> (findFactory (element));
}

MultiFXChainElementFactory* MultiFXChainElemtentManager::findElementFactory (const MultiFXChainElement& element) const
{
    MultiFXChainElementFactory* found = nullptr;

    // A match does not end the scan, because only a full pass can show that no second factory
    // makes the same class.
    for (int i = 0; auto* factory = getElementFactory (i); ++i)
    {
        if (! factory->makesElementsLike (element))
            continue;

        // Two types of one class: the element cannot tell which it is.
        if (found != nullptr)
            return nullptr;

        found = factory;
    }

    return found;
}

std::unique_ptr<MultiFXChainElement> MultiFXChainElemtentManager::createFromXml (const juce::XmlElement& element) const
{
    if (auto* factory = findElementFactory (element))
        return factory->createTypedProduct (&element);

    return {};
}

std::unique_ptr<MultiFXChainElement> MultiFXChainElemtentManager::createByMenuIndex (int number) const
{
    // Numbers here start at 1 while menu ids start at 2: the factory at position 0 is number 1
    // here but menu result 2.
    return createByIndex (number);
}

std::unique_ptr<MultiFXSubChain> MultiFXChainElemtentManager::createSubChain() const
{
    for (int i = 0; auto* factory = getElementFactory (i); ++i)
    {
        if (dynamic_cast<MultiFXSubChain::Factory*> (factory) == nullptr)
            continue;

        // createByIndex() counts from 1, so the factory at position 3 is asked for as 4.
        auto made = createByIndex (i + 1);

        // If the cast fails, made deletes the element and the search goes on with the next
        // factory.
        if (auto* subChain = dynamic_cast<MultiFXSubChain*> (made.get()))
        {
            made.release();
            return std::unique_ptr<MultiFXSubChain> (subChain);
        }
    }

    return {};
}

juce::Array<MultiFXChainElementFactory*> MultiFXChainElemtentManager::getCategoryFactories (int index) const
{
    juce::Array<MultiFXChainElementFactory*> typed;

    // The base class must be named: this method hides the inherited one, and an unqualified call
    // would recurse without end.
    for (auto* factory : XmlAbleFactoryManager::getCategoryFactories (index))
        if (auto* elementFactory = dynamic_cast<MultiFXChainElementFactory*> (factory))
            typed.add (elementFactory);

    return typed;
}

void MultiFXChainElemtentManager::addItem (juce::PopupMenu& menu, MultiFXChainElementFactory& factory) const
{
    juce::PopupMenu::Item item (factory.getName());
    int position = 0;

    // The id depends on the position in the whole registry, not in the category, so it is looked
    // up by address. An unregistered factory ends at getNumFactories(), whose id
    // createFromMenuResult() rejects.
    while (position < getNumFactories() && getFactory (position) != &factory)
        ++position;

    item.itemID = menuIdForIndex (position);

    if (auto& maker = menuIconMaker())
        item.image = maker (factory.getIconName());

    menu.addItem (std::move (item));
}

void MultiFXChainElemtentManager::fillMenu (juce::PopupMenu& menu, bool perVoiceRequired) const
{
    const int flags = perVoiceRequired ? 1 : 0;

    if (getNumCategories() == 1)
    {
        for (int i = 0; i < getNumFactories(); ++i)
            if (auto* factory = getElementFactory (i); factory != nullptr && factory->isAvailable (flags))
                addItem (menu, *factory);

        return;
    }

    // Counts down from the last category: with three, the order is 2, 1, 0. With none, the menu
    // stays empty.
    for (int c = getNumCategories(); --c >= 0;)
    {
        juce::PopupMenu sub;

        for (auto* factory : getCategoryFactories (c))
            if (factory->isAvailable (flags))
                addItem (sub, *factory);

        if (sub.getNumItems() > 0)
            menu.addSubMenu (getCategoryName (c), sub);
    }
}

std::unique_ptr<MultiFXChainElement> MultiFXChainElemtentManager::createFromMenuResult (int result) const
{
    // With five factories, results 2 to 6 are valid: 6 - 2 = 4 is the last position, while 1 gives
    // -1 and 7 gives 5, both outside.
    if (result == 0 || result - 2 < 0 || result - 2 >= getNumFactories())
        return {};

    if (auto* factory = getElementFactory (result - 2))
        return factory->createTypedProduct (nullptr);

    return {};
}

void MultiFXChainElemtentManager::showCreateMenu (bool perVoiceRequired, CreatedCallback onCreated) const
{
    juce::PopupMenu menu;
    fillMenu (menu, perVoiceRequired);

    // The answer may arrive after the registry is gone, so the callback holds a weak reference
    // rather than this. The const_cast is needed because the reference takes a non-const pointer.
    juce::WeakReference<MultiFXChainElemtentManager> self (const_cast<MultiFXChainElemtentManager*> (this));

    gui::UserChoices::getCurrent().showMenu (menu, [self, onCreated = std::move (onCreated)] (int result)
    {
        // Checked before anything is created, so no element is made that nobody would receive.
        if (onCreated == nullptr)
            return;

        auto* registry = self.get();
        // A registry that has gone is reported as null, just like a dismissed menu, so the caller
        // still gets its answer.
        onCreated (registry != nullptr ? registry->createFromMenuResult (result) : nullptr);
    });
}

void MultiFXChainElemtentManager::setMenuIconMaker (MenuIconMaker maker)
{
    // The maker is shared by all registries and read as each item is added, so a new one affects
    // only menus filled afterwards.
    menuIconMaker() = std::move (maker);
}

} // namespace tarq::fx
