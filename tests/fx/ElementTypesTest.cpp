// SPDX-License-Identifier: GPL-3.0-or-later
// The product's element types as registered: each type at its row of the type table (name,
// category, icon, per voice), in table order; each chosen from a chain's add menu; each stored
// and restored with its "typename" and parameter values.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    /** The product's type table, in registration order: (type name, menu name, category, icon,
        runs per voice). Types that are not built yet are simply not registered. */
    struct TypeRow { const char* typeName; const char* menuName; const char* category; const char* icon; bool perVoice; };

    // The order of the rows is itself under test, because EveryTypeAtItsRowInTableOrder turns a
    // row's place in this array into a number. A new row therefore belongs where
    // registerElementTypes() registers its type, not at the end by habit.
    constexpr TypeRow typeTable[] = {
        { "EQBand", "EQBand", "filter", "eq", false },
        { "Stereo Amp", "Stereo Amp", "util", "stereo", true },
        { "SVF", "SVF", "filter", "svf", true },
        { "StereoDelay", "StereoDelay", "util", "fx", false },
        { "Bitcrusher", "Bitcrusher", "distortion", "bitcrush", true },
        { "Sample Reducer", "Sample Reducer", "distortion", "fx", true },
        { "Snibsnib", "Snibsnib", "dynamic", "SnibsnibIcon", false },
        { "BLORF", "BLORF", "dynamic", "blorfIcon", false },
        { "u-vorn", "u-vorn", "distortion", "uvornIcon", true },
        { "Pelumar", "Pelumar", "dynamic", "Pelumaricon", false },
        { "GR-U-M-E", "GR-U-M-E", "dynamic", "GR-U-M-Eicon", false },
        { "Ommatavel", "Ommatavel", "filter", "ommatavel", false },
        { "Transient", "Transient", "dynamic", "transient", true },
        { "SplitChain", "SplitChain", "util", "splitChain", false },
        { "MultiFxChain", "SubChain", "util", "subChain", false },
        { "Saturation", "Saturation", "distortion", "saturation", true },
    };

    /** The simple effects, with a non-default value for each of their parameters. */
    struct StoredType { const char* typeName; std::vector<std::pair<const char*, double>> values; };

    // Each value must differ from the one a new element starts with, as
    // StoredAndRestoredWithTheirValues asserts, and each type name must also have a row in
    // typeTable, since ChosenFromTheAddMenu looks it up there.
    const std::vector<StoredType>& simpleEffects()
    {
        static const std::vector<StoredType> types {
            { "StereoDelay", { { "left", 0.3 }, { "right", 0.7 } } },
            { "Bitcrusher", { { "bitdepth", 0.25 } } },
            { "Sample Reducer", { { "rate", 11025.0 } } },
            { "Saturation", { { "threshold", -12.0 }, { "type", 1.0 }, { "mix", 0.6 } } },
            { "Transient", { { "attack", 0.5 }, { "sustain", -0.25 } } },
        };

        return types;
    }

    // Answers a pointer into typeTable itself, so that a caller can subtract typeTable to get the
    // row number. A name without a row gives nullptr.
    const TypeRow* findRow (const juce::String& typeName)
    {
        for (const auto& row : typeTable)
            if (typeName == row.typeName)
                return &row;

        return nullptr;
    }

    // Finds the category by asking each one whether it holds this very factory object, compared by
    // address. A factory in no category gives an empty string, which matches no row of the table.
    juce::String categoryOf (const fx::MultiFXChainElemtentManager& registry, const fx::MultiFXChainElementFactory* f)
    {
        for (int c = 0; c < registry.getNumCategories(); ++c)
            if (registry.getCategoryFactories (c).contains (const_cast<fx::MultiFXChainElementFactory*> (f)))
                return registry.getCategoryName (c);

        return {};
    }

    // The pointer still belongs to the element, and is nullptr if no parameter has exactly this
    // name.
    core::Parameter* parameterNamed (fx::MultiFXChainElement& e, const juce::String& name)
    {
        for (auto* p : e.getParameters())
            if (p->getName() == name)
                return p;

        return nullptr;
    }
}

TEST (ElementTypes, EveryTypeAtItsRowInTableOrder)
{
    // The icon sheet holds the lower-case forms of "Ommatavel" and "Saturation" only.
    fx::MultiFXChainElementFactory::setIconLookup ([] (const juce::String& id) { return id == "ommatavel" || id == "saturation"; });

    // A registry of its own, not the shared instance: registerTestElementTypes() adds test
    // elements to that one, and they have no row in typeTable.
    fx::MultiFXChainElemtentManager registry;
    fx::registerElementTypes (registry);
    juce::StringArray registered;
    // Starts below the first row, so that row 0 passes the strict comparison.
    int lastRow = -1;

    for (int i = 0; i < registry.getNumFactories(); ++i)
    {
        auto* factory = registry.getElementFactory (i);
        const auto typeName = factory->getElementTypeName();
        SCOPED_TRACE (typeName);
        const auto* row = findRow (typeName);
        ASSERT_NE (row, nullptr);

        // Strictly rising row numbers rule out both a wrong order and a type registered twice,
        // while gaps are allowed. Rows 0, 2, 3 pass; 0, 2, 1 fail at the third factory.
        const int rowIndex = (int) (row - typeTable);
        EXPECT_GT (rowIndex, lastRow);
        lastRow = rowIndex;

        EXPECT_EQ (factory->getName(), row->menuName);
        EXPECT_EQ (categoryOf (registry, factory), row->category);
        EXPECT_EQ (factory->getIconName(), row->icon);
        EXPECT_EQ (factory->isPerVoiceCapable(), row->perVoice);
        registered.add (typeName);
    }

    // The lookup is static, so it is cleared here to keep this test's two-icon answer away from
    // later tests.
    fx::MultiFXChainElementFactory::setIconLookup (nullptr);

    // The loop above accepts a type that is absent; this one insists that the simple effects are
    // there.
    for (const auto& t : simpleEffects())
        EXPECT_TRUE (registered.contains (t.typeName)) << t.typeName;
}

TEST (ElementTypes, ChosenFromTheAddMenu)
{
    registerTestElementTypes();

    for (const auto& t : simpleEffects())
    {
        SCOPED_TRACE (t.typeName);
        const auto* row = findRow (t.typeName);
        ASSERT_NE (row, nullptr);
        // Menu texts carry the category in front, for example "distortion > Bitcrusher", while
        // chooseItem() below is given the menu name alone.
        const auto entry = juce::String (row->category) + " > " + row->menuName;

        // New for every type, so that request 0 is the per-sample chain's menu and request 1 the
        // voice chain's.
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);

        fx::MultiFXChain chain (false);
        // The choice is scripted before addNewItem() asks for it, and the chain is looked at only
        // after the answers have been delivered.
        choices.chooseItem (row->menuName);
        chain.addNewItem (nullptr);
        choices.deliverPendingAnswers();
        EXPECT_TRUE (choices.getProblems().isEmpty());
        ASSERT_EQ (chain.getNumItems(), 1);
        EXPECT_EQ (chain.getTypedItem (0)->getElementTypeName(), t.typeName);
        EXPECT_TRUE (choices.getRequests()[0].getMenuTexts().contains (entry));

        // A per-voice chain offers the type exactly when it runs per voice.
        fx::MultiFXChain voiceChain (true);
        // The second menu is only read for its entries, so it is dismissed and nothing is chosen
        // from it.
        choices.dismissMenu();
        voiceChain.addNewItem (nullptr);
        choices.deliverPendingAnswers();
        // An equality, so it works in both directions: "Bitcrusher" must be listed for the voice
        // chain and "StereoDelay" must not.
        EXPECT_EQ (choices.getRequests()[1].getMenuTexts().contains (entry), row->perVoice);
    }
}

TEST (ElementTypes, StoredAndRestoredWithTheirValues)
{
    registerTestElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    for (const auto& t : simpleEffects())
    {
        SCOPED_TRACE (t.typeName);
        // A bare request with nothing but the type name, so the original starts without any stored
        // values.
        juce::XmlElement request ("multifxchainelement");
        request.setAttribute ("typename", t.typeName);
        auto original = registry.createFromXml (request);
        ASSERT_NE (original, nullptr);

        for (auto [name, value] : t.values)
        {
            auto* p = parameterNamed (*original, name);
            ASSERT_NE (p, nullptr) << name;
            // If the value were already in place, a restore that did nothing would pass the
            // comparison at the end.
            ASSERT_NE (p->getValue(), value) << name;
            p->setValue (value);
        }

        juce::XmlElement parent ("state");
        // The element is written as child 0 of a parent, because restoreFromXml() below takes the
        // parent and an index, not the child itself.
        original->addToXml (parent, 0);
        auto* xml = parent.getChildElement (0);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("typename"), t.typeName);

        auto copy = registry.createFromXml (*xml);
        ASSERT_NE (copy, nullptr);
        copy->restoreFromXml (parent, 0, nullptr);
        EXPECT_EQ (copy->getElementTypeName(), t.typeName);
        EXPECT_EQ (copy->getName(), original->getName());

        for (auto [name, value] : t.values)
            EXPECT_DOUBLE_EQ (parameterNamed (*copy, name)->getValue(), value) << name;
    }

    // A new reducer is named "Reducer", not after its type.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);

    // Menu indices run from 1 to the number of factories inclusive, unlike the indices from 0 of
    // getElementFactory(). An index that makes no element is skipped.
    for (int i = 1; i <= registry.getNumFactories(); ++i)
    {
        if (auto e = registry.createByMenuIndex (i); e != nullptr && e->getElementTypeName() == "Sample Reducer")
        {
            EXPECT_EQ (e->getName(), "Reducer");
        }
    }
}
