// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpectralGains.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace tarq::eq
{

SpectralGains::Reader::Reader (SpectralGains& gains) noexcept
    : owner (gains)
{
    // Count in on the published set, then check that it is still the published one: a set that
    // was replaced in between may be being filled, so count out and take the new one.
    for (;;)
    {
        index = owner.current.load (std::memory_order_acquire);
        owner.readers[index].fetch_add (1, std::memory_order_acq_rel);

        if (owner.current.load (std::memory_order_acquire) == index)
            return;

        owner.readers[index].fetch_sub (1, std::memory_order_acq_rel);
    }
}

SpectralGains::Reader::~Reader()
{
    owner.readers[index].fetch_sub (1, std::memory_order_release);
}

void SpectralGains::resize (int numEntries)
{
    length = std::max (0, numEntries);

    for (auto& set : sets)
    {
        set.lr.reset (length);
        set.ms.reset (length);
        set.uniform.reset (length);
        setToUnity (set);
        deriveUniform (set);
    }

    current.store (0, std::memory_order_release);
}

void SpectralGains::waitForNoReaders (int set) const
{
    while (readers[set].load (std::memory_order_acquire) != 0)
        juce::Thread::yield();
}

void SpectralGains::setToUnity (Set& set) noexcept
{
    std::fill (set.lr.getFrames(), set.lr.getFrames() + set.lr.getSize(), routing::SSE2Frame { 1.0, 1.0 });
    std::fill (set.ms.getFrames(), set.ms.getFrames() + set.ms.getSize(), routing::SSE2Frame { 1.0, 1.0 });
}

void SpectralGains::deriveUniform (Set& set) noexcept
{
    const int n = set.lr.getSize();
    set.isUniform = false;

    if (n == 0 || set.ms.getSize() < n || set.uniform.getSize() < n)
        return;

    const auto* lr = set.lr.getFrames();
    const auto* ms = set.ms.getFrames();
    auto* u = set.uniform.getFrames();

    for (int k = 0; k <= n / 2; ++k)
        if (lr[k].right != lr[k].left || ms[k].right != ms[k].left)
            return;

    // Bin k and its partner N - k share the factor.
    for (int k = 0; k <= n / 2; ++k)
    {
        const double f = lr[k].right * ms[k].right / n;
        u[k] = { f, f };
        u[(n - k) & (n - 1)] = { f, f };
    }

    set.isUniform = true;
}

} // namespace tarq::eq
