// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/XmlTools.h"
#include "Tarqlib/routing/AudioItem.h"
#include "Tarqlib/routing/AudioItemClient.h"

#include <type_traits>

namespace tarq::routing
{

/** A client that refers to an item of class T; its type name is T's followed by "client"
    ("busclient"). A client pointed at an item of another class keeps the reference, but its
    typed item is null. [message thread] */
template <class T>
class AudioItemClientTyped : public AudioItemClient
{
    static_assert (std::is_base_of_v<AudioItem, T>, "a typed client refers to audio items");

    TARQ_XMLABLE_NAMED (T::getClassTypeString() + "client")

public:
    AudioItemClientTyped (AudioItemList* listToReferTo, AudioItem* ownerOfReference)
        : AudioItemClient (listToReferTo, ownerOfReference) {}

    /** The item as a T, or null. */
    T* getTypedItem() const noexcept                               { return typedItem; }

    void itemChanged() override                                    { typedItem = dynamic_cast<T*> (getItem()); }

    /** The child element tagged with T's type name. */
    const juce::XmlElement* getItemElement (const juce::XmlElement& clientElement) const override
    {
        return core::findChildIgnoringCase (clientElement, T::getClassTypeString());
    }

    /** Lets the current item read its state from the client's element in the parent, without
        re-pointing; nothing without an item or without that element. */
    void restoreItemFromXml (const juce::XmlElement& parent, int restoreMode, core::TarqHistory* history)
    {
        auto* own = getXmlChild (parent);
        auto* current = getItem();

        if (own == nullptr || current == nullptr)
            return;

        if (auto* itemElement = getItemElement (*own))
            current->readXmlAttributes (*itemElement, restoreMode, history);
    }

private:
    T* typedItem = nullptr;  // kept from itemChanged(): the item's class never changes
};

} // namespace tarq::routing
