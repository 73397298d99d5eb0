// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/core/TarqHistory.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemClientTyped.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include "support/TestHelpers.h"

#include <memory>

namespace tarq::test
{

/** A concrete item with one attribute of its own and counters for preparation. */
class TestItem : public routing::AudioItem
{
    TARQ_XMLABLE (TestItem)

public:
    explicit TestItem (const juce::String& name = {})       { setName (name); }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        preparedRate = sampleRate;
        preparedBlockSize = blockSize;
        ++prepareCount;
    }

    void releaseResources() override                      { ++releaseCount; }
    void newItemCreated() override                        { ++newItemCount; }

    void writeXmlAttributes (juce::XmlElement& e, int mode) override
    {
        AudioItem::writeXmlAttributes (e, mode);
        e.setAttribute ("gain", gain);
    }

    void readXmlAttributes (const juce::XmlElement& e, int mode, core::TarqHistory* history) override
    {
        AudioItem::readXmlAttributes (e, mode, history);
        gain = e.getIntAttribute ("gain", gain);
    }

    int gain = 0;
    double preparedRate = 0.0;
    int preparedBlockSize = 0;
    int prepareCount = 0;
    int releaseCount = 0;
    int newItemCount = 0;
};

/** An item of another class, which a list of TestItem refuses. */
class OtherItem : public routing::AudioItem
{
    TARQ_XMLABLE (OtherItem)

public:
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
};

/** A typed list of TestItem; it makes a TestItem for "testitem" elements (and for none), an
    OtherItem for "otheritem" ones, nothing for other tags. */
class TestItemList : public routing::TypedAudioItemList<TestItem>
{
    TARQ_XMLABLE (TestItemList)

public:
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override
    {
        if (element == nullptr || element->getTagName() == "testitem")
            return std::make_unique<TestItem> (element == nullptr ? "new" : "");

        if (element->getTagName() == "otheritem")
            return std::make_unique<OtherItem>();

        return {};
    }

    void itemStateChanged (routing::AudioItem* item, bool removed) override
    {
        ++stateChanges;
        TypedAudioItemList::itemStateChanged (item, removed);
    }

    /** Appends a new item with the name, directly. */
    TestItem& add (const juce::String& name)
    {
        auto item = std::make_unique<TestItem> (name);
        auto* raw = item.release();
        raw->moveToList (this, -1, nullptr);
        return *raw;
    }

    /** The names of the active items, in array order, joined by spaces. */
    juce::String activeNames() const
    {
        juce::StringArray names;

        for (auto* item : getActiveItems())
            names.add (item->getName());

        return names.joinIntoString (" ");
    }

    /** The names of all items in list order. */
    juce::String names() const
    {
        juce::StringArray all;

        for (int i = 0; i < getNumItems(); ++i)
            all.add (getAudioItem (i)->getName());

        return all.joinIntoString (" ");
    }

    int stateChanges = 0;
};

/** A library item: a kind and a file. */
class TestLibraryItem : public routing::TaggedItemBase
{
public:
    TestLibraryItem (const juce::String& kind, const juce::String& path) : type (kind), file (path) {}

    juce::String getLibraryTypeName() const override     { return type; }
    juce::String getFilePath() const override            { return file; }
    juce::String getIconName() const override            { return "star"; }

    juce::String type, file;
};

/** The running drag: objects in the order added, a history and the start modifiers. */
class TestDrag : public juce::Component,
                 public routing::DraggedObjects
{
public:
    juce::Array<routing::DraggableObject*> getDraggedObjects() const override  { return objects; }
    core::TarqHistory* getDragHistory() const override                         { return history; }
    juce::ModifierKeys getDragStartModifiers() const override                  { return modifiers; }

    /** Drops the drag on a target, as the editor's drop handler does. */
    void dropOn (core::VirtualDragAndDropTarget& target)
    {
        if (target.isInterestedInDrag (*this))
            target.itemDropped (0, 0, *this);
    }

    juce::Array<routing::DraggableObject*> objects;
    core::TarqHistory* history = nullptr;
    juce::ModifierKeys modifiers;
};

/** The folder that the item tests write their files to. */
inline juce::File getItemTestFolder()
{
    return getTestUserFolder().getChildFile ("item tests");
}

/** A file in the item test folder holding the text. */
inline juce::File writeTestFile (const juce::String& name, const juce::String& text)
{
    auto file = getItemTestFolder().getChildFile (name);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

} // namespace tarq::test
