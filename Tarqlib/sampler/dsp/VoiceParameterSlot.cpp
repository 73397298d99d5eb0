// SPDX-License-Identifier: GPL-3.0-or-later
#include "VoiceParameterSlot.h"

#include "Tarqlib/core/LockRanks.h"
#include "Tarqlib/core/Parameter.h"
#include "Tarqlib/modulation/ModulationFill.h"

#include <algorithm>

namespace tarq::sampler::dsp
{

// Combines a parameter's value, frozen when a voice starts, with the voice's own term. start()
// must run before values are read: it stores both as floats, getValue() joins them by sum or
// product, and fillOrFirst() lays per-sample modulation over the result. getNeutral() picks the
// mode; without a parameter it answers 0 and the slot adds.
double VoiceParameterSlot::getNeutral() const noexcept
{
    return parameter != nullptr && ! parameter->isAdditiveBase() ? 1.0 : 0.0;
}

void VoiceParameterSlot::start (double term) noexcept
{
    voiceTerm = (float) term;

    if (parameter == nullptr)
    {
        base = (float) getNeutral();
        return;
    }

    // n leaves the audio value unchanged in either mode (x + 0 or x * 1).
    const double n = getNeutral();
    const double audio = parameter->getAudioValue();
    const double plain = parameter->isAdditiveBase() ? audio + n : audio * n;
    base = (float) modulation::ModulationFill::getVoiceConstantValue (*parameter, plain);
}

double VoiceParameterSlot::getValue() const noexcept
{
    // In factor mode a term of 0.5 on a base of 0.8 gives 0.4, in offset mode 1.3.
    return parameter != nullptr && ! parameter->isAdditiveBase() ? (double) (voiceTerm * base)
                                                                   : (double) (voiceTerm + base);
}

bool VoiceParameterSlot::fill (double* values, int numValues, bool* anySourceFinished) const noexcept
{
    const bool varies = fillOrFirst (values, numValues, anySourceFinished);

    // fillOrFirst() wrote values[0] alone, so the rest is copied from it; a count of zero or less
    // stays untouched.
    if (! varies && numValues > 1)
        std::fill (values + 1, values + numValues, values[0]);

    return varies;
}

bool VoiceParameterSlot::fillOrFirst (double* values, int numValues, bool* anySourceFinished) const noexcept
{
    if (numValues <= 0)
        return false;

    if (parameter == nullptr)
    {
        values[0] = getValue();
        return false;
    }

    return modulation::ModulationFill::fillFromBase (*parameter, values, numValues, getValue(), anySourceFinished,
                                                     false) > 0;
}

bool VoiceParameterSlot::hasSampleConnections() const noexcept
{
    if (parameter == nullptr)
        return false;

    // Only tries the lock, so the audio thread does not wait for an edit.
    const core::ScopedRankedTryLock sl (parameter->getLock(), core::LockRank::modulationTarget);
    return sl.isLocked() && ! parameter->getSampleConnections().isEmpty();
}

bool VoiceParameterSlot::hasVoiceConstantConnections() const noexcept
{
    if (parameter == nullptr)
        return false;

    const core::ScopedRankedTryLock sl (parameter->getLock(), core::LockRank::modulationTarget);
    return sl.isLocked() && ! parameter->getVoiceConstantConnections().isEmpty();
}

} // namespace tarq::sampler::dsp
