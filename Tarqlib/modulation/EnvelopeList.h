// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FlexibleEnvelope.h"
#include "ModulationInfo.h"
#include "NamedSourceFactory.h"
#include "OwnedModulationSourceList.h"

namespace tarq::modulation
{

/** The instrument's envelopes ("envelopes"; its "create new source" entry is "envelope"). It
    hands every envelope it makes or takes the instrument's modulation context, and drives the
    shared output of every envelope with monophonic connections: started on each note-on,
    released on each note-off, rendered once per piece.

    Threading: the three drivers run on the audio thread and only try the list's lock and each
    envelope's node lock; everything else is [message thread].
*/
class EnvelopeList : public OwnedModulationSourceList
{
    TARQ_XMLABLE (EnvelopeList)

public:
    EnvelopeList();
    ~EnvelopeList() override;

    /** The context given to every envelope of the list. */
    ModulationInfo& getInfo() noexcept              { return info; }

    /** A new envelope on this list, with the list's context. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** Only "flexibleenvelope" elements make an envelope. */
    ModulationSource* createSourceFromXml (const juce::XmlElement& element, core::TarqHistory* history) override;

    /** An envelope coming in takes the list's context. */
    void insertItem (core::ListItem* item, int index) override;

    /** The shared outputs, last envelope first. [audio thread] */
    void renderEnvelopes (int numSamples) noexcept;
    void noteOn() noexcept;
    void noteOff() noexcept;

    ModulationSourceFactory& getFactory() noexcept  { return factory; }
    juce::String getIconName() const override       { return "envelope"; }

private:
    template <typename Function>
    void forEachMonophonic (Function&& function) noexcept;

    ModulationInfo info;
    NamedSourceFactory factory { *this, "envelope" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (EnvelopeList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeList)
};

} // namespace tarq::modulation
