// SPDX-License-Identifier: GPL-3.0-or-later
// The element registry: categories and menu ids, per-voice filtering, creation from "typename"
// (exact), from menu ids and menu results, and the product's registration happening once.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/ElementTypes.h"
#include "Tarqlib/fx/MultiFXChainElemtentManager.h"
#include "Tarqlib/fx/StereoAmp.h"
#include "Tarqlib/gui/ScriptedUserChoices.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    /** Test factories standing in for types of several categories, as the product registers
        them: (name, category, runs per voice). */
    struct Registration { const char* name; const char* category; bool perVoice; };

    // Order matters here: a category comes into being when its name is first used, and menu ids
    // follow the position in this table. SVF stands at position 2 and so gets id 4. Moving, adding
    // or removing a row changes the expected ids, category order and menu texts in the tests that
    // call fill().
    constexpr Registration registrations[] = {
        { "EQBand", "filter", false }, { "Stereo Amp", "util", true }, { "SVF", "filter", true },
        { "StereoDelay", "util", false }, { "Bitcrusher", "distortion", true }, { "Snibsnib", "dynamic", false },
        { "Transient", "dynamic", true },
    };

    void fill (fx::MultiFXChainElemtentManager& registry)
    {
        for (auto r : registrations)
            registry.addFactory (new GainElement::Factory (r.name, r.perVoice), r.category);
    }

    // Returns the texts of the menu that fillMenu() builds, read from the request that the
    // scripted choices record. The choices are made anew for each call, so request 0 is this menu,
    // whatever was shown before. The callback is empty because no item gets picked.
    juce::StringArray menuTexts (const fx::MultiFXChainElemtentManager& registry, bool perVoice)
    {
        gui::ScriptedUserChoices choices;
        gui::ScopedUserChoices scope (choices);
        juce::PopupMenu menu;
        registry.fillMenu (menu, perVoice);
        choices.showMenu (menu, [] (int) {});
        return choices.getRequests()[0].getMenuTexts();
    }

    juce::XmlElement elementOfType (const juce::String& typeName)
    {
        juce::XmlElement xml ("multifxchainelement");
        xml.setAttribute ("typename", typeName);
        return xml;
    }
}

// StereoDelay comes after SVF but joins the "util" category that Stereo Amp opened, so seven
// factories give four categories.
TEST (MultiFXChainElemtentManager, CategoriesInOrderOfCreation)
{
    fx::MultiFXChainElemtentManager registry;
    fill (registry);

    ASSERT_EQ (registry.getNumCategories(), 4);
    EXPECT_EQ (registry.getCategoryName (0), "filter");
    EXPECT_EQ (registry.getCategoryName (1), "util");
    EXPECT_EQ (registry.getCategoryName (2), "distortion");
    EXPECT_EQ (registry.getCategoryName (3), "dynamic");
    ASSERT_EQ (registry.getCategoryFactories (0).size(), 2);
    // The index counts within the category: EQBand is 0 and SVF is 1, although Stereo Amp was
    // registered between them.
    EXPECT_EQ (registry.getCategoryFactories (0)[1]->getName(), "SVF");
    EXPECT_EQ (registry.getNumFactories(), 7);
}

TEST (MultiFXChainElemtentManager, MenuHasOneSubmenuPerCategoryLastCreatedFirst)
{
    fx::MultiFXChainElemtentManager registry;
    fill (registry);

    // Only the categories are reversed. Inside a submenu the types keep their order of
    // registration, so Snibsnib stays ahead of Transient.
    EXPECT_EQ (menuTexts (registry, false).joinIntoString ("|"),
               "dynamic|dynamic > Snibsnib|dynamic > Transient|distortion|distortion > Bitcrusher"
               "|util|util > Stereo Amp|util > StereoDelay|filter|filter > EQBand|filter > SVF");

    // Per voice: only the types that can run once per voice.
    EXPECT_EQ (menuTexts (registry, true).joinIntoString ("|"),
               "dynamic|dynamic > Transient|distortion|distortion > Bitcrusher|util|util > Stereo Amp|filter|filter > SVF");

    // Shown a second time by hand, because menuTexts() returns only the texts and the ids have to
    // be read from the recorded entries.
    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    juce::PopupMenu menu;
    registry.fillMenu (menu, false);
    choices.showMenu (menu, [] (int) {});
    const auto& request = choices.getRequests()[0];

    // Ids are registration positions + 2.
    struct Case { const char* text; int id; };

    // Transient is the seventh registration, at position 6, so its id is 6 + 2 = 8. The ids run on
    // across categories and do not start again in each submenu.
    for (auto c : { Case { "EQBand", 2 }, Case { "Stereo Amp", 3 }, Case { "SVF", 4 }, Case { "Transient", 8 } })
    {
        SCOPED_TRACE (c.text);
        auto* entry = request.findMenuEntry (c.text);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->itemId, c.id);
    }
}

// With a single category there is no submenu level, so the texts lack the "util > " prefix.
TEST (MultiFXChainElemtentManager, OneCategoryGivesAFlatMenu)
{
    fx::MultiFXChainElemtentManager registry;
    registry.addFactory (new GainElement::Factory ("A", true), "util");
    registry.addFactory (new GainElement::Factory ("B", false), "util");

    EXPECT_EQ (menuTexts (registry, false).joinIntoString ("|"), "A|B");
    EXPECT_EQ (menuTexts (registry, true).joinIntoString ("|"), "A");
}

TEST (MultiFXChainElemtentManager, CreatesFromTypeNameExactly)
{
    // This test uses the shared instance, not a local registry, so what is registered here is
    // still there for tests that run later in the same process.
    registerTestElementTypes();
    auto& registry = *fx::MultiFXChainElemtentManager::getInstance();

    auto amp = registry.createFromXml (elementOfType ("Stereo Amp"));
    ASSERT_NE (amp, nullptr);
    // The name alone would not show which class was made, so the cast checks the concrete type as
    // well.
    EXPECT_NE (dynamic_cast<fx::StereoAmp*> (amp.get()), nullptr);
    EXPECT_EQ (amp->getElementTypeName(), "Stereo Amp");
    EXPECT_EQ (amp->getName(), "");                    // made for an element: the element names it

    // Near misses: other case, a trailing blank, a missing blank and an empty name. None of them
    // may fall back to a similar type, since stored chains rely on the name.
    for (auto* wrong : { "stereo amp", "Stereo Amp ", "StereoAmp", "" })
    {
        SCOPED_TRACE (wrong);
        EXPECT_EQ (registry.createFromXml (elementOfType (wrong)), nullptr);
    }

    // An element without any typename attribute gives null too.
    EXPECT_EQ (registry.createFromXml (juce::XmlElement ("multifxchainelement")), nullptr);
}

TEST (MultiFXChainElemtentManager, CreatesFromMenuIdsAndResults)
{
    fx::MultiFXChainElemtentManager registry;
    fill (registry);

    // Menu id 2 is the first registered factory; a new element takes its factory's name.
    auto first = registry.createFromMenuResult (2);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "EQBand");
    EXPECT_EQ (first->getElementFactory(), registry.getElementFactory (0));

    // With seven factories the valid results are 2 to 8. JUCE reports a dismissed menu as 0, and 1
    // and 9 lie just outside the range at either end.
    EXPECT_EQ (registry.createFromMenuResult (0), nullptr);
    EXPECT_EQ (registry.createFromMenuResult (1), nullptr);
    EXPECT_EQ (registry.createFromMenuResult (9), nullptr);
    ASSERT_NE (registry.createFromMenuResult (8), nullptr);

    // Menu indices count from 1, while menu results start at 2: index 1 and result 2 both make an
    // EQBand. The valid indices are therefore 1 to 7, and 0 and 8 give null.
    EXPECT_EQ (registry.createByMenuIndex (1)->getName(), "EQBand");
    EXPECT_EQ (registry.createByMenuIndex (7)->getName(), "Transient");
    EXPECT_EQ (registry.createByMenuIndex (0), nullptr);
    EXPECT_EQ (registry.createByMenuIndex (8), nullptr);

    gui::ScriptedUserChoices choices;
    gui::ScopedUserChoices scope (choices);
    std::unique_ptr<fx::MultiFXChainElement> picked;
    bool answered = false;
    // The answer is scripted before the menu opens, and the callback has run by the time
    // deliverPendingAnswers() returns. The flag tells a callback that never came from one that
    // brought null.
    choices.chooseItem ("SVF");
    registry.showCreateMenu (true, [&] (std::unique_ptr<fx::MultiFXChainElement> e) { picked = std::move (e); answered = true; });
    choices.deliverPendingAnswers();
    ASSERT_TRUE (answered);
    ASSERT_NE (picked, nullptr);
    EXPECT_EQ (picked->getName(), "SVF");

    // A dismissed menu still calls back, with null. At this point picked holds the SVF from the
    // first menu, so the check below fails if the callback is left out.
    choices.dismissMenu();
    registry.showCreateMenu (false, [&] (std::unique_ptr<fx::MultiFXChainElement> e) { picked = std::move (e); });
    choices.deliverPendingAnswers();
    EXPECT_EQ (picked, nullptr);
}

TEST (MultiFXChainElemtentManager, RegisteringAgainChangesNothing)
{
    fx::MultiFXChainElemtentManager registry;
    auto* factory = new GainElement::Factory ("A", true);
    registry.addFactory (factory, "util");
    // The same pointer again: neither the list of all factories nor the one of the category may
    // gain a second entry.
    registry.addFactory (factory, "util");

    EXPECT_EQ (registry.getNumFactories(), 1);
    EXPECT_EQ (registry.getNumCategories(), 1);
    EXPECT_EQ (registry.getCategoryFactories (0).size(), 1);
}

TEST (MultiFXChainElemtentManager, ProductTypesAreRegisteredOnce)
{
    fx::MultiFXChainElemtentManager registry;
    fx::registerElementTypes (registry);
    // Taken from the first registration and not written as a number, so that adding a product type
    // does not break this test.
    const int count = registry.getNumFactories();

    // A second instrument finds the registry filled and leaves it as it was.
    fx::registerElementTypes (registry);
    EXPECT_EQ (registry.getNumFactories(), count);

    auto* amp = registry.findElementFactory (elementOfType ("Stereo Amp"));
    ASSERT_NE (amp, nullptr);
    EXPECT_EQ (amp->getIconName(), "stereo");
    EXPECT_TRUE (amp->isPerVoiceCapable());
    EXPECT_TRUE (amp->isAvailable (1));
    EXPECT_EQ (registry.getCategoryName (0), "filter");
    EXPECT_EQ (registry.getCategoryName (1), "util");

    // Every registered type can be made: the menu offers nothing else. Types that ask a
    // question when the user adds them (the EQ band's type) find it dismissed.
    gui::ScriptedUserChoices choices;
    // The scope has to be in place before the loop, since creating some types opens a question at
    // once.
    gui::ScopedUserChoices scope (choices);

    for (int i = 0; i < registry.getNumFactories(); ++i)
        EXPECT_NE (registry.createByMenuIndex (i + 1), nullptr) << i;

    // Brings in the answers to those questions while the scripted choices still exist.
    choices.deliverPendingAnswers();
}

TEST (MultiFXChainElemtentManager, DefaultIconRule)
{
    GainElement::Factory plain ("Sample Reducer", true);
    // The empty second argument is the icon name. It makes this factory work out an icon by
    // itself, where GainElement::Factory supplies "gain".
    fx::MultiFXChainElementFactoryT<GainElement> noIcon ("Saturation", "", true);

    EXPECT_EQ (noIcon.getIconName(), "fx");

    // The lookup is static and so shared by all factories. It is asked with the lower-case form of
    // the name, "saturation" for "Saturation", and it takes effect on a factory made earlier: the
    // icon is worked out at the time of the call.
    fx::MultiFXChainElementFactory::setIconLookup ([] (const juce::String& id) { return id == "saturation"; });
    EXPECT_EQ (noIcon.getIconName(), "saturation");
    fx::MultiFXChainElementFactoryT<GainElement> other ("Sample Reducer", "", true);
    EXPECT_EQ (other.getIconName(), "fx");
    // Reset, because the static lookup would otherwise stay in force for tests that run later.
    fx::MultiFXChainElementFactory::setIconLookup (nullptr);

    EXPECT_EQ (plain.getIconName(), "gain");
    EXPECT_FALSE (plain.canCreate (elementOfType ("sample reducer")));
    EXPECT_TRUE (plain.canCreate (elementOfType ("Sample Reducer")));
}
