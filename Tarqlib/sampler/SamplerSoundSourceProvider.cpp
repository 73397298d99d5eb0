// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerSoundSourceProvider.h"

#include "Tarqlib/sampler/SoundList.h"
#include "Tarqlib/sampler/dsp/PitchTables.h"
#include "Tarqlib/sampler/dsp/SamplerSoundSource.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/TarqHistory.h"

namespace tarq::sampler
{

namespace
{
    // Holds a layer's choice of sound and the four parameters its voices apply, and keeps a copy
    // of the sound reference that the audio thread can take without waiting. A change of sound
    // arrives through the sound client's listener callback, is swapped in under the lock and is
    // then announced to the change listeners. The sources made here get a reference to the
    // provider, so it must outlive them. Reading stored state restores the parameters first and
    // then decides, by restore mode and lock switch, whether the sound may change.
    SamplerSoundSourceProvider::ViewMaker& viewMaker()
    {
        static SamplerSoundSourceProvider::ViewMaker maker;
        return maker;
    }
}

void SamplerSoundSourceProvider::setViewMaker (ViewMaker maker)
{
    viewMaker() = std::move (maker);
}

std::unique_ptr<juce::Component> SamplerSoundSourceProvider::createUIComponent()
{
    if (auto& maker = viewMaker())
        return maker (*this);

    return {};
}

SamplerSoundSourceProvider::SamplerSoundSourceProvider (SoundList* sounds)
    : soundClient (sounds, nullptr)
{
    // The pitch tables are filled here, on the message thread, rather than by a first voice.
    dsp::PitchTables::get();

    soundClient.addListener (this);
    // Gives the scratch buffers and the parameters a usable size from the start; a later call with
    // the real rate and block size replaces these values.
    prepare (44100.0, 512);

    sampleStart.setStyleName ("phase");
    sampleStart.setAdditiveModulation (false);
    tune.setDepthRange (-127.0f, 127.0f, 12.0f);
    locked.setStyleName ("lock");

    // The loop covers the four provider parameters only, so the lock switch is not made
    // polyphonic.
    for (auto* parameter : getProviderParameters())
        parameter->setPolyphonic (true);
}

SamplerSoundSourceProvider::~SamplerSoundSourceProvider()
{
    // Unsubscribed first, so that no item change calls back into a provider whose members are
    // going.
    soundClient.removeListener (this);
    masterReference.clear();
}

std::unique_ptr<dsp::SoundSource> SamplerSoundSourceProvider::newSoundSource()
{
    return std::make_unique<dsp::SamplerSoundSource> (*this);
}

void SamplerSoundSourceProvider::prepare (double sampleRate, int maxBlockFrames)
{
    const auto frames = (size_t) juce::jmax (1, maxBlockFrames);

    // The buffers only grow. After 512 frames a call with 256 keeps all 512, while one with 1024
    // allocates again, so the capacity may exceed the current block size.
    if (scratch.capacity < (int) frames)
    {
        for (auto* values : { &scratch.tune, &scratch.pan, &scratch.volume, &scratch.positions })
            values->assign (frames, 0.0);

        scratch.ratios.assign (frames, 1.0f);
        scratch.directions.assign (frames, 1);
        scratch.capacity = (int) frames;
    }

    // Outside the size check, because the sample rate can change while the block size stays the
    // same.
    for (auto* parameter : { static_cast<core::Parameter*> (&pan), static_cast<core::Parameter*> (&volume),
                             static_cast<core::Parameter*> (&tune), static_cast<core::Parameter*> (&sampleStart) })
        parameter->prepareToPlay (sampleRate, maxBlockFrames);
}

void SamplerSoundSourceProvider::removeAllModulations (core::TarqHistory* history)
{
    SoundSourceProvider::removeAllModulations (history);

    if (auto* sound = getSound())
    {
        // A sound with a second client keeps its modulations, since removing them here would
        // change what the other user plays.
        const auto clients = sound->getClients();

        if (clients.size() == 1 && clients.getFirst() == &soundClient)
            sound->removeAllModulations (history);
    }
}

void SamplerSoundSourceProvider::resolveReferences()
{
    soundClient.showInList();
}

core::Parameter* SamplerSoundSourceProvider::getParameter (int index) const
{
    // The array's index operator checks its range: 0 to 3 give volume, pan, tune and sample start,
    // and an index such as -1 or 4 gives null.
    return getProviderParameters()[index];
}

juce::Array<core::Parameter*> SamplerSoundSourceProvider::getProviderParameters() const
{
    return { &volume, &pan, &tune, &sampleStart };
}

void SamplerSoundSourceProvider::setSound (TobbelSound* sound, core::TarqHistory* history)
{
    // The copy for the audio thread is not touched here; clientItemChanged renews it.
    soundClient.setItem (sound, history);
}

bool SamplerSoundSourceProvider::copySoundReference (juce::WeakReference<TobbelSound>& destination) const noexcept
{
    const core::ScopedRankedTryLock sl (soundLock, core::LockRank::sound);

    if (! sl.isLocked())
        return false;

    // Copying an existing reference shares its holder: nothing is allocated here.
    if (destination.get() != currentSound.get())
        destination = currentSound;

    // True means that the reference is up to date, not that there is a sound: with no sound chosen
    // the destination ends up null.
    return true;
}

void SamplerSoundSourceProvider::clientItemChanged (routing::AudioItemClient*, routing::AudioItem*)
{
    // Built before the lock is taken, as a first weak reference to an object allocates its holder.
    // The swap leaves the old reference in this local, which is released after the lock.
    juce::WeakReference<TobbelSound> fresh (soundClient.getTypedItem());

    {
        const core::ScopedRankedLock sl (soundLock, core::LockRank::sound);
        std::swap (currentSound, fresh);
    }

    sendChangeMessage();
}

//==============================================================================
void SamplerSoundSourceProvider::writeXmlAttributes (juce::XmlElement& element, int restoreMode)
{
    volume.addParameterXml (element, restoreMode);
    pan.addParameterXml (element, restoreMode);
    sampleStart.addParameterXml (element, restoreMode);
    tune.addParameterXml (element, restoreMode);
    soundClient.addToXml (element, restoreMode);
}

void SamplerSoundSourceProvider::readXmlAttributes (const juce::XmlElement& element, int restoreMode, core::TarqHistory* history)
{
    // The four parameters are restored in every mode, even while the sound is locked.
    sampleStart.restoreParameterXml (element, restoreMode, history);
    tune.restoreParameterXml (element, restoreMode, history);
    volume.restoreParameterXml (element, restoreMode, history);
    pan.restoreParameterXml (element, restoreMode, history);

    if (restoreMode == 3)
    {
        // A template applied to a new layer: the layer keeps its own sample, in the sound the
        // template describes, which becomes a sound of its own.
        juce::File file;
        juce::String name;
        auto* previous = getSound();

        if (previous != nullptr)
        {
            file = previous->getFilePath();
            name = previous->getName();
        }

        // Without a sound in the template the layer keeps the one it had, which other layers
        // may play too.
        const auto* stored = soundClient.getXmlChild (element);

        if (stored == nullptr || soundClient.getItemElement (*stored) == nullptr)
            return;

        soundClient.restoreFromXml (element, restoreMode, history);

        // Only a sound of the layer's own takes the file.
        if (auto* sound = getSound(); sound != nullptr && sound != previous)
        {
            sound->setNewId();

            // A default file means there was no earlier sound or it had no file; the new sound
            // then keeps what the template gave it.
            if (file != juce::File())
                sound->setFile (file, history);

            if (name.isNotEmpty())
                sound->setName (name);
        }

        return;
    }

    // The lock protects only the sound, and only outside mode 3, which has returned by now.
    if (locked.getValue() <= 0.0)
        soundClient.restoreFromXml (element, restoreMode, history);
}

} // namespace tarq::sampler
