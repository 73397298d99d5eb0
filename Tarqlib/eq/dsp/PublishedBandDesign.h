// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Tarqlib/eq/dsp/BiquadDesign.h"

#include <atomic>
#include <cstdint>

namespace tarq::eq
{

/** One band design as the audio thread uses it: the coefficients with the design values they
    were made from. */
struct BandDesign
{
    BiquadCoefficients coefficients;
    double w0 = 0.0;
    double A = 1.0;
    double qFactor = 1.0;
    int type = peak;
};

/** Hands complete band designs from the thread that recalculates to the audio thread, so that
    a block uses one design or the next, never a mixture.

    A sequence count guards the fields: the writer makes it odd while it writes and even when
    the design is complete; a reader copies the fields and keeps the copy only when the count
    was the same even number before and after.

    Threading: publish() from one thread at a time (the one that changes band parameters);
    read() from any thread, wait-free (a few attempts, then it gives up).
*/
class PublishedBandDesign
{
public:
    /** [the recalculating thread] */
    void publish (const BandDesign& design) noexcept;

    /** Copies the latest complete design into out; false (out untouched) before the first
        publish() or when every attempt overlapped a publish(). [audio thread] */
    bool read (BandDesign& out) const noexcept;

    bool hasDesign() const noexcept     { return sequence.load (std::memory_order_acquire) != 0; }

private:
    static constexpr int numFields = 10;

    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<double> fields[numFields] {};
};

} // namespace tarq::eq
