// SPDX-License-Identifier: GPL-3.0-or-later
#include "PublishedBandDesign.h"

namespace tarq::eq
{

// Flattens a design into atomic doubles in publish() and rebuilds it by index in read(), so both
// must keep the same field order.
void PublishedBandDesign::publish (const BandDesign& d) noexcept
{
    const auto start = sequence.load (std::memory_order_relaxed);
    sequence.store (start + 1, std::memory_order_relaxed);
    // Orders the odd count before the field stores: a reader that picks up a new value then finds
    // the count moved, say from 2 to 3.
    std::atomic_thread_fence (std::memory_order_release);

    const auto& c = d.coefficients;
    const double values[numFields] = { c.b0, c.b1, c.b2, c.a1, c.a2, c.inverseA0, d.w0, d.A, d.qFactor, (double) d.type };

    for (int i = 0; i < numFields; ++i)
        fields[i].store (values[i], std::memory_order_relaxed);

    sequence.store (start + 2, std::memory_order_release);
}

bool PublishedBandDesign::read (BandDesign& out) const noexcept
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        if (before == 0)
            return false;

        if ((before & 1u) != 0)
            continue;

        double values[numFields];

        for (int i = 0; i < numFields; ++i)
            values[i] = fields[i].load (std::memory_order_relaxed);

        // Pairs with the fence in publish(); without it the second count load could take effect
        // before the field loads and miss an overlap.
        std::atomic_thread_fence (std::memory_order_acquire);

        if (sequence.load (std::memory_order_relaxed) != before)
            continue;

        out.coefficients = { values[0], values[1], values[2], values[3], values[4], values[5] };
        out.w0 = values[6];
        out.A = values[7];
        out.qFactor = values[8];
        // The type comes back exact, since a double holds every 32-bit int.
        out.type = (int) values[9];
        return true;
    }

    return false;
}

} // namespace tarq::eq
