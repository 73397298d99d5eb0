// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchTables.h"

namespace tarq::sampler::dsp
{

PitchTables::PitchTables()
    : up ((size_t) nearSize), down ((size_t) nearSize)
{
    for (int r = 0; r < stepsPerOctave; ++r)
    {
        upOctave[(size_t) r] = (float) std::exp2 ((double) r / (double) stepsPerOctave);
        downOctave[(size_t) r] = (float) std::exp2 (-(double) r / (double) stepsPerOctave);
    }

    // Scaling by a whole power of two is exact: the octaves repeat the first one's mantissas.
    for (int i = 0; i < nearSize; ++i)
    {
        const int octaves = i / stepsPerOctave, r = i % stepsPerOctave;
        up[(size_t) i] = upOctave[(size_t) r] * (float) (1 << octaves);
        down[(size_t) i] = downOctave[(size_t) r] / (float) (1 << octaves);
    }
}

const PitchTables& PitchTables::get()
{
    static const PitchTables tables;
    return tables;
}

} // namespace tarq::sampler::dsp
