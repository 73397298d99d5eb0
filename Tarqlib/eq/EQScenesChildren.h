// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/EQScenesInstanceReference.h"

#include "Tarqlib/core/AggregatedListReader.h"
#include "Tarqlib/core/ListItemFilter.h"
#include "Tarqlib/core/ListReadInterfaceArrayWrapper.h"
#include "Tarqlib/frame/Preset.h"
#include "Tarqlib/frame/PresetList.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

namespace tarq::eq
{

class EQScenes;

/** The references of an EQ instance to every instance of its reference group, itself included,
    which its editors draw beside it. Stored as "eqsceneschildren", the first child of the
    instance's element.

    The list follows the EQInstanceList: each of its change messages rebuilds it (references for
    new members of the group, appended newest first, then each reference bound again), and an
    instance leaving the registry is dropped at once by the references bound to it. References
    whose instance went away or left the group stay, unresolved, until purgeUnresolved() moves
    them to the trash in one undoable step.

    Views: the family (siblings: instances with the owner's parent, the owner among them; and
    children: instances whose parent is the owner) and the children alone; the curve selection
    (its last resolving entry is the active instance whose bands the editors edit, else the
    owner) with the band lists it shows, and the analyser selection.

    Mix presets ("mixpreset" in the "mixpreset" folder) hold one "state" per reference, last
    first, with its "id", its instance's "name" and, when it resolves, its instance's scene
    (flags 1). Recalling one applies each state to the reference found by id, else by name: to
    the selected references only, or to all when none is selected; locked and unresolved
    instances stay as they are.

    Threading: [message thread] only.
*/
class EQScenesChildren : public routing::TypedAudioItemList<EQScenesInstanceReference>,
                         public juce::ChangeListener,
                         public core::ListListener,
                         public frame::PresetSource
{
    TARQ_XMLABLE (EQScenesChildren)

public:
    explicit EQScenesChildren (EQScenes& owner);
    ~EQScenesChildren() override;

    /** The rebuild from the registry. */
    void updateReferences();

    /** The reference with the instance's id, made (and appended) when there is none. */
    EQScenesInstanceReference* getOrAddReference (EQScenes& instance);

    /** The first reference with the id / whose instance has the name (case-sensitive). */
    EQScenesInstanceReference* findReferenceById (const juce::Uuid& id) const;
    EQScenesInstanceReference* findReferenceByName (const juce::String& name) const;

    /** The instance of the last entry of the curve selection while it resolves, else the owner
        (null once the owner is gone). */
    EQScenes* getActiveScenes() const;

    juce::Array<EQScenesInstanceReference*> getAnalyserSelection() const;

    /** The band lists of the resolving curve selection, last first; the owner's when there is
        none and nothing is selected in the list. */
    void updateActiveBandLists();

    /** Moves the references that do not resolve to the history's trash. */
    void purgeUnresolved (core::TarqHistory* history);

    /** Whether the user picked a reference (in the list or as a curve). */
    bool hasSelectedReference() const;

    juce::SelectedItemSet<EQScenesInstanceReference*>& getCurveSelection() noexcept     { return curveSelection; }
    juce::SelectedItemSet<EQScenesInstanceReference*>& getAnalyserSelectionSet() noexcept  { return analyserSelection; }
    core::ListReadInterfaceArrayWrapper& getFamilyReferences() noexcept    { return familyReferences; }
    core::ListReadInterfaceArrayWrapper& getChildReferences() noexcept     { return childReferences; }
    core::AggregatedListReader& getActiveBandLists() noexcept              { return activeBandLists; }
    core::TextEditorListItemFilter& getReferenceFilter() noexcept          { return *referenceFilter; }
    frame::PresetList<frame::Preset>& getMixPresets() noexcept             { return *mixPresets; }

    //==============================================================================
    /** A reference with the element's "id" (none: the all-zero id); null for a null element. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** The list's read, then the rebuild. */
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

    /** A mix preset of the references' states. */
    std::unique_ptr<frame::Preset> createPreset (frame::PresetListBase* list, int restoreMode) override;

    /** A mix preset chosen: recalled; other presets as the list takes them. */
    void presetChanged (frame::PresetListBase* list, const juce::XmlElement& element,
                        core::TarqHistory* history, int restoreMode) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void itemAdded (core::List*, core::ListItem*) override {}

    /** An instance left the registry: the references bound to it let it go, then the rebuild. */
    void itemRemoved (core::List* list, core::ListItem* item) override;

    /** A reference left the list: it leaves the selections. */
    void itemRemoved (EQScenesInstanceReference* reference) override;

private:
    void recallMixPreset (const juce::XmlElement& preset, core::TarqHistory* history);

    core::ListReadInterfaceArrayWrapper childReferences, familyReferences;
    core::AggregatedListReader activeBandLists;
    juce::SelectedItemSet<EQScenesInstanceReference*> analyserSelection, curveSelection;
    juce::WeakReference<EQScenes> owner;
    std::unique_ptr<frame::PresetList<frame::Preset>> mixPresets;
    std::unique_ptr<core::TextEditorListItemFilter> referenceFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQScenesChildren)
};

} // namespace tarq::eq
