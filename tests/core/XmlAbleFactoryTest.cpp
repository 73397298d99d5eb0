// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/XmlAbleFactory.h"

#include <gtest/gtest.h>

using namespace tarq::core;

namespace
{
    // A product that remembers the name of the factory that made it, so that a test can tell which
    // one the manager chose. Reading and writing do nothing, because no test here depends on
    // stored content.
    class RoutingNode : public XmlAbleFactoryProduct
    {
        TARQ_XMLABLE (RoutingNode)

    public:
        explicit RoutingNode (juce::String made) : madeBy (std::move (made)) {}

        juce::String getName() const override                  { return name; }
        void setName (const juce::String& n) override          { name = n; }
        void writeXmlAttributes (juce::XmlElement&, int) override {}
        void readXmlAttributes (const juce::XmlElement&, int, TarqHistory*) override {}

        juce::String name, madeBy;
    };

    class NodeFactory : public XmlAbleFactoryT<RoutingNode>
    {
    public:
        NodeFactory (const juce::String& n, juce::String icon = {}) : XmlAbleFactoryT (n), iconName (std::move (icon)) {}

        // Does not look at the element. The product's name is left empty here and is set, if at
        // all, by createNamedProduct().
        std::unique_ptr<XmlAbleFactoryProduct> createProduct (const juce::XmlElement*) override
        {
            return std::make_unique<RoutingNode> (getName());
        }

        // An empty icon name means that none was given and leads to the base class's answer,
        // "star".
        juce::String getIconName() const override  { return iconName.isEmpty() ? XmlAbleFactory::getIconName() : iconName; }
        // False for one combination only: a factory named "hidden" asked with the flags 99.
        bool isAvailable (int flags) const override  { return flags != 99 || getName() != "hidden"; }

        juce::String iconName;
    };

    // The manager picks a factory by this tag. An element with another tag, such as "bus", gets no
    // product.
    std::unique_ptr<juce::XmlElement> nodeElement()
    {
        return std::make_unique<juce::XmlElement> ("RoutingNode");
    }
}

TEST (XmlAbleFactory, TheLastRegisteredFactoryWins)
{
    XmlAbleFactoryManagerT<RoutingNode> manager;
    manager.addFactory (new NodeFactory ("first"), "nodes");
    manager.addFactory (new NodeFactory ("second"), "nodes");

    auto product = manager.create (*nodeElement());
    ASSERT_NE (product, nullptr);
    EXPECT_EQ (product->madeBy, "second");
    // getFactory() counts from 0, so 1 is the second factory added. createByIndex() counts from 1.
    EXPECT_EQ (product->getFactory(), manager.getFactory (1));

    EXPECT_EQ (manager.create (juce::XmlElement ("bus")), nullptr);
}

TEST (XmlAbleFactory, NamingFollowsWhetherAnElementWasGiven)
{
    NodeFactory factory ("Mixer");

    auto fromNothing = factory.createNamedProduct (nullptr);
    EXPECT_EQ (fromNothing->getName(), "Mixer");

    // A product made for an element stays unnamed, as its name is expected to come from reading
    // that element. Only a product made from nothing takes the factory's name.
    auto fromElement = factory.createNamedProduct (nodeElement().get());
    EXPECT_EQ (fromElement->getName(), "");
    EXPECT_EQ (fromElement->getFactory(), &factory);
}

TEST (XmlAbleFactory, CreateByIndexCountsFromOne)
{
    XmlAbleFactoryManagerT<RoutingNode> manager;
    manager.addFactory (new NodeFactory ("a"), "one");
    manager.addFactory (new NodeFactory ("b"), "two");

    // With two factories the valid indices are 1 and 2. Others, including 0 and negative ones,
    // answer null.
    EXPECT_EQ (manager.createByIndex (0), nullptr);
    EXPECT_EQ (manager.createByIndex (3), nullptr);
    EXPECT_EQ (manager.createByIndex (-5), nullptr);
    EXPECT_EQ (manager.createByIndex (1)->madeBy, "a");
    EXPECT_EQ (manager.createByIndex (2)->getName(), "b");
}

TEST (XmlAbleFactory, IconsComeFromTheFactory)
{
    NodeFactory plain ("plain"), fancy ("fancy", "filter");

    EXPECT_EQ (plain.createNamedProduct (nullptr)->getIconName(), "star");
    EXPECT_EQ (fancy.createNamedProduct (nullptr)->getIconName(), "filter");

    RoutingNode orphan ("none");
    // A product without a factory cannot ask one for its icon and answers the same "star".
    EXPECT_EQ (orphan.getIconName(), "star");
}

TEST (XmlAbleFactory, ProductsOutliveTheirFactory)
{
    std::unique_ptr<XmlAbleFactoryProduct> product;

    {
        // The factory dies with this block while the product lives on. The product must not keep a
        // dangling pointer: it then reports no factory, and its icon changes from "filter" to
        // "star".
        NodeFactory factory ("gone", "filter");
        product = factory.createNamedProduct (nullptr);
    }

    EXPECT_EQ (product->getFactory(), nullptr);
    EXPECT_EQ (product->getIconName(), "star");
}

TEST (XmlAbleFactory, CategoriesAreMatchedExactlyAndEachFactoryOwnedOnce)
{
    XmlAbleFactoryManagerT<RoutingNode> manager;
    auto* shared = new NodeFactory ("shared");
    manager.addFactory (shared, "Dynamics");
    manager.addFactory (new NodeFactory ("other"), "dynamics");
    manager.addFactory (shared, "Filters");   // the same factory under a second category
    manager.addFactory (shared, "Dynamics");  // and again: no duplicate

    // Two different factories, although four were added. Categories are listed in order of first
    // use, and names that differ in case stay separate.
    EXPECT_EQ (manager.getNumFactories(), 2);
    EXPECT_EQ (manager.getCategoryNames(), juce::StringArray ({ "Dynamics", "dynamics", "Filters" }));
    // Deleting the manager deletes "shared" once (AddressSanitizer would report a double delete).
}

TEST (XmlAbleFactory, MenuOffersAvailableFactoriesWithTheirIds)
{
    XmlAbleFactoryManagerT<RoutingNode> manager;
    manager.addFactory (new NodeFactory ("a"), "one");
    manager.addFactory (new NodeFactory ("hidden"), "two");

    juce::PopupMenu menu;
    manager.addToMenu (menu, 99);

    // Visits the top level only, where each item is a category with its factories in a submenu.
    juce::PopupMenu::MenuItemIterator categories (menu);
    ASSERT_TRUE (categories.next());
    EXPECT_EQ (categories.getItem().text, "one");
    ASSERT_NE (categories.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator entries (*categories.getItem().subMenu);
    ASSERT_TRUE (entries.next());
    // The menu id is one more than the index for createByIndex(): "a" has index 1 and id 2, so a
    // caller subtracts 1 from the chosen id.
    EXPECT_EQ (entries.getItem().itemID, 2);
    EXPECT_EQ (manager.createByIndex (entries.getItem().itemID - 1)->madeBy, "a");
    EXPECT_FALSE (categories.next());  // "two" has nothing available for these flags
}
