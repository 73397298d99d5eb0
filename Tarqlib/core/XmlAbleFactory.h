// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Mixins.h"
#include "NamedObject.h"
#include "XmlAble.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tarq::core
{

class XmlAbleFactory;

/** The base of every object that a factory makes; it remembers its factory and takes its icon
    from it. */
class XmlAbleFactoryProduct : public virtual XmlAble,
                              public virtual NamableObject,
                              public virtual IconSource
{
public:
    ~XmlAbleFactoryProduct() override;

    /** The factory's icon, or "star" for an object that no factory made (or whose factory is gone). */
    juce::String getIconName() const override;

    XmlAbleFactory* getFactory() const                    { return factory.get(); }
    void setFactory (XmlAbleFactory* madeBy);

private:
    juce::WeakReference<XmlAbleFactory> factory;
};

/** Makes one kind of object from an element, or from nothing for a new object picked in a menu. */
class XmlAbleFactory : public virtual NamedObject
{
public:
    explicit XmlAbleFactory (const juce::String& factoryName);
    ~XmlAbleFactory() override;

    /** Whether this factory makes the object that the element describes. */
    virtual bool canCreate (const juce::XmlElement& element) const = 0;

    juce::String getName() const override  { return name; }

    /** Whether the manager's menu offers this factory for the caller's flags. */
    virtual bool isAvailable (int /*flags*/) const  { return true; }

    /** Makes a new product; reads nothing of the element yet. */
    virtual std::unique_ptr<XmlAbleFactoryProduct> createProduct (const juce::XmlElement* element) = 0;

    /** Makes a product that knows its factory; a product made without an element and without a
        name takes the factory's name. Reading the element is the caller's next step. */
    virtual std::unique_ptr<XmlAbleFactoryProduct> createNamedProduct (const juce::XmlElement* element);

    virtual juce::String getIconName() const  { return "star"; }

private:
    juce::String name;

    JUCE_DECLARE_WEAK_REFERENCEABLE (XmlAbleFactory)
    JUCE_DECLARE_NON_COPYABLE (XmlAbleFactory)
};

/** A factory for a product family T, accepting elements whose tag is T's type name (ignoring
    case); subclasses narrow the test further. */
template <typename T>
class XmlAbleFactoryT : public XmlAbleFactory
{
public:
    using XmlAbleFactory::XmlAbleFactory;

    bool canCreate (const juce::XmlElement& element) const override
    {
        return element.getTagName().equalsIgnoreCase (T::getClassTypeString());
    }
};

/** The factories of one family in named categories, owned here and deleted at shutdown. */
class XmlAbleFactoryManager : public juce::DeletedAtShutdown
{
public:
    XmlAbleFactoryManager() = default;
    ~XmlAbleFactoryManager() override;

    /** Registers and takes ownership of a factory under a category (matched case-sensitively);
        a category is made when there is none of that name. Adding a factory again only adds it
        to the category. */
    void addFactory (XmlAbleFactory* factory, const juce::String& categoryName);

    /** The last registered factory that accepts the element, or null. */
    XmlAbleFactory* findFactory (const juce::XmlElement& element) const;

    /** The product of the factory that accepts the element, or null. */
    std::unique_ptr<XmlAbleFactoryProduct> createProduct (const juce::XmlElement& element) const;

    /** A new product of the factory at position number - 1 (numbers from 1); null outside. */
    std::unique_ptr<XmlAbleFactoryProduct> createProductByIndex (int number) const;

    int getNumFactories() const                          { return factories.size(); }
    XmlAbleFactory* getFactory (int index) const         { return factories[index]; }
    juce::StringArray getCategoryNames() const;
    int getNumCategories() const                         { return categories.size(); }

    /** The name of a category; empty outside the range. */
    juce::String getCategoryName (int index) const;

    /** The factories of a category, in registration order; empty outside the range. */
    juce::Array<XmlAbleFactory*> getCategoryFactories (int index) const;

    /** Fills a menu with one sub-menu per category of the factories available for the flags;
        an entry's id is the factory's position + 2 (so createProductByIndex (id - 1)). */
    void addToMenu (juce::PopupMenu& menu, int flags) const;

    /** The id that addToMenu gives to an entry. */
    static int menuIdForIndex (int index)                { return index + 2; }

private:
    struct Category
    {
        juce::String name;
        juce::Array<XmlAbleFactory*> factories;
    };

    juce::OwnedArray<Category> categories;
    juce::Array<XmlAbleFactory*> factories;  // registration order; each factory owned once, here

    JUCE_DECLARE_NON_COPYABLE (XmlAbleFactoryManager)
};

/** The manager of one product family T. */
template <typename T>
class XmlAbleFactoryManagerT : public XmlAbleFactoryManager
{
public:
    /** The product of the factory that accepts the element, or null. */
    std::unique_ptr<T> create (const juce::XmlElement& element) const  { return cast (createProduct (element)); }

    /** A new product of the factory at position number - 1; null outside 1 to the count. */
    std::unique_ptr<T> createByIndex (int number) const              { return cast (createProductByIndex (number)); }

private:
    static std::unique_ptr<T> cast (std::unique_ptr<XmlAbleFactoryProduct> product)
    {
        if (auto* typed = dynamic_cast<T*> (product.get()))
        {
            product.release();
            return std::unique_ptr<T> (typed);
        }

        return {};
    }
};

} // namespace tarq::core
