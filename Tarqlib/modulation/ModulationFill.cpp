// SPDX-License-Identifier: GPL-3.0-or-later
#include "ModulationFill.h"

#include "ModulationConnection.h"
#include "ModulationSource.h"
#include "ModulationTarget.h"

#include "Tarqlib/core/LockRanks.h"

#include <algorithm>
#include <atomic>

namespace tarq::modulation
{

namespace
{
    // Turns a target's base value and its connections into the numbers a consumer reads, either
    // one per sample or one per voice. A per-sample fill tries the target's lock, lets the first
    // connection with values write base and modulation together, and lays further connections over
    // the result. Voice-constant values take the same two rules, additive or scaling, one number
    // at a time. When the lock is taken, both paths fall back to the plain base instead of
    // waiting, and count the miss here.
    std::atomic<int> skippedFills { 0 };

    /** d / maximum depth for the scaling rule; a target without a depth range scales by 0. */
    double scaleShare (double depth, const ModulationTarget& target) noexcept
    {
        // A zero maximum would make the division infinite or NaN; a share of 0 gives the callers a
        // keep factor of 1 instead.
        const double maximum = target.getDepthMaximum();
        return maximum != 0.0 ? depth / maximum : 0.0;
    }

    /** The four loops of a fill, written once for the processor's widest vectors and once
        plainly. Both use the same operations in the same order (no fused multiply-add), so they
        give the same numbers. */
    struct Loops
    {
        static inline void fromBaseAdding (double* v, const double* x, int n, double base, double d) noexcept
        {
            for (int j = 0; j < n; ++j)
                v[j] = base + d * x[j];
        }

        // Multiplies in the same order as scaling() does on a block already holding base, so both
        // round alike.
        static inline void fromBaseScaling (double* v, const double* x, int n, double base, double d, double keep) noexcept
        {
            for (int j = 0; j < n; ++j)
                v[j] = base * x[j] * d + keep * base;
        }

        static inline void adding (double* v, const double* x, int n, double d) noexcept
        {
            for (int j = 0; j < n; ++j)
                v[j] += d * x[j];
        }

        // keep is 1 minus the depth's share of its maximum. With v = 10, x = 0.5, d = 0.5 and a
        // maximum of 1, keep is 0.5 and the result is 2.5 + 5 = 7.5.
        static inline void scaling (double* v, const double* x, int n, double d, double keep) noexcept
        {
            for (int j = 0; j < n; ++j)
                v[j] = v[j] * x[j] * d + keep * v[j];
        }
    };

   #if defined(__x86_64__) || defined(_M_X64)
    // flatten inlines the shared loop into each wrapper, so that its body is compiled for AVX2
    // too. The avx2 target alone does not enable fused multiply-add, which would round differently
    // from the plain loop.
    #define TARQ_FILL_WIDE __attribute__ ((target ("avx2"), flatten))

    TARQ_FILL_WIDE void fromBaseAddingWide (double* v, const double* x, int n, double base, double d) noexcept
    {
        Loops::fromBaseAdding (v, x, n, base, d);
    }

    TARQ_FILL_WIDE void fromBaseScalingWide (double* v, const double* x, int n, double base, double d, double keep) noexcept
    {
        Loops::fromBaseScaling (v, x, n, base, d, keep);
    }

    TARQ_FILL_WIDE void addingWide (double* v, const double* x, int n, double d) noexcept
    {
        Loops::adding (v, x, n, d);
    }

    TARQ_FILL_WIDE void scalingWide (double* v, const double* x, int n, double d, double keep) noexcept
    {
        Loops::scaling (v, x, n, d, keep);
    }

    #undef TARQ_FILL_WIDE

    // Settled when the library loads, so that no fill waits for a first-use guard.
    const bool wideFill = [] { __builtin_cpu_init(); return __builtin_cpu_supports ("avx2") != 0; }();

    bool hasWideFill() noexcept     { return wideFill; }

    // The wide loop where the processor has it, else the plain one.
    #define TARQ_FILL(loop, ...) (hasWideFill() ? loop##Wide (__VA_ARGS__) : Loops::loop (__VA_ARGS__))
   #else
    #define TARQ_FILL(loop, ...) Loops::loop (__VA_ARGS__)
   #endif

    // Reads v as well as writing it, so every sample must already hold a value. The output is
    // dereferenced unchecked; fillFromBase() calls this only after hasValues() was true.
    void apply (double* v, int numSamples, const ModulationConnection& connection, bool additive,
                const ModulationTarget& target) noexcept
    {
        const auto& output = *connection.getOutput();
        // An output shorter than the block holds its last value for the rest: with 64 samples
        // wanted and 48 available, samples 48 to 63 use x[47].
        const int available = std::min (numSamples, output.getNumSamples());
        const double* x = output.getData();
        // Loaded once, so that a depth change from another thread cannot take effect in the middle
        // of this block.
        const double d = connection.getDepth();

        if (additive)
        {
            TARQ_FILL (adding, v, x, available, d);

            for (int j = available; j < numSamples; ++j)
                v[j] += d * x[available - 1];
        }
        else
        {
            const double keep = 1.0 - scaleShare (d, target);
            TARQ_FILL (scaling, v, x, available, d, keep);

            for (int j = available; j < numSamples; ++j)
                v[j] = v[j] * x[available - 1] * d + keep * v[j];
        }
    }
}

namespace
{
    /** apply() on a block that holds the base everywhere, written in one pass. */
    void applyToBase (double* v, int numSamples, double base, const ModulationConnection& connection, bool additive,
                      const ModulationTarget& target) noexcept
    {
        const auto& output = *connection.getOutput();
        const int available = std::min (numSamples, output.getNumSamples());
        const double* x = output.getData();
        const double d = connection.getDepth();

        if (additive)
        {
            TARQ_FILL (fromBaseAdding, v, x, available, base, d);

            for (int j = available; j < numSamples; ++j)
                v[j] = base + d * x[available - 1];
        }
        else
        {
            const double keep = 1.0 - scaleShare (d, target);
            TARQ_FILL (fromBaseScaling, v, x, available, base, d, keep);

            for (int j = available; j < numSamples; ++j)
                v[j] = base * x[available - 1] * d + keep * base;
        }
    }
}

void ModulationFill::fillValues (ModulationTarget& target, double* v, int numSamples, double offset, double factor) noexcept
{
    if (v == nullptr || numSamples <= 0)
        return;

    const double audio = target.getAudioValue();
    // An audio value of 0.5 with offset 0.2 and factor 2 gives a base of 0.7 when the base is
    // additive, else 1.0.
    fillFromBase (target, v, numSamples, target.isAdditiveBase() ? offset + audio : factor * audio);
}

int ModulationFill::fillFromBase (ModulationTarget& target, double* v, int numSamples, double base,
                                  bool* anySourceFinished, bool fillUnmodulated) noexcept
{
    if (v == nullptr || numSamples <= 0)
        return 0;

    // Nothing modulates the target per sample: its plain value, without its lock.
    if (! target.mayHaveSampleConnections())
    {
        // Without fillUnmodulated only v[0] is written, so a caller that passes false must take a
        // return of 0 to mean that the rest of v is stale.
        std::fill (v, fillUnmodulated ? v + numSamples : v + 1, base);
        return 0;
    }

    // A connection that is being changed right now: the target is its plain value this block.
    const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

    if (! sl.isLocked())
    {
        std::fill (v, fillUnmodulated ? v + numSamples : v + 1, base);
        skippedFills.fetch_add (1, std::memory_order_relaxed);
        return 0;
    }

    const auto& connections = target.getSampleConnections();
    const bool additive = target.isAdditiveModulation();
    int applied = 0;

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* connection = connections.getUnchecked (i);

        // Tested before the hasValues() skip, so a finished source is reported even when it
        // supplies nothing. The flag is only ever set to true and stays untouched on the early
        // returns, so the caller must initialise it.
        if (anySourceFinished != nullptr)
            if (auto* source = connection->getSource(); source != nullptr && source->isFinished())
                *anySourceFinished = true;

        if (! connection->hasValues())
            continue;

        // The first connection writes the base and itself in one pass: the same numbers as
        // filling the base first, with one pass over the block less.
        if (applied == 0)
            applyToBase (v, numSamples, base, *connection, additive, target);
        else
            apply (v, numSamples, *connection, additive, target);

        // Counts only connections that wrote. Counting a skipped one would send the next to
        // apply(), which would read samples nobody has written yet.
        ++applied;
    }

    // Connections exist but none had values, so v has not been written so far.
    if (applied == 0)
        std::fill (v, fillUnmodulated ? v + numSamples : v + 1, base);

    return applied;
}

int ModulationFill::getSkippedFillCount() noexcept
{
    return skippedFills.load (std::memory_order_relaxed);
}

// Clamps the request to the buffer's capacity and returns the size in use: 512 samples asked of a
// capacity of 256 give 256. Callers must go by the returned count.
int ModulationFill::fillTargetValues (ModulationTarget& target, int numSamples, double offset, double factor) noexcept
{
    auto& values = target.getValues();
    values.setSize (std::min (numSamples, values.getCapacity()));
    fillValues (target, values.getData(), values.getNumSamples(), offset, factor);
    return values.getNumSamples();
}

// Folds the voice-constant connections into one number, each working on the result of the one
// before. With base 0.5, depth 0.2 and a connection value of 0.5, the additive rule gives 0.6;
// scaling with a maximum of 1 gives 0.05 + 0.4 = 0.45.
double ModulationFill::getVoiceConstantValue (ModulationTarget& target, double base) noexcept
{
    const core::ScopedRankedTryLock sl (target.getLock(), core::LockRank::modulationTarget);

    if (! sl.isLocked())
    {
        // Relaxed order is enough, as the counter guards no other data.
        skippedFills.fetch_add (1, std::memory_order_relaxed);
        return base;
    }

    const auto& connections = target.getVoiceConstantConnections();
    const bool additive = target.isAdditiveModulation();
    double v = base;

    for (int i = connections.size(); --i >= 0;)
    {
        const auto* connection = connections.getUnchecked (i);
        const double d = connection->getDepth();
        const double x = connection->getVoiceConstantValue();
        v = additive ? v + d * x : d * x * v + (1.0 - scaleShare (d, target)) * v;
    }

    return v;
}

} // namespace tarq::modulation

#undef TARQ_FILL
