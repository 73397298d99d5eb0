// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tarq::core { class Parameter; }

namespace tarq::sampler::dsp
{

/** One parameter as one voice sees it: the base that the voice fixed when it started (the
    parameter's audio value with its voice-constant connections) and what the voice puts on top
    of it (added in offset mode, multiplied in factor mode). A parameter change while a voice
    sounds reaches only later voices; per-sample modulation reaches every voice at once.

    Threading: start and fill [audio thread]; they allocate nothing and read the parameter's
    connections under its node lock.
*/
class VoiceParameterSlot
{
public:
    void setParameter (core::Parameter* parameterToServe) noexcept     { parameter = parameterToServe; }
    core::Parameter* getParameter() const noexcept                      { return parameter; }

    /** 0 when the parameter adds to its base (offset mode), 1 when it scales it. */
    double getNeutral() const noexcept;

    /** Fixes the base for a starting voice and stores the voice's term. */
    void start (double voiceTerm) noexcept;

    /** voiceTerm + base in offset mode, voiceTerm x base in factor mode. */
    double getValue() const noexcept;

    /** Fills the values with getValue(), then applies the parameter's per-sample connections;
        answers whether any applied (false: every value is getValue()). With anySourceFinished,
        also tells whether a source of those connections has finished. */
    bool fill (double* values, int numValues, bool* anySourceFinished = nullptr) const noexcept;

    /** fill(), except that a block without per-sample connections gets getValue() in values[0]
        alone (answers false then, and the caller reads values[0] for every sample). */
    bool fillOrFirst (double* values, int numValues, bool* anySourceFinished = nullptr) const noexcept;

    /** Whether the parameter has per-sample or voice-constant connections now (false while an
        edit holds its connections). */
    bool hasSampleConnections() const noexcept;
    bool hasVoiceConstantConnections() const noexcept;

    float base = 0.0f;
    float voiceTerm = 0.0f;

private:
    core::Parameter* parameter = nullptr;
};

} // namespace tarq::sampler::dsp
