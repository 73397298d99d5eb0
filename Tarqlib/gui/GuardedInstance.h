// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace tarq::gui
{

/** The pointer of a process-wide object that is made on first use. The first look is made
    without the lock; creation runs under it, so two threads asking at once get one object. A
    request made while the object is being built on the same thread (from inside its own
    construction) answers null instead of recursing.

    Threading: get() and clear() may run on any thread.
*/
template <typename Object>
class GuardedInstance
{
public:
    /** The object, made with create() (which returns a new one) when there is none. */
    template <typename Create>
    Object* get (Create&& create)
    {
        if (auto* existing = pointer.load())
            return existing;

        const juce::ScopedLock sl (lock);

        if (auto* existing = pointer.load())
            return existing;

        if (isBeingCreated)
            return nullptr;

        isBeingCreated = true;
        auto* made = create();
        isBeingCreated = false;

        pointer.store (made);
        return made;
    }

    /** The object if it exists (never makes one). */
    Object* peek() const noexcept           { return pointer.load(); }

    /** Forgets the object when it is the current one (its destructor calls this). */
    void clear (Object* goingAway) noexcept
    {
        pointer.compare_exchange_strong (goingAway, nullptr);
    }

private:
    std::atomic<Object*> pointer { nullptr };
    juce::CriticalSection lock;
    bool isBeingCreated = false;    // guarded by lock
};

} // namespace tarq::gui
