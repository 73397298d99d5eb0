// SPDX-License-Identifier: GPL-3.0-or-later
#include "EQScenesChildren.h"

#include "Tarqlib/eq/EQInstanceList.h"
#include "Tarqlib/eq/EQScenes.h"

namespace tarq::eq
{

namespace
{
    // Keeps one EQ instance's list of references in step with the instance registry and derives
    // what its editors draw from it: the family and child views, and the band lists of the chosen
    // curves. Registry messages and XML reads lead into updateReferences(), which adds missing
    // references, binds each one again and refills both views. Changes to the curve selection go
    // to updateActiveBandLists() instead. Mix presets write each reference's state in
    // createPreset() and find it again by id or name in recallMixPreset(). Views and selections
    // hold plain pointers to the references, so they are cleared before references are deleted.
    juce::Uuid idFromText (const juce::String& text)
    {
        // A dashed id of 36 characters loses 4 dashes and passes with 32 hex digits, whereas
        // "1234-ABCD" leaves 8 and gives the null id. The check comes first because the Uuid
        // constructor does not reject malformed text.
        const auto digits = text.removeCharacters ("-{}");
        return digits.length() == 32 && digits.containsOnly ("0123456789abcdefABCDEF") ? juce::Uuid (digits)
                                                                                        : juce::Uuid::null();
    }
}

EQScenesChildren::EQScenesChildren (EQScenes& ownerInstance)
    : owner (&ownerInstance)
{
    mixPresets = std::make_unique<frame::PresetList<frame::Preset>> ("mixpreset", "mixpreset");
    mixPresets->setPresetSource (this);
    mixPresets->addListener (this);

    if (auto* registry = EQInstanceList::getInstance())
    {
        registry->addChangeListener (this);
        registry->addListListener (this);
    }

    getSelection().addChangeListener (this);
    curveSelection.addChangeListener (this);
    referenceFilter = std::make_unique<core::TextEditorListItemFilter>();
    // Nothing is selected yet, so this takes the owner's band list: the owner must have made its
    // scene before it constructs this object.
    updateActiveBandLists();
}

EQScenesChildren::~EQScenesChildren()
{
    if (auto* registry = EQInstanceList::getInstance())
    {
        registry->removeChangeListener (this);
        registry->removeListListener (this);
    }

    // The listeners go before the selections are emptied, so that clearing them does not call back
    // into a half-dismantled object.
    getSelection().removeChangeListener (this);
    curveSelection.removeChangeListener (this);
    curveSelection.deselectAll();
    analyserSelection.deselectAll();
    childReferences.setItems ({});
    familyReferences.setItems ({});
    referenceFilter.reset();
    mixPresets.reset();
    activeBandLists.removeAllLists();

    // The references go now, while the list is whole.
    for (int i = getNumItems(); --i >= 0;)
        if (auto* reference = getTypedItem (i))
        {
            // Detached before deletion, so the list never holds a dangling pointer. The index runs
            // down because each removal shortens the list.
            reference->moveToList (nullptr, -1, nullptr);
            delete reference;
        }
}

//==============================================================================
void EQScenesChildren::updateReferences()
{
    auto* o = owner.get();
    auto* registry = EQInstanceList::getInstance();

    if (o == nullptr || registry == nullptr)
        return;

    juce::Array<EQScenes*> instances;

    for (int i = 0; i < registry->getNumItems(); ++i)
        instances.add (registry->getInstanceAt (i));

    const double group = o->getReferenceGroupParameter().getValue();

    // With A, B and C registered in that order and all in the group, new references are appended
    // as C, B, A. References already present keep their places.
    for (int i = instances.size(); --i >= 0;)
        if (instances.getUnchecked (i)->getReferenceGroupParameter().getValue() == group)
            getOrAddReference (*instances.getUnchecked (i));

    juce::Array<core::ListItem*> family, kids;
    const auto references = getTypedItems();

    for (auto* reference : references)
    {
        // Bound again first, so the tests below see the instance as it is now. One that still does
        // not resolve stays in the list but enters neither view.
        reference->updateBinding();
        auto* x = reference->getEQScenes();

        if (x == nullptr)
            continue;

        // The owner passes this test itself. When it has no parent, both ids are null and all
        // other parentless instances count as its siblings.
        if (x->getParentId() == o->getParentId())
            family.addIfNotAlreadyThere (reference);

        // For an owner with id 1, an instance whose parent is 1 enters both views, and one whose
        // parent is 2 enters neither unless 2 is also the owner's parent. An instance naming
        // itself as parent is not its own child.
        if (x != o && x->getParentId() == o->getId())
        {
            family.addIfNotAlreadyThere (reference);
            kids.addIfNotAlreadyThere (reference);
        }
    }

    childReferences.setItems (kids);
    familyReferences.setItems (family);
    sendChangeMessage();
}

EQScenesInstanceReference* EQScenesChildren::getOrAddReference (EQScenes& instance)
{
    if (auto* found = findReferenceById (instance.getId()))
        return found;

    // The unique_ptr keeps ownership until the list has accepted the reference. If the move is
    // refused, it is deleted on return and the caller gets null.
    auto made = std::make_unique<EQScenesInstanceReference> (instance, owner.get());
    auto* reference = made.get();
    reference->moveToList (this, -1, nullptr);

    if (reference->getList() != this)
        return nullptr;

    made.release();
    return reference;
}

EQScenesInstanceReference* EQScenesChildren::findReferenceById (const juce::Uuid& id) const
{
    for (auto* reference : getTypedItems())
        if (reference->getId() == id)
            return reference;

    return nullptr;
}

EQScenesInstanceReference* EQScenesChildren::findReferenceByName (const juce::String& name) const
{
    for (auto* reference : getTypedItems())
        if (reference->getBoundName() == name)
            return reference;

    return nullptr;
}

EQScenes* EQScenesChildren::getActiveScenes() const
{
    const int n = curveSelection.getNumSelected();

    // Only the last entry is tried: with A then B selected and B unresolved, the result is the
    // owner, not A.
    if (n > 0)
        if (auto* active = curveSelection.getSelectedItem (n - 1)->getEQScenes())
            return active;

    return owner.get();
}

juce::Array<EQScenesInstanceReference*> EQScenesChildren::getAnalyserSelection() const
{
    return analyserSelection.getItemArray();
}

bool EQScenesChildren::hasSelectedReference() const
{
    return const_cast<EQScenesChildren*> (this)->getSelection().getNumSelected() > 0
        || curveSelection.getNumSelected() > 0;
}

void EQScenesChildren::updateActiveBandLists()
{
    activeBandLists.removeAllLists();

    for (int i = curveSelection.getNumSelected(); --i >= 0;)
        if (auto* x = curveSelection.getSelectedItem (i)->getEQScenes())
            activeBandLists.addList (&static_cast<routing::TypedAudioItemList<EQSceneBand>&> (x->getScene()));

    // The lists are counted rather than the selected curves, so curves that all fail to resolve
    // still fall back to the owner. A selection in the reference list suppresses that fallback and
    // leaves the result empty.
    if (activeBandLists.getNumLists() == 0 && getSelection().getNumSelected() == 0)
        if (auto* o = owner.get())
            activeBandLists.addList (&static_cast<routing::TypedAudioItemList<EQSceneBand>&> (o->getScene()));
}

void EQScenesChildren::purgeUnresolved (core::TarqHistory* history)
{
    for (int i = getNumItems(); --i >= 0;)
    {
        auto* reference = getTypedItem (i);

        if (reference == nullptr)
            continue;

        // A last attempt to bind, so a reference whose instance has come back is not thrown away.
        reference->updateBinding();

        if (reference->getEQScenes() == nullptr)
            reference->moveToTrash (history);
    }
}

//==============================================================================
void EQScenesChildren::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == EQInstanceList::getInstance())
        updateReferences();
    else if (source == &curveSelection)
        updateActiveBandLists();
}

void EQScenesChildren::itemRemoved (core::List* list, core::ListItem* item)
{
    if (list != EQInstanceList::getInstance())
        return;

    auto* removed = dynamic_cast<EQScenes*> (item);

    // Unbinding precedes the rebuilds: updateActiveBandLists() asks the selected references for
    // their instances, and a binding still held would bring the departing scene back in.
    for (int i = getNumItems(); --i >= 0;)
        if (auto* reference = getTypedItem (i); reference != nullptr && reference->getBoundInstance() == removed)
            reference->unbind();

    // The owner itself leaving is its end: nothing to rebuild.
    if (removed == owner.get())
        return;

    updateActiveBandLists();
    updateReferences();
}

void EQScenesChildren::itemRemoved (EQScenesInstanceReference* reference)
{
    // The sets do not own their entries and would keep a stale pointer. Deselecting a curve also
    // sends the change message that rebuilds the band lists.
    curveSelection.deselect (reference);
    analyserSelection.deselect (reference);
}

//==============================================================================
std::unique_ptr<routing::AudioItem> EQScenesChildren::createItem (const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};

    // Only the id is taken from the element; the binding follows when readXmlAttributes() ends
    // with updateReferences().
    return std::make_unique<EQScenesInstanceReference> (idFromText (element->getStringAttribute ("id")), owner.get());
}

void EQScenesChildren::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // Cleared before the read, which may replace the references these sets point to.
    curveSelection.deselectAll();
    analyserSelection.deselectAll();
    TypedAudioItemList<EQScenesInstanceReference>::readXmlAttributes (element, restoreMode, history);
    updateReferences();
}

std::unique_ptr<frame::Preset> EQScenesChildren::createPreset (frame::PresetListBase*, int)
{
    auto form = createXml();

    // The list's own element; "typename" names the preset type, so the files read back.
    form->setAttribute ("typename", "mixpreset");
    auto preset = std::make_unique<frame::Preset> (*form);

    for (int i = getNumItems(); --i >= 0;)
    {
        auto* reference = getTypedItem (i);

        if (reference == nullptr)
            continue;

        auto* state = preset->createNewChildElement ("state");
        state->setAttribute ("id", reference->getId().toString());
        state->setAttribute ("name", reference->getBoundName());

        // An unresolved reference yields no XML, so its "state" stays childless and
        // recallMixPreset() skips it. The release hands ownership to the parent element.
        if (auto stored = reference->getStateXml())
            state->addChildElement (stored.release());
    }

    return preset;
}

void EQScenesChildren::presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                                      core::TarqHistory* history, int restoreMode)
{
    if (list != nullptr && list == mixPresets.get())
        recallMixPreset (element, history);
    else
        TypedAudioItemList<EQScenesInstanceReference>::presetChanged (list, element, history, restoreMode);
}

void EQScenesChildren::recallMixPreset (const juce::XmlElement& preset, core::TarqHistory* history)
{
    auto& selected = getSelection();
    // Decided once before the loop, so one rule holds for the whole recall: with three matching
    // references, one selected means one is applied, none selected means all three.
    const bool noneSelected = selected.getNumSelected() == 0;

    for (auto* child : preset.getChildIterator())
    {
        // The preset starts as a copy of the list's own XML, so children other than "state" can
        // occur.
        if (! child->hasTagName ("state"))
            continue;

        auto* reference = child->hasAttribute ("id") ? findReferenceById (idFromText (child->getStringAttribute ("id"))) : nullptr;

        // Tried only when the id finds nothing, which lets a state reach an instance of the same
        // name that has a different id.
        if (reference == nullptr && child->hasAttribute ("name"))
            reference = findReferenceByName (child->getStringAttribute ("name"));

        auto* state = child->getFirstChildElement();

        if (reference == nullptr || state == nullptr)
            continue;

        if (noneSelected || selected.isSelected (reference))
            reference->applyState (*state, history);
    }
}

} // namespace tarq::eq
