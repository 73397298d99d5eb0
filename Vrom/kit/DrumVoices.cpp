// SPDX-License-Identifier: GPL-3.0-or-later
#include "DrumVoices.h"

#include "KitDsp.h"

#include <array>

namespace vrom::kit
{

namespace
{
    /** Mono recipes write the first channel; any other channel gets the same. */
    void copyFirstChannelToOthers (RawSound& out)
    {
        for (int c = 1; c < out.getNumChannels(); ++c)
            out.copyFrom (c, 0, out, 0, 0, out.getNumSamples());
    }

    /** One hand of the clap: when it starts and how loud. */
    struct Burst
    {
        double startSeconds, level;
    };
}

void renderKick (RawSound& out, double sampleRate)
{
    // A sine whose pitch falls fast from ~165 Hz to 47 Hz gives the punch and the body; a short
    // band of noise is the beater's click, a low-passed one its thud.
    SweptSine body (sampleRate);
    Noise noise (36);
    StateVariableFilter clickBand (3500.0, 0.8, sampleRate);
    StateVariableFilter thudBand (1200.0, 0.7, sampleRate);
    Decay pitch (0.028, sampleRate), longBody (0.16, sampleRate), shortBody (0.03, sampleRate);
    Decay click (0.0025, sampleRate), thud (0.006, sampleRate);

    auto* data = out.getWritePointer (0);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto hz = 47.0 + 118.0 * pitch.next();
        const auto b = body.next (hz) * (0.82 * longBody.next() + 0.18 * shortBody.next());
        const auto n = noise.next();
        const auto c = 0.6 * clickBand.bandPass (n) * click.next();
        const auto t = 0.25 * thudBand.lowPass (n) * thud.next();
        data[i] = softClip (b + c + t, 1.8);
    }

    copyFirstChannelToOthers (out);
}

void renderSideStick (RawSound& out, double sampleRate)
{
    // The stick laid across the head hits the rim: a dry crack of noise and a few short wooden
    // resonances at unrelated frequencies.
    struct Mode
    {
        double hz, level, decaySeconds;
    };

    static constexpr std::array<Mode, 5> modes { { { 455.0, 0.50, 0.032 }, { 1085.0, 0.42, 0.020 },
                                                   { 1740.0, 0.55, 0.013 }, { 2590.0, 0.32, 0.009 },
                                                   { 4030.0, 0.20, 0.005 } } };

    std::vector<DecayingPartial> partials;

    for (const auto& m : modes)
        partials.emplace_back (m.hz, m.level, m.decaySeconds, sampleRate);

    Noise noise (37);
    StateVariableFilter crackBand (1800.0, 0.7, sampleRate);
    StateVariableFilter woodBand (800.0, 2.0, sampleRate);
    Decay crack (0.0012, sampleRate), wood (0.006, sampleRate);

    auto* data = out.getWritePointer (0);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        auto x = 0.0;

        for (auto& p : partials)
            x += p.next();

        const auto n = noise.next();
        x += 0.9 * crackBand.highPass (n) * crack.next();
        x += 0.15 * woodBand.bandPass (n) * wood.next();
        data[i] = softClip (x, 1.3);
    }

    copyFirstChannelToOthers (out);
}

void renderSnare (RawSound& out, double sampleRate)
{
    // Two detuned shell tones that bend down a little as they start, and the snare wires: a band
    // of noise that rings on longer than the shell, with a crack at the start.
    SweptSine shellLow (sampleRate), shellHigh (sampleRate);
    Noise noise (38);
    StateVariableFilter wiresHigh (1200.0, 0.7, sampleRate), wiresLow (7000.0, 0.7, sampleRate);
    StateVariableFilter crackBand (5000.0, 0.9, sampleRate);
    Decay bendLow (0.012, sampleRate), bendHigh (0.010, sampleRate);
    Decay shellLowLevel (0.055, sampleRate), shellHighLevel (0.040, sampleRate);
    Decay wiresLong (0.13, sampleRate), wiresShort (0.028, sampleRate), crack (0.002, sampleRate);

    auto* data = out.getWritePointer (0);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto shell = 0.62 * shellLow.next (182.0 * (1.0 + 0.25 * bendLow.next())) * shellLowLevel.next()
                         + 0.36 * shellHigh.next (331.0 * (1.0 + 0.2 * bendHigh.next())) * shellHighLevel.next();
        const auto n = noise.next();
        const auto wires = 0.9 * wiresLow.lowPass (wiresHigh.highPass (n))
                               * (0.7 * wiresLong.next() + 0.3 * wiresShort.next());
        const auto c = 0.4 * crackBand.bandPass (n) * crack.next();
        data[i] = softClip (shell + wires + c, 1.4);
    }

    copyFirstChannelToOthers (out);
}

void renderElectricSnare (RawSound& out, double sampleRate)
{
    // The drum-machine snare: one tone with a steep pitch drop, a weaker overtone, and brighter
    // noise that stops sooner, all driven harder.
    SweptSine tone (sampleRate), overtone (sampleRate);
    Noise noise (40);
    StateVariableFilter noiseHigh (2200.0, 0.7, sampleRate), noiseLow (11000.0, 0.7, sampleRate);
    Decay bend (0.009, sampleRate), overtoneBend (0.009, sampleRate);
    Decay toneLevel (0.06, sampleRate), overtoneLevel (0.035, sampleRate);
    Decay noiseLong (0.085, sampleRate), noiseShort (0.015, sampleRate);

    auto* data = out.getWritePointer (0);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto body = 0.55 * tone.next (212.0 * (1.0 + 0.55 * bend.next())) * toneLevel.next()
                        + 0.22 * overtone.next (398.0 * (1.0 + 0.3 * overtoneBend.next())) * overtoneLevel.next();
        const auto snap = noiseLow.lowPass (noiseHigh.highPass (noise.next()))
                              * (0.85 * noiseLong.next() + 0.15 * noiseShort.next());
        data[i] = softClip (body + snap, 2.0);
    }

    copyFirstChannelToOthers (out);
}

void renderClap (RawSound& out, double sampleRate)
{
    // Several hands a few milliseconds apart, then the room: each burst is band-passed noise with
    // a fast decay, the tail a slower one. Each side hears its own share of the noise, so the
    // clap is wide, but the shared part keeps it solid in mono.
    static constexpr std::array<Burst, 4> bursts { { { 0.0, 0.95 }, { 0.0085, 0.8 }, { 0.018, 0.85 }, { 0.029, 1.0 } } };
    constexpr double burstDecaySeconds = 0.0032, tailStartSeconds = 0.029, tailDecaySeconds = 0.12;

    Noise burstMid (39), burstSide (391), tailMid (392), tailSide (393);
    const auto numChannels = out.getNumChannels();
    std::vector<StateVariableFilter> burstBand, burstHigh, tailBand, tailHigh;

    for (int c = 0; c < numChannels; ++c)
    {
        burstBand.emplace_back (1150.0, 1.3, sampleRate);
        burstHigh.emplace_back (500.0, 0.7, sampleRate);
        tailBand.emplace_back (1000.0, 0.9, sampleRate);
        tailHigh.emplace_back (400.0, 0.7, sampleRate);
    }

    const auto burstFactor = decayPerSample (burstDecaySeconds, sampleRate);
    const auto tailFactor = decayPerSample (tailDecaySeconds, sampleRate);
    std::array<double, bursts.size()> burstLevel {};
    auto tailLevel = 0.0;

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        auto burstEnvelope = 0.0;

        for (size_t b = 0; b < bursts.size(); ++b)
        {
            if (i == juce::roundToInt (bursts[b].startSeconds * sampleRate))
                burstLevel[b] = bursts[b].level;

            burstEnvelope += burstLevel[b];
            burstLevel[b] *= burstFactor;
        }

        if (i == juce::roundToInt (tailStartSeconds * sampleRate))
            tailLevel = 0.5;

        const auto tailEnvelope = tailLevel;
        tailLevel *= tailFactor;

        const auto bm = burstMid.next(), bs = burstSide.next();
        const auto tm = tailMid.next(), ts = tailSide.next();

        for (int c = 0; c < numChannels; ++c)
        {
            const auto sign = c == 0 ? 1.0 : -1.0;
            const auto hands = burstBand[(size_t) c].bandPass (burstHigh[(size_t) c].highPass (bm + sign * 0.35 * bs));
            const auto room = tailBand[(size_t) c].bandPass (tailHigh[(size_t) c].highPass (tm + sign * 0.8 * ts));
            out.setSample (c, i, softClip (hands * burstEnvelope + room * tailEnvelope, 1.2));
        }
    }
}

void renderTom (RawSound& out, double sampleRate, double fundamentalHz, double decaySeconds, std::uint64_t seed)
{
    // A membrane: the fundamental bends down a little as it starts, a weaker inharmonic mode dies
    // sooner, the stick adds a short thump of low-passed noise.
    SweptSine fundamental (sampleRate), mode (sampleRate);
    Noise noise (seed);
    StateVariableFilter stickBand (std::min (14.0 * fundamentalHz, 3000.0), 0.8, sampleRate);
    StateVariableFilter skinBand (3.2 * fundamentalHz, 3.0, sampleRate);
    Decay bend (0.055, sampleRate), level (decaySeconds, sampleRate), modeLevel (0.35 * decaySeconds, sampleRate);
    Decay stick (0.006, sampleRate), skin (0.25 * decaySeconds, sampleRate);

    auto* data = out.getWritePointer (0);

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto hz = fundamentalHz * (1.0 + 0.32 * bend.next());
        const auto body = fundamental.next (hz) * level.next() + 0.22 * mode.next (1.59 * hz) * modeLevel.next();
        const auto n = noise.next();
        const auto hit = 0.35 * stickBand.lowPass (n) * stick.next() + 0.15 * skinBand.bandPass (n) * skin.next();
        data[i] = softClip (body + hit, 1.5);
    }

    copyFirstChannelToOthers (out);
}

} // namespace vrom::kit
