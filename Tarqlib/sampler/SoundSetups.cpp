// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundSetups.h"

#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/SoundSetupTemplates.h"
#include "Tarqlib/sampler/TobbelSound.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::sampler
{

// Builds a pad's layers from templates and sounds, relays their changes and evens out their
// latencies. Sounds become layers through addLayers, reached at once with the default template or
// later from the menu's callback. As that answer can come after things have been deleted, the
// callbacks hold the list, the layer, the sounds and the history weakly. A joining layer gets the
// stored voice floor and is hooked to one change transporter, from which a leaving layer is
// unhooked.
SoundSetups::SoundSetups (SoundSetupHost& owner)
    : host (owner)
{
    getSelection().addChangeListener (&selectionWatcher);
}

SoundSetups::~SoundSetups()
{
    getSelection().removeChangeListener (&selectionWatcher);
    // Turns the weak references to this list null before its members go, so a menu answer still
    // pending finds no list and does nothing.
    masterReference.clear();
}

void SoundSetups::SelectionWatcher::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& selection = list.getSelection();

    for (int i = 0; i < selection.getNumSelected(); ++i)
    {
        if (auto* setup = dynamic_cast<SoundSetup*> (selection.getSelectedItem (i)))
        {
            setup->getProvider().resolveReferences();
            return;
        }
    }
}

std::unique_ptr<routing::AudioItem> SoundSetups::createItem (const juce::XmlElement* element)
{
    auto setup = std::make_unique<SoundSetup> (host);

    if (element == nullptr)
    {
        // The layer is returned to the caller before the menu is answered, so the callback may
        // find it already deleted.
        juce::WeakReference<SoundSetup> made (setup.get());

        SoundSetupTemplates::getInstance()->chooseTemplate ([made] (std::unique_ptr<frame::Preset> chosen)
        {
            if (auto* layer = made.get(); layer != nullptr && chosen != nullptr)
                layer->readXmlAttributes (*chosen, 1, nullptr);
        });
    }

    return setup;
}

void SoundSetups::addSoundsAsLayers (const juce::Array<TobbelSound*>& sounds, core::TarqHistory* history, bool chooseTemplate)
{
    auto* templates = SoundSetupTemplates::getInstance();
    auto defaultTemplate = templates->loadDefaultTemplate();

    // Without a default template the layers keep their own defaults: no menu is asked for, and
    // none is shown that would offer nothing to choose.
    if (! chooseTemplate || ! templates->hasTemplates())
    {
        addLayers (sounds, defaultTemplate.get(), history);
        return;
    }

    // The menu is asked once; its answer serves every new layer. The sounds and the history are
    // held weakly meanwhile.
    juce::Array<juce::WeakReference<routing::AudioItem>> waiting;

    for (auto* sound : sounds)
        waiting.add (sound);

    juce::WeakReference<SoundSetups> self (this);
    juce::WeakReference<core::TarqHistory> weakHistory (history);
    const bool withHistory = history != nullptr;

    templates->chooseTemplate ([self, waiting, weakHistory, withHistory] (std::unique_ptr<frame::Preset> chosen)
    {
        auto* list = self.get();

        // A caller that passed a history expects to be able to undo; if that history has gone
        // meanwhile, nothing is added. Without a history from the start, the layers are added with
        // none.
        if (list == nullptr || (withHistory && weakHistory == nullptr))
            return;

        juce::Array<TobbelSound*> alive;

        // A sound deleted while the menu was open reads as null and is skipped; the others keep
        // their order.
        for (auto& sound : waiting)
            if (auto* s = dynamic_cast<TobbelSound*> (sound.get()))
                alive.add (s);

        list->addLayers (alive, chosen.get(), weakHistory.get());
    });
}

void SoundSetups::addLayers (const juce::Array<TobbelSound*>& sounds, const frame::Preset* layerTemplate,
                             core::TarqHistory* history)
{
    // The new layers are the selection, so that the editors show what was added.
    if (! sounds.isEmpty())
        getSelection().deselectAll();

    // Walking backwards while appending reverses the order: sounds C, B, A become layers A, B, C.
    // That undoes the reversal in createSoundsForFiles, so files A, B, C end up as layers in file
    // order.
    for (int i = sounds.size(); --i >= 0;)
    {
        auto* sound = sounds.getUnchecked (i);
        auto setup = std::make_unique<SoundSetup> (host);
        auto& provider = setup->getProvider();

        provider.setSound (sound, history);

        if (layerTemplate != nullptr)
        {
            // The template becomes the layer's current preset; its settings go into a sound of the
            // layer's own: the layer's sound may be played by other layers too, and stays as it is.
            provider.getLockedParameter().setValue (1.0);
            // The layer's preset list takes ownership of what it is given, while the one template
            // serves all the new layers, so each gets a copy.
            auto copy = std::make_unique<frame::Preset> (*layerTemplate);
            copy->setFile (layerTemplate->getFile());
            setup->getPresetList().setCurrentPreset (std::move (copy), history, 3);
            provider.getLockedParameter().setValue (0.0);
        }

        // Taken once per layer, after the sound and template are in place, so the audio block
        // waits only for the insertion and can run between two layers.
        const core::ScopedRankedLock sl (host.getFrameLock(), core::LockRank::frame);
        auto* raw = setup.release();
        raw->moveToList (this, -1, history);
        raw->setName (sound->getName());
        getSelection().addToSelection (raw);
    }
}

juce::Array<TobbelSound*> SoundSetups::createSoundsForFiles (const juce::StringArray& files, SoundList& sounds,
                                                            core::TarqHistory* history)
{
    juce::Array<TobbelSound*> made;

    for (int i = files.size(); --i >= 0;)
    {
        // Entries that are not absolute paths are skipped, so the result can be shorter than the
        // file list and its positions need not match.
        if (! juce::File::isAbsolutePath (files[i]))
            continue;

        auto sound = std::make_unique<TobbelSound> (juce::File (files[i]));
        auto* raw = sound.release();
        raw->moveToList (&sounds, -1, history);
        made.add (raw);
    }

    return made;
}

int SoundSetups::getMaxLayerLatency() const
{
    int largest = 0;

    for (auto* setup : getTypedItems())
        largest = juce::jmax (largest, setup->getLayerLatency());

    return largest;
}

void SoundSetups::setLatencyCompensation (int a, int b)
{
    const auto& setups = getTypedItems();

    for (int i = setups.size(); --i >= 0;)
    {
        auto* setup = setups.getUnchecked (i);
        const int own = setup->getLayerLatency();
        // With a = 100, b = 20 and an own latency of 30, a layer feeding a target bus gets 90 and
        // any other gets 70.
        setup->setLatencyCompensation (setup->getLayerBus().getTargetBus() != nullptr ? a + b - own : a - own);
    }
}

std::vector<dsp::VoiceSource*> SoundSetups::getLayerPools() const
{
    // The pools are the layers themselves, still owned by this list, so the pointers last only as
    // long as those layers do.
    std::vector<dsp::VoiceSource*> pools;

    for (auto* setup : getTypedItems())
        pools.push_back (setup);

    return pools;
}

void SoundSetups::setLayerVoiceFloor (int numVoices)
{
    // A negative floor counts as 0. The value is kept because itemInserted hands it to layers that
    // join later.
    layerVoiceFloor = juce::jmax (0, numVoices);

    for (auto* setup : getTypedItems())
        setup->setVoiceFloor (layerVoiceFloor);
}

void SoundSetups::itemInserted (SoundSetup* setup)
{
    setup->setVoiceFloor (layerVoiceFloor);
    setup->addChangeListener (&changeTransporter);
    // The new layer need not send a message itself, so the list announces the changed set of
    // layers to the transporter's listeners.
    changeTransporter.sendChangeMessage();
}

void SoundSetups::itemRemoved (SoundSetup* setup)
{
    setup->removeChangeListener (&changeTransporter);
    changeTransporter.sendChangeMessage();
}

void SoundSetups::audibleItemsChanged (const juce::Array<routing::MuteSoloItem*>& audibleItems)
{
    // The base class handles the new audible set first, so the host is told only after that.
    routing::TypedAudioItemList<SoundSetup>::audibleItemsChanged (audibleItems);
    host.layerLatencyChanged();
}

} // namespace tarq::sampler
