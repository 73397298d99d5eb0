// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundLockRun.h"

#include "Tarqlib/core/LockRanks.h"

namespace tarq::sampler::dsp
{

bool SoundLockRun::hold (juce::CriticalSection& lock) noexcept
{
    if (held == &lock)
        return true;

    // The old lock goes before the try, so after a failed try the run holds nothing and the next
    // voice tries afresh.
    release();

    if (! lock.tryEnter())
        return false;

    // Paired with noteReleased() in release(), as the lock stays held after this call returns.
    core::lockranks::noteTaken (&lock, core::LockRank::sound);
    held = &lock;
    return true;
}

void SoundLockRun::release() noexcept
{
    if (held == nullptr)
        return;

    auto* lock = held;
    held = nullptr;
    lock->exit();
    core::lockranks::noteReleased (lock);
}

} // namespace tarq::sampler::dsp
