// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small effects and chains for the chain view, row and bus tests.

#include "Tarqlib/core/List.h"
#include "Tarqlib/core/SimpleParameter.h"
#include "Tarqlib/fx/MultiFXChain.h"
#include "Tarqlib/fx/MultiFXChainElement.h"
#include "Tarqlib/fx/MultiFXSubChain.h"
#include "Tarqlib/fx/SplitChain.h"
#include "Tarqlib/gui/DragAndDrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarq::test
{

/** A named effect with one parameter and no factory (so it cannot run per voice). */
class NamedEffect : public fx::MultiFXChainElement
{
public:
    explicit NamedEffect (const juce::String& name) : fx::MultiFXChainElement (0)
    {
        setName (name);
        level = &addParameter (std::make_unique<core::SimpleParameter> ("level", 0.0, 1.0, 0.5));
        listenToParameters();
    }

    core::SimpleParameter* level = nullptr;
};

/** Appends the element to the chain without history; answers it. */
inline fx::MultiFXChainElement* addEffect (fx::MultiFXChain& chain, std::unique_ptr<fx::MultiFXChainElement> e)
{
    auto* raw = e.release();
    raw->moveToList (&chain, chain.getNumItems(), nullptr);
    return raw;
}

inline fx::MultiFXChainElement* addEffect (fx::MultiFXChain& chain, const juce::String& name)
{
    return addEffect (chain, std::make_unique<NamedEffect> (name));
}

/** The names of a list's effects in order; a sub-chain shows as [inner names], a split chain
    as {A names | B names}. */
inline juce::String effectNames (const core::List& list)
{
    juce::StringArray names;

    for (int i = 0; i < list.getNumItems(); ++i)
    {
        auto* e = dynamic_cast<fx::MultiFXChainElement*> (list.getItem (i));
        auto name = e != nullptr ? e->getName() : juce::String ("?");

        if (auto* sub = dynamic_cast<fx::MultiFXSubChain*> (e))
            name = "[" + effectNames (sub->getNestedChain()) + "]";
        else if (auto* split = dynamic_cast<fx::SplitChain*> (e))
            name = "{" + effectNames (split->getBranchA()) + " | " + effectNames (split->getBranchB()) + "}";

        names.add (name);
    }

    return names.joinIntoString (" ");
}

/** The shared payload, cleared and filled with the item and the history. */
inline gui::GrandvoTreeItemDragAndDropComponent& payloadOf (routing::AudioItem& item, core::TarqHistory* history,
                                                            juce::ModifierKeys mods = {})
{
    auto& payload = *gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    payload.clear();
    payload.addAudioItem (item);
    payload.setSourceHistory (history);
    payload.setModifiers (mods);
    return payload;
}

/** The drop target that the framework would pick for the payload at a point of the root: the
    deepest component there that is a target and takes the drag, walking up from the component
    under the point. Null when none takes it. */
inline juce::DragAndDropTarget* findDropTargetAt (juce::Component& root, juce::Point<int> position)
{
    auto* payload = gui::GrandvoTreeItemDragAndDropComponent::getInstance();
    const juce::DragAndDropTarget::SourceDetails details (juce::var (gui::DragDescriptions::payload), payload, {});

    for (auto* c = root.getComponentAt (position); c != nullptr; c = c->getParentComponent())
        if (auto* target = dynamic_cast<juce::DragAndDropTarget*> (c); target != nullptr && target->isInterestedInDragSource (details))
            return target;

    return nullptr;
}

} // namespace tarq::test
