// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ModulationSource.h"
#include "ModulationSourceFactory.h"
#include "ModulationSourceList.h"

#include "Tarqlib/routing/TypedAudioItemList.h"

namespace tarq::modulation
{

/** The list that owns a set of sources and makes new ones: it is the "create new source" entry
    of a target's menu (a ModulationSourceFactory named after the list) and re-creates sources
    that connections carry in their stored elements. Concrete lists (LFOs, envelopes, followers,
    MIDI and host sources) make their own source class in createItem().

    As a list box model it shows one row per source; a right click on a row offers "remove".

    Threading: [message thread], except prepareSourceBuffers() [audio thread], which walks the
    sources under the list's lock and, inside it, each source's node lock.
*/
class OwnedModulationSourceList : public routing::TypedAudioItemList<ModulationSource>,
                                  public ModulationSourceList,
                                  public ModulationSourceFactory,
                                  public virtual core::SimpleNamableObject
{
    TARQ_XMLABLE (OwnedModulationSourceList)

public:
    explicit OwnedModulationSourceList (const juce::String& name = {});
    ~OwnedModulationSourceList() override;

    int getNumSources() const override                      { return getTypedItems().size(); }

    /** The source at index, or null outside the list. */
    ModulationSource* getSource (int index) const override  { return getTypedItem (index); }

    /** Makes a source from the element with createItem(), lets it read the element and moves
        it to the end of the list (undoably with a history); null when no source was made. */
    ModulationSource* createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history) override;

    /** A new default source moved to the end of the list with the history found above the
        component; subIndex and target are not used. Null when no source was made. */
    ModulationSource* createSource (int subIndex, ModulationTarget* target, juce::Component* component) override;

    /** The list's name, which is also the factory's. */
    juce::String getName() const override                   { return SimpleNamableObject::getName(); }

    /** None in this base: each concrete list makes its own source class (the list refuses
        items that are not sources). */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Source lists come after the connection list that the instrument holds for its block. */
    core::LockRank getLockRank() const noexcept override   { return core::LockRank::modulationSourceList; }

    /** Sizes the values of every source with per-sample connections, and the polyphonic buffer
        of every source with polyphonic connections, to the sub-block length, within the storage
        that preparation made (never allocates). The values of a piece that starts pieceStart
        samples into the block go beside those of the pieces before it
        (ModulationSource::setPieceStart()). [audio thread] */
    void prepareSourceBuffers (int numSamples, int pieceStart = 0) noexcept;

    /** After the block's last piece: the values of every source with per-sample connections
        show the whole block (ModulationSource::showWholeBlock()). [audio thread] */
    void showWholeBlock (int numSamples) noexcept;

    //==============================================================================
    /** Offers "remove" for the source at the row (enabled while it is removable: neither built
        in nor locked) through the user-choice service. Choosing it with a history above the
        component removes the source's connections and moves the source to the trash, as the
        step "remove modulation source". */
    void showRowMenu (int row, juce::Component* component);

    void listBoxItemClicked (int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked (int, const juce::MouseEvent&) override {}

private:
    /** The function on every source whose lock, and the list's, the audio thread gets. */
    template <typename Function>
    void forEachSourceLocked (Function&& function) noexcept;

    void removeSource (ModulationSource& source, juce::Component* component);

    JUCE_DECLARE_WEAK_REFERENCEABLE (OwnedModulationSourceList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedModulationSourceList)
};

} // namespace tarq::modulation
