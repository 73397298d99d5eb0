// SPDX-License-Identifier: GPL-3.0-or-later
#include "Tarqlib/core/XmlAble.h"

#include "support/TestHelpers.h"

#include <gtest/gtest.h>

using namespace tarq::core;

namespace
{
    /** A small persistent object: one attribute and a record of what the restore saw. */
    class AudioItem : public XmlAble
    {
        TARQ_XMLABLE (AudioItem)

    public:
        using XmlAble::XmlAble;

        void writeXmlAttributes (juce::XmlElement& element, int) override  { element.setAttribute ("gain", gain); }

        void readXmlAttributes (const juce::XmlElement& element, int, TarqHistory*) override
        {
            // A missing attribute leaves the present gain as it is.
            gain = element.getIntAttribute ("gain", gain);
            flagsSeenDuringRead = getXmlFlags();
            ++reads;
        }

        int gain = 0;
        // Stays at -1 until the first read, a value that none of the modes used here has.
        int flagsSeenDuringRead = -1;
        int reads = 0;
    };

    // Adds nothing but a type name, from which the XML tag is made.
    class VromStandalone : public AudioItem
    {
        TARQ_XMLABLE (VromStandalone)
    };

    /** A class template whose type name is composed from its argument's. */
    template <typename T>
    class ItemClientTyped : public AudioItem
    {
        // For Bus this gives "busclient": the argument's type name comes first, and the whole is
        // in lower case.
        TARQ_XMLABLE_NAMED (T::getClassTypeString() + "Client")
    };

    class Bus : public AudioItem
    {
        TARQ_XMLABLE (Bus)
    };

    bool isLowerHex (const juce::String& s)
    {
        return s.containsOnly ("0123456789abcdef");
    }
}

TEST (IdObject, FreshIdIsRandomVersion4InLowerCaseHex)
{
    AudioItem a, b;
    const auto text = a.getIdText();

    // Must hold before the digits are looked at, because the positions below assume 32 of them
    // without dashes.
    ASSERT_EQ (text.length(), 32);
    EXPECT_TRUE (isLowerHex (text)) << text;
    // In a version 4 UUID, digit 12 is the version and digit 16 the variant, which can be 8, 9, a
    // or b.
    EXPECT_EQ (text[12], '4');
    EXPECT_TRUE (juce::String ("89ab").containsChar (text[16])) << text;
    EXPECT_NE (a.getId(), b.getId());
}

TEST (IdObject, SetIdAnnouncesOnlyChanges)
{
    AudioItem a;
    tarq::test::ChangeCounter changes (a);

    // Setting the id an object already has is no change and must not wake its listeners.
    a.setId (a.getId());
    EXPECT_EQ (changes.pumpAndCount(), 0);

    const auto before = a.getId();
    a.setNewId();
    EXPECT_NE (a.getId(), before);
    EXPECT_EQ (changes.pumpAndCount(), 1);
}

TEST (IdObject, ParsesHostileIdTextsWithoutHarm)
{
    struct Case { const char* text; const char* expected; };

    // Hex digits are collected in order, others skipped, and the result is filled up with zeros on
    // the right. From "zz-12-qq-34" come the digits 1234 and then 28 zeros. Capitals become lower
    // case.
    for (auto c : { Case { "0123456789abcdef0123456789ABCDEF", "0123456789abcdef0123456789abcdef" },
                    Case { "12ab", "12ab0000000000000000000000000000" },
                    Case { "", "00000000000000000000000000000000" },
                    Case { "zz-12-qq-34", "12340000000000000000000000000000" },
                    Case { "{01234567-89ab-cdef-0123-456789abcdef}", "0123456789abcdef0123456789abcdef" } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (IdObject::parseId (c.text).toString(), juce::String (c.expected));
    }

    // About a million digits, of which the first 32 are used.
    const auto huge = juce::String::repeatedString ("f", 1 << 20);
    EXPECT_EQ (IdObject::parseId (huge).toString(), juce::String::repeatedString ("f", 32));
}

TEST (XmlAble, TagAndTypeNameFollowTheClassName)
{
    AudioItem item;
    VromStandalone product;
    ItemClientTyped<Bus> client;
    // The prefix goes in front of the tag but not of the type name, so two objects of one type can
    // sit under the same parent with different tags.
    AudioItem prefixed ("pre");

    EXPECT_EQ (item.getTypeName(), "audioitem");
    EXPECT_EQ (item.getXmlTag(), "audioitem");
    EXPECT_EQ (product.getXmlTag(), "vromstandalone");
    EXPECT_EQ (client.getTypeName(), "busclient");
    EXPECT_EQ (prefixed.getXmlTag(), "preaudioitem");
    EXPECT_EQ (prefixed.getTypeName(), "audioitem");
    EXPECT_EQ (prefixed.getXmlTagPrefix(), "pre");
}

TEST (XmlAble, WritesTypeAndIdFirstAndAppendsAsLastChild)
{
    AudioItem item;
    item.gain = 3;
    juce::XmlElement parent ("parent");
    // A child that is already there shows that addToXml() appends after it and does not replace
    // it.
    parent.createNewChildElement ("first");

    item.addToXml (parent, 0);

    ASSERT_EQ (parent.getNumChildElements(), 2);
    auto* e = parent.getChildElement (1);
    EXPECT_EQ (e->getTagName(), "audioitem");
    ASSERT_GE (e->getNumAttributes(), 3);
    // "type" and "id" are written before writeXmlAttributes() is called, so they keep places 0 and
    // 1 whatever the class adds.
    EXPECT_EQ (e->getAttributeName (0), "type");
    EXPECT_EQ (e->getAttributeValue (0), "audioitem");
    EXPECT_EQ (e->getAttributeName (1), "id");
    EXPECT_EQ (e->getAttributeValue (1), item.getIdText());
    EXPECT_EQ (e->getIntAttribute ("gain"), 3);
}

TEST (XmlAble, RoundTripKeepsIdAndState)
{
    AudioItem source;
    source.gain = 42;
    juce::XmlElement parent ("parent");
    source.addToXml (parent, 0);

    AudioItem copy;
    tarq::test::ChangeCounter changes (copy);
    // Takes the parent and looks for the object's own element among its children. The id found
    // there replaces the one the copy was made with.
    copy.restoreFromXml (parent, 0, nullptr);

    EXPECT_EQ (copy.gain, 42);
    EXPECT_EQ (copy.getId(), source.getId());
    EXPECT_EQ (changes.pumpAndCount(), 1);

    // Restoring the same id again sends nothing for the id.
    copy.restoreFromXml (parent, 0, nullptr);
    EXPECT_EQ (changes.pumpAndCount(), 1);
}

TEST (XmlAble, FindsItsChildIgnoringCaseAndReadsOnlyTheFirst)
{
    // Two children match by tag when case is ignored. The one at index 1 comes first, so the gain
    // becomes 1 and the later element is never read.
    auto parent = juce::parseXML ("<p><other gain='9'/><AudioItem gain='1'/><audioitem gain='2'/></p>");
    ASSERT_NE (parent, nullptr);

    AudioItem item;
    item.restoreFromXml (*parent, 0, nullptr);

    EXPECT_EQ (item.gain, 1);
    EXPECT_EQ (item.reads, 1);
    EXPECT_EQ (item.getXmlChild (*parent), parent->getChildElement (1));
}

TEST (XmlAble, FlagsAnswerTheModeOnlyDuringARestore)
{
    auto parent = juce::parseXML ("<p><audioitem gain='5'/></p>");
    AudioItem item;
    // Outside a restore the flags answer noRestore, which is 7. Code that asks for them can so
    // tell a load from an ordinary change.
    EXPECT_EQ (item.getXmlFlags(), XmlAble::noRestore);
    EXPECT_EQ (item.getXmlFlags(), 7);

    item.restoreFromXml (*parent, 3, nullptr);
    // The mode passed in is visible while the attributes are being read and is put back to 7 as
    // soon as the restore is over.
    EXPECT_EQ (item.flagsSeenDuringRead, 3);
    EXPECT_EQ (item.getXmlFlags(), 7);
}

TEST (XmlAble, ParentWithoutChildLeavesObjectUntouched)
{
    auto parent = juce::parseXML ("<p><bus gain='5'/></p>");
    AudioItem item;
    item.gain = 8;
    const auto id = item.getId();

    // The only child is a "bus", which does not match. The id, the gain and the flags must look as
    // if no restore had been tried.
    item.restoreFromXml (*parent, 2, nullptr);

    EXPECT_EQ (item.gain, 8);
    EXPECT_EQ (item.getId(), id);
    EXPECT_EQ (item.reads, 0);
    EXPECT_EQ (item.getXmlFlags(), 7);
}

TEST (XmlAble, BrokenElementsNeverCrash)
{
    struct Case { const char* xml; bool keepsId; };

    // A missing id keeps the object's own, while an id attribute that is present replaces it
    // however odd its text is. From "not hex at all" the digits e, a, a remain and are filled up
    // with zeros; the longest case has 40 digits and is cut to 32.
    for (auto c : { Case { "<p><audioitem/></p>", true },                         // no id: keeps its own
                    Case { "<p><audioitem id='not hex at all'/></p>", false },      // parsed as far as it goes
                    Case { "<p><audioitem id='' gain='x'/></p>", false },
                    Case { "<p><audioitem id='00112233445566778899aabbccddeeff00112233'/></p>", false },
                    Case { "<p>text<audioitem>inner text</audioitem></p>", true } })
    {
        SCOPED_TRACE (c.xml);
        auto parent = juce::parseXML (c.xml);
        ASSERT_NE (parent, nullptr);
        AudioItem item;
        const auto id = item.getId();
        item.restoreFromXml (*parent, 0, nullptr);
        EXPECT_EQ (item.getId() == id, c.keepsId);
        EXPECT_EQ (item.getIdText().length(), 32);
        // The flags have to return to 7 after a broken element too, or the object would go on as
        // if it were still loading.
        EXPECT_EQ (item.getXmlFlags(), 7);
    }
}

TEST (XmlAble, SaveStateToTemporaryElementKeepsTheTargetsId)
{
    AudioItem source, target;
    source.gain = 17;
    const auto id = target.getId();

    // Copies from the argument into the object it is called on. The state passes through XML
    // without the id, so the two objects stay distinct.
    target.saveStateToTemporaryElement (source, nullptr, 0);

    EXPECT_EQ (target.gain, 17);
    EXPECT_EQ (target.getId(), id);
    EXPECT_NE (target.getId(), source.getId());
}

TEST (XmlAble, WeakReferencesClearWhenTheObjectGoes)
{
    juce::WeakReference<XmlAble> ref;

    {
        AudioItem item;
        // The reference does not keep the item alive. It turns null when the item is destroyed at
        // the end of this block, which lets its holder check before use.
        ref = &item;
        EXPECT_EQ (ref.get(), &item);
    }

    EXPECT_EQ (ref.get(), nullptr);
}
