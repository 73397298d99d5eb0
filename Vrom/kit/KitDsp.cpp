// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitDsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vrom::kit
{

namespace
{
    // Supplies the arithmetic and signal generators that the drum voices are built from. Sine and
    // exponential reduce their argument to a small range and sum a fixed polynomial there;
    // saturation, decibel gains, decay factors and filter coefficients are derived from these two.
    // The generators and the filter own their state and move one sample forward per call, so the
    // number and order of calls shape the sound. Changing a constant, a shift or the order of a
    // sum can change the rendered samples.
    constexpr double twoPi = 6.283185307179586476925;
    constexpr double ln2 = 0.6931471805599453094172;
    constexpr double ln10 = 2.302585092994045684018;
    constexpr double log2OfE = 1.442695040888963407360;

    // ln 2 split in two, the first with trailing zero bits, so that n * ln2High is exact.
    constexpr double ln2High = 6.93147180369123816490e-01;
    // The remainder of ln 2 that ln2High leaves out.
    constexpr double ln2Low = 1.90821492927058770002e-10;

    constexpr double factorial (int n)
    {
        // Counted in double because an int would overflow beyond 12!, while 19!, the largest
        // needed here, is still exact.
        double f = 1.0;

        for (int i = 2; i <= n; ++i)
            f *= i;

        return f;
    }

    // The odd Taylor coefficients of the sine, (-1)^k / (2k + 1)!, for k = 0 .. 9.
    constexpr std::array<double, 10> sineCoefficients = []
    {
        std::array<double, 10> c {};

        // Signs alternate with k: +1, -1/6, +1/120 and so on.
        for (int k = 0; k < 10; ++k)
            c[(size_t) k] = (k % 2 == 0 ? 1.0 : -1.0) / factorial (2 * k + 1);

        return c;
    }();

    // 1 / k! for k = 0 .. 14.
    constexpr std::array<double, 15> exponentialCoefficients = []
    {
        std::array<double, 15> c {};

        for (int k = 0; k < 15; ++k)
            c[(size_t) k] = 1.0 / factorial (k);

        return c;
    }();
}

double sineOfCycles (double cycles) noexcept
{
    // Folded into a quarter turn either side of zero, where the odd Taylor series up to x^19
    // is exact to ~1e-14.
    auto r = cycles - std::floor (cycles + 0.5);

    // Reflects about the quarter turn, where the sine is symmetric: 0.4 cycles becomes 0.1, and
    // both have sine 0.588. On the negative side -0.3 becomes -0.2.
    if (r > 0.25)
        r = 0.5 - r;
    else if (r < -0.25)
        r = -0.5 - r;

    const auto x = r * twoPi;
    const auto x2 = x * x;
    auto sum = 0.0;

    // Horner's scheme from the highest power down. The test precedes the decrement, so the
    // unsigned index visits 9 to 0 and the loop ends without using a wrapped value.
    for (auto k = sineCoefficients.size(); k-- > 0;)
        sum = sum * x2 + sineCoefficients[k];

    return x * sum;
}

double cosineOfCycles (double cycles) noexcept
{
    // The cosine is the sine a quarter turn ahead.
    return sineOfCycles (cycles + 0.25);
}

double exponential (double x) noexcept
{
    // Both limits keep n within about 1010 either way, so the final scaling neither overflows nor
    // loses bits to subnormal numbers. Above 700 the result stays at e^700, which is finite.
    if (x < -700.0)
        return 0.0;

    if (x > 700.0)
        x = 700.0;

    // e^x = 2^n * e^r with |r| <= ln2 / 2, where the Taylor series to r^14 is exact.
    const auto n = std::floor (x * log2OfE + 0.5);
    // The large exact part must be subtracted first and the small remainder second; a single n *
    // ln 2 would round and cost accuracy in r. For x = 1, n is 1, r is about 0.3069, and 2 *
    // e^0.3069 gives 2.71828.
    const auto r = (x - n * ln2High) - n * ln2Low;
    auto sum = 0.0;

    for (auto k = exponentialCoefficients.size(); k-- > 0;)
        sum = sum * r + exponentialCoefficients[k];

    return std::ldexp (sum, (int) n);
}

double naturalLog (double x) noexcept
{
    // Written as a negation so that NaN is caught along with zero and negative input. The result
    // is a huge negative but finite number.
    if (! (x > 0.0))
        return -1.0e300;

    int exponent = 0;
    auto m = std::frexp (x, &exponent);

    // Moves m from [0.5, 1) to about [0.707, 1.414), centred on 1 where the series converges fast.
    // For x = 1, frexp gives 0.5 and exponent 1, which become 1 and 0, so the logarithm is exactly
    // 0.
    if (m < 0.70710678118654752440)
    {
        m *= 2.0;
        --exponent;
    }

    // ln m = 2 atanh ((m - 1) / (m + 1)), with |s| < 0.172.
    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s;
    auto sum = 0.0;

    // Builds s^2/3 + s^4/5 + ... from the smallest term inwards; the leading 1 is added in the
    // return line.
    for (int k = 23; k >= 3; k -= 2)
        sum = s2 * (1.0 / k + sum);

    return exponent * ln2 + 2.0 * s * (1.0 + sum);
}

double hyperbolicTangent (double x) noexcept
{
    // Beyond 19 the curve is within about 1e-16 of its limit.
    if (x > 19.0)
        return 1.0;

    if (x < -19.0)
        return -1.0;

    // Near zero, e - 1 below would cancel most of its digits, so the series x - x^3/3 + 2x^5/15
    // takes over.
    if (std::abs (x) < 0.01)
    {
        const auto x2 = x * x;
        return x * (1.0 - x2 * (1.0 / 3.0 - x2 * (2.0 / 15.0)));
    }

    const auto e = exponential (2.0 * x);
    return (e - 1.0) / (e + 1.0);
}

double softClip (double x, double drive) noexcept
{
    // The drive must not be zero, since it would make the divisor zero. With drive 1.8 an input of
    // 0.5 becomes about 0.757, and large inputs level off near 1.056, slightly above 1.
    return hyperbolicTangent (drive * x) / hyperbolicTangent (drive);
}

double decibelsToGain (double decibels) noexcept
{
    return exponential (decibels * (ln10 / 20.0));
}

double decayPerSample (double timeSeconds, double sampleRate) noexcept
{
    // A decay of 0.16 s at 44100 Hz spans 7056 samples, so the factor is e^(-1/7056), about
    // 0.99986.
    return exponential (-1.0 / (timeSeconds * sampleRate));
}

//==============================================================================
Noise::Noise (std::uint64_t seed) noexcept
{
    // One splitmix step spreads nearby seeds apart; the state must never be zero.
    auto z = seed + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // A zero state would stay zero through the shifts and xors of nextUnit(), giving constant
    // output.
    state = z != 0 ? z : 0x2545f4914f6cdd1dULL;
}

double Noise::nextUnit() noexcept
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The product is only the output; the state carries on without it.
    const auto r = state * 0x2545f4914f6cdd1dULL;
    // Keeps the top 53 bits, which a double holds exactly, and scales by 2^-53, so the result can
    // be 0 but never 1.
    return (double) (r >> 11) * (1.0 / 9007199254740992.0);
}

double Noise::next() noexcept
{
    return 2.0 * nextUnit() - 1.0;
}

//==============================================================================
double SweptSine::next (double frequencyHz) noexcept
{
    // Read before the phase advances, so the first sample is 0.
    const auto value = sineOfCycles (phase);
    phase += frequencyHz / sampleRate;
    // Wrapping to one cycle keeps the phase's precision the same however long the sound lasts.
    phase -= std::floor (phase);
    return value;
}

//==============================================================================
DecayingPartial::DecayingPartial (double frequencyHz, double amplitude, double decaySeconds, double sampleRate) noexcept
    : x (amplitude)
{
    const auto cycles = frequencyHz / sampleRate;
    const auto decay = decayPerSample (decaySeconds, sampleRate);
    // Folding the decay into the rotation makes each step turn the point (x, y) and shrink it at
    // once, with no sine to compute per sample.
    rotationCos = decay * cosineOfCycles (cycles);
    rotationSin = decay * sineOfCycles (cycles);
}

double DecayingPartial::next() noexcept
{
    const auto value = y;
    // Held in newX because the next line still needs the old x. Turning a quarter cycle without
    // decay from (1, 0), y would read 0, 1, 0, -1.
    const auto newX = x * rotationCos - y * rotationSin;
    y = y * rotationCos + x * rotationSin;
    x = newX;
    return value;
}

//==============================================================================
PulseOscillator::PulseOscillator (double frequencyHz, double startPhase, double sampleRate) noexcept
    : increment (frequencyHz / sampleRate), phase (startPhase - std::floor (startPhase))
{
}

namespace
{
    // The correction that turns a jump of 2 at phase 0 into a band-limited step.
    double stepCorrection (double t, double dt) noexcept
    {
        // Covers the one sample after the edge; the branch below covers the one before. The
        // correction is -1 just after the edge and +1 just before it, pulling the square to 0 at
        // the jump, and fades to 0 one sample away.
        if (t < dt)
        {
            const auto x = t / dt;
            return x + x - x * x - 1.0;
        }

        if (t > 1.0 - dt)
        {
            const auto x = (t - 1.0) / dt;
            return x * x + x + x + 1.0;
        }

        return 0.0;
    }
}

double PulseOscillator::next() noexcept
{
    auto value = phase < 0.5 ? 1.0 : -1.0;
    value += stepCorrection (phase, increment);

    auto fallPhase = phase + 0.5;

    if (fallPhase >= 1.0)
        fallPhase -= 1.0;

    // The falling edge lies half a cycle on, so its phase is shifted there and the correction is
    // subtracted.
    value -= stepCorrection (fallPhase, increment);

    phase += increment;

    // One subtraction is enough as long as the frequency stays below the sample rate.
    if (phase >= 1.0)
        phase -= 1.0;

    return value;
}

//==============================================================================
StateVariableFilter::StateVariableFilter (double cutoffHz, double resonanceQ, double sampleRate) noexcept
    : sampleRate (sampleRate), damping (1.0 / resonanceQ)
{
    // Needs sampleRate and damping, both already set by the initialiser list.
    setCutoff (cutoffHz);
}

void StateVariableFilter::setCutoff (double cutoffHz) noexcept
{
    // g is the tangent of pi * cutoff / sampleRate, which grows without bound towards half the
    // sample rate, hence the cap at 0.49. A cutoff at a quarter of the rate gives g = 1.
    const auto halfCycles = std::min (cutoffHz, 0.49 * sampleRate) / (2.0 * sampleRate);
    const auto g = sineOfCycles (halfCycles) / cosineOfCycles (halfCycles);
    a1 = 1.0 / (1.0 + g * (g + damping));
    a2 = g * a1;
    a3 = g * a2;
}

// Each call advances the filter by one sample, and so do lowPass(), bandPass() and highPass(). To
// use two outputs of the same sample, call this once and read both fields.
StateVariableFilter::Outputs StateVariableFilter::process (double input) noexcept
{
    const auto v3 = input - state2;
    const auto v1 = a1 * state1 + a2 * v3;
    const auto v2 = state2 + a2 * state1 + a3 * v3;
    // The trapezoidal rule carries the states on as twice the new output minus the old state. For
    // a constant input they settle at 0 and the input itself, so the high-pass output goes to 0,
    // which is what removes DC.
    state1 = 2.0 * v1 - state1;
    state2 = 2.0 * v2 - state2;
    return { v2, v1, input - damping * v1 - v2 };
}

} // namespace vrom::kit
