// SPDX-License-Identifier: GPL-3.0-or-later
#include "SamplerSoundSource.h"

#include "Tarqlib/sampler/SamplerSoundSourceProvider.h"
#include "Tarqlib/sampler/TobbelSound.h"
#include "Tarqlib/sampler/dsp/PitchTables.h"
#include "Tarqlib/sampler/dsp/SoundLockRun.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/modulation/ModulationConnection.h"
#include "Tarqlib/modulation/ModulationSource.h"

#include <algorithm>
#include <cmath>

namespace tarq::sampler::dsp
{

SamplerSoundSource::SamplerSoundSource (SamplerSoundSourceProvider& owner)
    : provider (&owner)
{
    tuneSlot.setParameter (&owner.getTuneParameter());
    startSlot.setParameter (&owner.getSampleStartParameter());
    volumeSlot.setParameter (&owner.getVolumeParameter());
    panSlot.setParameter (&owner.getPanParameter());

    owner.copySoundReference (sound);
}

SamplerSoundSource::~SamplerSoundSource() = default;

void SamplerSoundSource::start (const PlayParameters& voiceParameters) noexcept
{
    started = false;
    ranOut = false;

    if (auto* owner = provider.get())
        owner->copySoundReference (sound);

    auto* s = sound.get();

    if (s == nullptr)
        return;

    // While an edit holds the window the voice cannot start: it ends at its first block.
    const core::ScopedRankedTryLock sl (s->getLock(), core::LockRank::sound);

    if (! sl.isLocked())
        return;

    started = true;

    const auto& window = s->getPlayWindow();
    auto& own = s->getPlayParameters();

    const double tuneTerm = (double) own.getPitch().getAudioValue() + (double) window.rateSemitones
                            + (double) voiceParameters.getPitch().getAudioValue() + tuneSlot.getNeutral();
    tuneSlot.start (tuneTerm);
    volumeSlot.start (volumeSlot.getNeutral() * (double) own.getVolume().getAudioValue());
    panSlot.start (panSlot.getNeutral() + (double) own.getPan().getAudioValue());
    startSlot.start (startSlot.getNeutral());

    position = (double) window.startPosition;
    forward = window.forward;

    // "sampleStart" moves the start that fraction of the way towards the loop's end (forward)
    // or its start (backward); per-sample modulation alone leaves the start where it is.
    double share = juce::jlimit (0.0, 1.0, (double) startSlot.base);

    if (startSlot.hasSampleConnections() && ! startSlot.hasVoiceConstantConnections())
        share = 0.0;

    const int target = forward ? window.loopEnd : window.loopStart;
    const float distance = std::trunc ((float) target - window.startPosition);
    position += std::nearbyint ((double) (distance * (float) share));
}

ReadSpan SamplerSoundSource::readSpanOf (const PlayWindow& window) noexcept
{
    ReadSpan span;
    span.left = window.left;
    span.right = window.right;
    span.loopStart = window.loopStart;
    span.loopEnd = window.loopEnd;
    span.crossfade = window.crossfade;
    span.mode = window.mode;
    span.wrapMode = window.loopEnd > window.loopStart ? window.mode : 0;
    return span;
}

bool SamplerSoundSource::render (routing::SSE2Buffer& block) noexcept
{
    return renderInto (block.getFrames(), block.getSize(), false);
}

bool SamplerSoundSource::renderInto (routing::SSE2Frame* frames, int n, bool adding) noexcept
{
    return renderInto (frames, n, adding, nullptr);
}

bool SamplerSoundSource::renderInto (routing::SSE2Frame* frames, int n, bool adding, SoundLockRun* run) noexcept
{
    auto* s = sound.get();
    auto* owner = provider.get();
    auto silence = [=] (int from)
    {
        if (! adding)
            std::fill (frames + from, frames + n, routing::SSE2Frame {});
    };

    if (s == nullptr || owner == nullptr || ! started)
    {
        silence (0);
        return true;
    }

    const core::ScopedRankedTryLock sl (s->getLock(), core::LockRank::sound, run == nullptr);

    if (! (run != nullptr ? run->hold (s->getLock()) : sl.isLocked()))
    {
        silence (0);
        ++skippedBlocks;
        return false;
    }

    bool finished = false, ended = false;
    const int capacity = owner->getScratch().capacity;
    int done = 0;

    while (done < n && ! ended)
    {
        const int piece = juce::jmin (capacity, n - done);
        finished = renderPiece (*s, *owner, frames + done, piece, done, adding, ended) || finished;
        done += piece;
    }

    silence (done);
    return finished || ended;
}

bool SamplerSoundSource::renderPiece (TobbelSound& s, SamplerSoundSourceProvider& owner, routing::SSE2Frame* out,
                                      int n, int offsetInBlock, bool adding, bool& ended) noexcept
{
    const auto& window = s.getPlayWindow();
    auto& scratch = owner.getScratch();
    auto& tune = scratch.tune;
    auto& pan = scratch.pan;
    auto& volume = scratch.volume;
    auto& positions = scratch.positions;
    auto& ratios = scratch.ratios;
    auto& directions = scratch.directions;

    // Values without per-sample modulation are held once, not written out for every frame.
    const bool tuneVaries = tuneSlot.fillOrFirst (tune.data(), n);
    const bool panVaries = panSlot.fillOrFirst (pan.data(), n);
    bool finished = false;
    const bool volumeVaries = volumeSlot.fillOrFirst (volume.data(), n, &finished);
    const bool perFrame = panVaries || volumeVaries || window.mode == (int) TobbelSound::PlayMode::scratch;

    if (perFrame && ! panVaries)
        std::fill (pan.begin() + 1, pan.begin() + n, pan[0]);

    if (perFrame && ! volumeVaries)
        std::fill (volume.begin() + 1, volume.begin() + n, volume[0]);

    if (s.getPhaseFlipParameter().getAudioValue() != 0.0f)
        for (int i = 0, end = perFrame ? n : 1; i < end; ++i)
            volume[(size_t) i] = -volume[(size_t) i];

    if (window.mode == (int) TobbelSound::PlayMode::scratch)
    {
        // Every voice of the sound shares the block the sound list rendered.
        const auto& vinyl = s.getVinylBuffer();

        for (int i = 0; i < n; ++i)
        {
            const int k = offsetInBlock + i;
            const auto v = k < vinyl.getSize() ? vinyl[k] : routing::SSE2Frame {};
            const double p = pan[(size_t) i], g = volume[(size_t) i];
            const double gR = std::clamp ((double) (float) (1.0 + p), 0.0, 2.0);
            const double gL = std::clamp ((double) (float) (1.0 - p), 0.0, 2.0);
            const routing::SSE2Frame frame { v.right * gR * g, v.left * gL * g };

            if (adding)
                out[i] = { out[i].right + frame.right, out[i].left + frame.left };
            else
                out[i] = frame;
        }

        return finished;
    }

    // A read head that ran out stays out: nothing more is read, whatever the window says now.
    if (ranOut || ! window.isPlayable())
    {
        if (! adding)
            std::fill (out, out + n, routing::SSE2Frame {});

        ended = true;
        return finished;
    }

    // The data may have changed under the voice since its last piece (another file, a shorter
    // range): a read head going down goes on from inside what is there now. Past either end of
    // what it reads, a head stops or wraps there, as at the end of any block.
    if (! forward)
        position = juce::jmin (position, (double) (window.length - 1));

    const auto span = readSpanOf (window);
    const auto& tables = PitchTables::get();
    float constantRatio = 1.0f;

    if (tuneVaries)
        for (int i = 0; i < n; ++i)
            ratios[(size_t) i] = tables.ratio ((float) tune[(size_t) i]);
    else
        constantRatio = tables.ratio ((float) tune[0]);

    FrameGains gains;

    if (perFrame)
    {
        gains.pan = pan.data();
        gains.gain = volume.data();
    }
    else
    {
        gains.constantPan = pan[0];
        gains.constantGain = volume[0];
    }

    const int produced = SampleReading::read (position, forward, span, tuneVaries ? ratios.data() : nullptr,
                                              constantRatio, gains, n, positions.data(), directions.data(), out, adding);

    // A one-shot that runs out ends the voice.
    if (produced < n)
    {
        ranOut = true;
        ended = true;
    }

    return finished;
}

} // namespace tarq::sampler::dsp
