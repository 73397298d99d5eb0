// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

namespace tarq::sampler::dsp
{

/** Keeps the lock of the sound that the last voice of a render read, so that voices of one
    sound rendering one after another try it once instead of once each. It holds one lock at a
    time, of the rank of a sound; its holder lets it go before anything that takes a lock
    ranking at or before a sound's (a voice that finishes, another sound's own lock) and at the
    end of its render.

    Threading: [audio thread]; it only tries locks, never waits, and allocates nothing.
*/
class SoundLockRun
{
public:
    SoundLockRun() = default;
    ~SoundLockRun()                                     { release(); }

    /** Whether the lock is held now: kept from the voice before, or tried now (after the one
        held before was let go). */
    bool hold (juce::CriticalSection& lock) noexcept;

    /** Lets the held lock go, if any. */
    void release() noexcept;

    bool isHolding() const noexcept                     { return held != nullptr; }

private:
    juce::CriticalSection* held = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SoundLockRun)
};

} // namespace tarq::sampler::dsp
