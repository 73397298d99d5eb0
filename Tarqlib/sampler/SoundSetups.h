// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/sampler/SoundSetup.h"

#include "Tarqlib/core/ChangeTransporter.h"
#include "Tarqlib/routing/TypedAudioItemList.h"

#include <vector>

namespace tarq::sampler
{

class SoundList;
class TobbelSound;

/** A pad's layers. It makes new layers from sound-setup templates, turns sounds into new layers,
    relays every change of its layers (the pad renews its pad voices on it), keeps the
    instrument's latency current when layers are muted or soloed, and spreads latency
    compensation over its layers so that layers with different bus chains sound together.

    Threading: [message thread].
*/
class SoundSetups : public routing::TypedAudioItemList<SoundSetup>
{
    TARQ_XMLABLE (SoundSetups)

public:
    explicit SoundSetups (SoundSetupHost& host);
    ~SoundSetups() override;

    /** A new layer of the instrument. Without an element (a user's new layer) the template menu
        is shown, and the chosen template is read into the layer (flags 1) when the answer
        arrives, if the layer is still there. */
    std::unique_ptr<routing::AudioItem> createItem (const juce::XmlElement* element) override;

    /** One new layer per sound, appended from the last sound to the first, each named after its
        sound, playing it, with the default template's settings, or the layer's own defaults when
        there is no default template (the template menu instead when chooseTemplate is set and
        there are templates; the choice applies to every new layer). With a template the layer's
        sound takes the template's settings in a sound of its own; a template without a sound
        leaves the layer's sound as it is. The new layers become the list's selection. Undoable
        with a history. The layers arrive when the template is known (at once, or when the menu
        is answered). */
    void addSoundsAsLayers (const juce::Array<TobbelSound*>& sounds, core::TarqHistory* history, bool chooseTemplate);

    /** One new sound per audio file in the sound list, the last file first (undoably with a
        history); answers them in that order. */
    static juce::Array<TobbelSound*> createSoundsForFiles (const juce::StringArray& files, SoundList& sounds,
                                                           core::TarqHistory* history);

    /** The largest latency of a layer's bus chain; 0 without layers. */
    int getMaxLayerLatency() const;

    /** Each layer's compensation: a + b - its own latency when its layer bus feeds a target bus,
        else a - its own. */
    void setLatencyCompensation (int a, int b);

    /** The layers' voice pools in list order, for the pad voices made now. */
    std::vector<dsp::VoiceSource*> getLayerPools() const;

    /** The fewest voices every layer of the list keeps ready, whatever its own group wants: a
        pad with a group of its own plays one voice of each layer in every pad voice. Layers
        that join later take it too. */
    void setLayerVoiceFloor (int numVoices);

    /** Relays every change message of every layer. */
    core::ChangeTransporter& getChangeTransporter() noexcept        { return changeTransporter; }

    /** A layer that joins is prepared before the list publishes it, and one that leaves keeps its
        voices until they end: the pad reads its layers only under the list's lock. */
    bool movesWithoutCallersLock() const override                   { return true; }

    void itemInserted (SoundSetup* setup) override;
    void itemRemoved (SoundSetup* setup) override;
    void audibleItemsChanged (const juce::Array<routing::MuteSoloItem*>& audibleItems) override;

private:
    /** A selection that holds layers lets the first selected layer's provider resolve its
        references. */
    struct SelectionWatcher : public juce::ChangeListener
    {
        explicit SelectionWatcher (SoundSetups& l) : list (l) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        SoundSetups& list;
    };

    void addLayers (const juce::Array<TobbelSound*>& sounds, const frame::Preset* layerTemplate, core::TarqHistory* history);

    SoundSetupHost& host;
    core::ChangeTransporter changeTransporter;
    int layerVoiceFloor = 0;
    SelectionWatcher selectionWatcher { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SoundSetups)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundSetups)
};

} // namespace tarq::sampler
