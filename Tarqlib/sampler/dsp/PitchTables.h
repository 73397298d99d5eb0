// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace tarq::sampler::dsp
{

/** Pitch ratios in steps of a tenth of a cent, so that voices turn semitones into a playback
    rate with a table look-up instead of a power function: up[i] = 2^(i / 12000) and
    down[i] = 2^(-i / 12000) as floats, for i below 1,200,000 (100 octaves either way).

    Only one octave of each is computed with the power function; every other entry is that
    octave's entry scaled by a whole power of two, which is exact in floats, so the entries are
    the very values the power function gives for every i. The eight octaves either side of unity
    are kept as tables (about 750 KB); beyond them an entry is scaled when it is read.

    One set serves the whole process; it is filled once, on first use (well under a millisecond).
    Owners ask for it where they are made, so that the audio thread never fills it.

    Threading: get() [any thread; the first call fills the tables, so not the audio thread];
    ratio() and entry() [audio thread], lock-free and allocation-free.
*/
class PitchTables
{
public:
    static constexpr int size = 1200000;
    static constexpr int stepsPerOctave = 12000;

    /** The process's tables, filled on the first call. */
    static const PitchTables& get();

    /** 2^(semitones / 12), from the tables with linear interpolation between neighbouring tenths
        of a cent. Whatever the semitones add up to (modulation included), the index stays inside
        the tables: magnitudes beyond their range give their last ratio, and NaN gives 1. */
    float ratio (float semitones) const noexcept
    {
        float t = semitones * 1000.0f;
        bool downwards = false;

        if (t < 0.0f)
        {
            t = -t;
            downwards = true;
        }

        if (! (t < maxIndex))
            t = (t == t) ? maxIndex : 0.0f;

        const int j = (int) t;
        const float f = t - (float) j;

        if (j + 1 < nearSize)
        {
            const float* table = downwards ? down.data() : up.data();
            return (1.0f - f) * table[j] + table[j + 1] * f;
        }

        return (1.0f - f) * entry (downwards, j) + entry (downwards, j + 1) * f;
    }

    /** up[i] (or down[i] when downwards), 0 <= i < size. */
    float entry (bool downwards, int i) const noexcept
    {
        const int octaves = i / stepsPerOctave;
        const float within = downwards ? downOctave[(size_t) (i % stepsPerOctave)] : upOctave[(size_t) (i % stepsPerOctave)];
        return std::ldexp (within, downwards ? -octaves : octaves);
    }

private:
    PitchTables();

    // The last index whose right neighbour is still in the tables.
    static constexpr float maxIndex = (float) (size - 2);

    // The entries kept as tables: eight octaves either way.
    static constexpr int nearSize = 8 * stepsPerOctave + 1;

    std::array<float, stepsPerOctave> upOctave {}, downOctave {};
    std::vector<float> up, down;
};

} // namespace tarq::sampler::dsp
