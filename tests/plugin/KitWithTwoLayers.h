// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A kept state of the instrument changed as the editor's full snapshots want it: the pad on a
// note gets a second layer (a copy of its first, with fresh ids and its name + " 2") and is the
// grid's selected pad.

#include <juce_core/juce_core.h>

#include <functional>

namespace tarq::test
{

/** The element of the pad on the note and the grid element that holds it, or nulls. */
inline std::pair<juce::XmlElement*, juce::XmlElement*> findPadOnKey (juce::XmlElement& state, int key)
{
    std::pair<juce::XmlElement*, juce::XmlElement*> found { nullptr, nullptr };
    std::function<void (juce::XmlElement&)> search = [&] (juce::XmlElement& e)
    {
        for (auto* child : e.getChildIterator())
        {
            if (found.first != nullptr)
                return;

            if (child->getTagName().equalsIgnoreCase ("VromPad") && child->getIntAttribute ("key", -1) == key)
                found = { child, &e };
            else
                search (*child);
        }
    };

    search (state);
    return found;
}

/** Adds the second layer to the pad on the note and selects the pad; answers the pad's index in
    its grid, or -1 when the state has no such pad with a layer. */
inline int addSecondLayerAndSelect (juce::XmlElement& state, int key)
{
    auto [pad, grid] = findPadOnKey (state, key);
    auto* layers = pad != nullptr ? pad->getChildByName ("SoundSetups") : nullptr;
    auto* firstLayer = layers != nullptr ? layers->getChildByName ("SoundSetup") : nullptr;

    if (firstLayer == nullptr)
        return -1;

    auto secondLayer = std::make_unique<juce::XmlElement> (*firstLayer);
    std::function<void (juce::XmlElement&)> renewIds = [&] (juce::XmlElement& e)
    {
        if (e.hasAttribute ("id"))
            e.setAttribute ("id", juce::Uuid().toString());

        for (auto* child : e.getChildIterator())
            renewIds (*child);
    };

    renewIds (*secondLayer);
    secondLayer->setAttribute ("name", firstLayer->getStringAttribute ("name") + " 2");
    layers->insertChildElement (secondLayer.release(), layers->getIndexOfChildElement (firstLayer) + 1);
    const int index = grid->getIndexOfChildElement (pad);
    grid->setAttribute ("selected", index);
    return index;
}

/** The number of layers of the pad on the note. */
inline int countLayers (juce::XmlElement& state, int key)
{
    auto* pad = findPadOnKey (state, key).first;
    auto* layers = pad != nullptr ? pad->getChildByName ("SoundSetups") : nullptr;
    int count = 0;

    if (layers != nullptr)
        for (auto* child : layers->getChildIterator())
            if (child->hasTagName ("SoundSetup"))
                ++count;

    return count;
}

} // namespace tarq::test
