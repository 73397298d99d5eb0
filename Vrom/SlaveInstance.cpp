// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlaveInstance.h"
#include "PreviewPadGrid.h"

#include "VromPad.h"
#include "VromStandalone.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/frame/FrameConfig.h"

namespace vrom
{

using namespace tarq;

namespace
{
    constexpr int listenPollMs = 10;
    constexpr int listenCheckMs = 100;

    /** The note a preview pad plays: its key, or middle C given as its key when it has none. */
    int keyForPreview (VromPad& pad)
    {
        if (pad.getKey() < 0)
            pad.setKey (60);

        return juce::jmax (0, pad.getKey());
    }
}

SlaveInstance::SlaveInstance (VromStandalone& mainProductToUse)
    : mainProduct (&mainProductToUse)
{
    listeningJobs.ensureStorageAllocated (16);
}

juce::ThreadPool& SlaveInstance::getPool()
{
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (juce::jmax (1, juce::SystemStats::getNumCpus()));

    return *pool;
}

SlaveInstance::~SlaveInstance()
{
    // Every job is asked to stop and waited for; a job that is waiting for the message thread
    // gives up its wait when asked.
    if (pool != nullptr)
        pool->removeAllJobs (true, 5000);

    {
        const core::ScopedRankedLock edit (listEditLock, core::LockRank::previewListEdit);
        const core::ScopedRankedLock sl (lock, core::LockRank::previewInstance);
        listeningJobs.clear();
    }

    orphanedFrames.clear();
    previewFrame.reset();
    masterReference.clear();
}

//==============================================================================
bool SlaveInstance::canHandle (const routing::TaggedItemBase& item) const
{
    const auto type = item.getLibraryTypeName();
    return type == "VromPad" || type == "SoundSetup" || type == "Vrom";
}

void SlaveInstance::handle (routing::TaggedItemBase& item)
{
    stopAllPreviews();
    item.loadItem();

    auto preset = std::make_unique<frame::Preset> (item.getFilePath());

    if (preset->getReadResult().wasOk())
        previewPreset (std::move (preset));
}

void SlaveInstance::previewPreset (std::unique_ptr<frame::Preset> preset)
{
    if (preset != nullptr)
        new PreviewWorker (*this, std::move (preset), nullptr);
}

std::unique_ptr<juce::Component> SlaveInstance::createHandlerComponent()
{
    ensureInstance();
    auto* product = getPreviewProduct();
    return std::make_unique<PreviewPadGrid> (product != nullptr ? &product->getPadGrid() : nullptr, this);
}

void SlaveInstance::startPreview (VromPad& pad)
{
    previewPreset (pad.createPreset (&pad.getPresetList(), 1));
}

juce::ThreadPoolJob* SlaveInstance::renderToFile (frame::PresetSource& source, std::unique_ptr<juce::AudioFormatWriter> writer,
                                                 std::function<void (bool)> onFinished)
{
    auto preset = source.createPreset (nullptr, 1);

    if (preset == nullptr || writer == nullptr)
        return nullptr;

    return new PreviewWorker (*this, std::move (preset), std::move (writer), std::move (onFinished));
}

void SlaveInstance::stopAllPreviews()
{
    const core::ScopedRankedLock sl (lock, core::LockRank::previewInstance);

    for (int i = listeningJobs.size(); --i >= 0;)
    {
        auto& midi = listeningJobs.getUnchecked (i)->midi;
        midi.clear();
        midi.addEvent (juce::MidiMessage::allSoundOff (1), 0);
    }
}

//==============================================================================
void SlaveInstance::setSampleRate (double rate, int maxBlockSize)
{
    sampleRate = rate;
    blockSize = juce::jmax (1, maxBlockSize);
    scratch.setSize (2, blockSize, false, true, true);

    auto prepare = [this] (frame::TarqStudioFrame& f)
    {
        // A preview instrument inside the main one: its locks follow the main instrument's.
        const core::ScopedInstanceNesting nesting;
        f.setRateAndBufferSizeDetails (sampleRate, blockSize);
        f.prepareToPlay (sampleRate, blockSize);
    };

    {
        const core::ScopedRankedLock sl (lock, core::LockRank::previewInstance);

        for (int i = listeningJobs.size(); --i >= 0;)
            if (auto* f = listeningJobs.getUnchecked (i)->frame.get())
                prepare (*f);
    }

    if (previewFrame != nullptr)
        prepare (*previewFrame);
}

bool SlaveInstance::renderListeningJobs (juce::AudioBuffer<float>& buffer) noexcept
{
    const core::ScopedRankedTryLock sl (lock, core::LockRank::previewInstance);
    const int numSamples = buffer.getNumSamples();

    if (! sl.isLocked() || listeningJobs.isEmpty() || buffer.getNumChannels() < 2
        || numSamples > blockSize || scratch.getNumChannels() < 2)
        return false;

    bool any = false;

    for (int i = listeningJobs.size(); --i >= 0;)
    {
        auto* job = listeningJobs.getUnchecked (i);

        if (job->frame == nullptr || job->productForAudio == nullptr)
            continue;

        // Each preview renders into a block of its own, which is then added: none overwrites
        // another or the instrument.
        scratch.setSize (2, numSamples, false, false, true);
        scratch.clear();

        {
            const core::ScopedInstanceNesting nesting;
            job->frame->processBlock (scratch, job->midi);

            // Events that the frame or the instrument kept for the next block (an edit held
            // them) still have to sound: the preview lasts until they have.
            job->sounding.store (job->productForAudio->isAnyVoiceGroupActive() || job->frame->hasHeldEvents()
                                     || job->productForAudio->hasKeptEvents(),
                                 std::memory_order_release);
        }

        job->midi.clear();

        for (int c = 0; c < 2; ++c)
            buffer.addFrom (c, 0, scratch, c, 0, numSamples);

        any = true;
    }

    return any;
}

void SlaveInstance::addListening (PreviewWorker& job)
{
    // Jobs join and leave from their pool threads at once: each copy is made aside while no
    // other job swaps its own in.
    const core::ScopedRankedLock edit (listEditLock, core::LockRank::previewListEdit);
    auto fresh = listeningJobs;
    fresh.addIfNotAlreadyThere (&job);

    const core::ScopedRankedLock sl (lock, core::LockRank::previewInstance);
    listeningJobs.swapWith (fresh);
}

void SlaveInstance::removeListening (PreviewWorker& job)
{
    const core::ScopedRankedLock edit (listEditLock, core::LockRank::previewListEdit);
    auto fresh = listeningJobs;
    fresh.removeAllInstancesOf (&job);

    const core::ScopedRankedLock sl (lock, core::LockRank::previewInstance);
    listeningJobs.swapWith (fresh);
}

int SlaveInstance::getNumListeningJobs() const
{
    const core::ScopedRankedLock sl (const_cast<juce::CriticalSection&> (lock), core::LockRank::previewInstance);
    return listeningJobs.size();
}

//==============================================================================
void SlaveInstance::ensureInstance()
{
    if (previewFrame != nullptr)
        return;

    previewFrame = std::make_unique<frame::TarqStudioFrame>();
    previewProduct = new VromStandalone (*previewFrame, true);

    if (sampleRate > 0.0)
    {
        const core::ScopedInstanceNesting nesting;
        previewFrame->setRateAndBufferSizeDetails (sampleRate, blockSize);
        previewFrame->prepareToPlay (sampleRate, blockSize);
    }

    padCursor = 0;
}

VromStandalone* SlaveInstance::getPreviewProduct() const
{
    return previewProduct.get();
}

void SlaveInstance::previewInstrumentPreset (const frame::Preset& preset)
{
    ensureInstance();
    auto* product = previewProduct.get();

    if (product == nullptr)
        return;

    if (! preset.getFile().equalsIgnoreCase (lastInstrumentFile) || preset.getFile().isEmpty())
    {
        product->readXmlAttributes (preset, 2, &previewFrame->getHistory());
        padCursor = 0;
        lastInstrumentFile = preset.getFile();
    }

    auto& grid = product->getVromPadGrid();
    const int numPads = grid.getNumItems();

    if (numPads == 0)
        return;

    padCursor %= numPads;
    VromPad* chosen = nullptr;
    VromPad* examined = nullptr;

    // The next pad that has a sound, moving on each time; the last one when none has.
    while (padCursor < numPads && chosen == nullptr)
    {
        examined = grid.getVromPad (padCursor++);

        if (examined != nullptr && examined->getSoundSetups().getNumItems() > 0)
            chosen = examined;
    }

    if (chosen == nullptr)
        chosen = examined;

    if (chosen != nullptr)
    {
        chosen->setActivity (0.8f);
        startPreview (*chosen);
    }
}

//==============================================================================
SlaveInstance::PreviewWorker::PreviewWorker (SlaveInstance& owner, std::unique_ptr<frame::Preset> presetToPlay,
                                             std::unique_ptr<juce::AudioFormatWriter> writerToUse,
                                             std::function<void (bool)> whenFinished)
    : juce::ThreadPoolJob ("previewAndRender"),
      writer (std::move (writerToUse)),
      onFinished (std::move (whenFinished)),
      preset (std::move (presetToPlay)),
      instance (&owner)
{
    midi.ensureSize ((size_t) frame::config::midiBufferBytes);
    owner.getPool().addJob (this, true);
}

SlaveInstance::PreviewWorker::~PreviewWorker() = default;

juce::ThreadPoolJob::JobStatus SlaveInstance::PreviewWorker::runJob()
{
    const bool rendering = writer != nullptr;
    bool completed = false;
    startJob();

    if (! midi.isEmpty() && frame != nullptr && ! shouldExit())
    {
        if (rendering)
            completed = renderToWriter();
        else
            listen();
    }

    // The file is complete once its writer is gone: only then is the caller told.
    writer.reset();
    deleteJobInstance();

    if (rendering && onFinished != nullptr)
        juce::MessageManager::callAsync ([callback = std::move (onFinished), completed] { callback (completed); });

    return jobHasFinished;
}

void SlaveInstance::PreviewWorker::startJob()
{
    const auto type = preset->getStringAttribute ("type");

    if (type.equalsIgnoreCase ("VromPad") || type.equalsIgnoreCase ("SoundSetup"))
    {
        const juce::MessageManagerLock mml (this);

        if (! mml.lockWasGained() || ! createJobInstance())
            return;

        frame->getHistory().beginNewTransaction ("listening to preset");

        if (type.equalsIgnoreCase ("VromPad"))
            previewPad();
        else
            previewSoundSetup();

        // What the preset brought (layers, their sounds and voices) is ready before the first
        // block, which a render runs at once.
        if (jobRate > 0.0 && jobBlock > 0)
            frame->prepareToPlay (jobRate, jobBlock);
    }
    else if (type.equalsIgnoreCase ("Vrom"))
    {
        const juce::MessageManagerLock mml (this);

        if (mml.lockWasGained())
            if (auto* owner = instance.get())
                owner->previewInstrumentPreset (*preset);
    }
}

bool SlaveInstance::PreviewWorker::createJobInstance()
{
    auto* owner = instance.get();

    if (owner == nullptr)
        return false;

    frame = std::make_unique<frame::TarqStudioFrame>();
    auto* made = new VromStandalone (*frame, true);
    product = made;
    productForAudio = made;
    frame->setPlayHead (this);

    // A render before the main instrument has a rate still makes its file, at the fallback rate.
    const double rate = owner->sampleRate > 0.0 ? owner->sampleRate : (writer != nullptr ? fallbackRenderRate : 0.0);
    const int block = writer != nullptr ? juce::jmax (renderBlockSize, owner->blockSize) : owner->blockSize;

    jobRate = rate;
    jobBlock = block;

    // Rate and block size first: a frame without them renders nothing.
    if (rate > 0.0 && block > 0)
    {
        frame->setRateAndBufferSizeDetails (rate, block);
        frame->prepareToPlay (rate, block);
    }

    return true;
}

void SlaveInstance::PreviewWorker::previewPad()
{
    auto* pad = product != nullptr ? product->getVromPadGrid().getVromPad (0) : nullptr;

    if (pad == nullptr)
        return;

    pad->readXmlAttributes (*preset, 1, &frame->getHistory());
    midi.addEvent (juce::MidiMessage::noteOn (1, keyForPreview (*pad), (juce::uint8) 80), 0);
}

void SlaveInstance::PreviewWorker::previewSoundSetup()
{
    auto* pad = product != nullptr ? product->getVromPadGrid().getVromPad (0) : nullptr;

    if (pad == nullptr)
        return;

    pad->getSoundSetups().addItemFromXml (&frame->getHistory(), preset.get(), 1);
    const int key = keyForPreview (*pad);
    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 102), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, key, (juce::uint8) 102), 0);
}

bool SlaveInstance::PreviewWorker::renderToWriter()
{
    const double rate = jobRate;

    juce::AudioBuffer<float> block (2, renderBlockSize);
    const auto noteOffAt = (juce::int64) (renderNoteSeconds * rate);
    auto* owner = instance.get();
    const auto longest = (juce::int64) ((owner != nullptr ? owner->longestRender.load() : longestRenderSeconds) * rate);
    int key = -1;

    for (const auto event : midi)
        if (event.getMessage().isNoteOn())
            key = event.getMessage().getNoteNumber();

    bool noteOffSent = key < 0;
    juce::int64 written = 0;

    // Whole blocks until the instrument is silent: the note is released after a second, and a
    // sound that never ends stops at the length cap.
    while (! shouldExit())
    {
        // Silence ends the render only once the note has been let go: a voice may take a block
        // or two to start (its sample still arriving, an edit holding its group).
        if (noteOffSent && written > noteOffAt && midi.isEmpty() && ! product->isAnyVoiceGroupActive())
            break;

        if (! noteOffSent && written >= noteOffAt)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, key), 0);
            noteOffSent = true;
        }

        block.clear();
        const int skippedBefore = frame->getSkippedBlockCount();
        const int instrumentSkippedBefore = product->getSkippedBlockCount();
        const int retriedBefore = product->getRetriedNoteCount();
        frame->processBlock (block, midi);
        midi.clear();

        // An edit on the message thread held the instrument (the frame's ports, or a lock of the
        // instrument's own notes and voices), so the block is silent and its MIDI waits for the
        // next one; or the note met an edit and plays from the next block. Unlike a live block, a
        // render can wait: the silent block stays out of the file and the same stretch is
        // rendered again, so that the file starts with its note whatever the message thread did.
        const bool noteWaited = written == 0 && product->getRetriedNoteCount() != retriedBefore;

        if (frame->getSkippedBlockCount() != skippedBefore
            || product->getSkippedBlockCount() != instrumentSkippedBefore || noteWaited)
        {
            juce::Thread::sleep (1);
            continue;
        }

        writer->writeFromAudioSampleBuffer (block, 0, renderBlockSize);
        written += renderBlockSize;

        if (written >= longest || rate <= 0.0)
            break;
    }

    return ! shouldExit();
}

void SlaveInstance::PreviewWorker::listen()
{
    auto* owner = instance.get();

    // Before the main instrument has a rate nothing renders: the preview ends at once.
    if (owner == nullptr || owner->sampleRate <= 0.0)
        return;

    owner->addListening (*this);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    int sinceCheck = 0;

    while (! shouldExit())
    {
        juce::Thread::sleep (listenPollMs);
        sinceCheck += listenPollMs;

        if (sinceCheck < listenCheckMs)
            continue;

        sinceCheck = 0;
        bool eventsWaiting = false;

        {
            const core::ScopedRankedLock sl (owner->lock, core::LockRank::previewInstance);
            eventsWaiting = ! midi.isEmpty();
        }

        if (! eventsWaiting && ! sounding.load (std::memory_order_acquire))
            break;

        if (juce::Time::getMillisecondCounterHiRes() - started > longestListenSeconds * 1000.0)
            break;
    }

    // Out of the list first: the audio thread never renders the frame after this.
    owner->removeListening (*this);
}

void SlaveInstance::PreviewWorker::deleteJobInstance()
{
    if (frame == nullptr)
        return;

    const juce::MessageManagerLock mml (this);

    if (mml.lockWasGained())
    {
        productForAudio = nullptr;
        frame.reset();
        return;
    }

    // Asked to stop while the message thread waits for the jobs (the instance is going): the
    // instance deletes the frame on the message thread once every job has ended.
    productForAudio = nullptr;

    if (auto* owner = instance.get())
    {
        const core::ScopedRankedLock sl (owner->lock, core::LockRank::previewInstance);
        owner->orphanedFrames.add (frame.release());
    }
}

juce::Optional<juce::AudioPlayHead::PositionInfo> SlaveInstance::PreviewWorker::getPosition() const
{
    PositionInfo info;
    auto* owner = instance.get();
    auto* main = owner != nullptr ? owner->mainProduct.get() : nullptr;

    if (main != nullptr)
    {
        // Published by the main instrument's block: this runs on a pool thread.
        info.setBpm (main->getPublishedBpm());
        info.setPpqPosition (main->getPublishedPpqPosition());
    }

    return info;
}

} // namespace vrom
