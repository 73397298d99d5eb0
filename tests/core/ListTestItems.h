// SPDX-License-Identifier: GPL-3.0-or-later
// Small persistent list items and lists shared by the list, history and reader tests.
#pragma once

#include "Tarqlib/core/HistorySource.h"
#include "Tarqlib/core/List.h"
#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/OwnedList.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/core/XmlAbleList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tarq::test
{

/** A named item with one value; counts the live instances and the hooks it was told. */
class TestItem : public core::XmlAbleListItem,
                 public core::SimpleNamableObject
{
    TARQ_XMLABLE (TestItem)

public:
    explicit TestItem (const juce::String& itemName = {}, int itemValue = 0)
        : value (itemValue)
    {
        setName (itemName);
        ++alive;
    }

    ~TestItem() override  { --alive; }

    bool isRemovable() const override  { return ! locked; }
    bool detachForLaterDeletion() override                     { ++detachings; return retirable; }

    void listChanged (core::List* newOwner) override           { ++listChanges; lastOwnerSeen = newOwner; }
    void movedToTrash (core::TarqHistory*) override            { ++trashings; }
    void aboutToBeTrashed (core::TarqHistory*) override        { ++aboutToTrash; }
    void aboutToMoveToList (core::List*, core::TarqHistory*) override  { ++aboutToMove; }

    void writeXmlAttributes (juce::XmlElement& element, int) override
    {
        element.setAttribute ("name", getName());
        element.setAttribute ("value", value);
    }

    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory*) override
    {
        if (element.hasAttribute ("id"))
            setId (parseId (element.getStringAttribute ("id")));

        setName (element.getStringAttribute ("name", getName()));
        value = element.getIntAttribute ("value", value);
        modeSeen = restoreMode;
    }

    static inline int alive = 0;

    int value = 0;
    bool locked = false;
    bool retirable = true;
    int detachings = 0;
    int listChanges = 0, trashings = 0, aboutToTrash = 0, aboutToMove = 0;
    int modeSeen = -1;
    core::List* lastOwnerSeen = nullptr;
};

/** A persistent list of test items: "testitem" children become items, others are unknown. */
class TestList : public core::XmlAbleList<TestItem>
{
    TARQ_XMLABLE (TestList)

public:
    std::unique_ptr<TestItem> createItem (const juce::XmlElement* element) override
    {
        if (element != nullptr && ! element->hasTagName ("testitem"))
            return {};

        return std::make_unique<TestItem> ("new " + juce::String (++made));
    }

    /** Appends items made here with the names, without a history. */
    void addNamed (juce::StringArray itemNames)
    {
        for (auto& n : itemNames)
            (new TestItem (n))->moveToList (this, -1, nullptr);
    }

    TestItem* item (int index) const  { return dynamic_cast<TestItem*> (getItem (index)); }

    int made = 0;
};

/** Declared first in a test, checks at its end that every item made in the test was deleted
    exactly once (ASan reports a second delete, this the missing one). */
struct NoItemLeftBehind
{
    ~NoItemLeftBehind()  { EXPECT_EQ (TestItem::alive, start) << "items leaked or deleted twice"; }
    const int start = TestItem::alive;
};

/** The names of a reader's items, in order, joined with spaces. */
inline juce::String namesOf (const core::ListReadInterface& reader)
{
    juce::StringArray names;

    for (int i = 0; i < reader.getNumItems(); ++i)
        names.add (reader.getItem (i) != nullptr ? reader.getItem (i)->getName() : "-");

    return names.joinIntoString (" ");
}

/** Records what a list tells its listeners. */
class RecordingListener : public core::ListListener
{
public:
    void itemAdded (core::List*, core::ListItem* item) override    { events.add ("+" + item->getName()); }
    void itemRemoved (core::List*, core::ListItem* item) override  { events.add ("-" + item->getName()); }

    juce::StringArray events;
};

/** A parent component that supplies a history, as the editor window does. */
class HistoryHolder : public juce::Component,
                      public core::HistorySource
{
public:
    core::TarqHistory* getHistory() override  { return &history; }

    core::TarqHistory history;
};

} // namespace tarq::test
