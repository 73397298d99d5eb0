// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/core/ListItem.h"
#include "Tarqlib/core/NamedObject.h"
#include "Tarqlib/routing/MuteSolo.h"

namespace tarq::modulation
{

/** What modulation sources and connections share as the items of their lists: a name and an
    id, mute and solo through the list's set, an enabled flag that the list follows, an owned
    flag, a marked flag, preparation for playback and the item attributes "muted", "soloed",
    "name" and "id".

    These are the parts of an audio item that modulation relies on, kept in one place so that
    sources and connections can later take them from the audio item base instead.

    Threading: [message thread]; see ModulationItemList for what the audio thread reads.
*/
class ModulationItem : public routing::MuteSoloItem,
                       public core::XmlAbleListItem,
                       public virtual core::SimpleNamableObject
{
public:
    ModulationItem();
    ~ModulationItem() override;

    /** Empty; items size their buffers here. Lists call it for every item when they are
        prepared and for every item they receive afterwards. [message thread], audio stopped */
    virtual void prepareToPlay (double sampleRate, int blockSize);

    /** Empty; called by the list's release and when the item is moved into the trash. */
    virtual void releaseResources();

    /** The enabled flag (true at construction); a change tells the owning list, which adds the
        item to or removes it from its active items. */
    bool isEnabled() const noexcept                 { return enabled; }
    void setEnabled (bool shouldBeEnabled);

    /** Marks an item that was made for one other object (a source made for one connection):
        trashing that object trashes it too. Posts a change message. */
    bool isOwned() const noexcept                   { return owned; }
    void setOwned (bool shouldBeOwned);

    /** Set by the modulation menu on the source it connects; posts a change message. */
    bool isMarked() const noexcept                  { return marked; }
    void setMarked (bool shouldBeMarked);

    /** Whether the item sounds: as its mute/solo set decides, or, outside every set, while it
        is not muted. */
    bool isSounding() const noexcept                { return getMuteSoloSet() != nullptr ? isAudible() : ! isMuted(); }

    /** "muted", "soloed", "name", "id". */
    void writeItemAttributes (juce::XmlElement& element) const;

    /** Mute and solo, then the name (kept when absent), then the id (taken when it differs);
        sends a change message in any case. */
    void readItemAttributes (const juce::XmlElement& element);

    /** Moving into the trash releases the item's resources. */
    void movedToTrash (core::TarqHistory* history) override;

    void writeXmlAttributes (juce::XmlElement& element, int restoreMode) override;
    void readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history) override;

protected:
    /** Takes the item out of its list without a history (the owning list tells its listeners);
        items call it first thing in their destructors, while they are whole. */
    void leaveList();

private:
    bool enabled = true;
    bool owned = false;
    bool marked = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ModulationItem)
    JUCE_DECLARE_NON_COPYABLE (ModulationItem)
};

} // namespace tarq::modulation
