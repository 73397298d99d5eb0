// SPDX-License-Identifier: GPL-3.0-or-later
// The element's stored form: tag and "type", "typename", the mono, dry and wet parameters, the
// oversamplers (restored only for a complete restore), the parameter list and older files.

#include "FxTestHelpers.h"

#include "Tarqlib/fx/MultiFXChainElemtentManager.h"

#include "Tarqlib/core/XmlTools.h"

#include <gtest/gtest.h>

using namespace tarq;
using namespace tarq::test;

namespace
{
    // Stores elements in a parent XmlElement with addToXml, then checks the written tags and
    // attributes and the values that come back. Elements made here come from the registry, which
    // must know the test types first, and so they have a factory; a GainElement constructed
    // directly has none. Restoring takes two steps: createFromXml picks the type, then
    // restoreFromXml or readXmlAttributes fills in the values, with a mode that decides whether
    // the oversamplers are included.
    std::unique_ptr<fx::MultiFXChainElement> makeByType (const juce::String& typeName)
    {
        registerTestElementTypes();
        juce::XmlElement xml ("multifxchainelement");
        xml.setAttribute ("typename", typeName);
        return fx::MultiFXChainElemtentManager::getInstance()->createFromXml (xml);
    }

    // The cast to a reference throws std::bad_cast if the registry made another type, so a wrong
    // "typename" fails the test at once.
    GainElement& asGain (fx::MultiFXChainElement& e)
    {
        return dynamic_cast<GainElement&> (e);
    }

    // Looks at direct children only, which is where mono, dry and wet are stored. Parameters
    // inside the "parameters" list are not found this way. The result belongs to the parent and is
    // null if no name matches.
    const juce::XmlElement* parameterNamed (const juce::XmlElement& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildWithTagNameIterator ("parameter"))
            if (child->getStringAttribute ("name") == name)
                return child;

        return nullptr;
    }
}

TEST (MultiFXChainElementXml, RoundTrip)
{
    auto original = makeByType ("Test Gain");
    ASSERT_NE (original, nullptr);
    original->setName ("my gain");
    // Mono, dry and wet are set away from their defaults of 0, 0 and 1, so that a value lost on
    // the way can't pass for a restored one.
    original->getMonoParameter().setValue (1.0);
    original->getDryParameter().setValue (0.25);
    original->getWetParameter().setValue (0.75);
    original->getRealtimeOversampler().setRatio (2);
    asGain (*original).gain.setValue (2.5);
    original->setMuted (true);

    juce::XmlElement parent ("state");
    original->addToXml (parent, 0);

    auto* xml = parent.getChildElement (0);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "multifxchainelement");
    EXPECT_EQ (xml->getStringAttribute ("type"), "multifxchainelement");
    EXPECT_EQ (xml->getStringAttribute ("typename"), "Test Gain");
    EXPECT_EQ (xml->getStringAttribute ("id"), original->getIdText());
    EXPECT_EQ (xml->getStringAttribute ("name"), "my gain");
    EXPECT_EQ (xml->getStringAttribute ("muted"), "1");
    ASSERT_NE (parameterNamed (*xml, "mono"), nullptr);
    EXPECT_EQ (parameterNamed (*xml, "dry")->getStringAttribute ("value"), "0.25");
    EXPECT_EQ (parameterNamed (*xml, "wet")->getStringAttribute ("value"), "0.75");
    auto* list = xml->getChildByName ("parameters");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getStringAttribute ("name"), "parameters");
    EXPECT_NE (xml->getChildByName ("multioversampler"), nullptr);
    EXPECT_NE (xml->getChildByName ("offlinemultioversampler"), nullptr);

    // The registry picks the type from "typename"; the element reads the rest.
    auto copy = fx::MultiFXChainElemtentManager::getInstance()->createFromXml (*xml);
    ASSERT_NE (copy, nullptr);
    // Takes the parent and finds the element's own child in it, unlike readXmlAttributes, which is
    // given the element's XML itself.
    copy->restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (copy->getName(), "my gain");
    // The stored id is taken over too, so the original and the copy carry the same one.
    EXPECT_EQ (copy->getIdText(), original->getIdText());
    EXPECT_EQ (copy->getMonoParameter().getValue(), 1.0);
    EXPECT_EQ (copy->getDryParameter().getValue(), 0.25);
    EXPECT_EQ (copy->getWetParameter().getValue(), 0.75);
    EXPECT_EQ (copy->getRealtimeOversampler().getRatio(), 2);
    EXPECT_EQ (asGain (*copy).gain.getValue(), 2.5);
    EXPECT_TRUE (copy->isMuted());
    EXPECT_EQ (copy->getXmlFlags(), core::XmlAble::noRestore);
}

TEST (MultiFXChainElementXml, OversamplersRestoreOnlyInACompleteRestore)
{
    auto stored = makeByType ("Test Gain");
    stored->getRealtimeOversampler().setRatio (3);
    juce::XmlElement parent ("preset");
    // Stored with mode 1, yet the oversamplers are written all the same: the restore with mode 0
    // below gets the ratio of 3 back. The choice is made on reading.
    stored->addToXml (parent, 1);

    for (int mode : { 0, 1, 3 })
    {
        SCOPED_TRACE (mode);
        auto e = makeByType ("Test Gain");
        e->restoreFromXml (parent, mode, nullptr);
        // In modes 1 and 3 the ratio keeps the new element's 0, although the XML holds 3.
        EXPECT_EQ (e->getRealtimeOversampler().getRatio(), mode == 0 ? 3 : 0);
    }
}

TEST (MultiFXChainElementXml, OlderFilesNamedTheListPluginParameters)
{
    auto e = makeByType ("Test Gain");
    juce::XmlElement xml ("multifxchainelement");
    auto* list = xml.createNewChildElement ("parameters");
    // A list under the older name must be read like one named "parameters", so the gain of 3
    // inside it has to arrive.
    list->setAttribute ("name", "pluginParameters");
    auto* gain = list->createNewChildElement ("parameter");
    gain->setAttribute ("name", "gain");
    gain->setAttribute ("value", "3");

    e->readXmlAttributes (xml, 0, nullptr);

    EXPECT_EQ (asGain (*e).gain.getValue(), 3.0);
    EXPECT_EQ (list->getStringAttribute ("name"), "pluginParameters");   // the caller's element stays as it was
}

TEST (MultiFXChainElementXml, MissingChildrenKeepTheValues)
{
    auto e = makeByType ("Test Gain");
    // Differs from the default of 0, so a restore that reset missing parameters would show.
    e->getDryParameter().setValue (0.5);
    asGain (*e).gain.setValue (2.0);

    juce::XmlElement parent ("state");
    e->restoreFromXml (parent, 0, nullptr);            // no element at all

    juce::XmlElement empty ("multifxchainelement");
    e->readXmlAttributes (empty, 0, nullptr);          // an element without children

    EXPECT_EQ (e->getDryParameter().getValue(), 0.5);
    EXPECT_EQ (asGain (*e).gain.getValue(), 2.0);
}

TEST (MultiFXChainElementXml, ElementWithoutFactory)
{
    GainElement e;
    juce::XmlElement parent ("state");
    e.addToXml (parent, 0);

    // The type name comes from the factory, so an element without one leaves the attribute out
    // instead of writing an empty one.
    EXPECT_FALSE (parent.getChildElement (0)->hasAttribute ("typename"));
    // The icon falls back to "star" and there is no preset list, so callers have to expect null
    // from getPresetList.
    EXPECT_EQ (e.getIconName(), "star");
    EXPECT_EQ (e.getPresetList(), nullptr);
}

TEST (MultiFXChainElementXml, PresetListOfTheElementType)
{
    auto e = makeByType ("Test Gain");
    auto* presets = e->getPresetList();

    ASSERT_NE (presets, nullptr);
    EXPECT_EQ (presets->getListTypeName(), "Test Gain");
    // The folder path ends in "Test Gain/presets": the type name separates the presets of one
    // element type from those of another.
    EXPECT_EQ (presets->getUserFolder().getFileName(), "presets");
    EXPECT_EQ (presets->getUserFolder().getParentDirectory().getFileName(), "Test Gain");
    // This is the icon name that GainElement::Factory passes to its base class, in place of the
    // fallback "star".
    EXPECT_EQ (e->getIconName(), "gain");
}
