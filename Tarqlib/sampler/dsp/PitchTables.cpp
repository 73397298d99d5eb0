// SPDX-License-Identifier: GPL-3.0-or-later
#include "PitchTables.h"

#include <cmath>

namespace tarq::sampler::dsp
{

PitchTables::PitchTables()
    : up ((size_t) size), down ((size_t) size)
{
    for (int i = 0; i < size; ++i)
    {
        up[(size_t) i] = (float) std::exp2 ((double) i / 12000.0);
        down[(size_t) i] = (float) std::exp2 (-(double) i / 12000.0);
    }
}

const PitchTables& PitchTables::get()
{
    static const PitchTables tables;
    return tables;
}

} // namespace tarq::sampler::dsp
