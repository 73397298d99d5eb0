// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace tarq::sampler::dsp
{

/** Pitch ratios in steps of a tenth of a cent, so that voices turn semitones into a playback
    rate with a table look-up instead of a power function: up[i] = 2^(i / 12000) and
    down[i] = 2^(-i / 12000), for i below 1,200,000 (100 octaves either way).

    One pair of tables serves the whole process; it is filled once, on first use (about 10 MB).
    Owners ask for it where they are made, so that the audio thread never fills it.

    Threading: get() [any thread; the first call fills the tables, so not the audio thread];
    ratio() [audio thread], lock-free and allocation-free.
*/
class PitchTables
{
public:
    static constexpr int size = 1200000;

    /** The process's tables, filled on the first call. */
    static const PitchTables& get();

    /** 2^(semitones / 12), from the tables with linear interpolation between neighbouring tenths
        of a cent. Whatever the semitones add up to (modulation included), the index stays inside
        the tables: magnitudes beyond their range give their last ratio, and NaN gives 1. */
    float ratio (float semitones) const noexcept
    {
        float t = semitones * 1000.0f;
        const float* table = up.data();

        if (t < 0.0f)
        {
            t = -t;
            table = down.data();
        }

        if (! (t < maxIndex))
            t = (t == t) ? maxIndex : 0.0f;

        const int j = (int) t;
        const float f = t - (float) j;
        return (1.0f - f) * table[j] + table[j + 1] * f;
    }

    const std::vector<float>& getUp() const noexcept      { return up; }
    const std::vector<float>& getDown() const noexcept    { return down; }

private:
    PitchTables();

    // The last index whose right neighbour is still in the tables.
    static constexpr float maxIndex = (float) (size - 2);

    std::vector<float> up, down;
};

} // namespace tarq::sampler::dsp
