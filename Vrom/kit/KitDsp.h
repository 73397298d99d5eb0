// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/** Building blocks of the factory kit's synthesis: a few functions of our own in place of the
    standard library's, noise, oscillators, filters and envelopes.

    The kit's WAV files are committed and must come out byte for byte the same from any build
    (Debug or Release, any machine with IEEE doubles). So everything here is plain arithmetic
    with a fixed order: no call into the C library's transcendental functions (whose last bit
    may differ between versions, or between compile-time folding and run time), no state
    other than what the caller owns. Everything runs offline, on whatever thread calls it. */
namespace vrom::kit
{

/** The sine of a phase given in cycles (1 = one full turn). Accurate to about 1e-13. */
double sineOfCycles (double cycles) noexcept;

/** The cosine of a phase given in cycles. */
double cosineOfCycles (double cycles) noexcept;

/** e to the power x. Relative error about 1e-15; 0 below -700. */
double exponential (double x) noexcept;

/** The natural logarithm of x > 0. */
double naturalLog (double x) noexcept;

/** The hyperbolic tangent: the soft saturation curve of the kit. */
double hyperbolicTangent (double x) noexcept;

/** Soft saturation, tanh (drive * x) scaled so that 1 stays 1: more drive, more harmonics. */
double softClip (double x, double drive) noexcept;

/** A level in decibels as a gain factor. */
double decibelsToGain (double decibels) noexcept;

/** The factor by which a value decays each sample so that it falls to 1/e in timeSeconds. */
double decayPerSample (double timeSeconds, double sampleRate) noexcept;

/** White noise from a fixed seed (xorshift64*): the same sequence on every machine. */
class Noise
{
public:
    explicit Noise (std::uint64_t seed) noexcept;

    /** The next value, uniform in [-1, 1). */
    double next() noexcept;

    /** The next value, uniform in [0, 1). */
    double nextUnit() noexcept;

private:
    std::uint64_t state;
};

/** A sine oscillator whose frequency may change every sample (pitch sweeps). Starts at phase 0. */
class SweptSine
{
public:
    explicit SweptSine (double sampleRate) noexcept : sampleRate (sampleRate) {}

    double next (double frequencyHz) noexcept;

private:
    double sampleRate;
    double phase = 0.0;
};

/** A decaying sine partial at a fixed frequency, run as a rotation that decays by itself.
    Starts at phase 0 with the given amplitude. */
class DecayingPartial
{
public:
    DecayingPartial (double frequencyHz, double amplitude, double decaySeconds, double sampleRate) noexcept;

    double next() noexcept;

private:
    double rotationCos, rotationSin;
    double x, y = 0.0;
};

/** A square wave with band-limited edges (polynomial steps), for the metallic banks of the
    hi-hats and cymbals. */
class PulseOscillator
{
public:
    PulseOscillator (double frequencyHz, double startPhase, double sampleRate) noexcept;

    double next() noexcept;

private:
    double increment;
    double phase;
};

/** A state-variable filter (trapezoidal integration) with its three outputs. */
class StateVariableFilter
{
public:
    struct Outputs
    {
        double lowPass, bandPass, highPass;
    };

    StateVariableFilter (double cutoffHz, double resonanceQ, double sampleRate) noexcept;

    /** Moves the cutoff; the state is kept, so a sweep has no steps. */
    void setCutoff (double cutoffHz) noexcept;

    Outputs process (double input) noexcept;

    double lowPass (double input) noexcept   { return process (input).lowPass; }
    double bandPass (double input) noexcept  { return process (input).bandPass; }
    double highPass (double input) noexcept  { return process (input).highPass; }

private:
    double sampleRate, damping;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double state1 = 0.0, state2 = 0.0;
};

/** An exponential decay from 1, falling to 1/e in the given time. */
class Decay
{
public:
    Decay (double timeSeconds, double sampleRate) noexcept : factor (decayPerSample (timeSeconds, sampleRate)) {}

    double next() noexcept
    {
        const auto current = value;
        value *= factor;
        return current;
    }

private:
    double factor;
    double value = 1.0;
};

} // namespace vrom::kit
