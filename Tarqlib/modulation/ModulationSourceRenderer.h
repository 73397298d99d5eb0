// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace tarq::modulation
{

class ModulationSource;

/** Where a piece of audio stands in musical time: the tempo and the position in quarter notes
    (the song position for the instrument, the time since the voice started for a voice). */
struct PlayPosition
{
    double tempoBpm = 120.0;
    double quarterNotes = 0.0;
};

/** What a polyphonic source shares with its per-voice clients: the lock under which the clients
    read the source's render data, and the source itself while it lives. The source clears the
    pointer under the lock when it goes, so a client that outlives it finds it gone and writes
    nothing, and a client holding the lock keeps the source alive.

    Threading: the source's edits take the lock (message thread, short); clients only try it on
    the audio thread. Lock rank: after the source's node lock, before any target's node lock. */
struct RenderLink
{
    juce::CriticalSection lock;
    ModulationSource* source = nullptr;     // written under the lock
};

/** The per-voice client of a polyphonic modulation source: made by the source for a voice and
    owned by the voice, which starts it with the voice, renders it once per piece before the voice
    reads its modulation, and releases it at the voice's release point. A client writes the
    voice's values into the source's polyphonic buffer.

    Threading: every operation runs on the audio thread, allocates nothing and never waits. */
class ModulationSourceRenderer
{
public:
    virtual ~ModulationSourceRenderer() = default;

    virtual void start() {}
    virtual void release() {}

    /** Whether the voice's run of the source has come to rest. */
    virtual bool isFinished() const = 0;

    /** Writes numSamples values of the voice from offset on. */
    virtual void render (int numSamples, int offset, const PlayPosition& position) = 0;
};

} // namespace tarq::modulation
