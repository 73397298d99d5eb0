// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A kept state of the instrument changed as the editor's full snapshots want it: the pad on a
// note gets a second layer (a copy of its first, with fresh ids and its name + " 2") and is the
// grid's selected pad.

#include "support/TestHelpers.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <utility>

namespace tarq::test
{

/** The factory's defaults copied where an installation has them (the test run's factory folder
    is empty otherwise), so that a fresh instance starts with the factory kit; removed again at
    the end. */
struct InstalledFactoryKit
{
    InstalledFactoryKit()
    {
        folder.deleteRecursively();
        installed = juce::File (TARQ_REPOSITORY_FACTORY_DIR).getChildFile ("Vrom").copyDirectoryTo (folder);
    }

    ~InstalledFactoryKit()      { folder.deleteRecursively(); }

    const juce::File folder = getTestFactoryFolder().getChildFile ("Vrom");
    bool installed = false;
};

/** The index of a child element among its parent's child elements, or -1. */
inline int childIndexOf (const juce::XmlElement& parent, const juce::XmlElement* child)
{
    int index = 0;

    for (auto* c : parent.getChildIterator())
    {
        if (c == child)
            return index;

        ++index;
    }

    return -1;
}

/** The element of the pad on the note in the instrument's own grid (not in the copies that
    its preset list keeps) and that grid's element, or nulls. */
inline std::pair<juce::XmlElement*, juce::XmlElement*> findPadOnKey (juce::XmlElement& state, int key)
{
    for (auto* grid : state.getChildIterator())
        if (grid->getTagName().equalsIgnoreCase ("padgrid"))
            for (auto* pad : grid->getChildIterator())
                if (pad->getTagName().equalsIgnoreCase ("VromPad") && pad->getIntAttribute ("key", -1) == key)
                    return { pad, grid };

    return { nullptr, nullptr };
}

/** The first child of the tag, ignoring case (tags are stored in lower case). */
inline juce::XmlElement* childTagged (juce::XmlElement* parent, const juce::String& tag)
{
    if (parent != nullptr)
        for (auto* child : parent->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (tag))
                return child;

    return nullptr;
}

/** Adds the second layer to the pad on the note and selects the pad, in the instrument's grid
    and in the copies of it that the state keeps (the current preset's, which a restore applies
    too); answers the pad's index in its grid, or -1 when the state has no such pad with a layer. */
inline int addSecondLayerAndSelect (juce::XmlElement& state, int key)
{
    int index = -1;
    std::function<void (juce::XmlElement&)> change = [&] (juce::XmlElement& e)
    {
        for (auto* grid : e.getChildIterator())
        {
            if (! grid->getTagName().equalsIgnoreCase ("padgrid"))
            {
                change (*grid);
                continue;
            }

            for (auto* pad : grid->getChildIterator())
            {
                if (! pad->getTagName().equalsIgnoreCase ("VromPad") || pad->getIntAttribute ("key", -1) != key)
                    continue;

                auto* layers = childTagged (pad, "SoundSetups");
                auto* firstLayer = childTagged (layers, "SoundSetup");

                if (firstLayer == nullptr)
                    break;

                auto secondLayer = std::make_unique<juce::XmlElement> (*firstLayer);
                std::function<void (juce::XmlElement&)> renewIds = [&] (juce::XmlElement& x)
                {
                    if (x.hasAttribute ("id"))
                        x.setAttribute ("id", juce::Uuid().toString());

                    for (auto* child : x.getChildIterator())
                        renewIds (*child);
                };

                renewIds (*secondLayer);
                secondLayer->setAttribute ("name", firstLayer->getStringAttribute ("name") + " 2");
                layers->insertChildElement (secondLayer.release(), childIndexOf (*layers, firstLayer) + 1);
                index = childIndexOf (*grid, pad);
                grid->setAttribute ("selected", index);
                break;
            }
        }
    };

    change (state);
    return index;
}

/** The number of layers of the pad on the note. */
inline int countLayers (juce::XmlElement& state, int key)
{
    auto* layers = childTagged (findPadOnKey (state, key).first, "SoundSetups");
    int count = 0;

    if (layers != nullptr)
        for (auto* child : layers->getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("SoundSetup"))
                ++count;

    return count;
}

} // namespace tarq::test
