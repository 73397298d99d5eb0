// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FFTBuffer.h"

#include <atomic>

namespace tarq::eq
{

/** The gains of the linear-phase filter for one transform length N, in the packed layout of
    the real transform: entry k (0 <= k <= N/2) is bin k and entry N/2 + k mirrors entry k.
    "lr" holds (right gain, left gain) pairs, "ms" (side gain, mid gain) pairs.

    There are two sets: readers use the published one while the message thread fills the
    other, which then replaces it as a whole, so a transform never applies half-written gains
    and never waits for a fill.

    Threading: Reader [audio thread, workers], wait-free: it counts itself in on the set it
    reads. publish() [message thread] waits until no reader still uses the set it is about to
    fill; every reader holds a set for one transform only, so that wait is short. resize() only
    while there are no readers. */
class SpectralGains
{
public:
    struct Set
    {
        FFTBuffer lr, ms;

        // Derived when the set is published: where every bin has equal right and left gains
        // and equal side and mid gains, the M/S and L/R matrix is one factor per bin, applied
        // to both lanes alike; "uniform" then holds it for every entry (with the 1/N of the
        // inverse transform) and isUniform is set.
        FFTBuffer uniform;
        bool isUniform = true;
    };

    /** Reads the published set for as long as it lives. */
    class Reader
    {
    public:
        explicit Reader (SpectralGains& gains) noexcept;
        ~Reader();

        const Set& get() const noexcept     { return owner.sets[index]; }

    private:
        SpectralGains& owner;
        int index;

        JUCE_DECLARE_NON_COPYABLE (Reader)
    };

    /** Both sets sized to n entries of (1, 1) (none for 0). No reader may be active. */
    void resize (int numEntries);

    int getLength() const noexcept          { return length; }

    /** Sets every entry of the spare set to (1, 1), lets fill write into it and publishes it.
        [message thread; callers serialise their calls] */
    template <class Fill>
    void publish (Fill&& fill)
    {
        const int spare = 1 - current.load (std::memory_order_acquire);
        waitForNoReaders (spare);
        setToUnity (sets[spare]);
        fill (sets[spare]);
        deriveUniform (sets[spare]);
        current.store (spare, std::memory_order_release);
    }

private:
    void waitForNoReaders (int set) const;
    static void setToUnity (Set& set) noexcept;
    static void deriveUniform (Set& set) noexcept;

    Set sets[2];
    std::atomic<int> current { 0 };
    std::atomic<int> readers[2] {};
    int length = 0;
};

} // namespace tarq::eq
