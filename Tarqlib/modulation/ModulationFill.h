// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::modulation
{

class ModulationTarget;

/** How effects and voices turn a parameter and its connections into per-sample values.

    A block starts from the base: offset + audio value when the target adds to its base, else
    factor x audio value (offset and factor belong to the consumer). Then every per-sample
    connection of the target, from the last to the first, that has values for the block is
    applied with its depth d and output x: additive targets get v + d x; scaling targets (levels
    in decibels) get v x d + (1 - d / maximum depth) v, so depth 0 leaves the value as it is and
    the maximum depth multiplies it by the source. A connection whose source has not rendered
    yet leaves the value as it is. An output shorter than the block holds its last value.

    Voices call the same fill once per sub-block, after their clients wrote the polyphonic buffers;
    voice-constant connections are read once when the voice starts.

    Threading: [audio thread]. Each call tries the target's node lock, the short lock under which
    connections change the target's arrays; while a connection holds it the target gets its
    plain value (the base) for that call, counted by getSkippedFillCount(). A target without
    per-sample connections gets its plain value without the lock. Nothing else is locked and
    nothing is allocated.
*/
struct ModulationFill
{
    /** Writes numSamples modulated values of the target into destination. */
    static void fillValues (ModulationTarget& target, double* destination, int numSamples,
                            double offset = 0.0, double factor = 1.0) noexcept;

    /** Writes the base into the values, modulated by the target's per-sample connections (last
        first) as fillValues does; answers how many connections applied (0: every value is the
        base). With anySourceFinished, also tells whether the source of any of those connections
        has finished (a voice's envelope at rest). With fillUnmodulated false, a call that
        applies no connection writes the base into values[0] alone (the caller takes the block
        as constant). */
    static int fillFromBase (ModulationTarget& target, double* values, int numSamples, double base,
                             bool* anySourceFinished = nullptr, bool fillUnmodulated = true) noexcept;

    /** Writes into the target's own values, sized to numSamples within the storage that the
        owner made on the message thread (getValues().setSize (blockSize) when preparing);
        answers how many values were written. */
    static int fillTargetValues (ModulationTarget& target, int numSamples,
                                 double offset = 0.0, double factor = 1.0) noexcept;

    /** The value a voice takes when it starts: the base with every voice-constant connection
        (last first) applied by the same rule, each with its current value. */
    static double getVoiceConstantValue (ModulationTarget& target, double base) noexcept;

    /** Fills (of any target) that found their target's lock held and gave the base. [any thread] */
    static int getSkippedFillCount() noexcept;
};

} // namespace tarq::modulation
