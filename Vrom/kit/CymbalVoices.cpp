// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumVoices.h"

#include "KitDsp.h"

#include <array>

namespace vrom::kit
{

namespace
{
    using Frequencies = std::array<double, 6>;

    // Square waves at unrelated frequencies: summed and high-passed they give the clangorous,
    // not-quite-noise of struck metal. One set per cymbal.
    constexpr Frequencies hatFrequencies { 317.0, 461.3, 583.9, 746.2, 857.5, 1121.8 };
    constexpr Frequencies crashFrequencies { 283.2, 398.7, 527.1, 649.3, 911.6, 1043.9 };
    constexpr Frequencies rideFrequencies { 347.1, 502.6, 641.0, 793.4, 982.7, 1270.2 };

    // Starting phases spread so that the edges of the six waves never line up at the start.
    constexpr std::array<double, 6> startPhases { 0.0, 0.37, 0.71, 0.13, 0.54, 0.86 };

    /** Six square waves summed, at a set of frequencies scaled by a detune factor. */
    class MetalBank
    {
    public:
        MetalBank (const Frequencies& frequencies, double detune, double sampleRate)
        {
            for (size_t k = 0; k < frequencies.size(); ++k)
                oscillators.emplace_back (frequencies[k] * detune, startPhases[k], sampleRate);
        }

        double next() noexcept
        {
            auto sum = 0.0;

            for (auto& o : oscillators)
                sum += o.next();

            return sum / (double) oscillators.size();
        }

    private:
        std::vector<PulseOscillator> oscillators;
    };

    /** Many decaying sine partials at random frequencies (even spread in pitch between two
        limits) and random decays: the dense shimmer of a large cymbal. Each partial turns as a
        rotation that shrinks by itself, kept side by side so the loop stays cheap. */
    class PartialCloud
    {
    public:
        struct Shape
        {
            int count;
            double lowestHz, highestHz, level, shortestDecaySeconds, longestDecaySeconds;
        };

        PartialCloud (const Shape& shape, std::uint64_t seed, double sampleRate)
        {
            Noise random (seed);
            const auto logSpan = naturalLog (shape.highestHz / shape.lowestHz);
            const auto decaySpan = shape.longestDecaySeconds - shape.shortestDecaySeconds;

            for (int k = 0; k < shape.count; ++k)
            {
                const auto cycles = shape.lowestHz * exponential (random.nextUnit() * logSpan) / sampleRate;
                const auto decay = decayPerSample (shape.shortestDecaySeconds + random.nextUnit() * decaySpan, sampleRate);
                rotationCos.push_back (decay * cosineOfCycles (cycles));
                rotationSin.push_back (decay * sineOfCycles (cycles));
                x.push_back (shape.level * (0.5 + random.nextUnit()));
                y.push_back (0.0);
            }
        }

        double next() noexcept
        {
            auto sum = 0.0;
            const auto* rc = rotationCos.data();
            const auto* rs = rotationSin.data();
            auto* px = x.data();
            auto* py = y.data();

            for (size_t k = 0, n = x.size(); k < n; ++k)
            {
                sum += py[k];
                const auto newX = px[k] * rc[k] - py[k] * rs[k];
                py[k] = py[k] * rc[k] + px[k] * rs[k];
                px[k] = newX;
            }

            return sum;
        }

    private:
        std::vector<double> rotationCos, rotationSin, x, y;
    };

    /** The part of a large cymbal that spreads between the sides: a cloud of partials that both
        sides share plus a smaller one of each side's own, and band-limited noise whose side
        share differs in sign between left and right. Call advance() once per sample, then read
        each channel. */
    class StereoWash
    {
    public:
        struct Shape
        {
            PartialCloud::Shape sharedPartials;
            int ownPartialsPerSide;
            double noiseLowestHz, noiseHighestHz, noiseWidth;
        };

        StereoWash (const Shape& shape, int numChannels, std::uint64_t seed, double sampleRate)
            : shared (shape.sharedPartials, seed, sampleRate), mid (seed + 1), side (seed + 2), width (shape.noiseWidth)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto ownShape = shape.sharedPartials;
                ownShape.count = shape.ownPartialsPerSide;
                own.emplace_back (ownShape, seed + 10 + (std::uint64_t) c, sampleRate);
                noiseHigh.emplace_back (shape.noiseLowestHz, 0.7, sampleRate);
                noiseLow.emplace_back (shape.noiseHighestHz, 0.7, sampleRate);
            }
        }

        void advance() noexcept
        {
            sharedValue = shared.next();
            midValue = mid.next();
            sideValue = side.next();
        }

        double partials (int channel) noexcept
        {
            return sharedValue + own[(size_t) channel].next();
        }

        double noise (int channel) noexcept
        {
            const auto k = (size_t) channel;
            const auto n = midValue + (channel == 0 ? width : -width) * sideValue;
            return noiseLow[k].lowPass (noiseHigh[k].highPass (n));
        }

        /** Moves the noise's upper limit, so the wash can darken as it fades. */
        void setNoiseTop (int channel, double hz) noexcept
        {
            noiseLow[(size_t) channel].setCutoff (hz);
        }

    private:
        PartialCloud shared;
        Noise mid, side;
        double width;
        std::vector<PartialCloud> own;
        std::vector<StateVariableFilter> noiseHigh, noiseLow;
        double sharedValue = 0.0, midValue = 0.0, sideValue = 0.0;
    };

    /** How one hi-hat sound plays the shared cymbal pair. */
    struct HatStyle
    {
        double bandHz;              // where the metal rings most: lower sounds fuller
        double highPassHz;          // the low limit of metal and noise
        double fastDecaySeconds, slowDecaySeconds, slowShare;
        double attackSeconds;       // a pedal's cymbals close softly, a stick hits at once
        double chickLevel;          // the two cymbals clapping together (pedal)
        double width;               // the share of noise that differs between the two sides
    };

    void renderHat (RawSound& out, double sampleRate, const HatStyle& style, std::uint64_t seed)
    {
        const auto numChannels = out.getNumChannels();
        MetalBank metal (hatFrequencies, 1.0, sampleRate);
        StateVariableFilter metalBand (style.bandHz, 2.0, sampleRate), metalHigh (style.highPassHz, 0.7, sampleRate);
        StateVariableFilter chickBand (3000.0, 1.5, sampleRate);
        Noise mid (seed), side (seed + 1);
        std::vector<StateVariableFilter> noiseHigh, noiseLow;

        for (int c = 0; c < numChannels; ++c)
        {
            noiseHigh.emplace_back (style.highPassHz + 500.0, 0.7, sampleRate);
            noiseLow.emplace_back (15000.0, 0.7, sampleRate);
        }

        Decay fast (style.fastDecaySeconds, sampleRate), slow (style.slowDecaySeconds, sampleRate);
        Decay chick (0.01, sampleRate);
        const auto attackSamples = style.attackSeconds * sampleRate;

        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            auto envelope = (1.0 - style.slowShare) * fast.next() + style.slowShare * slow.next();

            if (i < attackSamples)
                envelope *= 0.3 + 0.7 * (i / attackSamples);

            const auto m = 3.0 * metalHigh.highPass (metalBand.bandPass (metal.next()));
            const auto nm = mid.next(), ns = side.next();
            const auto clap = style.chickLevel * chickBand.bandPass (nm) * chick.next();

            for (int c = 0; c < numChannels; ++c)
            {
                const auto sign = c == 0 ? 1.0 : -1.0;
                const auto n = 0.45 * noiseLow[(size_t) c].lowPass (noiseHigh[(size_t) c].highPass (nm + sign * style.width * ns));
                out.setSample (c, i, softClip ((m + n) * envelope + clap, 1.2));
            }
        }
    }
}

void renderClosedHat (RawSound& out, double sampleRate)
{
    renderHat (out, sampleRate, { 8500.0, 6500.0, 0.014, 0.05, 0.2, 0.0, 0.0, 0.0 }, 42);
}

void renderPedalHat (RawSound& out, double sampleRate)
{
    renderHat (out, sampleRate, { 7000.0, 5500.0, 0.035, 0.09, 0.15, 0.0015, 0.25, 0.0 }, 44);
}

void renderOpenHat (RawSound& out, double sampleRate)
{
    renderHat (out, sampleRate, { 8000.0, 6000.0, 0.02, 0.33, 0.85, 0.0, 0.0, 0.6 }, 46);
}

void renderCrash (RawSound& out, double sampleRate)
{
    // Two metal banks ring-modulated (their product is far denser than either) in the middle, and
    // a wash of partials and noise whose top closes slowly, so the crash darkens as it fades.
    const auto numChannels = out.getNumChannels();
    MetalBank metalA (crashFrequencies, 1.0, sampleRate), metalB (rideFrequencies, 1.0117, sampleRate);
    StateVariableFilter metalHigh1 (3000.0, 0.7, sampleRate), metalHigh2 (3000.0, 0.7, sampleRate);
    StereoWash wash ({ { 50, 1800.0, 12000.0, 0.016, 0.4, 1.2 }, 24, 2500.0, 16000.0, 0.5 }, numChannels, 49, sampleRate);
    Decay body (0.75, sampleRate), splash (0.09, sampleRate), darkening (0.7, sampleRate);
    constexpr int sweepStep = 16;

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto envelope = 0.7 * body.next() + 0.3 * splash.next();
        const auto top = 7000.0 + 9000.0 * darkening.next();
        const auto a = metalA.next(), b = metalB.next();
        const auto metal = metalHigh2.highPass (metalHigh1.highPass (2.5 * a * b + a));
        wash.advance();

        for (int c = 0; c < numChannels; ++c)
        {
            if (i % sweepStep == 0)
                wash.setNoiseTop (c, top);

            const auto noise = 0.45 * wash.noise (c);
            out.setSample (c, i, softClip ((metal + noise) * envelope + wash.partials (c), 1.1));
        }
    }
}

void renderRide (RawSound& out, double sampleRate)
{
    // The stick's ping and the bell's few long partials in the middle, and under them a quieter
    // wash of metal, partials and noise.
    struct BellPartial
    {
        double hz, level, decaySeconds;
    };

    static constexpr std::array<BellPartial, 6> bell { { { 587.0, 0.18, 0.9 }, { 1413.0, 0.16, 0.8 },
                                                         { 2186.0, 0.13, 0.65 }, { 3312.0, 0.10, 0.5 },
                                                         { 4467.0, 0.06, 0.4 }, { 5790.0, 0.04, 0.3 } } };

    const auto numChannels = out.getNumChannels();
    std::vector<DecayingPartial> bells;

    for (const auto& p : bell)
        bells.emplace_back (p.hz, p.level, p.decaySeconds, sampleRate);

    MetalBank metal (rideFrequencies, 1.0, sampleRate);
    StateVariableFilter metalHigh1 (5000.0, 0.7, sampleRate), metalHigh2 (5000.0, 0.7, sampleRate);
    StereoWash wash ({ { 24, 3000.0, 11000.0, 0.012, 0.5, 1.2 }, 24, 6000.0, 14000.0, 0.5 }, numChannels, 51, sampleRate);
    StateVariableFilter pingBand (7000.0, 1.2, sampleRate);
    Noise stickNoise (52);
    Decay ping (0.004, sampleRate), metalLevel (0.7, sampleRate), noiseLevel (0.8, sampleRate);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        auto middle = 0.7 * pingBand.bandPass (stickNoise.next()) * ping.next()
                    + 1.5 * metalLevel.next() * metalHigh2.highPass (metalHigh1.highPass (metal.next()));

        for (auto& p : bells)
            middle += p.next();

        const auto noiseEnvelope = 0.3 * noiseLevel.next();
        wash.advance();

        for (int c = 0; c < numChannels; ++c)
            out.setSample (c, i, softClip (middle + wash.partials (c) + noiseEnvelope * wash.noise (c), 1.1));
    }
}

} // namespace vrom::kit
